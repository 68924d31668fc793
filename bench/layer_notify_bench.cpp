// What follows a pixel edit, beside the work it cannot avoid, each pair in one program:
//   UpdateLayerRect of a 256 x 256 rectangle of a 4,096 x 4,096 32-bit layer beside the pyramid rebuild of
//   the same rectangle (and the layer's own rectangle refresh); UpdateLayer of the whole layer beside the
//   whole pyramid rebuild.
//   One liquify step (the displacement dab, then the layer tiles under it rebuilt through the map) of
//   radius 100 and 300 on a 4,000 x 4,000 layer beside the copy of the same tiles.
//   FinishLiquify after a stroke over 1,000 tiles beside PushRect32bpp of the same rectangle.
// Targets: --targets runs only the pairs and prints their ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_targets.h"
#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "canvas/document_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"

namespace {

// Every tile of the image allocated with varied pixels (runs of opaque, translucent and clear).
void FillDense(koru::CImageTile32& image)
{
    uint32_t state = 12345;
    for (int row = 0; row < image.TilesY(); ++row)
        for (int col = 0; col < image.TilesX(); ++col) {
            uint32_t* p = image.TileAllocChecked(col, row)->Data();
            for (int i = 0; i < 128 * 128; ++i) {
                state = state * 214013u + 2531011u;
                const uint32_t pick = (state >> 28) & 15;
                const uint32_t alpha = pick < 10 ? 255u : pick < 14 ? (state >> 20) & 255 : 0u;
                p[i] = (i & 7) && i > 0 ? p[i - 1] : (alpha << 24) | (state & 0xFFFFFF);
            }
        }
}

// A document of one dense 32-bit layer with its history, a view without a screen and a tool controller.
struct TNotifyDoc {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CDocumentView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};

    TNotifyDoc(int w, int h)
    {
        doc.Reset(w, h);
        int index = -1;
        doc.AddLayer32bpp(index, false, false);
        FillDense(Layer().GetTiles32());
        Layer().RefreshAll();
        doc.BackupCurrentLayer();
    }
    CLayer& Layer() { return *doc.GetCurrentLayer(); }
};

TNotifyDoc& Doc4096()
{
    static std::unique_ptr<TNotifyDoc> d;
    if (!d)
        d = std::make_unique<TNotifyDoc>(4096, 4096);
    return *d;
}

constexpr int kNotifyRect = 256;

// f(x, y) over 256 x 256 rectangles at moving places of the 4,096 x 4,096 layer.
template <class F>
void NotifyRectLoop(benchmark::State& state, const F& f)
{
    int i = 0;
    for (auto _ : state) {
        f(512 + (i * 389) % 3000, 300 + (i * 211) % 3000);
        ++i;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kNotifyRect * kNotifyRect * 4);
}

void BM_UpdateLayerRect(benchmark::State& state)
{
    TNotifyDoc& d = Doc4096();
    NotifyRectLoop(state,
                   [&](int x, int y) { d.view.UpdateLayerRect(&d.Layer(), TRect(x, y, kNotifyRect, kNotifyRect)); });
}

// The pyramid alone, and the layer's whole rectangle refresh (pyramid, compaction, bounds, thumbnail) that
// the notification runs first.
void BM_PyramidRect(benchmark::State& state)
{
    TNotifyDoc& d = Doc4096();
    NotifyRectLoop(state, [&](int x, int y) { d.Layer().UpdatePyramidsRect(x, y, kNotifyRect, kNotifyRect); });
}

void BM_LayerRefreshRect(benchmark::State& state)
{
    TNotifyDoc& d = Doc4096();
    NotifyRectLoop(state, [&](int x, int y) { d.Layer().RefreshRect(TRect(x, y, kNotifyRect, kNotifyRect)); });
}

void BM_UpdateLayer(benchmark::State& state)
{
    TNotifyDoc& d = Doc4096();
    for (auto _ : state)
        d.view.UpdateLayer(&d.Layer());
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096 * 4096 * 4);
}

void BM_PyramidAll(benchmark::State& state)
{
    TNotifyDoc& d = Doc4096();
    for (auto _ : state)
        d.Layer().GetPyramid32().Rebuild();
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096 * 4096 * 4);
}

// ---- Liquify step ----

constexpr int kLiquifySide = 4000;

// A liquify engine over a dense layer whose work image holds the pre-stroke pixels; the dab moves back and
// forth along a short line.
struct TLiquifyStep {
    TDocumentContext context;
    CDocument doc{context};
    CLayer layer;
    CBrush engine;
    TStrokeBuffers buffers;
    koru::CImageTile32 backup32, copy32;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;
    TDabSample sample;
    std::vector<TRect> noCells;
    int step = 0;

    explicit TLiquifyStep(double radius)
    {
        doc.Reset(kLiquifySide, kLiquifySide);
        layer.Create(kLayer32bpp, kLiquifySide, kLiquifySide, &doc);
        FillDense(layer.GetTiles32());
        layer.SaveWorkImage();
        buffers.Resize(kLiquifySide, kLiquifySide);
        backup32.Resize(kLiquifySide, kLiquifySide);
        copy32.Resize(kLiquifySide, kLiquifySide);
        brush.SetKind(kBrushLiquify);
        brush.SetSimple(radius, false, false, 0.0);
        list.brush = &brush;
        style.radius = radius;
        engine.SetCanvasInfo(kLiquifySide, kLiquifySide, 350, 0.0, 1.0);
        engine.SetStrokeTarget32(nullptr, &layer.GetTiles32(), &backup32, nullptr, &buffers);
        engine.SetDabKind(kBrushLiquify);
        engine.pickup.resize(1);
        engine.perCopyState[0].resize(1);
        InitDabSample(sample, &list, &style);
        sample.radius = radius;
        sample.opacity = sample.pressureOpacity = 0.8;
        PrepareSample(brush, engine, sample);
    }
    TRect Place()
    {
        const double t = double(step++ % 16) / 15.0;
        sample.lastX = sample.x;
        sample.lastY = sample.y;
        sample.x = 1500.0 + t * 400.0;
        sample.y = 1800.0 + t * 200.0;
        const int r = int(std::ceil(sample.radius)) + 2;
        return TRect(int(sample.x) - r, int(sample.y) - r, 2 * r, 2 * r);
    }
    void Dab(const TRect& rect)
    {
        bool drew = false;
        LiquifyDab(engine, sample, drew);
        layer.ApplyLiquifyTiles(noCells, buffers.work64a, 1, rect);
        benchmark::DoNotOptimize(drew);
    }
};

void BM_LiquifyStep(benchmark::State& state)
{
    TLiquifyStep s(double(state.range(0)));
    for (auto _ : state)
        s.Dab(s.Place());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_LiquifyTileCopy(benchmark::State& state)
{
    TLiquifyStep s(double(state.range(0)));
    for (auto _ : state)
        s.copy32.CopyTilesInRect(s.layer.GetTiles32(), s.Place());
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// ---- Liquify commit ----

// 40 x 25 tiles: a stroke's map over 1,000 tiles of a 5,120 x 3,200 canvas.
TNotifyDoc& DocLiquify()
{
    static std::unique_ptr<TNotifyDoc> d;
    if (!d)
        d = std::make_unique<TNotifyDoc>(5120, 3200);
    return *d;
}

void FillLiquifyMap(koru::CImageTile64& map)
{
    for (int row = 0; row < map.TilesY(); ++row)
        for (int col = 0; col < map.TilesX(); ++col) {
            uint64_t* p = map.TileAllocChecked(col, row)->Data();
            // A smooth field, as strokes leave it: the offsets change every 8 pixels.
            for (int i = 0; i < 128 * 128; ++i)
                p[i] = uint64_t(uint32_t(((i >> 3) & 15) << 13)) | (uint64_t(uint32_t((i >> 10) << 12)) << 32);
        }
}

void BM_FinishLiquify(benchmark::State& state)
{
    TNotifyDoc& d = DocLiquify();
    for (auto _ : state) {
        state.PauseTiming();
        d.undo.Clear();
        FillLiquifyMap(d.doc.GetStrokeBuffers().work64a);
        d.doc.SetLiquifyPending(true);
        state.ResumeTiming();
        d.controller.FinishLiquify();
    }
    d.undo.Clear();
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_PushRectLiquifyArea(benchmark::State& state)
{
    TNotifyDoc& d = DocLiquify();
    for (auto _ : state) {
        state.PauseTiming();
        d.undo.Clear();
        state.ResumeTiming();
        d.undo.PushRect32bpp(d.Layer().GetTiles32(), TRect(0, 0, 5120, 3200), 0, "Liquify Done");
    }
    d.undo.Clear();
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

}  // namespace

BENCHMARK(BM_UpdateLayerRect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PyramidRect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LayerRefreshRect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UpdateLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PyramidAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiquifyStep)->ArgName("radius")->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LiquifyTileCopy)->ArgName("radius")->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FinishLiquify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PushRectLiquifyArea)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    return bench::RunWithTargets(
        argc, argv,
        {{"update_layer_rect_vs_pyramid", "<=", 1.3, "BM_UpdateLayerRect/real_time", "BM_PyramidRect/real_time"},
         {"update_layer_vs_pyramid", "<=", 1.3, "BM_UpdateLayer/real_time", "BM_PyramidAll/real_time"},
         {"liquify_step_r100_vs_copy", "<=", 6, "BM_LiquifyStep/radius:100/real_time",
          "BM_LiquifyTileCopy/radius:100/real_time"},
         {"liquify_step_r300_vs_copy", "<=", 6, "BM_LiquifyStep/radius:300/real_time",
          "BM_LiquifyTileCopy/radius:300/real_time"},
         {"finish_liquify_vs_push_rect", "<=", 1.3, "BM_FinishLiquify/iterations:5/real_time",
          "BM_PushRectLiquifyArea/iterations:5/real_time"}});
}
