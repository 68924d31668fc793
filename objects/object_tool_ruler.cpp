// The active snap ruler placed and reshaped by pointer before any tool sees the event: the script base
// point, the presses of edit mode per ruler kind, the curve ruler's control box (close, mirror, rotate,
// whole move) and stretch grips, the moves of edit mode (angle snap, centres, the Ctrl ellipse, the 3D
// object under the pointer), the whole, vertex, rotate and stretch moves of a curve, and their release.

#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/refresh_bits.h"
#include "canvas/base/tool_state.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material_list.h"
#include "objects/base/object3d_list.h"
#include "objects/base/object_tool.h"
#include "objects/pointer_tool_util.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

namespace rb = refresh_bits;
using pointer_tool::TBusy;
using pointer_tool::Trunc;

namespace {

constexpr double kPi = 3.141592653589793;
// A curve point this close to the pointer (window pixels) is grabbed with Ctrl.
constexpr double kVertexReach = 8.0;

// The parallel ruler's angle towards (dx, dy), folded into (-pi/2, pi/2]; with snap to the nearest 15
// degrees (from the angle rounded to whole degrees).
double ParallelAngle(double dx, double dy, bool snap)
{
    // A ruler line has no forward direction, so opposite angles count as one: 135 degrees becomes
    // -45. The two verticals come out with opposite signs, 90 as -90 and -90 as 90, which is still
    // the same line.
    double a = std::atan2(dy, dx);
    if (a >= kPi / 2)
        a -= kPi;
    else if (a <= -kPi / 2)
        a += kPi;
    if (!snap)
        return a;
    const int d = int(std::lround(a * 180.0 / kPi));
    // The 360 keeps the dividend positive so that the integer division rounds down, and the extra
    // 7 makes that the nearest step. For d = 22, 389 / 15 = 25 gives 15; for d = 23, 390 / 15 = 26
    // gives 30; for d = -8, 359 / 15 = 23 gives -15.
    const int snapped = ((d + 367) / 15) * 15 - 360;
    return snapped * kPi / 180.0;
}

// The centre of the points' bounds.
TPointD BoundsCentre(const std::vector<TPointD>& points)
{
    // An empty list has no first point to start the bounds from, so a default point is returned.
    if (points.empty())
        return TPointD();
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const TPointD& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // This is the middle of the extremes, not the mean of the points: x values 0, 1 and 10 give 5.
    return TPointD((x0 + x1) / 2.0, (y0 + y1) / 2.0);
}

// The smallest window distance from (x, y) to the polyline.
double DistanceToPolyline(const std::vector<TPointD>& line, double x, double y)
{
    // An empty line returns this huge value, so a test against a reach fails without a special
    // case.
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const TPointD& a = line[i];
        const TPointD& b = line[i + 1];
        const double vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
        // Here t is the place of the nearest point along the segment, 0 at a and 1 at b; a segment
        // of no length uses a. From (0, 0) to (10, 0) with the pointer at (13, 4), t = 1.3 is cut
        // to 1 and the distance is 5.
        double t = len2 > 0.0 ? ((x - a.x) * vx + (y - a.y) * vy) / len2 : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(a.x + t * vx - x, a.y + t * vy - y));
    }
    // A single point forms no segment, so the loop above never ran and its distance is taken
    // directly.
    if (line.size() == 1)
        best = std::hypot(line[0].x - x, line[0].y - y);
    return best;
}

}  // namespace

// Returns true when the press has been used up here, and false when it is left for the tools;
// refresh bits are added to the mask. The drag flags set on the ruler are acted on by
// SnapRulerMove and ended by SnapRulerRelease.
bool CPointerTool::SnapRulerPress(int button, double x, double y, int& mask)
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    CPaintContext* paint = c.GetPaintContext();
    CCanvasView* view = c.GetView();
    if (!tool || !paint)
        return false;

    // The script base point of brushes that use one: Ctrl and a press set it.
    if (tool->IsBrushTool() && c.CanDrawNow() && !c.IsTransformActive()) {
        CBrushInfo& brush = paint->CurrentBrush();
        if (brush.UsesScriptBase(brush.kind) && c.IsOnlyCtrlHeld()) {
            // The base point is stored twice, as the canvas position and as the x and y that were
            // passed in.
            brush.options.basePoint[0] = pressCanvas.x;
            brush.options.basePoint[1] = pressCanvas.y;
            brush.options.basePointView[0] = x;
            brush.options.basePointView[1] = y;
            m_mouseDown = true;
            m_drag = kDragScriptBase;
            if (view)
                view->UpdateAll();
            return true;
        }
    }

    CSnapRuler* ruler = doc->GetSnapRuler();
    if (!ruler)
        return false;
    const bool onlyCtrl = c.IsOnlyCtrlHeld();
    if (ruler->editing) {
        // With any key other than Ctrl alone held, edit mode leaves the press to the tools.
        if (!c.NoKeyHeld() && !onlyCtrl)
            return false;
        if (ruler->kind == CSnapRuler::kCurve) {
            if (onlyCtrl) {
                ruler->ctrlEllipse = true;
                // This copy lets SnapRulerRelease bring the old points back when the ellipse is
                // not kept.
                m_rulerPointsAtPress = ruler->points;
            } else if (button == 1) {
                // A second press on the same spot adds no point, which would form a segment of no
                // length.
                if (ruler->points.empty() || ruler->points.back() != pointerCanvas)
                    ruler->points.push_back(pointerCanvas);
            } else if (button == 2 && !ruler->points.empty()) {
                ruler->points.pop_back();
            }
        } else if (ruler->kind == CSnapRuler::kVanish) {
            // The count is also the index of the next write, so it must be 0 to 3 before the array
            // is touched. A finished set of 4 that is edited again starts over at 0.
            if (ruler->vanishCount < 0 || ruler->vanishCount > 3)
                ruler->vanishCount = 0;
            if (button == 1) {
                ruler->vanishPoints[ruler->vanishCount++] = pointerCanvas;
                if (ruler->vanishCount == 4)
                    ruler->editing = false;
            } else if (button == 2 && ruler->vanishCount > 0) {
                // Taking a point back only lowers the count; the next press overwrites the old
                // entry.
                --ruler->vanishCount;
            }
        } else {
            // For the other kinds SnapRulerMove has already set the place or angle while hovering,
            // so a press with any button just ends the editing.
            ruler->editing = false;
        }
        c.RefreshStatusTexts();
        if (view)
            view->UpdateAll();
        mask |= rb::ALIGN;
        return true;
    }

    // Outside edit mode only the curve ruler reacts to the pointer, and Space leaves the press to
    // the tools.
    if (ruler->kind != CSnapRuler::kCurve || IsKeyDown(kKeySpace) || !view)
        return false;
    const TPointD w = view->CanvasToWindow(pointerCanvas);
    // Rounding down before the conversion sends -0.5 to -1 and not to 0, so positions just outside
    // the window's left or top edge do not count as pixel 0.
    const int wx = Trunc(std::floor(w.x)), wy = Trunc(std::floor(w.y));
    // 1: Ctrl grabs the nearest curve point within reach.
    if (IsKeyDown(kKeyControl)) {
        double best = kVertexReach;
        for (size_t i = 0; i < ruler->points.size(); ++i) {
            const TPointD p = view->CanvasToWindow(ruler->points[i]);
            const double d = std::hypot(p.x - w.x, p.y - w.y);
            // The reach shrinks to the best distance so far, so the nearest point wins, and the
            // first one in a tie. The grab does not end the press: the box and the grips are still
            // tested below.
            if (d < best) {
                best = d;
                ruler->pointDrag = true;
                ruler->pointDragIndex = int(i);
            }
        }
    }
    // 2
    ruler->nearCurve = ruler->curveWindowPoints.size() >= 1 &&
                       DistanceToPolyline(ruler->curveWindowPoints, w.x, w.y) < c.GetHandleRadius();
    // 3: the control box.
    if (ruler->curveTitleBar.w > 0 && ruler->curveTitleBar.Contains(wx, wy)) {
        const TRect* b = ruler->panelButtons;  // off, flip vertically, flip horizontally, rotate
        if (b[0].Contains(wx, wy)) {
            // Closing only switches the kind to off; the points are not touched here.
            ruler->kind = CSnapRuler::kOff;
            c.SetLightSmoothing(true);
            mask |= rb::ALIGN | rb::CHILD;
        } else if (b[2].Contains(wx, wy)) {
            ruler->FlipCurveHorizontal();
            mask |= rb::CHILD;
        } else if (b[1].Contains(wx, wy)) {
            ruler->FlipCurveVertical();
            mask |= rb::CHILD;
        } else if (b[3].Contains(wx, wy)) {
            // SnapRulerMove rotates this copy by the whole angle so far, which therefore has to
            // start at 0.
            ruler->savedPoints = ruler->points;
            ruler->rotateDrag = true;
            ruler->rotateAngle = 0.0;
        } else if (wx >= b[1].Right()) {
            // Right of the vertical flip button, whatever no button has claimed moves the whole
            // curve. A press elsewhere on the bar does nothing but is still used up.
            ruler->savedPoints = ruler->points;
            ruler->moveAllDrag = true;
        }
        view->UpdateAll();
        return true;
    }
    // 4: the stretch grips.
    for (int i = 0; i < 3; ++i) {
        // A grip without width cannot be hit. The number of the grip selects the axis that
        // SnapRulerMove stretches.
        if (ruler->scaleButtons[i].w > 0 && ruler->scaleButtons[i].Contains(wx, wy)) {
            ruler->savedPoints = ruler->points;
            ruler->scaleDrags[i] = true;
            view->UpdateAll();
            return true;
        }
    }
    // Also reached after a curve point was grabbed with Ctrl, so that press is passed on although
    // the drag flag is set.
    return false;
}

// Returns true when the move is used up, which happens for the base-point cross and for most
// edit-mode kinds. Dragging a finished curve changes its points but returns false.
bool CPointerTool::SnapRulerMove()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    CCanvasView* view = c.GetView();
    if (!view)
        return false;
    // A script brush that uses a base point follows the pointer; the base-point cross ends the move.
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    if (CPaintContext* paint = c.GetPaintContext(); tool && paint && tool->IsBrushTool()) {
        CBrushInfo& brush = paint->CurrentBrush();
        if (brush.UsesScriptBase(brush.kind)) {
            if (c.IsCrosshairShown() && !c.IsTransformActive()) {
                view->ShowCrosshair(lastWindow.x, lastWindow.y);
                return true;
            }
        }
    }
    if (!ruler)
        return false;
    // Stored before the mode tests, so the ruler knows the pointer position outside edit mode too.
    ruler->pointer = pointerCanvas;
    const bool onlyCtrl = c.IsOnlyCtrlHeld();
    if (ruler->editing && (c.NoKeyHeld() || onlyCtrl)) {
        switch (ruler->kind) {
        case CSnapRuler::kParallel:
            // The angle runs from the view centre to the pointer, and Ctrl alone snaps it to
            // 15-degree steps.
            ruler->angle = ParallelAngle(pointerCanvas.x - ruler->viewCentreX, pointerCanvas.y - ruler->viewCentreY,
                                         onlyCtrl);
            ruler->handleX = Trunc(pointerCanvas.x);
            ruler->handleY = Trunc(pointerCanvas.y);
            view->UpdateAll();
            return true;
        case CSnapRuler::kRadial:
        case CSnapRuler::kCircle:
            // The centre follows the pointer in whole pixels until a press ends edit mode.
            ruler->centreX = Trunc(pointerCanvas.x);
            ruler->centreY = Trunc(pointerCanvas.y);
            view->UpdateAll();
            return true;
        case CSnapRuler::kVanish:
            view->UpdateAll();
            return true;
        case CSnapRuler::kCurve:
            // The press and the pointer are opposite corners of the ellipse's box: (10, 10) and
            // (30, 20) give the centre (20, 15) and the radii 10 and 5.
            if (ruler->ctrlEllipse && onlyCtrl) {
                const std::vector<TPointD> saved = ruler->savedPoints;
                ruler->MakeEllipse((pressCanvas.x + pointerCanvas.x) / 2.0, (pressCanvas.y + pointerCanvas.y) / 2.0,
                                   std::fabs(pointerCanvas.x - pressCanvas.x) / 2.0,
                                   std::fabs(pointerCanvas.y - pressCanvas.y) / 2.0);
                // Only the release keeps the ellipse.
                ruler->savedPoints = saved;
                view->UpdateAll();
            }
            return true;
        case CSnapRuler::k3D:
            // The pick does not use up the move; it falls through to the false below.
            Pick3DObjectForRuler();
            break;
        default:
            break;
        }
        return false;
    }
    if (ruler->kind != CSnapRuler::kCurve || ruler->editing)
        return false;
    // Moving the whole curve or one point adds this step to the current points, while rotating and
    // stretching start from the saved points each time.
    const TPointD d = CanvasStep();
    std::vector<TPointD>& points = ruler->points;
    if (ruler->moveAllDrag) {
        for (TPointD& p : points)
            p = TPointD(p.x + d.x, p.y + d.y);
        view->UpdateAll();
    } else if (ruler->pointDrag) {
        // The index is checked again on each move before it is used on the list.
        if (ruler->pointDragIndex >= 0 && size_t(ruler->pointDragIndex) < points.size()) {
            TPointD& p = points[size_t(ruler->pointDragIndex)];
            p = TPointD(p.x + d.x, p.y + d.y);
        }
        view->UpdateAll();
    } else if (ruler->rotateDrag || ruler->scaleDrags[0] || ruler->scaleDrags[1] || ruler->scaleDrags[2]) {
        const std::vector<TPointD>& saved = ruler->savedPoints;
        // The result is written by the saved index, so lists of different length end the move here
        // before anything is written out of range.
        if (saved.size() != points.size())
            return false;
        // The centre comes from the saved points and not from the ones being changed, so it does
        // not wander during the drag.
        const TPointD centre = ruler->fixedCentre ? ruler->fixedCentrePoint : BoundsCentre(saved);
        const double pressDistance = std::hypot(pressCanvas.x - centre.x, pressCanvas.y - centre.y);
        // The scale compares the pointer's distance from the centre with the distance at press: 75
        // against 50 gives 1.5. A press exactly on the centre gives 1 and avoids a division by
        // zero.
        double scale = pressDistance == 0.0
                           ? 1.0
                           : std::hypot(pointerCanvas.x - centre.x, pointerCanvas.y - centre.y) / pressDistance;
        if (!std::isfinite(scale))
            scale = 1.0;
        if (ruler->rotateDrag) {
            const TPointD cw = view->CanvasToWindow(centre);
            // The turn is taken between two events in window space and summed, so the total can
            // pass half a circle. A raw difference jumps where atan2 wraps, from 179 to -179
            // degrees it is -358, so it goes through FoldTurn first.
            const double turn = pointer_tool::FoldTurn(std::atan2(lastWindow.y - cw.y, lastWindow.x - cw.x) -
                                                       std::atan2(previousWindow.y - cw.y, previousWindow.x - cw.x));
            if (std::isfinite(turn))
                ruler->rotateAngle += turn;
            // Ctrl or the keep-size setting leaves a pure rotation; otherwise the same drag also
            // resizes the curve.
            if (IsKeyDown(kKeyControl) || ruler->keepSize)
                scale = 1.0;
            // A view mirrored in x reverses the sense of rotation between window and canvas, so
            // the sign is turned to make the curve follow the pointer.
            const double a = view->GetTransform().IsMirroredX() ? -ruler->rotateAngle : ruler->rotateAngle;
            const double ca = std::cos(a), sa = std::sin(a);
            for (size_t i = 0; i < saved.size(); ++i) {
                // The offset from the centre is scaled, then turned: at scale 1 and 90 degrees,
                // (10, 0) becomes (0, 10).
                const double u = (saved[i].x - centre.x) * scale, v = (saved[i].y - centre.y) * scale;
                points[i] = TPointD(centre.x + u * ca - v * sa, centre.y + u * sa + v * ca);
            }
        } else {
            // Grip 0 stretches along x only, grip 1 along y only, and grip 2 along both.
            const double sx = ruler->scaleDrags[1] ? 1.0 : scale, sy = ruler->scaleDrags[0] ? 1.0 : scale;
            for (size_t i = 0; i < saved.size(); ++i)
                points[i] = TPointD(centre.x + (saved[i].x - centre.x) * sx, centre.y + (saved[i].y - centre.y) * sy);
        }
        view->UpdateAll();
    }
    return false;
}

// Makes the 3D object under the pointer the current and only selected one of its stage. It runs on
// pointer moves in edit mode, so it leaves early when nothing would change.
void CPointerTool::Pick3DObjectForRuler()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CLayer* hitLayer = nullptr;
    CMaterial* hitStage = nullptr;
    int picked = -1;
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        CLayer* layer = doc->GetLayer(i);
        if (!layer || !layer->IsVector())
            continue;
        CMaterialList& list = layer->GetObjectList();
        for (int k = 0; k < list.GetCount(); ++k) {
            CMaterial* m = list.GetAt(k);
            if (!m || m->GetKind() != CMaterial::kKind3D || !m->GetBounds().Contains(Trunc(pointerCanvas.x),
                                                                                     Trunc(pointerCanvas.y)))
                continue;
            const TRect& r = m->GetRect();
            // The renderer gets the pointer relative to the stage's corner: with the stage at
            // (100, 50), the pointer (130, 70) is passed as (30, 20).
            picked = m->Get3DRenderer().PickObject(TRect(0, 0, r.w, r.h), Trunc(pointerCanvas.x) - r.x,
                                                   Trunc(pointerCanvas.y) - r.y);
            // The search does not stop at a hit, so the last matching stage in layer and list
            // order decides, and its pick replaces an earlier one even when it is negative.
            hitLayer = layer;
            hitStage = m;
        }
    }
    if (!hitStage || picked < 0)
        return;
    C3DObjectList& objects = hitStage->Get3DObjects();
    // Hovering over the object that is already current ends here, which spares a 3D render on each
    // move.
    if (picked == objects.GetCurrentIndex() || picked >= objects.GetCount())
        return;
    TBusy busy;
    // The selection has to change before the render, and the render has to come before the layer
    // and view refresh, or the old picture would be shown.
    objects.SetCurrentIndex(picked);
    objects.SelectOnly(picked);
    hitStage->Render3D();
    hitLayer->RefreshAll();
    if (CCanvasView* view = c.GetView()) {
        view->InvalidateCaches();
        view->UpdateAll();
    }
}

// Ends whichever drags are flagged, and repaints once at the end if there was one. The returned
// mask is non-zero only when a drawn ellipse is kept.
int CPointerTool::SnapRulerRelease()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    CCanvasView* view = c.GetView();
    if (!ruler)
        return 0;
    int mask = 0;
    bool repaint = false;
    if (ruler->moveAllDrag) {
        ruler->EndMoveDrag();
        repaint = true;
    }
    if (ruler->rotateDrag) {
        ruler->EndRotateDrag();
        repaint = true;
    }
    if (ruler->scaleDrags[0] || ruler->scaleDrags[1] || ruler->scaleDrags[2]) {
        ruler->EndScaleDrag();
        repaint = true;
    }
    if (ruler->pointDrag) {
        ruler->ClearPointer();
        // The dragged point becomes part of the saved points, so a later rotation or stretch
        // starts from the new shape.
        ruler->savedPoints = ruler->points;
        repaint = true;
    }
    if (ruler->editing && ruler->kind == CSnapRuler::kCurve && ruler->ctrlEllipse) {
        ruler->ctrlEllipse = false;
        const double rx = std::fabs(pointerCanvas.x - pressCanvas.x) / 2.0;
        const double ry = std::fabs(pointerCanvas.y - pressCanvas.y) / 2.0;
        // Ctrl must still be held alone, and the radii must multiply to more than 9: a box of 6 by
        // 6 gives exactly 9 and is refused, while 8 by 6 gives 12 and is kept.
        if (c.IsOnlyCtrlHeld() && rx * ry > 9.0) {
            ruler->radiusX = rx;
            ruler->radiusY = ry;
            ruler->MakeEllipse((pressCanvas.x + pointerCanvas.x) / 2.0, (pressCanvas.y + pointerCanvas.y) / 2.0, rx, ry);
            ruler->FinishEllipse();
            mask |= rb::ALIGN;
        } else {
            // Too small a box: the points from before the drag.
            ruler->points = m_rulerPointsAtPress;
        }
        repaint = true;
    }
    // Cleared once more for the case where edit mode or the curve kind ended during the drag and
    // the branch above was skipped.
    ruler->ctrlEllipse = false;
    if (repaint && view)
        view->UpdateAll();
    return mask;
}
