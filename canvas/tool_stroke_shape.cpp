// A whole path drawn with the current brush in one call (the drawing tool's shape modes, the shape tool's
// line and ellipse, the stroke along a snap ruler), recorded after drawing as one step.

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/stroke_tool.h"
#include "canvas/tool_controller.h"
#include "core/image/dirty_grid.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/selection.h"

namespace {

const char* const kCaptionBrushShape = "Brush (Shape)";

// The pressure of point i of n: 1, or with taper rising from 0 over the first 40 per cent of the points
// and falling to 0 over the last 40 per cent.
double TaperPressure(int i, int n, bool taper)
{
    // For fewer than three points k is 0, and the test below then avoids a division by zero.
    const int k = int(0.4 * n);
    if (!taper || k == 0)
        return 1.0;
    // With n = 10, k is 4: points 0 to 3 get 0, 0.25, 0.5 and 0.75, points 4 to 6 get 1, and
    // points 7 to 9 get 0.5, 0.25 and 0.
    if (i < k)
        return double(i) / k;
    if (i > n - k)
        return double(n - 1 - i) / k;
    return 1.0;
}

}  // namespace

// Turns a canvas path into stroke points in layer coordinates. Three or more points are smoothed
// and tapered as asked; two points make a straight line at full pressure whatever the flags say;
// fewer give an empty list.
std::vector<TStrokePoint> ShapeStrokePoints(const std::vector<TPointD>& points, bool taper, bool smooth, int offsetX,
                                            int offsetY)
{
    std::vector<TStrokePoint> out;
    const auto append = [&](const TPointD& p, double pressure) {
        // Canvas to layer: with an offset of 128, canvas x 300 becomes 172.
        out.emplace_back(p.x - offsetX, p.y - offsetY, pressure);
    };
    if (points.size() >= 3) {
        TPolygon path;
        if (smooth)
            CatmullRomResample(points, path, 0.0);
        else
            path = points;
        // Counted after the resampling, so that the taper spreads over the points really drawn.
        const int n = int(path.size());
        for (int i = 0; i < n; ++i)
            append(path[size_t(i)], TaperPressure(i, n, taper));
    } else if (points.size() == 2) {
        append(points[0], 1.0);
        // Two equal points become a single one, which avoids a segment of no length.
        if (!(points[0] == points[1]))
            append(points[1], 1.0);
    }
    return out;
}

// Runs a whole stroke in one call: set up the engine, fill the stroke list, back up the layer,
// draw, record the changed area, then reset the shared list and engine. BeginStroke and EndStroke
// must stay paired, so the tests that can refuse the stroke all come before the first of them.
void CToolController::StrokeShapeWithBrush(const std::vector<TPointD>& points, bool taper, bool smooth)
{
    FinishLiquify();
    if (m_busy || points.size() < 2)
        return;
    CDocument* doc = GetDocument();
    CPaintContext* paint = m_paintContext;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    CBrush* engine = paint ? paint->Engine() : nullptr;
    // The brush of the stroke list is dereferenced below, so it is tested here with the rest.
    if (!layer || !engine || !m_undo || !m_view || layer->IsHiddenOrLocked() || !paint->strokeList.brush)
        return;
    const int kind = layer->GetKind();
    if (kind != kLayer32bpp && kind != kLayer8bpp && kind != kLayer1bpp)
        return;
    CStrokeList& list = paint->strokeList;
    const CBrushInfo& brush = *list.brush;
    const int ox = layer->GetOffsetX(), oy = layer->GetOffsetY();

    // The engine for one stroke taken as it is: no stabiliser.
    list.windowLength = 0;
    const CViewTransform& transform = m_view->GetTransform();
    engine->SetCanvasInfo(doc->GetWidth(), doc->GetHeight(), doc->GetDpi(), transform.GetAngle(),
                          transform.GetZoom());
    engine->SetLayerOffset(ox, oy);
    engine->SetProtectAlpha(layer->IsProtectAlpha());
    engine->MarkStrokeStart();
    engine->script.reference[0] = brush.options.basePoint[0];
    engine->script.reference[1] = brush.options.basePoint[1];
    list.Clear();

    // The stroke points in layer coordinates; with a window length of 0 each is appended as it is.
    for (TStrokePoint point : ShapeStrokePoints(points, taper, smooth, ox, oy)) {
        TStrokePoint out;
        list.AddStabilised(point, out);
    }

    CStrokeTool& tool = m_strokeTool;
    TStrokeStyle style;
    tool.ChooseDabKind(*engine, false);
    tool.FillStrokeStyle(style, brush, *paint, *engine);
    doc->BeginStroke(brush);
    // The backup holds the pixels from before the stroke and supplies the undo step later. It is
    // made only when the present one belongs to another layer.
    if (doc->GetBackupLayerId() != layer->GetId())
        doc->BackupCurrentLayer();

    // The layer's pixels are the target, whatever the mask edit setting.
    CSelection* sel = doc->GetCurrentSelection();
    // Without a selection, or with an empty one, the clip is null and the stroke is not limited.
    koru::CImageTile8* clip = sel && sel->IsNotEmpty() ? &sel->GetMask() : nullptr;
    TStrokeBuffers* buffers = &doc->GetStrokeBuffers();
    if (kind == kLayer32bpp)
        engine->SetStrokeTarget32(doc, &layer->GetTiles32(), &doc->GetBackup32(), clip, buffers);
    else if (kind == kLayer8bpp)
        engine->SetStrokeTarget8(doc, &layer->GetTiles8(), &doc->GetBackup8(), clip, buffers);
    else
        engine->SetStrokeTarget1(doc, &layer->GetTiles1(), &doc->GetBackup1(), clip, buffers);

    TRect rect;
    CDirtyGrid grid(layer->GetWidth(), layer->GetHeight(), 128);
    // The last index is at least 1: five points give 4, and a single point, whose count less one
    // would be 0, still gives 1.
    if (!list.IsEmpty())
        engine->DrawStrokePath(list, style, 0, std::max(1, list.Count() - 1), rect, grid);
    const TToolState* toolState = doc->GetToolState();
    // A script brush gets a closing call at the last point. What it draws lies outside the path's
    // own rectangle, so the area of each script slot is added before the clipping.
    if (toolState && toolState->IsBrushOrSelectPen() && brush.IsScript() && !list.IsEmpty()) {
        const TStrokePoint& last = list.Points().back();
        if (engine->CallScriptLast(list, style, last.x, last.y, last.pressure))
            for (int k = 0; k < engine->ScriptSlotCount(); ++k)
                rect.Unite(engine->GetScriptSlot(k).dirtyRect);
    }
    rect = TRect::Intersected(rect, TRect(0, 0, layer->GetWidth(), layer->GetHeight()));

    // The layer is already painted at this point, so the step is taken from the backup, limited to
    // the changed area. A stroke that missed the layer records nothing.
    if (rect.w > 0 && rect.h > 0) {
        const int index = doc->GetCurrentLayerIndex();
        if (kind == kLayer32bpp)
            m_undo->PushRect32bpp(doc->GetBackup32(), rect, index, kCaptionBrushShape);
        else if (kind == kLayer8bpp)
            m_undo->PushRect8bpp(doc->GetBackup8(), rect, index, kCaptionBrushShape);
        else
            m_undo->PushRect1bpp(doc->GetBackup1(), rect, index, kCaptionBrushShape);
        tool.UpdateLayerImages(layer, rect);
        m_view->UpdateLayerRect(layer, rect);
        // The repaint works in canvas coordinates, so the layer offset is added back.
        m_view->RepaintRect(rect.Translated(ox, oy), true);
    }
    doc->EndStroke(brush);
    if (rect.w > 0 && rect.h > 0)
        doc->SetModified();
    // The list and engine are shared with ordinary strokes, so points, dirty areas and the
    // first-dab flag are reset for the next one.
    list.Clear();
    engine->DirtyRect().SetEmpty();
    engine->DirtyGrid().Clear();
    engine->SetFirstDab(true);
}
