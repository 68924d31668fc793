// The stroke tool end to end on a 4,000 x 4,000 canvas. StrokeMoves: a 200-point stroke fed through
// AddPoint (stabiliser, drawing of the new segments, layer update and repaint requests), mean and 99th
// percentile milliseconds per move and dabs per second, beside DrawStroke of the same accepted points on
// the same target in the same run (the reference: the engine alone), so tool_share is what the tool adds.
// PenUp: a 2,000-point stroke's pen up with the pressure preset off (undo push and compaction) and on
// (the corrected redraw), beside the two undo pushes (dirty tiles against the rectangle) and the
// compaction timed alone over the same stroke; rest_ms is pen up less the tile push and the compaction.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/base/stroke_buffers.h"
#include "brush/brush_engine.h"
#include "brush/paint_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/document_view.h"
#include "canvas/stroke_tool.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"

namespace {

constexpr int kSide = 4000;

double NowMs() { return double(GetPerformanceCounter()) / 1e6; }

struct TToolSetup {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CDocumentView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};
    CBrushInfo brush;

    TToolSetup(int kind, double radius, int symmetryCopies)
    {
        doc.Reset(kSide, kSide);
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, kSide, kSide, &doc);
        layer->SetId(1);
        doc.SetCurrentLayer(0);
        AttachPaintEngine(context.paintContext);
        brush.SetKindPen();
        brush.SetSimple(radius, true, false, 0.0);
        brush.curR = radius;
        context.paintContext.SetCurrentBrush(&brush);
        if (symmetryCopies > 1) {
            context.paintContext.brushSymmetry.mode = CSymmetry::kRotation;
            context.paintContext.brushSymmetry.count = symmetryCopies;
        }
        controller.GetMoveTool().SetMode(1);
        SetBrushDirtyMode(true);
    }

    static std::vector<TPointD> Path(int n)
    {
        std::vector<TPointD> points;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / (n - 1);
            points.emplace_back(300.0 + 3400.0 * t, 2000.0 + 900.0 * std::sin(t * 9.0));
        }
        return points;
    }
};

void StrokeMoves(benchmark::State& state)
{
    const double radius = double(state.range(0));
    const int depth = int(state.range(1));
    const int copies = int(state.range(2));
    const int kind = depth == 8 ? kLayer8bpp : depth == 64 ? kLayer64bpp : kLayer32bpp;
    TToolSetup s(kind, radius, copies);
    CStrokeTool& tool = s.controller.GetStrokeTool();
    CBrush& engine = *s.context.paintContext.Engine();
    const std::vector<TPointD> path = TToolSetup::Path(200);
    std::vector<double> moveMs;
    double toolMs = 0.0, referenceMs = 0.0;
    int64_t dabs = 0;
    for (auto _ : state) {
        s.controller.GetMoveTool().SetMouseDown(true);
        double total = 0.0;
        for (size_t i = 0; i < path.size(); ++i) {
            const double t0 = NowMs();
            tool.AddPoint(TStrokePoint(path[i].x, path[i].y, 0.3 + 0.7 * double(i) / path.size()), false, true);
            const double t = NowMs() - t0;
            moveMs.push_back(t);
            total += t;
        }
        dabs += int64_t(engine.BlockSamples(0).size());
        toolMs += total;
        // The reference: the engine alone over the same accepted points, on the restored target.
        CStrokeList points;
        points.AssignFrom(s.context.paintContext.strokeList);
        points.brush = &s.brush;
        TStrokeStyle style = tool.style;
        tool.Cancel();
        CLayer* layer = s.doc.GetCurrentLayer();
        CDirtyGrid grid(kSide, kSide, 128);
        TRect rect;
        engine.SetFirstDab(true);
        engine.walkEnd = CBrush::kNoWalkEnd;
        switch (kind) {
        case kLayer8bpp:
            engine.SetStrokeTarget8(&s.doc, &layer->GetTiles8(), &s.doc.GetBackup8(), nullptr, &s.doc.GetStrokeBuffers());
            break;
        case kLayer64bpp:
            engine.SetStrokeTarget64(&s.doc, &layer->GetTiles64(), &s.doc.GetBackup64(), nullptr,
                                     &s.doc.GetStrokeBuffers());
            break;
        default:
            engine.SetStrokeTarget32(&s.doc, &layer->GetTiles32(), &s.doc.GetBackup32(), nullptr,
                                     &s.doc.GetStrokeBuffers());
            break;
        }
        const double r0 = NowMs();
        engine.DrawStroke(points, style, 0, points.Count(), rect, grid);
        referenceMs += NowMs() - r0;
        s.doc.RestoreCurrentLayerRect(rect);
        s.doc.GetStrokeBuffers().ClearStrokeBuffers(true, true);
        engine.DirtyRect().SetEmpty();
        engine.DirtyGrid().Clear();
        engine.SetFirstDab(true);
        state.SetIterationTime(total / 1000.0);
    }
    std::sort(moveMs.begin(), moveMs.end());
    const double iterations = double(state.iterations());
    state.counters["mean_ms"] = toolMs / iterations / double(path.size());
    state.counters["p99_ms"] = moveMs.empty() ? 0.0 : moveMs[size_t(double(moveMs.size() - 1) * 0.99)];
    state.counters["dabs_per_s"] = toolMs > 0 ? double(dabs) / (toolMs / 1000.0) : 0.0;
    state.counters["ref_drawstroke_ms"] = referenceMs / iterations;
    state.counters["tool_ms"] = toolMs / iterations;
    state.counters["tool_share"] = toolMs > 0 ? (toolMs - referenceMs) / toolMs : 0.0;
}
BENCHMARK(StrokeMoves)
    ->ArgNames({"radius", "bits", "copies"})
    ->Args({5, 32, 1})
    ->Args({50, 32, 1})
    ->Args({300, 32, 1})
    ->Args({50, 8, 1})
    ->Args({50, 64, 1})
    ->Args({50, 32, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void PenUp(benchmark::State& state)
{
    const bool preset = state.range(0) != 0;
    TToolSetup s(kLayer32bpp, 20.0, 1);
    s.brush.pressurePreset.enabled = preset;
    CStrokeTool& tool = s.controller.GetStrokeTool();
    CBrush& engine = *s.context.paintContext.Engine();
    const std::vector<TPointD> path = TToolSetup::Path(2000);
    double penUpMs = 0.0, tilesMs = 0.0, rectMs = 0.0, compactMs = 0.0;
    for (auto _ : state) {
        s.undo.Clear();
        s.controller.GetMoveTool().SetMouseDown(true);
        for (const TPointD& p : path)
            tool.AddPoint(TStrokePoint(p.x, p.y, 0.8), false, true);
        s.controller.GetMoveTool().SetMouseDown(false);
        const TRect rect = engine.DirtyRect();
        const CDirtyGrid grid = engine.DirtyGrid();
        CLayer* layer = s.doc.GetCurrentLayer();
        // The phases alone over the stroke as drawn: both undo records and the compaction.
        double t0 = NowMs();
        s.undo.PushTiles32bpp(s.doc.GetBackup32(), grid, 0, "Brush");
        tilesMs += NowMs() - t0;
        t0 = NowMs();
        s.undo.PushRect32bpp(s.doc.GetBackup32(), rect, 0, "Brush");
        rectMs += NowMs() - t0;
        koru::CImageTile32 copy;
        copy.CopyFrom(layer->GetTiles32());
        t0 = NowMs();
        copy.CompactTiles(rect);
        compactMs += NowMs() - t0;
        t0 = NowMs();
        tool.PenUp(TStrokePoint(path.back().x, path.back().y, 0.8));
        const double t = NowMs() - t0;
        penUpMs += t;
        state.SetIterationTime(t / 1000.0);
        // The next iteration starts from an empty layer.
        layer->GetTiles32().Clear();
        s.doc.BackupCurrentLayer();
    }
    const double n = double(state.iterations());
    state.counters["penup_ms"] = penUpMs / n;
    state.counters["push_tiles_ms"] = tilesMs / n;
    state.counters["push_rect_ms"] = rectMs / n;
    state.counters["compact_ms"] = compactMs / n;
    // Without the preset pen up is push, compaction and the refresh; with it the rest is mostly the redraw.
    state.counters["rest_ms"] = std::max(0.0, (penUpMs - tilesMs - compactMs) / n);
}
BENCHMARK(PenUp)->ArgNames({"preset"})->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
