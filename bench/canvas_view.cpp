// The canvas view's render of a 4,000 x 4,000 document of 10 layers (two folders, clipping, masks) into a
// 1,920 x 1,080 viewport.
//
// BM_Memcpy: a copy of the view's bytes (1,920 x 1,080 x 4), the reference of the same run.
// BM_UpdateRect: a dirty 256 x 256 canvas square at 100 % invalidated and rendered (target 2 ms or less).
// BM_UpdateAll/zoom/angle/cold: the whole view at zooms 0.125 .. 64, angles 0, 30 and 90 degrees and mirrored
//   (angle arg 3), cold (render cache cleared before each render) or warm (target 16 ms or less, one 60 Hz
//   frame, with 8 threads). Each reports viewport pixels per second and the tiles composed per render.
// BM_RotatedDraw: the work image of a 30-degree view drawn into the viewport serially and in parallel in the
//   same run, as ms of each and their ratio.

#include <benchmark/benchmark.h>
#include "core/util/numeric.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_document.h"
#include "canvas/base/perf_counters.h"
#include "canvas/screen_view.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "render/compositor.h"

namespace {

constexpr int kCanvas = 4000;
constexpr int kLayers = 10;
constexpr int kViewW = 1920;
constexpr int kViewH = 1080;

struct TBenchCanvas {
    TDocumentContext context;
    CDocument doc{context};
    CScreenView view{&doc};

    TBenchCanvas()
    {
        InstallCompositor();
        bench::BuildLayeredDocument(doc, kCanvas, 1536, kLayers, true);
        view.Resize(kViewW, kViewH);
        view.InvalidateAndUpdateAll();
    }
};

TBenchCanvas& Canvas()
{
    static TBenchCanvas canvas;
    return canvas;
}

void SetView(CScreenView& view, double zoom, int angleArg)
{
    CViewTransform& t = view.GetTransform();
    t.SetZoom(zoom);
    t.SetAngle(angleArg == 1 ? 30.0 * kPi / 180.0 : angleArg == 2 ? 0.5 * kPi : 0.0);
    t.SetMirror(angleArg == 3);
    t.SetPan(0, 0);
}

// The view's profiling slots, reset before a run and reported per render after it: tile rendering (2),
// tile painting (4), rotated draw (6), window overlays and screen composition (7).
void StartPhases()
{
    GetPerfCounters().ResetView();
    GetPerfCounters().SetEnabled(true);
}

void ReportPhases(benchmark::State& state)
{
    CPerfCounters& perf = GetPerfCounters();
    perf.SetEnabled(false);
    const double n = double(state.iterations());
    state.counters["tiles_per_render"] = double(perf.GetTicks(kPerfViewTiles)) / n;
    const struct {
        const char* name;
        int slot;
    } phases[] = {{"ms_tiles", 2}, {"ms_paint", 4}, {"ms_rotate", 6}, {"ms_compose", 7}};
    for (const auto& p : phases)
        state.counters[p.name] = double(perf.GetTicks(p.slot)) / 1e6 / n;
    state.counters["threads"] = GetMaxThreadCount();
}

void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(kViewW) * kViewH * 4;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["pixels_per_s"] =
        benchmark::Counter(double(state.iterations()) * kViewW * kViewH, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UpdateRect(benchmark::State& state)
{
    TBenchCanvas& c = Canvas();
    SetView(c.view, 1.0, 0);
    c.view.InvalidateAndUpdateAll();
    StartPhases();
    // A square crossing tile edges near the view centre.
    const TRect r(kCanvas / 2 - 100, kCanvas / 2 - 90, 256, 256);
    for (auto _ : state) {
        c.view.InvalidateCanvasRect(r);
        c.view.UpdateRect(r);
    }
    ReportPhases(state);
    state.counters["canvas_pixels_per_s"] =
        benchmark::Counter(double(state.iterations()) * 256.0 * 256.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateRect)->Unit(benchmark::kMillisecond)->UseRealTime();

const double kZooms[] = {0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0};

void BM_UpdateAll(benchmark::State& state)
{
    TBenchCanvas& c = Canvas();
    const double zoom = kZooms[state.range(0)];
    const bool cold = state.range(2) != 0;
    SetView(c.view, zoom, int(state.range(1)));
    c.view.InvalidateAndUpdateAll();
    StartPhases();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            c.view.InvalidateCaches();
            state.ResumeTiming();
        }
        c.view.UpdateAll();
    }
    ReportPhases(state);
    state.SetLabel(std::string("zoom ") + std::to_string(zoom) + (cold ? " cold" : " warm"));
    state.counters["pixels_per_s"] =
        benchmark::Counter(double(state.iterations()) * kViewW * kViewH, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateAll)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.1)
    ->UseRealTime();

void BM_RotatedDraw(benchmark::State& state)
{
    TBenchCanvas& c = Canvas();
    SetView(c.view, 1.5, 1);
    c.view.UpdateAll();
    const koru::CImage32& work = c.view.GetWorkImage();
    koru::CImage32 target(kViewW, kViewH);
    const double factors[2] = {1.0, 1.0};
    const bool bilinear = state.range(0) != 0;
    const int cx = work.Width() / 2, cy = work.Height() / 2;
    const double r = c.view.GetResidualScale();
    double serialMs = 0, parallelMs = 0;
    for (auto _ : state) {
        auto t0 = bench::Clock::now();
        target.DrawRotated(work, 30.0 * kPi / 180.0, r, bilinear, factors, cx, cy);
        auto t1 = bench::Clock::now();
        target.DrawRotatedParallel(work, 30.0 * kPi / 180.0, r, bilinear, factors, cx, cy);
        auto t2 = bench::Clock::now();
        serialMs += bench::Ms(t0, t1);
        parallelMs += bench::Ms(t1, t2);
        state.SetIterationTime((bench::Ms(t0, t2)) / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["ms_serial"] = serialMs / n;
    state.counters["ms_parallel"] = parallelMs / n;
    state.counters["serial_over_parallel"] = serialMs / parallelMs;
    state.counters["threads"] = GetMaxThreadCount();
}
BENCHMARK(BM_RotatedDraw)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
