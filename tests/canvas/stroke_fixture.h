#pragma once
// The freehand stroke tool of a canvas fixture: a pen brush attached to the paint engine, the draw tool
// current with no snap ruler, and strokes from press to release.
//
//     struct MyTest : StrokeFixture {
//         void SetUp() override { StrokeFixture::SetUp(); brush.SetSimple(5.0, false, false, 0.0); }
//     };

#include <vector>

#include "brush/base/paint_context.h"
#include "brush/paint_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/stroke_tool.h"
#include "canvas_fixture.h"
#include "tools/base/snap.h"

struct StrokeFixture : CanvasFixture {
    CBrushInfo brush;
    CStrokeTool& tool = controller.GetStrokeTool();
    CPaintContext& paint = context.paintContext;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        AttachPaintEngine(paint);
        brush.SetKindPen();
        paint.SetCurrentBrush(&brush);
        context.toolState.kind = TToolState::kDraw;
        context.toolState.drawSubKind = 0;
        context.snapRuler.kind = CSnapRuler::kOff;
        controller.GetMoveTool().SetMode(1);
        SetBrushDirtyMode(false);
    }

    // Press at the first sample, the samples in turn and, when release is set, the release at the last.
    void StrokeSamples(const std::vector<TStrokePoint>& points, bool release = true)
    {
        controller.GetMoveTool().SetMouseDown(true);
        controller.GetMoveTool().SetPressPos(TPointD(points.front().x, points.front().y));
        for (const TStrokePoint& p : points)
            tool.AddPoint(p, false, true);
        controller.GetMoveTool().SetMouseDown(false);
        if (release)
            tool.PenUp(points.back());
    }

    // The same through canvas points at pressure 1.
    void Stroke(const std::vector<TPointD>& points, bool release = true)
    {
        std::vector<TStrokePoint> samples;
        samples.reserve(points.size());
        for (const TPointD& p : points)
            samples.emplace_back(p.x, p.y, 1.0);
        StrokeSamples(samples, release);
    }
};
