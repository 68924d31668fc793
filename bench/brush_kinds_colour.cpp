// The colour-picking dab kinds and the unified routine on the fixed 2,000-dab line across a 4,000 x 4,000
// layer at 100 px (radius 50), one thread: water colour, finger and mix, and the unified brush in its
// coverage, colour, ribbon, water-colour and smudge modes, each as dabs/s beside the pen of the same
// dabs measured in the same run (vs_pen above 1: faster than the pen).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "core/util/parallel_for.h"

namespace {

// Times the same prepared row of dabs through the routine of a colour-picking or unified brush and
// through that of the pen. Each TSetup owns a complete engine with its layers, buffers and
// samples; Clear empties the stroke state and Run then sends the samples through the routine on
// its own clock. The benchmark alternates the two setups within one loop, so both speeds come from
// the same conditions, and derives its counters from those clocks.
constexpr int kSide = 4000;
constexpr int kCount = 2000;
constexpr double kRadius = 50.0;

// Local to this benchmark and used only for kBrushUnified; the constructor translates them into
// the brush's own settings.
enum : int {
    kModePlain = 0,
    kModeCoverage = 1,
    kModeColour = 2,
    kModeRibbon = 3,
    kModeWaterColour = 4,
    kModeSmudge = 5,
};

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The engine, the list and the samples are given addresses of other members, so a TSetup must stay
// where it was built and not be copied or moved.
struct TSetup {
    CBrush engine;
    TStrokeBuffers buffers;
    koru::CImageTile32 layer32, backup32;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;
    std::vector<TDabSample> samples;

    TSetup(int kind, int mode)
    {
        buffers.Resize(kSide, kSide);
        brush.SetKind(kind);
        if (kind == kBrushUnified) {
            brush.ResetUnified();
            TUnifiedBrushParams& b = brush.blocks[0];
            // Coverage draws to the mono destination, colour and ribbon to the colour one,
            // water-colour and smudge to the layer. Ribbon differs from colour only in uDraw.
            brush.uDest = mode == kModeCoverage ? kDestMono : mode == kModeColour || mode == kModeRibbon ? kDestColor
                                                                                                       : kDestLayer;
            b.uDraw = mode == kModeRibbon ? kDrawRoller : kDrawNormal;
            b.uStrokeMix = mode == kModeWaterColour ? kMixWatercolour : mode == kModeSmudge ? kMixSmudge : kMixNone;
        }
        list.brush = &brush;
        style.radius = kRadius;
        engine.SetCanvasInfo(kSide, kSide, 350, 0.0, 1.0);
        // The bands cover 128 of every 256 rows, so the dabs cross both paint and blank layer. The
        // largest y added to the colour is 3840, or 0xF00, which never carries into the red or
        // alpha byte.
        layer32.Resize(kSide, kSide);
        // A layer with colour to pick up: opaque bands.
        for (int y = 0; y < kSide; y += 256)
            layer32.FillRect(0, y, kSide, 128, 0xFF20A040u + uint32_t(y));
        backup32.Resize(kSide, kSide);
        engine.SetStrokeTarget32(nullptr, &layer32, &backup32, nullptr, &buffers);
        engine.SetDabKind(kind);
        // One pickup entry and one per-copy state are enough for a single copy per dab; Run writes
        // perCopyState[0][0], so it must exist by then.
        engine.pickup.assign(1, TPickupColor());
        engine.pickup[0].SetFromAverage32(0, style.color, 1.0, 1.0);
        engine.perCopyState[0].resize(1);
        engine.slotColor[0] = 0xFFFF000000000000ull;
        samples.resize(size_t(kCount));
        for (int i = 0; i < kCount; ++i) {
            TDabSample& s = samples[size_t(i)];
            InitDabSample(s, &list, &style);
            // t runs from 0 to exactly 1, taking the line from 200,200 to 3800,2720. Neighbouring
            // centres lie about 2.2 px apart, so dabs of radius 50 overlap heavily, and none
            // reaches the layer's edge.
            const double t = double(i) / (kCount - 1);
            s.x = 200.0 + t * 3600.0;
            s.y = 200.0 + t * 3600.0 * 0.7;
            // The first dab has no predecessor and uses its own position, which makes its movement
            // zero.
            s.lastX = i ? samples[size_t(i) - 1].x : s.x;
            s.lastY = i ? samples[size_t(i) - 1].y : s.y;
            s.firstDab = i == 0;
            s.radius = kRadius;
            s.size = 2 * kRadius;
            s.pressureOpacity = 0.8;
            s.opacity = 0.8;
        }
    }

    double Run()
    {
        const TDabRoutine routine = GetDabRoutine(engine.DabKind());
        // Each run starts with a fresh per-copy state, as a new stroke would, and this happens
        // before the clock starts.
        engine.perCopyState[0][0] = TPerCopyState();
        const auto t0 = std::chrono::steady_clock::now();
        for (TDabSample& s : samples) {
            bool drew = false;
            routine(engine, s, drew);
            benchmark::DoNotOptimize(drew);
        }
        return Seconds(t0);
    }
    void Clear()
    {
        // The stroke buffers and the snapshot grids are emptied together before each run; the
        // layers and the pickup colour are left as they are.
        buffers.ClearStrokeBuffers(true, true);
        engine.snapshotGrid.Clear();
        for (CDirtyGrid& g : engine.blockSnapshotGrids)
            g.Clear();
    }
};

void BM_ColourKind(benchmark::State& state)
{
    const int kind = int(state.range(0)), mode = int(state.range(1));
    // Turned off so that single-thread speeds are compared, and turned on again after the loop for
    // whatever runs next.
    SetMultiThreadEnabled(false);
    TSetup s(kind, mode);
    TSetup pen(kBrushPen, kModePlain);
    double kindSeconds = 0.0, penSeconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Clear();
        state.ResumeTiming();
        kindSeconds += s.Run();
        // The pen runs with the library's timer paused, so the reported time is the tested kind's
        // alone. The timer must be running again when the iteration ends.
        state.PauseTiming();
        pen.Clear();
        penSeconds += pen.Run();
        ++runs;
        state.ResumeTiming();
    }
    SetMultiThreadEnabled(true);
    // Two runs make 4,000 dabs; at 0.5 s for the kind and 1.0 s for the pen that is 8,000 and
    // 4,000 dabs/s, and vs_pen is 2.
    state.counters["dabs/s"] = double(runs) * kCount / kindSeconds;
    state.counters["pen_dabs/s"] = double(runs) * kCount / penSeconds;
    state.counters["vs_pen"] = penSeconds / kindSeconds;
}
BENCHMARK(BM_ColourKind)
    ->ArgNames({"kind", "mode"})
    ->Args({kBrushWatercolour, kModePlain})
    ->Args({kBrushFinger, kModePlain})
    ->Args({kBrushMix, kModePlain})
    ->Args({kBrushUnified, kModeCoverage})
    ->Args({kBrushUnified, kModeColour})
    ->Args({kBrushUnified, kModeRibbon})
    ->Args({kBrushUnified, kModeWaterColour})
    ->Args({kBrushUnified, kModeSmudge})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
