// The task frame of the colour filters on a dense 2,048 x 2,048 32-bit layer: Hls32, GradientMap32 and
// ChannelOp32, serially and on every thread.
//
// Each benchmark times its references in the same run before its loop (the best of three) and reports
// counters: x_plain = serial seconds / seconds of a plain loop of the same per-pixel function over a
// contiguous buffer of the same pixels (goal <= 1.2); speedup_per_worker = (serial seconds / threaded
// seconds) / threads (goal >= 0.6; threaded runs only).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/colour_tasks.h"
#include "filters/hue_saturation.h"
#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 2048;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

uint32_t TaskBenchColour(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return (h ^ (h >> 13)) | 0xFF000000u;
}

void TaskBenchFill(CImageTile32& image, std::vector<uint32_t>& plain)
{
    image.Resize(kSide, kSide);
    plain.resize(size_t(kPixels));
    for (int row = 0; row < image.TilesY(); ++row)
        for (int col = 0; col < image.TilesX(); ++col) {
            uint32_t* px = image.TileAllocChecked(col, row)->Data();
            for (int i = 0; i < 128 * 128; ++i)
                px[i] = TaskBenchColour(col * 128 + i % 128, row * 128 + i / 128);
        }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            plain[size_t(y) * kSide + x] = TaskBenchColour(x, y);
}

double TaskBenchSeconds(const std::function<void()>& run, int times = 3)
{
    double best = 1e30;
    for (int i = 0; i < times; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// range(0): 1 on every thread, 0 serially. engine runs the filter; pixel is the same per-pixel function.
template <class TPixelFunc>
void TaskBenchRun(benchmark::State& state, const std::function<void(CImageTile32&)>& engine, TPixelFunc pixel)
{
    const bool threads = state.range(0) != 0;
    CImageTile32 image;
    std::vector<uint32_t> plain;
    TaskBenchFill(image, plain);
    const double loop = TaskBenchSeconds([&] {
        for (uint32_t& p : plain)
            if (p >> 24)
                p = pixel(p);
    });
    SetMultiThreadEnabled(false);
    const double serial = TaskBenchSeconds([&] { engine(image); });
    SetMultiThreadEnabled(threads);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine(image);
        benchmark::ClobberMemory();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    SetMultiThreadEnabled(true);
    const double mean = total / double(state.iterations());
    if (threads) {
        state.counters["threads"] = GetMaxThreadCount();
        state.counters["speedup_per_worker"] = serial / mean / GetMaxThreadCount();
    } else {
        state.counters["x_plain"] = mean / loop;
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

TFilterArea TaskBenchArea()
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    return area;
}

void BM_Hls32(benchmark::State& state)
{
    const TFilterArea area = TaskBenchArea();
    TaskBenchRun(
        state, [&](CImageTile32& image) { Hls32(area, image, 40.0, 1.2, 0.8); },
        [](uint32_t p) { return HlsPixel<uint32_t>(p, 40.0, 1.2, 0.8); });
}
BENCHMARK(BM_Hls32)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GradientMap32(benchmark::State& state)
{
    CGradient g;
    TGradientStop a, b;
    a.position = 0.0;
    a.colour = 0xFF102080u;
    b.position = 1.0;
    b.colour = 0xFFF0E020u;
    b.opacity = 0.7;
    g.stops = {a, b};
    CGradientLut lut(255);
    g.BuildLut(lut, 0, 0);
    const uint32_t* table = lut.Entries32();
    const TFilterArea area = TaskBenchArea();
    TaskBenchRun(
        state, [&](CImageTile32& image) { GradientMap32(area, image, &g, 0, 0); },
        [table](uint32_t p) { return GradientMapPixel<uint32_t>(p, table); });
}
BENCHMARK(BM_GradientMap32)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChannelOp32(benchmark::State& state)
{
    const TFilterArea area = TaskBenchArea();
    // Codes the compiler cannot see, as the filter's records hold them.
    volatile int codes[4] = {0, 3, 10, 1};
    const int a = codes[0], r = codes[1], g = codes[2], b = codes[3];
    TaskBenchRun(
        state, [&](CImageTile32& image) { ChannelOp32(area, image, a, r, g, b); },
        [a, r, g, b](uint32_t p) { return ChannelOpPixel<uint32_t>(p, a, r, g, b); });
}
BENCHMARK(BM_ChannelOp32)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
