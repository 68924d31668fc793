// The path tool on the comic frame items of a pixel layer and on the strokes of a pen layer: the button bar
// under the current item (rotate, up, down, delete, properties), moving, turning and stretching the current
// item with the placement at press kept for undo and cancel, and moving, scaling and selecting pen strokes.

#include <cmath>

#include "canvas/base/canvas_view.h"
#include "canvas/base/refresh_bits.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/object_tool.h"
#include "objects/pointer_tool_util.h"

namespace rb = refresh_bits;
using pointer_tool::TBusy;
using pointer_tool::Trunc;

namespace {

// Cell numbers of the button bar from left to right, as FrameOrPenPress computes them from the
// pointer.
enum : int { kBarRotate = 0, kBarUp = 1, kBarDown = 2, kBarDelete = 3, kBarProperties = 4 };
constexpr int kReorderMask = int(rb::LAYER | rb::NAVI_R | rb::CHILD_R);  // 0x221

// Compares exactly, without tolerance: a press with no motion leaves the values untouched and
// counts as unchanged, and so does a drag that returns to the very same numbers.
bool SamePlacement(const TComicFrameDesc& a, const TComicFrameDesc& b)
{
    return a.x == b.x && a.y == b.y && a.mulx == b.mulx && a.muly == b.muly && a.rot == b.rot && a.x0 == b.x0 &&
           a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.points == b.points && a.colour == b.colour &&
           a.fw == b.fw;
}

// The current frame item of the current layer, with the list.
TComicFrame* CurrentItem(CDocument* doc, CLayer*& layer, CComicFrameList*& frames)
{
    // Null passes down the chain, so a non-null item guarantees that layer and frames are set too;
    // callers test the item alone.
    layer = doc ? doc->GetCurrentLayer() : nullptr;
    frames = layer ? &layer->GetFrameList() : nullptr;
    return frames ? frames->GetAt(frames->GetCurrentIndex()) : nullptr;
}

}  // namespace

// True means that a button took the press. Without a controller, or with a view that is not a
// CScreenView, there is no button to hit.
bool CPointerTool::PressCanvasButton(double x, double y, double /*pressure*/)
{
    CScreenView* screen = m_controller ? dynamic_cast<CScreenView*>(m_controller->GetView()) : nullptr;
    // Rounding down keeps -0.5 at pixel -1; a plain cast would move it to pixel 0.
    TCanvasButton* button = screen ? screen->HitTestButton(int(std::floor(x)), int(std::floor(y))) : nullptr;
    if (!button)
        return false;
    button->Invoke(int(std::floor(x)), int(std::floor(y)), 0);
    return true;
}

// ---- Press ----

int CPointerTool::FrameOrPenPress()
{
    // The controller and its document must exist here; only the layer and the view are checked.
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CLayer* layer = doc->GetCurrentLayer();
    CCanvasView* view = c.GetView();
    CUndoManager* undo = c.GetUndoManager();
    if (!layer || !view)
        return 0;
    const int layerIndex = doc->GetCurrentLayerIndex();
    const double zoom = view->GetTransform().GetZoom();

    if (layer->IsPen()) {
        if (c.IsTransformActive())
            return 0;
        CPenStrokes& strokes = layer->GetPenStrokes();
        // A selection handle takes precedence over moving, and is looked for only when something
        // is selected; -1 means no handle.
        m_grabbedCorner =
            strokes.GetSelectedCount() > 0 ? strokes.HitTestSelectionHandle(pressCanvas.x, pressCanvas.y, zoom) : -1;
        // The box belongs with the copied strokes below: a handle drag scales from both, so
        // neither may change until release.
        m_penBoxAtPress = strokes.GetSelectionBox();
        m_penMoveTotal = TPointD();
        if (m_grabbedCorner < 0) {
            copiedStrokes.clear();
            // Pressing inside the selection box starts a move, whose undo step waits for
            // PenStrokesRelease; a handle drag records its step right here, before the strokes
            // change.
            m_penStrokesMoving = strokes.SelectionBoxContains(pressCanvas.x, pressCanvas.y);
        } else {
            // The strokes as they were at the press, which the handle drag scales from.
            copiedStrokes = strokes.Strokes();
            if (undo) {
                TBusy busy;
                undo->PushLayer(layer, layerIndex, "Move Corner");
            }
        }
        return 0;
    }

    TPathHit& hit = c.GetPathHit();
    CComicFrameList& frames = layer->GetFrameList();
    TComicFrame* item = frames.GetAt(frames.GetCurrentIndex());
    const int px = Trunc(pressWindow.x), py = Trunc(pressWindow.y);
    // Handles are tried first, then the bar, then the items, so where they overlap a handle wins.
    hit.frameHandle = item ? c.HitTestFrameHandle(px, py) : -1;
    if (hit.frameHandle >= 0) {
        hit.frameStretching = 1;
        // The placement at press is what CommitMaterialStretch compares with and hands to undo.
        frameDesc = item->desc;
        return 0;
    }
    const TRect bar = view->GetMaterialBarRect();
    // The height test also protects the division below.
    if (bar.h > 0 && bar.Contains(px, py)) {
        // Cells are as wide as the bar is high: with the bar at x 100 and 24 high, pointer x 150
        // gives 50 / 24 = 2, the down button.
        switch ((px - bar.x) / bar.h) {
        case kBarRotate:
            // Only bitmap items turn. The undo step is recorded before the rotation starts, so
            // CommitMaterialMove does not record another; without an undo manager no rotation
            // begins.
            if (item && item->kind == TComicFrame::kKindBitmap && undo) {
                undo->PushMaterialEdit(layer, layerIndex, "Rot Material");
                frameDesc = item->desc;  // what a cancel puts back
                m_frameRotating = true;
            }
            return 0;
        case kBarUp:
            c.MoveMaterialUp("Upper");
            return kReorderMask;
        case kBarDown:
            c.MoveMaterialDown("Lower");
            return kReorderMask;
        case kBarDelete:
            c.DeleteMaterial();
            return kReorderMask;
        case kBarProperties:
            c.RunMaterialProperties();
            return 0;
        default:
            return 0;
        }
    }
    int index = -1;
    if (frames.HitTestFrame(pointerCanvas.x, pointerCanvas.y, index) && index >= 0) {
        // Dragging and committing work on the list's current item, so the item hit must become
        // current before its placement is saved.
        frames.SetCurrentIndex(index);
        frames.SelectOnly(index);
        m_frameMoving = true;
        frameDesc = frames.GetAt(index)->desc;
    }
    return 0;
}

// ---- Drag ----

int CPointerTool::FrameDrag()
{
    CToolController& c = *m_controller;
    TPathHit& hit = c.GetPathHit();
    if (!m_frameMoving && !m_frameRotating && !hit.frameStretching)
        return 0;
    CLayer* layer = nullptr;
    CComicFrameList* frames = nullptr;
    // The item is looked up again on each event instead of being kept from the press, because it
    // can disappear during the drag.
    TComicFrame* item = CurrentItem(c.GetDocument(), layer, frames);
    CCanvasView* view = c.GetView();
    if (!item || !view) {
        // The item went away under the drag: the grab is dropped.
        m_frameMoving = m_frameRotating = false;
        hit.frameStretching = 0;
        return 0;
    }
    TComicFrameDesc& d = item->desc;
    // The step is added to the item's present values, so moves and edge drags build up event by
    // event.
    const TPointD step = CanvasStep();
    const double dx = step.x, dy = step.y;
    // Each kind keeps its position in different fields: a bitmap has one point, a rectangle two
    // corners, and the others a list of points that must all shift together.
    if (m_frameMoving) {
        if (item->kind == TComicFrame::kKindBitmap) {
            d.x += dx;
            d.y += dy;
        } else if (item->kind == TComicFrame::kKindRect) {
            d.x0 += dx, d.x1 += dx;
            d.y0 += dy, d.y1 += dy;
        } else {
            for (TPointD& p : d.points)
                p = TPointD(p.x + dx, p.y + dy);
        }
    } else if (m_frameRotating) {
        const TPointD centre = view->CanvasToWindow(item->GetCenter());
        // The turn is the change in the pointer's angle about the item's centre. Atan2 jumps at
        // half a turn: going from 3.1 to -3.1 radians gives a raw difference of -6.2 for a real
        // turn of about 0.083, hence the folding.
        double turn = pointer_tool::FoldTurn(std::atan2(lastWindow.y - centre.y, lastWindow.x - centre.x) -
                                             std::atan2(previousWindow.y - centre.y, previousWindow.x - centre.x));
        // Angles are measured in the window, and a mirrored view reverses their sense on the
        // canvas.
        if (view->GetTransform().IsMirroredX())
            turn = -turn;
        // A single infinite or NaN turn added to rot would stay there for the rest of the drag.
        if (std::isfinite(turn))
            d.rot += turn;
    } else {
        const int h = hit.frameHandle;
        if (item->kind == TComicFrame::kKindBitmap) {
            // Unlike a move, this sets the factors from the pointer's position and adds nothing
            // up.
            const TPointD r = item->GetStretchRatio(pointerCanvas.x, pointerCanvas.y);
            if (IsCornerHandle(h)) {
                // A corner gives both factors the mean ratio: 1.5 and 1.1 become 1.3 for each. An
                // edge handle changes one factor and leaves the other.
                d.mulx = d.muly = (r.x + r.y) / 2.0;
            } else if (IsVerticalEdgeHandle(h)) {
                d.muly = r.y;
            } else if (IsHorizontalEdgeHandle(h)) {
                d.mulx = r.x;
            }
        } else if (item->kind == TComicFrame::kKindRect) {
            // Handles run clockwise from the top left: 0, 2, 4 and 6 are corners, and the odd ones
            // are edge middles. A corner appears in two of these tests and so moves two sides.
            const bool left = h == 0 || h == 6 || h == 7, right = h == 2 || h == 3 || h == 4;
            const bool top = h == 0 || h == 1 || h == 2, bottom = h == 4 || h == 5 || h == 6;
            if (left)
                d.x0 += dx;
            if (right)
                d.x1 += dx;
            if (top)
                d.y0 += dy;
            if (bottom)
                d.y1 += dy;
        } else {
            // Handles 0 to n - 1 are the points, and n to 2n - 1 the edges between neighbours.
            // With four points, handle 7 moves points 3 and 0, the closing edge.
            const int n = int(d.points.size());
            auto shift = [&](int i) { d.points[size_t(i)] = TPointD(d.points[size_t(i)].x + dx, d.points[size_t(i)].y + dy); };
            if (h >= 0 && h < n) {
                shift(h);
            } else if (n > 0 && h >= n && h < 2 * n) {
                shift(h % n);
                shift((h + 1) % n);
            }
        }
    }
    // During the drag only the preview is redrawn; CommitFrameEdit does the full redraw on
    // release.
    frames->RedrawPreview(view->GetTransform().GetZoom());
    view->UpdateAll();
    return 0;
}

// ---- Release ----

namespace {

// The edited item recorded with its placement at press, then normalised and redrawn; 0x20, or 0 when the
// placement did not change.
int CommitFrameEdit(CToolController& c, const TComicFrameDesc& atPress, const char* caption, bool record)
{
    CLayer* layer = nullptr;
    CComicFrameList* frames = nullptr;
    TComicFrame* item = CurrentItem(c.GetDocument(), layer, frames);
    if (!item)
        return 0;
    // Only a recorded edit is compared with the press, so a click without motion ends here with no
    // undo step and no modified mark. A rotation skips this and goes straight to the final redraw.
    if (record) {
        if (SamePlacement(item->desc, atPress))
            return 0;
        if (CUndoManager* undo = c.GetUndoManager()) {
            // The record takes the item as it was at press; the document keeps the edited item.
            TComicFrameDesc edited = item->desc;
            // The old placement must be in the item while the step is pushed, and the edited one
            // must return before the item is normalised and redrawn below.
            item->desc = atPress;
            undo->PushMaterialEdit(layer, c.GetDocument()->GetCurrentLayerIndex(), caption);
            item->desc = std::move(edited);
        }
    }
    item->Normalize();
    frames->Redraw();
    if (CCanvasView* view = c.GetView()) {
        view->InvalidateCaches();
        view->UpdateAll();
    }
    c.GetDocument()->SetModified();
    return int(rb::NAVI_R);
}

}  // namespace

// Finishes a move or a rotation begun in FrameOrPenPress, and returns 0 when neither is under way.
int CPointerTool::CommitMaterialMove()
{
    if (!m_controller || (!m_frameMoving && !m_frameRotating))
        return 0;
    // A rotation recorded its step at press.
    const bool record = m_frameMoving;
    // The flags are cleared after record has been read from them; a second call then does nothing.
    m_frameMoving = m_frameRotating = false;
    return CommitFrameEdit(*m_controller, frameDesc, "Move Material", record);
}

// The stretch flag lives in the controller's path hit and not in the tool, so it is tested and
// cleared there.
int CPointerTool::CommitMaterialStretch()
{
    if (!m_controller || !m_controller->GetPathHit().frameStretching)
        return 0;
    m_controller->GetPathHit().frameStretching = 0;
    return CommitFrameEdit(*m_controller, frameDesc, "Stretch Material", true);
}

// ---- Pen strokes ----

void CPointerTool::PenStrokesHover()
{
    // The highlight stays as it is while strokes are being moved or scaled.
    if (m_penStrokesMoving || m_grabbedCorner >= 0)
        return;
    CToolController& c = *m_controller;
    CLayer* layer = c.GetDocument()->GetCurrentLayer();
    CCanvasView* view = c.GetView();
    if (!layer || !view)
        return;
    const int index = layer->GetPenStrokes().HitTestStroke(pointerCanvas.x, pointerCanvas.y,
                                                           view->GetTransform().GetZoom());
    // Repaints only when another stroke, or none, comes under the pointer, so moving along one
    // stroke costs no redraw.
    if (index != m_hoveredStroke) {
        view->SetHighlightedPenStroke(index);
        view->UpdateAll();
    }
    m_hoveredStroke = index;
}

int CPointerTool::PenStrokesDrag()
{
    if (!m_penStrokesMoving && m_grabbedCorner < 0)
        return 0;
    CToolController& c = *m_controller;
    CLayer* layer = c.GetDocument()->GetCurrentLayer();
    // If the current layer is gone or is no longer a pen layer, the grab is dropped so that later
    // events do not act on another layer.
    if (!layer || !layer->IsPen()) {
        m_penStrokesMoving = false;
        m_grabbedCorner = -1;
        return 0;
    }
    CPenStrokes& strokes = layer->GetPenStrokes();
    if (m_penStrokesMoving) {
        const TPointD d = CanvasStep();
        if (d.x == 0.0 && d.y == 0.0)
            return 0;
        // The total feeds the undo step on release, so it must grow by exactly what MoveSelected
        // is given.
        m_penMoveTotal = TPointD(m_penMoveTotal.x + d.x, m_penMoveTotal.y + d.y);
        strokes.MoveSelected(d.x, d.y);
    } else if (copiedStrokes.size() == strokes.Strokes().size()) {
        // Each event scales afresh from the strokes and box at press, so rounding does not build
        // up. If the number of strokes has changed since then, the copies no longer match and
        // nothing is scaled.
        strokes.ScaleSelectedByHandle(copiedStrokes, m_penBoxAtPress, m_grabbedCorner, pointerSnapped.x,
                                      pointerSnapped.y);
    }
    layer->RedrawPenStrokes();
    if (CCanvasView* view = c.GetView())
        view->UpdateAll();
    return 0;
}

int CPointerTool::PenStrokesRelease()
{
    if (!m_controller)
        return 0;
    CToolController& c = *m_controller;
    if (m_penStrokesMoving) {
        m_penStrokesMoving = false;
        CDocument* doc = c.GetDocument();
        const CLayer* layer = doc->GetCurrentLayer();
        // The step holds the total offset and the selected indices. Moving by 3 and back by 3
        // totals 0, so no step is pushed.
        if (layer && layer->IsPen() && std::hypot(m_penMoveTotal.x, m_penMoveTotal.y) != 0.0 && c.GetUndoManager())
            c.GetUndoManager()->PushMaterialState(doc->GetCurrentLayerIndex(), m_penMoveTotal.x, m_penMoveTotal.y,
                                                  layer->GetPenStrokes().GetSelectedIndices(), "");
        m_penMoveTotal = TPointD();
    }
    // A handle drag needs nothing more here, since its step was recorded at press.
    m_grabbedCorner = -1;
    return 0;
}
