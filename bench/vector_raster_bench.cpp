// 500 mixed objects of a vector layer rasterised onto a 4,000 x 6,000 target in bands: on the parallel-for
// against multithreading off, and against a clear plus a tile copy of the rendered target.

#include <benchmark/benchmark.h>

#include <random>

#include "bench/bench_targets.h"
#include "core/util/parallel_for.h"
#include "objects/base/material_raster.h"
#include "render/compositor.h"

namespace {

// Times the rasterising of 500 pseudo-random shapes with multithreading on and off, and beside it
// the building of their outlines and a clear plus copy of a finished image. The benchmarks share
// one scene, built untimed by whichever runs first, and clear its target at the start of each
// round that draws. main then checks two ratios of the measured times against limits.
constexpr int kRasterW = 4000;
constexpr int kRasterH = 6000;

struct TRasterScene {
    CSelectableList<CMaterial> objects;
    koru::CImageTile32 target;
    koru::CImageTile32 rendered;

    TRasterScene()
    {
        InstallCompositor();
        std::mt19937 rng(7);
        // The fixed seed and the plain remainder give the same geometry on every run and standard
        // library. Only the start point is kept inside the target: with sizes of 40 to 399, a
        // shape at x = 3900 and w = 300 reaches past the edge at 4000.
        auto coord = [&](int side) { return double(rng() % uint32_t(side)); };
        auto size = [&] { return 40.0 + double(rng() % 360); };
        for (int i = 0; i < 500; ++i) {
            CMaterial* m = objects.InsertNew(objects.GetCount());
            const double x = coord(kRasterW), y = coord(kRasterH), w = size(), h = size();
            switch (i % 4) {
            case 0: m->SetRect(x, y, w, h); break;
            case 1: m->SetEllipse(x, y, w, h); break;
            case 2: m->SetPolygon({TPointD(x, y), TPointD(x + w, y + h / 3), TPointD(x + w / 2, y + h)}, false, 1.0); break;
            default: m->SetLine({TPointD(x, y), TPointD(x + w, y + h), TPointD(x + w, y)}, false, 1.0, 6); break;
            }
            m->Params().colour = 0xFF000000u | rng();
            // 4 and 3 share no factor, so each kind of shape occurs with and without aa:
            // rectangles have it at i = 0 and 12, not at 4 and 8.
            m->Params().aa = (i % 3) == 0;
        }
        target.Resize(kRasterW, kRasterH);
        rendered.Resize(kRasterW, kRasterH);
        RasterizeMaterials(objects, kRasterW, kRasterH, rendered, 0);
    }
};

TRasterScene& RasterScene()
{
    static TRasterScene scene;
    return scene;
}

void RunRaster(benchmark::State& state, bool threads)
{
    TRasterScene& s = RasterScene();
    SetMultiThreadEnabled(threads);
    for (auto _ : state) {
        // Timed on purpose: BM_ClearAndTileCopy includes the same clear, so both sides of that
        // ratio carry it.
        s.target.Clear();
        RasterizeMaterials(s.objects, kRasterW, kRasterH, s.target, 0);
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * 500);
}

void BM_RasterizeThreaded(benchmark::State& state) { RunRaster(state, true); }
void BM_RasterizeSerial(benchmark::State& state) { RunRaster(state, false); }

// The part that stays on the calling thread: every outline built once.
void BM_OutlinesOnly(benchmark::State& state)
{
    TRasterScene& s = RasterScene();
    TMaterialOutline outline;
    for (auto _ : state)
        for (int i = 0; i < s.objects.GetCount(); ++i)
            s.objects.GetAt(i)->BuildOutline(outline, TMaterialTransform());
}

void BM_ClearAndTileCopy(benchmark::State& state)
{
    TRasterScene& s = RasterScene();
    for (auto _ : state) {
        s.target.Clear();
        s.target.CopyFrom(s.rendered);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_RasterizeThreaded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RasterizeSerial)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_OutlinesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearAndTileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The names must match the registered ones, including the suffixes that the timing options
    // add. The first name is divided by the second: 400 ms serial over 100 ms threaded gives 4,
    // just enough.
    return bench::RunWithTargets(
        argc, argv,
        {{"raster_threads_speedup", ">=", 4, "BM_RasterizeSerial/process_time/real_time",
          "BM_RasterizeThreaded/process_time/real_time"},
         {"raster_vs_clear_and_copy", "<=", 10, "BM_RasterizeThreaded/process_time/real_time",
          "BM_ClearAndTileCopy/real_time"}});
}
