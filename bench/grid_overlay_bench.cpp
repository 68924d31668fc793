// The canvas grid drawn into a 1920 x 1080 work image of a 4000 x 4000 canvas: the automatic pixel grid at
// zoom 8 (every canvas pixel a black and a white line) and a 5-pixel blue grid at zoom 1, beside a row-wise
// memcpy of the work image (the copy every whole render pays anyway).

#include <benchmark/benchmark.h>

#include <cstring>

#include "canvas/grid_overlay.h"
#include "core/util/parallel_for.h"

using koru::CImage32;

namespace {

constexpr int kW = 1920, kH = 1080, kCanvas = 4000;

void BM_MemcpyWorkImage(benchmark::State& state)
{
    CImage32 src(kW, kH), dst(kW, kH);
    src.Fill(0xFF808080u);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            std::memcpy(dst.PixelAt(0, y), src.PixelAt(0, y), size_t(kW) * 4);
        benchmark::DoNotOptimize(dst.Pixels());
    }
}

void RunGrid(benchmark::State& state, double zoom, int step)
{
    CImage32 image(kW, kH);
    image.Fill(0xFF808080u);
    TGridSettings g;
    g.SetPixelGrid(step, step);
    TGridView v;
    v.width = v.height = kCanvas;
    v.dpi = 350;
    v.zoom = v.scale = zoom;
    v.originX = -1000.0 * zoom;
    v.originY = -1000.0 * zoom;
    for (auto _ : state) {
        DrawGrid(image, TRect(kW, kH), g, v, false);
        benchmark::DoNotOptimize(image.Pixels());
    }
}

void BM_AutoPixelGridZoom8(benchmark::State& state) { RunGrid(state, 8.0, 5); }
void BM_PixelGrid5Zoom1(benchmark::State& state) { RunGrid(state, 1.0, 5); }
void BM_AutoPixelGridZoom8Serial(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    RunGrid(state, 8.0, 5);
    SetMultiThreadEnabled(true);
}

} // namespace

BENCHMARK(BM_MemcpyWorkImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoPixelGridZoom8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelGrid5Zoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoPixelGridZoom8Serial)->Unit(benchmark::kMillisecond);
