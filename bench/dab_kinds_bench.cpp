// The coverage dab kinds and their rasterisers: a fixed 2,000-dab line through DrawPendingDabs on a
// 4,000 x 4,000 layer (with the share the flush takes), every coverage kind at 100 px as dabs/s and
// covered pixels/s beside the pen of the same size (and the pen beside a plain fill of the same pixels),
// the pen over radii at one thread and at the maximum, the tile classification at a radius of 1,200 and
// the job runner's cost per job beside running the same jobs in a plain loop.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "brush/disc_dab_tiles.h"
#include "brush/parallel_jobs.h"
#include "core/util/parallel_for.h"

namespace {

constexpr int kSide = 4000;

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One engine on a 4,000 x 4,000 target of a format with its buffers, a brush of the kind and a line of
// dabs across the canvas.
struct TSetup {
    CBrush engine;
    TStrokeBuffers buffers;
    koru::CImageTile8 layer8, backup8, mask;
    koru::CImageTile32 layer32, backup32;
    koru::CImageTile64 layer64, backup64;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;
    std::vector<TDabSample> samples;

    TSetup(int kind, int format, double radius, int count, bool withMask)
    {
        buffers.Resize(kSide, kSide);
        brush.SetKind(kind);
        brush.SetSimple(radius, false, false, 0.0);
        list.brush = &brush;
        list.Add(TStrokePoint(100, 100, 1.0));
        list.Add(TStrokePoint(3900, 3900, 1.0));
        style.radius = kind == kBrushDot ? 100.0 : radius;
        engine.SetCanvasInfo(kSide, kSide, 350, 0.0, 1.0);
        koru::CImageTile8* selection = nullptr;
        if (withMask) {
            mask.Resize(kSide, kSide);
            mask.FillUniform(255);
            for (int y = 0; y < kSide; y += 3)
                for (int x = (y * 7) % 5; x < kSide; x += 97)
                    mask.SetPixel(x, y, 128);  // every tile allocated, mostly open
            selection = &mask;
        }
        if (format == kTargetBits8) {
            layer8.Resize(kSide, kSide);
            backup8.Resize(kSide, kSide);
            engine.SetStrokeTarget8(nullptr, &layer8, &backup8, selection, &buffers);
        } else if (format == kTargetBits64) {
            layer64.Resize(kSide, kSide);
            backup64.Resize(kSide, kSide);
            engine.SetStrokeTarget64(nullptr, &layer64, &backup64, selection, &buffers);
        } else {
            layer32.Resize(kSide, kSide);
            backup32.Resize(kSide, kSide);
            engine.SetStrokeTarget32(nullptr, &layer32, &backup32, selection, &buffers);
        }
        engine.SetDabKind(kind);
        samples.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            TDabSample& s = samples[size_t(i)];
            InitDabSample(s, &list, &style);
            const double t = count > 1 ? double(i) / (count - 1) : 0.5;
            s.x = 200.0 + t * 3600.0;
            s.y = 200.0 + t * 3600.0 * 0.7;
            s.radius = radius;
            s.pressureOpacity = 0.8;
            s.opacity = 0.8;
        }
    }

    // Every sample through the routine once; seconds.
    double RunRoutine()
    {
        const TDabRoutine routine = GetDabRoutine(engine.DabKind());
        const auto t0 = std::chrono::steady_clock::now();
        for (TDabSample& s : samples) {
            bool drew = false;
            routine(engine, s, drew);
            benchmark::DoNotOptimize(drew);
        }
        return Seconds(t0);
    }
    void Clear() { buffers.ClearStrokeBuffers(true, true); }
};

struct TThreads {
    explicit TThreads(int n)
    {
        SetMultiThreadEnabled(n != 1);
        SetThreadCountOverride(n == 1 ? 0 : n);
    }
    ~TThreads()
    {
        SetMultiThreadEnabled(true);
        SetThreadCountOverride(0);
    }
};

// The fixed 2,000-dab line: DrawPendingDabs in one slice, and the routine alone for the flush share.
void BM_PendingDabLine(benchmark::State& state)
{
    TThreads threads(int(state.range(1)));
    TSetup s(kBrushPen, kTargetBits32, double(state.range(0)), 2000, false);
    double routineSeconds = 0.0, totalSeconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Clear();
        s.layer32.Clear();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        int next = 0;
        TRect rect;
        CDirtyGrid grid(kSide, kSide, 128);
        do {
            benchmark::DoNotOptimize(s.engine.DrawPendingDabs(s.samples, s.list, s.style, rect, grid, next, 1000000));
        } while (next != 0);
        totalSeconds += Seconds(t0);
        state.PauseTiming();
        s.Clear();
        routineSeconds += s.RunRoutine();
        ++runs;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(runs) * 2000);
    state.counters["dabs/s"] = benchmark::Counter(double(runs) * 2000, benchmark::Counter::kIsRate);
    state.counters["flush_share"] = totalSeconds > 0 ? 1.0 - routineSeconds / totalSeconds : 0.0;
}
BENCHMARK(BM_PendingDabLine)->Args({50, 1})->Args({50, 0})->Args({300, 0})->Unit(benchmark::kMillisecond);

// One kind at a radius on a format, with or without a mask; beside the pen of the same dabs and, for the
// pen, a plain memset of the same covered pixels.
void BM_CoverageKind(benchmark::State& state)
{
    const int kind = int(state.range(0)), format = int(state.range(1));
    const double radius = double(state.range(2));
    const bool withMask = state.range(3) != 0;
    TThreads threads(1);
    const int count = 2000;
    TSetup s(kind, format, radius, count, withMask);
    TSetup pen(kBrushPen, format, radius, count, withMask);
    double kindSeconds = 0.0, penSeconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Clear();
        state.ResumeTiming();
        kindSeconds += s.RunRoutine();
        state.PauseTiming();
        pen.Clear();
        penSeconds += pen.RunRoutine();
        ++runs;
        state.ResumeTiming();
    }
    const double pixels = M_PI * radius * radius;
    state.counters["dabs/s"] = double(runs) * count / kindSeconds;
    state.counters["px/s"] = double(runs) * count * pixels / kindSeconds;
    state.counters["vs_pen"] = penSeconds / kindSeconds;  // above 1: faster than the pen
    if (kind == kBrushPen) {
        // The reference: the disc's rows set with memset in a plain buffer.
        const int side = int(2 * radius + 2);
        std::vector<uint8_t> plain(size_t(side) * side);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            for (int y = 0; y < side; ++y) {
                const double dy = y - radius;
                const int half = dy * dy < radius * radius ? int(std::sqrt(radius * radius - dy * dy)) : 0;
                std::memset(plain.data() + size_t(y) * side + size_t(int(radius) - half), 200 + (i & 7),
                            size_t(2 * half));
            }
        benchmark::DoNotOptimize(plain.data());
        state.counters["fill_vs_pen"] = Seconds(t0) / (penSeconds / runs);
    }
}
BENCHMARK(BM_CoverageKind)
    ->ArgNames({"kind", "format", "radius", "mask"})
    ->Args({kBrushPen, kTargetBits32, 50, 0})
    ->Args({kBrushPen, kTargetBits64, 50, 0})
    ->Args({kBrushPen, kTargetBits8, 50, 0})
    ->Args({kBrushPen, kTargetBits32, 50, 1})
    ->Args({kBrushAir, kTargetBits32, 50, 0})
    ->Args({kBrushAir, kTargetBits64, 50, 0})
    ->Args({kBrushAir, kTargetBits32, 50, 1})
    ->Args({kBrushEraser, kTargetBits32, 50, 0})
    ->Args({kBrushEraser, kTargetBits64, 50, 0})
    ->Args({kBrushDot, kTargetBits32, 50, 0})
    ->Args({kBrushEdge, kTargetBits32, 50, 0})
    ->Args({kBrushEdge2, kTargetBits32, 50, 0})
    ->Args({kBrushBlur, kTargetBits32, 50, 0})
    ->Args({kBrushClone, kTargetBits32, 50, 0})
    ->Args({kBrushClone, kTargetBits8, 50, 0})
    ->Args({kBrushPattern, kTargetBits32, 50, 0})
    ->Unit(benchmark::kMillisecond);

// The pen over radii, at one thread (0 stands for the maximum).
void BM_PenRadius(benchmark::State& state)
{
    const double radius = double(state.range(0));
    TThreads threads(int(state.range(1)));
    const int count = radius >= 300 ? 40 : radius >= 64 ? 400 : 2000;
    TSetup s(kBrushPen, int(state.range(2)), radius, count, false);
    double seconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Clear();
        state.ResumeTiming();
        seconds += s.RunRoutine();
        ++runs;
    }
    state.counters["dabs/s"] = double(runs) * count / seconds;
    state.counters["px/s"] = double(runs) * count * M_PI * radius * radius / seconds;
}
BENCHMARK(BM_PenRadius)
    ->ArgNames({"radius", "threads", "format"})
    ->ArgsProduct({{2, 16, 64, 300, 1200}, {1, 0}, {kTargetBits32, kTargetBits64}})
    ->Unit(benchmark::kMillisecond);

// The tile classification of a radius-1,200 hard disc on an empty 16-bit buffer: time and tiles.
void BM_TileClassification(benchmark::State& state)
{
    koru::CImageTile<koru::CImage16, 128> target;
    target.Resize(kSide, kSide);
    TDiscPainter16 p;
    p.colour = 65535;
    p.opacity = 65535;
    p.maxMode = 0;
    p.useProfile = state.range(0) != 0;
    TDiscDabStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        target.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(DrawDiscDabTiles16(p, target, TDisc{2000.3, 2000.7, 1200.0}, TDabMaskTexture(), &stats));
    }
    int allocated = 0;
    for (int i = 0; i < target.TileCount(); ++i)
        allocated += target.Tiles()[i] != nullptr;
    state.counters["tiles"] = stats.tileCount;
    state.counters["uniform"] = stats.filled;
    state.counters["allocated"] = allocated;
    state.counters["classify_ms"] = double(stats.classifyMs);
}
BENCHMARK(BM_TileClassification)->ArgNames({"soft"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The job runner's cost per job beside the same jobs in a plain loop.
struct TSumJob {
    const uint32_t* data = nullptr;
    uint64_t* out = nullptr;
    void Run() const
    {
        uint64_t s = 0;
        for (int i = 0; i < 4096; ++i)
            s += data[i];
        *out = s;
    }
};

void BM_RunParallelJobs(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool parallel = state.range(1) != 0;
    std::vector<uint32_t> data(size_t(n) * 4096, 3);
    std::vector<uint64_t> out(static_cast<size_t>(n));
    std::vector<TSumJob> jobs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        jobs[size_t(i)] = TSumJob{data.data() + size_t(i) * 4096, &out[size_t(i)]};
    for (auto _ : state) {
        if (parallel) {
            RunParallelJobs(jobs, 0);
        } else {
            for (const TSumJob& j : jobs)
                j.Run();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 4096 * 4);
}
BENCHMARK(BM_RunParallelJobs)->ArgNames({"jobs", "parallel"})->ArgsProduct({{4, 16, 100, 1000}, {0, 1}});

}  // namespace
