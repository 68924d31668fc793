// The dab loop end to end: a stroke of 100-pixel pen dabs across a 4,000 x 4,000 32-bit layer drawn with
// DrawStroke and flushed on one core, beside the bare dab routine over the same dabs (the reference), with
// the tiles the flush wrote against the dirty cells of the pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "core/util/parallel_for.h"

namespace {

// Compares a complete stroke draw with the pen routine run alone on dabs sampled from the same
// stroke. Both benchmarks build the same setup and turn multithreading off first, then back on at
// the end because the switch is global. Buffers are cleared with the timer paused, so each pass
// starts from empty stroke buffers and only drawing is timed. The full draw also compares the
// layer's tiles with the dirty grid.
constexpr int kSide = 4000;

// The list points at the brush member, and the engine is given the addresses of the layer, backup
// and buffers. The struct must therefore stay where it was built and outlive every draw.
struct TStrokeSetup {
    CBrush engine;
    TStrokeBuffers buffers;
    koru::CImageTile32 layer, backup;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;

    TStrokeSetup()
    {
        buffers.Resize(kSide, kSide);
        layer.Resize(kSide, kSide);
        backup.Resize(kSide, kSide);
        brush.SetKindPen();
        brush.SetSimple(100.0, false, false, 0.0);
        list.brush = &brush;
        list.curveInterp = true;
        // Makes 41 points with x from 100 to 3900 and y within 600 of the middle. With a radius of
        // 100, the dabs just fit the canvas width.
        for (int i = 0; i <= 40; ++i)
            list.Add(TStrokePoint(100.0 + i * 95.0, 2000.0 + 600.0 * std::sin(i * 0.3), 1.0));
        style.radius = 100.0;
        engine.SetDabKind(kBrushPen);
        engine.SetCanvasInfo(kSide, kSide, 350, 0.0, 1.0);
        engine.SetStrokeTarget32(nullptr, &layer, &backup, nullptr, &buffers);
    }
    void Reset()
    {
        buffers.ClearStrokeBuffers(true, true);
        layer.Clear();
        // The engine is reused between passes, so its walk state is reset along with the pixels.
        engine.walkEnd = CBrush::kNoWalkEnd;
    }
};

// Counts non-null tile entries, whatever their pixels hold.
int AllocatedTiles(const koru::CImageTile32& image)
{
    int n = 0;
    for (int i = 0; i < image.TileCount(); ++i)
        n += image.Tiles()[i] != nullptr;
    return n;
}

void BM_DrawStrokeFlushed(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TStrokeSetup s;
    size_t dabs = 0;
    int tiles = 0, cells = 0, outside = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Reset();
        state.ResumeTiming();
        TRect rect;
        // Cells are 128 pixels wide like the layer's tiles, so cell (c, r) and tile (c, r) cover
        // the same area and can be compared directly below.
        CDirtyGrid grid(kSide, kSide, 128);
        benchmark::DoNotOptimize(s.engine.DrawStroke(s.list, s.style, 0, s.list.Count() - 1, rect, grid));
        state.PauseTiming();
        // Dabs add up over all passes for the rate, while the tile and cell counts are overwritten
        // and describe the last pass.
        dabs += s.engine.BlockSamples(0).size();
        tiles = AllocatedTiles(s.layer);
        cells = 0;
        for (int r = 0; r < grid.Rows(); ++r)
            for (int c = 0; c < grid.Cols(); ++c)
                cells += grid.CellAt(c, r)->dirty;
        // Counts tiles that exist where the grid has no dirty cell; zero means the layer's tiles
        // all lie within the reported area.
        outside = 0;
        for (int r = 0; r < grid.Rows(); ++r)
            for (int c = 0; c < grid.Cols(); ++c)
                outside += !grid.CellAt(c, r)->dirty && s.layer.GetTile(c, r) != nullptr;
        state.ResumeTiming();
    }
    state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
    state.counters["tiles_written"] = tiles;
    state.counters["dirty_cells"] = cells;
    state.counters["tiles_outside_cells"] = outside;
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_DrawStrokeFlushed)->Unit(benchmark::kMillisecond);

// The reference: the pen routine alone over the same dabs, no merge.
void BM_BareDabRoutine(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TStrokeSetup s;
    std::vector<TDabSample> samples;
    CDirtyGrid grid(kSide, kSide, 128);
    // Sampling happens once, before the loop, so the reference excludes its cost.
    s.engine.SampleStroke(samples, s.list, s.style, grid, 0);
    size_t dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, later passes would meet the coverage left by earlier ones.
        s.buffers.ClearStrokeBuffers(true, true);
        state.ResumeTiming();
        for (TDabSample& sample : samples) {
            bool drew = false;
            PenDab(s.engine, sample, drew);
            benchmark::DoNotOptimize(drew);
        }
        dabs += samples.size();
    }
    state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_BareDabRoutine)->Unit(benchmark::kMillisecond);

}  // namespace
