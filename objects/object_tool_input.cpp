// The pointer tool's press, move, drag and release in their step order for every tool but the brush stroke:
// the brush extras (Shift line, clone source, brush-size drag), shape fills and selections, polygon and
// lasso points, bucket with drag fill, wand, selection move, gradient and division lines, the move tool, text
// picking and colour picking; the hand, rotate and zoom drags; the double click, long press and the cancel
// of a lost release; the transform handles. The editing of snap rulers (object_tool_ruler.cpp), path
// anchors (object_tool_path.cpp), frame items and pen strokes (object_tool_frames.cpp) is called at its place.

#include <algorithm>
#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/refresh_bits.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/status_text.h"
#include "canvas/tool_controller.h"
#include "canvas/tool_overlays.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material_list.h"
#include "objects/base/object_tool.h"
#include "objects/pointer_tool_util.h"
#include "tools/base/drag_rect.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

namespace rb = refresh_bits;

namespace {
// A press held this long turns into a long press.
constexpr int64_t kLongPressMs = 500;
// A polygon click this close to the first point (window pixels) closes it.
constexpr double kCloseDistance = 8.0;
// Smoothing applies to samples this close to the latest one (window pixels), below this zoom.
constexpr double kSmoothReach = 3.0;
constexpr double kSmoothZoomLimit = 2.0;
// A bucket drag turns into a drag fill this far from the press (window pixels).
constexpr double kBucketDragReach = 10.0;

using pointer_tool::TBusy;
using pointer_tool::Trunc;
// The floor comes before the conversion so that negative distances round like positive ones. For
// -0.7 the sum is -0.2 and the floor gives -1, where cutting off the fraction would give 0. Halves
// go up: 2.5 becomes 3 and -2.5 becomes -2.
int RoundOffset(double d) { return Trunc(std::floor(d + 0.5)); }
}  // namespace

// ---- Points and smoothing ----

void CPointerTool::SetPressPoint(double x, double y)
{
    // The press is kept in four forms: raw and snapped, each in window and canvas coordinates. All
    // four are filled with the unsnapped point first, so without a view or a snap ruler the later
    // steps still read a valid press. Without a view, canvas and window coordinates are taken as
    // equal.
    const CCanvasView* view = m_controller ? m_controller->GetView() : nullptr;
    pressWindow = TPointD(x, y);
    pressCanvas = view ? view->WindowToCanvas(pressWindow) : pressWindow;
    pressSnapped = pressCanvas;
    pressSnappedWindow = pressWindow;
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    if (ruler && view) {
        const CViewOptions* options = doc->GetViewOptions();
        pressSnapped = ruler->SnapPoint(options ? &options->grid : nullptr, view->GetTransform().GetZoom(),
                                        doc->GetWidth(), doc->GetHeight(), doc->GetDpi(), pressCanvas.x,
                                        pressCanvas.y);
        // Snapping works in canvas space, so the window form is derived from the snapped canvas
        // point and not from the raw window point. The two snapped forms thus describe the same
        // place.
        pressSnappedWindow = view->CanvasToWindow(pressSnapped);
    }
}

void CPointerTool::SetPosition(double x, double y, double pressure)
{
    // The old position must be saved, and the delta taken, before lastWindow is overwritten. Each
    // call shifts the history by one, so calling twice for the same event makes previousWindow
    // equal lastWindow and leaves the drags that use the difference a step of zero.
    previousWindow = lastWindow;
    windowDelta = TPointD(x - lastWindow.x, y - lastWindow.y);
    lastWindow = TPointD(x, y);
    lastPressure = pressure;
    const CCanvasView* view = m_controller ? m_controller->GetView() : nullptr;
    pointerCanvas = view ? view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
    pointerSnapped = pointerCanvas;
    pointerSnappedWindow = lastWindow;
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    if (ruler && view) {
        const CViewOptions* options = doc->GetViewOptions();
        pointerSnapped = ruler->SnapPoint(options ? &options->grid : nullptr, view->GetTransform().GetZoom(),
                                          doc->GetWidth(), doc->GetHeight(), doc->GetDpi(), pointerCanvas.x,
                                          pointerCanvas.y);
        pointerSnappedWindow = view->CanvasToWindow(pointerSnapped);
    }
}

// The distance is measured in window pixels to the newest history entry. That entry is the sample
// as SmoothDrag left it, which may differ from the raw lastWindow.
double CPointerTool::DistanceToLast(double x, double y) const
{
    return std::hypot(x - m_history[0].x, y - m_history[0].y);
}

// A plain mean of the new sample and the two before it. With x = 12 and a history of 9 and 6 the
// result is 9. The history itself stays as it is; SmoothDrag pushes the result afterwards.
void CPointerTool::SmoothPoint3(double& x, double& y, double& pressure) const
{
    x = (x + m_history[0].x + m_history[1].x) / 3.0;
    y = (y + m_history[0].y + m_history[1].y) / 3.0;
    pressure = (pressure + m_history[0].pressure + m_history[1].pressure) / 3.0;
}

// The older slot is filled first. In the other order both slots would hold the new sample and the
// mean of three would lose one step of its past.
void CPointerTool::PushHistory(double x, double y, double pressure)
{
    m_history[1] = m_history[0];
    m_history[0] = TSample{x, y, pressure};
}

// This averages with the raw lastWindow and lastPressure, not with m_history. It has an effect
// only while SetPosition has not yet taken the same sample; afterwards the mean is the sample
// itself.
void CPointerTool::SmoothSample(double& x, double& y, double& pressure) const
{
    x = (x + lastWindow.x) * 0.5;
    y = (y + lastWindow.y) * 0.5;
    pressure = (pressure + lastPressure) * 0.5;
}

// The smoothed values go back through the arguments only. lastWindow and pointerCanvas were set
// from the raw sample by Move, so the steps of Drag that read those members work unsmoothed, while
// the brush samples and the lasso points get the smoothed position.
void CPointerTool::SmoothDrag(double& x, double& y, double& pressure)
{
    const CDocument* doc = m_controller->GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CCanvasView* view = m_controller->GetView();
    const bool brushLike = tool && (tool->IsBrushTool() || tool->IsEraserTool() || tool->IsDrawSubKind3() ||
                                    tool->IsLiquifyTool() || tool->IsSelectPenTool());
    const bool other = tool && (tool->IsFillLassoTool() || tool->IsLassoTool());
    const double zoom = view ? view->GetTransform().GetZoom() : 1.0;
    // Smoothing is left out for pens that report fractional positions and from a zoom of 2 upward.
    // Samples that skip it are still pushed below, so the history stays continuous if the
    // conditions change during a drag.
    if ((brushLike || other) && !m_controller->IsFractionalPen() && zoom < kSmoothZoomLimit) {
        const CPaintContext* paint = m_controller->GetPaintContext();
        const int points = paint ? paint->strokeList.Count() : 0;
        if (!brushLike) {
            // Lasso samples are averaged whatever their distance, unlike brush samples, which are
            // averaged within 3 window pixels of the last one and pass unchanged beyond that.
            SmoothPoint3(x, y, pressure);
        } else if (DistanceToLast(x, y) <= kSmoothReach) {
            // Light smoothing takes the mean with one earlier sample and needs one point in the
            // stroke; the fuller form uses two and needs two points. Press fills both history
            // slots with the press position, so without these counts the first samples would be
            // pulled back towards the press.
            if (m_controller->IsLightSmoothing()) {
                if (points >= 1) {
                    x = (x + m_history[0].x) * 0.5;
                    y = (y + m_history[0].y) * 0.5;
                    pressure = (pressure + m_history[0].pressure) * 0.5;
                }
            } else if (points >= 2) {
                SmoothPoint3(x, y, pressure);
            }
        }
    }
    // The smoothed value is stored, so each later mean builds on already smoothed points.
    PushHistory(x, y, pressure);
}

// This returns the tool to the state before any press: pointer up, left button assumed, and no
// drag, indices or selection move left over.
void CPointerTool::ResetIdle()
{
    m_mouseDown = false;
    m_button = 1;
    ResetDrag();
    ResetState();
    ResetFlags();
}

void CPointerTool::ResetDrag()
{
    m_drag = kDragNone;
    m_longPressFired = false;
    movingSelection = 0;
    indices.clear();
}

// The answer depends on the kind of drag alone, not on m_mouseDown. A rectangle drag, for example,
// sets no kind at the press, so hover is accepted while it runs.
bool CPointerTool::AcceptsHover() const { return m_drag == kDragNone; }

// The arguments are ignored and the input is reported as not taken.
bool CPointerTool::OverlayZoneInput(int /*x*/, int /*y*/, int /*value*/) { return false; }

void CPointerTool::SetPenContact(bool on)
{
    m_penContact = on;
    // The time of contact starts the long-press clock for a pen that touches without a press being
    // reported. LongPressTick falls back to m_lastEventTime when m_pressTime is zero.
    if (on)
        m_lastEventTime = GetElapsedMs();
}

// Whether a tool collects clicked points depends on both the tool and the brush's shape mode, so
// the state and the paint context are both needed. If either is missing the answer is false.
bool CPointerTool::IsPolygonTool() const
{
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CPaintContext* paint = m_controller ? m_controller->GetPaintContext() : nullptr;
    return tool && paint && tool->IsPointListTool(paint->brushShapeMode);
}

bool CPointerTool::ModifiersAllowed() const { return m_controller && m_controller->IsPlainOrSelectModifier(); }

// The start stays fixed and the end is turned to a multiple of 45 degrees. Callers decide what
// skip means: brush lines and gradients snap while Shift is down, frame division snaps unless
// Shift is down.
void CPointerTool::SnapEnd45(bool skip, double sx, double sy, double& ex, double& ey) const
{
    if (skip)
        return;
    const CCanvasView* view = m_controller->GetView();
    if (!view) {
        SnapOverlayAngleTo45(sx, sy, ex, ey);
        return;
    }
    // Measured in window space, then back to the canvas.
    const TPointD a = view->CanvasToWindow(TPointD(sx, sy));
    TPointD b = view->CanvasToWindow(TPointD(ex, ey));
    SnapOverlayAngleTo45(a.x, a.y, b.x, b.y);
    const TPointD e = view->WindowToCanvas(b);
    ex = e.x;
    ey = e.y;
}

// ---- Shape boxes ----

void CPointerTool::ShapeBoxFill(bool square, bool fromCentre, double& x, double& y, double& w, double& h) const
{
    // The box runs from the snapped press to the snapped pointer. In an unturned view w and h keep
    // the sign of the drag, so a drag to the left gives a negative w. The turned view and the
    // centre option give positive sizes with x and y at the top left.
    const CCanvasView* view = m_controller ? m_controller->GetView() : nullptr;
    const double zoom = view ? view->GetTransform().GetZoom() : 1.0;
    x = pressSnapped.x;
    y = pressSnapped.y;
    w = pointerSnapped.x - x;
    h = pointerSnapped.y - y;
    const TPointD a = view ? view->CanvasToWindow(pressSnapped) : pressSnapped;
    const TPointD b = view ? view->CanvasToWindow(pointerSnapped) : pointerSnapped;
    double wx = b.x - a.x, wy = b.y - a.y;
    // Window lengths divided by the zoom are canvas lengths: 300 window pixels at zoom 2 are 150
    // canvas pixels. These sizes stay right under rotation, where the canvas differences w and h
    // would not be the sides seen on screen.
    double aw = std::fabs(wx) / zoom, ah = std::fabs(wy) / zoom;
    // The smaller extent takes the magnitude of the larger with its own sign (zero counts as negative).
    auto squareUp = [](double& u, double& v) {
        // For a drag of 30 by -50 this gives 50 by -50, so the square grows towards the pointer's
        // quadrant. Equal magnitudes are left alone.
        if (std::fabs(u) < std::fabs(v))
            u = u > 0 ? std::fabs(v) : -std::fabs(v);
        else if (std::fabs(v) < std::fabs(u))
            v = v > 0 ? std::fabs(u) : -std::fabs(u);
    };
    if (square) {
        // Both pairs are squared because either may supply the result: w and h for an upright
        // view, the window pair for a turned or mirrored one. aw and ah must then be taken again,
        // since they also feed the centre option.
        squareUp(w, h);
        squareUp(wx, wy);
        aw = std::fabs(wx) / zoom;
        ah = std::fabs(wy) / zoom;
    }
    // A box that looks upright on a turned view is not aligned with the canvas axes. Its window
    // midpoint is mapped to the canvas and the box is laid out around it; the view's angle is not
    // part of the result. From window (100, 100) with an extent of 80 by 40 at zoom 2, the centre
    // comes from (140, 120) and the size is 40 by 20.
    if (view && view->GetTransform().IsRotatedOrMirrored()) {
        const TPointD c = view->WindowToCanvas(TPointD(a.x + wx / 2.0, a.y + wy / 2.0));
        x = c.x - aw / 2.0;
        y = c.y - ah / 2.0;
        w = aw;
        h = ah;
    }
    // This comes last because it replaces whatever was found above. The drag now measures half the
    // box: with the press at x = 50 and an extent of 20, x becomes 30 and w becomes 40.
    if (fromCentre) {
        aw *= 2.0;
        ah *= 2.0;
        x = pressSnapped.x - aw / 2.0;
        y = pressSnapped.y - ah / 2.0;
        w = aw;
        h = ah;
    }
}

// The brush outline has its own box. In an upright view it spans the snapped points, but in a
// turned or mirrored view it is built from the raw window positions, so the snap ruler has no part
// in it there. The square option is applied at the end, to whichever box was chosen.
void CPointerTool::ShapeBoxBrush(bool square, double& x, double& y, double& w, double& h) const
{
    const CCanvasView* view = m_controller ? m_controller->GetView() : nullptr;
    x = pressSnapped.x;
    y = pressSnapped.y;
    w = pointerSnapped.x - x;
    h = pointerSnapped.y - y;
    if (view && view->GetTransform().IsRotatedOrMirrored()) {
        const double zoom = view->GetTransform().GetZoom();
        const double wx = lastWindow.x - pressWindow.x, wy = lastWindow.y - pressWindow.y;
        const TPointD c = view->WindowToCanvas(TPointD(pressWindow.x + wx / 2.0, pressWindow.y + wy / 2.0));
        const double aw = std::fabs(wx) / zoom, ah = std::fabs(wy) / zoom;
        x = c.x - aw / 2.0;
        y = c.y - ah / 2.0;
        w = aw;
        h = ah;
    }
    NormalizeDragRectSquare(x, y, w, h, square);
}

// ---- Transform handles ----

bool CPointerTool::TransformPress()
{
    CToolController& c = *m_controller;
    CTransformTool* transform = c.GetTransformTool();
    // No active transform means there is nothing to grab. The other path returns false as well, so
    // the caller goes on in both cases and the result of this step lies in the grab flags, which
    // TransformDrag reads on the moves that follow.
    if (!transform || !transform->IsActive())
        return false;
    TTransformGrab& grab = c.GetTransformGrab();
    const int result = c.HitTestTransformHandle(int(std::lround(pressWindow.x)), int(std::lround(pressWindow.y)),
                                                grab, true);
    // The press position is the origin of a Shift-constrained move, which is measured from here
    // and not added up step by step.
    grab.pressX = int(std::lround(pressWindow.x));
    grab.pressY = int(std::lround(pressWindow.y));
    // The hit selects which flag is raised: 0 for a handle, 1 for the body, 2 for rotation. With
    // any other result no flag is raised here. Release resets them.
    if (result == 0) {
        grab.handleDrag = 1;
        if (transform->IsFree() && IsKeyDown(kKeyControl)) {
            // Ctrl on a free box switches to four-corner editing.
            transform->ComputeCorners();
            transform->SetMode(1);
            if (CCanvasView* view = c.GetView())
                view->UpdateAll();
        }
    } else if (result == 1) {
        grab.bodyMove = 1;
    } else if (result == 2) {
        grab.rotate = 1;
    }
    // The press goes on with the other steps, which a running transform refuses.
    return false;
}

void CPointerTool::TransformDrag()
{
    CToolController& c = *m_controller;
    CTransformTool* t = c.GetTransformTool();
    CCanvasView* view = c.GetView();
    if (!t || !t->IsActive() || !view)
        return;
    TTransformGrab& grab = c.GetTransformGrab();
    const CViewTransform& vt = view->GetTransform();
    // In a horizontally mirrored view a turn that looks clockwise runs the other way on the
    // canvas, so the angle change needs its sign flipped.
    const double sigma = vt.IsMirroredX() ? -1.0 : 1.0;
    const double zoom = vt.GetZoom();
    const double x = lastWindow.x, y = lastWindow.y;
    const TPointD now = pointerCanvas;
    // The canvas delta of this move.
    const TPointD step = CanvasStep();
    const double cx = step.x, cy = step.y;
    const TRect& r = t->GetSourceRect();
    // The centre of the untouched source rectangle. The offset of a free box is counted from here,
    // so its current centre is this point plus the offset, both for the pivot and for the scaling
    // below.
    const double scx = r.x + r.w / 2.0, scy = r.y + r.h / 2.0;
    bool changed = false;
    if (grab.bodyMove) {
        if (t->IsFree()) {
            if (t->IsMoveStarted() && IsKeyDown(kKeyShift)) {
                // The constrained move is taken as a whole from the press and added to the base
                // offset. The main axis can therefore change during the drag without leaving a
                // remainder on the other one. At zoom 2, a drag of 90 right and 40 down gives 45
                // and 20: X moves by 45 and Y returns to its base. Release renews the base.
                const double mx = (x - grab.pressX) / zoom, my = (y - grab.pressY) / zoom;
                if (std::fabs(mx) >= std::fabs(my)) {
                    t->SetOffsetX(t->GetBaseOffsetX() + mx);
                    t->SetOffsetY(t->GetBaseOffsetY());
                } else {
                    t->SetOffsetX(t->GetBaseOffsetX());
                    t->SetOffsetY(t->GetBaseOffsetY() + my);
                }
            } else {
                // The free move adds up the canvas steps of the single moves, so each pointer
                // event must be taken exactly once.
                t->SetOffsetX(t->GetOffsetX() + cx);
                t->SetOffsetY(t->GetOffsetY() + cy);
            }
        } else if (t->IsDistort()) {
            for (int i = 0; i < 4; ++i) {
                t->GetCorner(i)->x += cx;
                t->GetCorner(i)->y += cy;
            }
        } else if (!t->IsLockMesh()) {
            t->TranslateMesh(cx, cy);
        }
        changed = true;
    } else if (grab.rotate) {
        TPointD pivot;
        if (t->IsFree())
            pivot = TPointD(scx + t->GetOffsetX(), scy + t->GetOffsetY());
        else if (t->IsDistort())
            pivot = t->GetCornerCentroid();
        else
            pivot = t->GetMeshCentroid();
        const TPointD pw = view->CanvasToWindow(pivot);
        // The turn is the difference of the pointer's angles before and after this move, both seen
        // from the pivot. When the pointer crosses the point where atan2 jumps from pi to -pi, the
        // difference is off by a full turn, which leaves the box in the same orientation.
        const double delta =
            std::atan2(y - pw.y, x - pw.x) - std::atan2(previousWindow.y - pw.y, previousWindow.x - pw.x);
        // A zero change is skipped to avoid a needless repaint, and a non-finite one must not
        // enter the angle, where it would stay for the rest of the transform.
        if (delta != 0.0 && std::isfinite(delta)) {
            if (t->IsFree())
                t->SetAngle(t->GetAngle() + sigma * delta);
            else if (t->IsDistort())
                t->RotateCorners(pivot.x, pivot.y, sigma * delta);
            else if (!t->IsLockMesh())
                t->RotateMesh(pivot.x, pivot.y, sigma * delta);
            changed = true;
        }
    } else if (grab.handleDrag && grab.handle >= 0) {
        const int h = grab.handle;
        // Both sides of the source must be non-zero because the scales below are divided by them.
        if (t->IsFree() && r.w > 0 && r.h > 0) {
            // ca and sa turn a canvas vector by the negative of the box's angle, which brings it
            // into the box's own axes where width and height can be read off directly.
            const double a = t->GetAngle(), ca = std::cos(-a), sa = std::sin(-a);
            if (t->IsFixCenter()) {
                const double px = now.x - (scx + t->GetOffsetX()), py = now.y - (scy + t->GetOffsetY());
                const double lx = px * ca - py * sa, ly = px * sa + py * ca;
                // With the centre fixed, the scale is the pointer's distance from the centre over
                // half the side. For a width of 100 and a pointer 75 away along that axis, rx is
                // 1.5. A corner takes the mean of both ratios for both axes, which keeps the
                // proportions.
                const double rx = std::fabs(lx) / (r.w / 2.0), ry = std::fabs(ly) / (r.h / 2.0);
                if (IsCornerHandle(h)) {
                    t->SetScaleX((rx + ry) / 2.0);
                    t->SetScaleY((rx + ry) / 2.0);
                } else if (h == 3) {
                    // A side handle keeps its sign: once the pointer crosses the centre the scale
                    // turns negative and the box is mirrored. Handle 3 lies on the right, 7 on the
                    // left, 1 at the top and 5 at the bottom, hence the opposite comparisons.
                    t->SetScaleX(lx >= 0 ? rx : -rx);
                } else if (h == 7) {
                    t->SetScaleX(lx <= 0 ? rx : -rx);
                } else if (h == 1) {
                    t->SetScaleY(ly <= 0 ? ry : -ry);
                } else if (h == 5) {
                    t->SetScaleY(ly >= 0 ? ry : -ry);
                }
                changed = true;
            } else if (t->GetPressOutline().size() == 8) {
                // Here the corner or side opposite the handle stays in place. Its position is read
                // from the outline stored at the press, so each move is worked out anew from fixed
                // points and no rounding adds up.
                const std::vector<TPointD>& o = t->GetPressOutline();
                const double c2 = std::cos(a), s2 = std::sin(a);
                auto turn = [&](double u, double v) { return TPointD(u * c2 - v * s2, u * s2 + v * c2); };
                TPointD centre;
                bool ok = false;
                if (IsCornerHandle(h)) {
                    // The outline has eight points in order, corners at even indices, so the one
                    // four places on is diagonally opposite: handle 2 faces point 6.
                    const TPointD& opp = o[size_t((h + 4) % 8)];
                    const int d = int(std::hypot(double(r.w), double(r.h)));
                    if (d != 0) {
                        // One scale serves both axes: the pointer's distance from the fixed corner
                        // over the source diagonal. For a source of 300 by 400 the diagonal is
                        // 500; a pointer 250 away gives 0.5, so W is 150 and H is 200.
                        const double s = std::hypot(now.x - opp.x, now.y - opp.y) / d;
                        const double W = s * r.w, H = s * r.h;
                        TPointD far;
                        // The vector from the fixed corner to the dragged one has signs that
                        // depend on the handle: 0 is up and left, 2 up and right, 4 down and
                        // right, and the remaining case down and left. It is turned by the box's
                        // angle to get back to canvas axes.
                        const TPointD v = h == 0 ? turn(-W, -H) : h == 4 ? turn(W, H) : h == 2 ? turn(W, -H)
                                                                                                : turn(-W, H);
                        far = TPointD(opp.x + v.x, opp.y + v.y);
                        centre = TPointD((far.x + opp.x) / 2.0, (far.y + opp.y) / 2.0);
                        t->SetScaleX(s);
                        t->SetScaleY(s);
                        ok = true;
                    }
                } else {
                    // For a side handle these are the outline points at the ends of the opposite
                    // side: handle 1 at the top holds 4 and 6 at the bottom. The corner slots are
                    // fillers that keep the index equal to the handle number.
                    static const int kOpposite[8][2] = {{0, 0}, {4, 6}, {0, 0}, {6, 0}, {0, 0}, {0, 2}, {0, 0}, {2, 4}};
                    const TPointD& p0 = o[size_t(kOpposite[h][0])];
                    const TPointD& p1 = o[size_t(kOpposite[h][1])];
                    const TPointD mid((p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0);
                    const double ex0 = now.x - mid.x, ey0 = now.y - mid.y;
                    // The pointer's offset in the box's own axes.
                    const double ex = ex0 * ca - ey0 * sa, ey = ex0 * sa + ey0 * ca;
                    TPointD half;
                    if (h == 1 || h == 5) {
                        // The scale is the signed distance from the fixed side over the source
                        // height. With a height of 200 and the pointer 100 above the bottom side,
                        // ey is -100 and handle 1 gives 0.5. The centre then lies half the scaled
                        // height, 50, above that side. Dragging past the fixed side makes the
                        // scale negative and moves the centre across with it.
                        t->SetScaleY(h == 1 ? -ey / r.h : ey / r.h);
                        half = turn(0.0, (h == 1 ? -1.0 : 1.0) * t->GetScaleY() * r.h / 2.0);
                    } else {
                        t->SetScaleX(h == 3 ? ex / r.w : -ex / r.w);
                        half = turn((h == 3 ? 1.0 : -1.0) * t->GetScaleX() * r.w / 2.0, 0.0);
                    }
                    centre = TPointD(mid.x + half.x, mid.y + half.y);
                    ok = true;
                }
                if (ok) {
                    // The transform stores no centre, only its offset from the source centre, so
                    // the new centre is turned back into that form. The scale and the offset have
                    // to change together, or the fixed side would drift.
                    t->SetOffsetX(centre.x - scx);
                    t->SetOffsetY(centre.y - scy);
                    changed = true;
                }
            }
        } else if (t->IsDistort()) {
            // In four-corner editing handles 0 to 3 are the corners and 4 to 7 the sides, each of
            // which moves its two end corners. Handle 4 moves corners 0 and 1; handle 7 moves 3
            // and, through the remainder, 0.
            if (h < 4) {
                t->GetCorner(h)->x += cx;
                t->GetCorner(h)->y += cy;
            } else if (h < 8) {
                for (int k : {h - 4, (h - 3) % 4}) {
                    t->GetCorner(k)->x += cx;
                    t->GetCorner(k)->y += cy;
                }
            }
            changed = true;
        } else if (t->IsMesh()) {
            const int cols = t->GetMeshColumns(), rows = t->GetMeshRows();
            // Mesh handles are numbered row by row. With 4 columns, handle 6 is column 2 of row 1.
            // The row test below keeps a number beyond the last row from reaching the points.
            const int col = h % cols, row = h / cols;
            if (row < rows) {
                TPointD* p = t->GetMeshPoint(col, row);
                p->x += cx;
                p->y += cy;
                const TPointD m = t->GetMeshCentroid();
                const TPointD q = *p;
                // The partner's indices count from the other end: in a mesh of 4 columns, column 0
                // pairs with 3. In the middle column of an odd count a point is its own partner,
                // and place skips it so that the dragged point keeps its position.
                const int mc = cols - 1 - col, mr = rows - 1 - row;
                auto place = [&](int c2, int r2, double nx, double ny) {
                    if (c2 == col && r2 == row)
                        return;
                    *t->GetMeshPoint(c2, r2) = TPointD(nx, ny);
                };
                if (t->IsSymmetricX())
                    place(mc, row, 2 * m.x - q.x, q.y);
                if (t->IsSymmetricY())
                    place(col, mr, q.x, 2 * m.y - q.y);
                if (t->IsSymmetricX() && t->IsSymmetricY())
                    place(mc, mr, 2 * m.x - q.x, 2 * m.y - q.y);
            }
            changed = true;
        }
    }
    if (changed) {
        // The preview's tiles are cached: they are composed afresh.
        const CViewOptions* options = c.GetDocument()->GetViewOptions();
        // With the preview option off the box has still changed, but nothing is repainted here.
        // Release invalidates the caches and repaints while a transform is active, so the result
        // shows then.
        if (!options || options->transformPreviewWhileDragging) {
            view->InvalidateCaches();
            view->UpdateAll();
        }
    }
}

// ---- Move ----

int CPointerTool::Move(double x, double y)
{
    // The position is recorded even if the controller is blocked, so the next move does not start
    // with a large jump. Moves carry no pressure of their own, so the last one is passed on.
    SetPosition(x, y, lastPressure);
    if (!m_controller || m_controller->IsBlocked())
        return 0;
    CToolController& c = *m_controller;
    const CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // The snap ruler's live point and its edit moves.
    if (SnapRulerMove())
        return 0;
    // The transform's handles: dragged while the pointer is down, else hit for the cursor.
    if (c.IsTransformActive() && c.GetTransformTool()) {
        // While a grab flag is set, hovering must not hit-test into the same grab, as this could
        // replace the handle being dragged. Space suspends the drag without ending it, since it is
        // used for the view.
        TTransformGrab& grab = c.GetTransformGrab();
        if (m_mouseDown && !IsKeyDown(kKeySpace))
            TransformDrag();
        else if (!grab.IsAnyFlag())
            c.HitTestTransformHandle(int(std::lround(x)), int(std::lround(y)), grab, false);
    }
    // The path tool's hover over the objects of a vector layer, and its anchor drag.
    if (!m_mouseDown && tool && tool->IsPathTool() && layer && layer->IsVector())
        c.HitTestPathAnchor(int(std::lround(x)), int(std::lround(y)), c.GetPathHit());
    // The anchor drag needs a layer that can be drawn on and no foreign modifier, both checked at
    // each move, so it pauses when a key interferes.
    if (m_mouseDown && c.GetPathHit().anchorMoving && c.CanDrawNow() && ModifiersAllowed())
        AnchorDrag();
    // The pen strokes' hover.
    if (tool && tool->IsPathTool() && layer && layer->IsPen() && !c.IsTransformActive())
        PenStrokesHover();
    // The return value is 0 on every path; changes made here are repainted by the steps
    // themselves, not reported through the refresh mask.
    return 0;
}

int CPointerTool::OnHover(double x, double y, bool flag)
{
    // The first pointer's move while it is down: the drag that the controller sends next takes the point.
    // Taking it here as well would leave that drag a step of zero.
    if (flag && m_mouseDown)
        return 0;
    Move(x, y);
    // A blocked controller still gets the new position through Move, but the band and the status
    // texts stay untouched.
    if (m_controller && !m_controller->IsBlocked())
        UpdateOverlays(m_button);
    return 0;
}

// ---- Press ----

int CPointerTool::PressDrawing(int button, double x, double y, double pressure)
{
    CToolController& c = *m_controller;
    m_mode = 1;
    // Without threaded input no drag kind is set and m_strokeRan stays false, so the rest of Press
    // and the release treat the press as one without a stroke.
    if (!c.GetStrokeTool().AllowsThreadedInput())
        return 0;
    m_drag = kDragStroke;
    // PickRelease reads this flag: a right-button press that painted must not pick a colour when
    // it is let go.
    m_strokeRan = true;
    return c.OnMouseSample(button, x, y, pressure);
}

// The steps depend on their order. The position is taken before the hit tests, the ruler comes
// before the pointer counts as down, and the steps that may change the current layer come before
// the ones that use it. Each later step reads what the earlier ones left in the members and in the
// mask.
int CPointerTool::Press(int button, double x, double y, double pressure)
{
    // 1-2
    m_pressedByPointer = true;
    panReference = TPointD(x, y);
    autoScroll = TPointD();
    m_lastEventTime = GetElapsedMs();
    m_drag = kDragNone;
    m_strokeRan = false;
    pressWindow = TPointD(x, y);
    pressPressure = pressure;
    if (!m_controller || m_controller->IsBlocked())
        return 0;
    // If the pointer still counts as down, the last release was lost. What that press began is
    // ended first, otherwise its flags would mix with those of the new one.
    if (m_mouseDown)
        CancelPending();
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CPaintContext* paint = c.GetPaintContext();
    if (!doc || !doc->GetToolState() || !paint)
        return 0;
    const TToolState& tool = *doc->GetToolState();
    const CViewOptions* options = doc->GetViewOptions();
    CCanvasView* view = c.GetView();
    CLayer* layer = doc->GetCurrentLayer();
    // 3-4
    m_polygonPending = !c.GetClickedPoints().empty();
    // The space key is remembered as it was at the press. The wand, gradient and bucket steps ask
    // for this value, so letting go of the key before the button does not turn a view drag into an
    // edit.
    m_spaceAtPress = IsKeyDown(kKeySpace);
    // Both slots get the press position so that the first averages do not reach back to the end of
    // the previous drag.
    m_history[0] = m_history[1] = TSample{x, y, pressure};
    SetPressPoint(x, y);
    pressPressure = pressure;
    // The pointer does not count as down yet, so this runs as a hover at the press position and
    // refreshes the hit results, such as the path anchor hit, which the press steps below rely on.
    int mask = Move(x, y);
    // 5: outside the viewport a press only moves.
    if (!view || x < 0 || y < 0 || x >= view->GetViewWidth() || y >= view->GetViewHeight())
        return mask;
    if (m_multiTouch)
        return mask;
    // 6
    m_button = button;
    // Unlike canEdit this is not constant: auto-select in step 22 may switch to another layer,
    // after which the answer has to be asked again.
    bool canDraw = c.CanDrawNow();
    const bool canEdit = c.CanEditNow();
    const int keyMode = c.GetKeyMode();
    const int shape = paint->brushShapeMode;
    const bool modifiers = ModifiersAllowed();
    if (!c.IsTransformActive())
        c.RefreshStatusTexts();
    // 7
    if (m_afterDoubleClick) {
        // The second press of a double click would add a point to the polygon that has just been
        // closed. It is swallowed for polygon and text tools and on pen layers; for other tools it
        // goes on as a normal press. The flag serves one press.
        m_afterDoubleClick = false;
        m_pressedByPointer = false;
        if (((IsPolygonTool() || tool.IsShapeMode6(shape)) && modifiers) || tool.IsTextTool() ||
            (layer && layer->IsPen()))
            return mask;
    }
    // 8
    if (SnapRulerPress(button, x, y, mask))
        return mask;
    // 9
    m_mouseDown = true;
    // Only from here on does the press count as down. One that the ruler took, or that fell
    // outside the viewport, has returned before this, and Release then leaves by its early exit.
    m_button = button;
    m_pressTime = GetElapsedMs();
    m_longPressFired = false;
    m_zoomStepped = false;
    // These tests follow the setting of m_mouseDown because ViewDragMode gives 0 while the pointer
    // is up. The zoom keys come first and win over a hand or rotate tool.
    if (keyMode == kKeyModeZoomIn || keyMode == kKeyModeZoomOut)
        m_drag = kDragZoom;
    else if (ViewDragMode() == 1)
        m_drag = kDragPan;
    else if (ViewDragMode() == 2)
        m_drag = kDragRotate;
    // 10: stroke start.
    const bool drawKind = tool.IsDrawKind() || tool.IsSelectPenTool() || (options && options->selectionPen);
    // Only the freehand shape mode 0 starts a stroke here. The line, rectangle and ellipse modes
    // wait for the release, when both end points are known.
    if (c.IsModeNormal() && drawKind && shape == 0 && keyMode != kKeyModeBrushSize && canDraw && canEdit)
        mask |= PressDrawing(button, x, y, pressure);
    // 11: brush-size drag.
    if (keyMode == kKeyModeBrushSize && c.IsModeNormal() && tool.IsDrawKind() &&
        paint->CurrentBrush().kind != 4) {
        m_brushSizeDrag = true;
        m_sizeChanged = false;
        // The radius before the drag is kept so that Release can put it back when the pointer did
        // not move by a whole pixel.
        m_sizeBefore = paint->CurrentBrush().curR;
        m_lastDragX = Trunc(x);
        c.RefreshStatusTexts();
    }
    // 12: clone source and destination.
    if (canDraw && tool.IsDrawSubKind3()) {
        if (keyMode == kKeyModePatternOrigin) {
            // Setting up a clone takes two presses: the first, with the origin key held, stores
            // the source, and the next one without a key stores the destination. Later presses
            // skip this, as awaitingDestination is false again, and keep the offset.
            cloneSource[0] = Trunc(pressCanvas.x);
            cloneSource[1] = Trunc(pressCanvas.y);
            cloneSourceSet = true;
            awaitingDestination = true;
            mask |= rb::TOOL;
        } else if (c.NoKeyHeld() && awaitingDestination) {
            cloneDestination[0] = Trunc(pressCanvas.x);
            cloneDestination[1] = Trunc(pressCanvas.y);
            awaitingDestination = false;
            CBrushInfo& brush = paint->CurrentBrush();
            // The offset leads from the painted place back to the source. With a source of (100,
            // 40) and a destination of (130, 60) it is (-30, -20).
            brush.blocks[0].cloneOffsetX = cloneSource[0] - cloneDestination[0];
            brush.blocks[0].cloneOffsetY = cloneSource[1] - cloneDestination[1];
        }
    }
    // 13: the Shift line from the last line end.
    const CSnapRuler* ruler = doc->GetSnapRuler();
    if (canDraw && tool.IsDrawKind() && keyMode == kKeyModeShiftLine && shape == 0 && !(ruler && ruler->editing)) {
        TBusy busy;
        c.StrokeShapeWithBrush({lineAnchor, pressCanvas}, false, false);
        // Moving the anchor to the new end lets a series of Shift clicks draw connected lines.
        // Release also sets it after a freehand stroke, so the first line joins the end of that
        // stroke.
        lineAnchor = pressCanvas;
    }
    // 14: a selected body under the path tool's hover.
    TPathHit& pathHit = c.GetPathHit();
    if (pathHit.bodyHitOnSelected && !IsKeyDown(kKeySpace))
        pathHit.objectsMoving = 1;
    // 15: text layers.
    bool textLayerHit = false;
    int textIndex = -1;
    if (c.HitTextLayer(textIndex)) {
        textLayerHit = true;
        // The constraint is fixed before the layer is switched and holds for the drag. Step 23
        // leaves it alone when a text layer was hit, since textLayerHit keeps the reset there from
        // running.
        doc->SetObjectShift(IsKeyDown(kKeyShift) || paint->moveAlwaysConstrain);
        doc->SetCurrentLayer(textIndex);
        // The pointer must be read again after the switch; the steps below would otherwise work on
        // the layer that was current before.
        layer = doc->GetCurrentLayer();
        pathHit.objectsMoving = 1;
        mask |= rb::LAYER | rb::OBJECT | rb::CHILD;
    }
    // 16-18: path anchors, frame items and pen strokes, transform handles.
    const bool addMode = tool.IsPathSubKind1() ||
                         (tool.IsPathTool() && IsKeyDown(kKeyShift) && !view->GetTransform().IsRotatedOrMirrored());
    if (tool.IsPathTool() && canDraw)
        PathToolPress(addMode);
    if (tool.IsPathTool() && c.NoKeyHeld() && layer &&
        ((layer->IsPixelLayer() && layer->GetFrameList().GetCount() > 0) || layer->IsPen()))
        mask |= FrameOrPenPress();
    if (c.IsTransformActive() && TransformPress())
        return mask;
    // 19: text objects.
    int textLayer = -1, textObject = -1;
    if (c.HitTextObject(textLayer, textObject, true)) {
        pathHit.objectsMoving = 1;
        mask |= rb::OBJECT_R | rb::CHILD | rb::LAYER_R;
        layer = doc->GetCurrentLayer();
    }
    // 20
    zoomReference = pressWindow;
    m_zoomAnchor = pressCanvas;
    // 21
    mask |= PickColourOnPress();
    if (mask & rb::COLOR_CHANGE)
        m_drag = kDragPick;
    // 22: move tool, auto-select.
    if (tool.IsMoveKind() && modifiers && paint->moveSelectLayer && canEdit) {
        mask |= c.AutoSelectLayer(pressCanvas.x, pressCanvas.y);
        // The click may have made another layer current, so both the layer pointer and the drawing
        // permission are refreshed before the move starts on it.
        layer = doc->GetCurrentLayer();
        canDraw = c.CanDrawNow();
    }
    // 23: move tool, start.
    if (canDraw && tool.IsMoveKind() && modifiers && button == 1 && layer) {
        if (layer->IsVector()) {
            double mx = 0.0, my = 0.0;
            layer->GetObjectList().GetSelectedMaterialsCenter(mx, my);
            objectMoveOrigin = TPointD(mx, my);
        }
        const bool constrain = IsKeyDown(kKeyShift) || paint->moveAlwaysConstrain;
        // A floating move that was made with the other constraint setting is committed first.
        // Pressing Shift between two drags thus ends the first one and begins a new one from its
        // result.
        if (constrain != doc->IsObjectShift() && m_movePending)
            mask |= CommitMove();
        doc->SetObjectShift(constrain);
        doc->SetObjectCtrl(IsKeyDown(kKeyControl) || paint->moveCtrlOption);
        if (tool.IsMoveTool() && !m_movePending && !layer->IsLocked()) {
            CTransformTool* transform = c.GetTransformTool();
            const bool onSelection = c.IsPointerOnSelection();
            const bool throughTransform = paint->moveThroughTransform && doc->HasSelectionContent() &&
                                          layer->IsPixelLayer();
            // A move takes one of two routes. On a pixel layer, a press on the selection, or the
            // option to move through a transform, lifts the content into a transform. All other
            // cases, and a transform that is already active, use the layer's pending offset.
            if (transform && !transform->IsActive() && (throughTransform || (onSelection && layer->IsPixelLayer()))) {
                TBusy busy;
                if (transform->BeginMove(doc, !IsKeyDown(kKeyControl))) {
                    view->UpdateAll();
                    // BeginMove opens the transform without a handle hit, so the body flag is
                    // raised by hand. TransformDrag then moves the box from the next pointer move
                    // on.
                    c.GetTransformGrab().bodyMove = 1;
                }
            } else {
                // The flag outlives this press. Unless the move is committed on release, the next
                // drag adds to the same offset.
                m_movePending = true;
            }
        }
        c.RefreshStatusTexts();
    } else if (!textLayerHit) {
        doc->SetObjectShift(false);
        doc->SetObjectCtrl(false);
    }
    // 24: selection move.
    if (canEdit && tool.IsSelectKind() && c.NoKeyHeld() && paint->selectMode == 0 && button == 1 &&
        !(options && options->forceStrokeTool) && c.IsPointerOnSelection() && !m_polygonPending) {
        // The selection move starts only in the replacing select mode, since with the others a
        // press inside the selection adds to it or cuts from it. While it is set, ViewDragMode
        // gives 0 and the wand and ellipse releases stand back.
        if (!paint->noSelectionMove)
            movingSelection = 1;
        c.RefreshStatusTexts();
    }
    // 25: polygon and lasso points.
    std::vector<TPointD>& points = c.GetClickedPoints();
    const bool polygonTool = IsPolygonTool() || tool.IsShapeMode6(shape);
    const bool polygonAllowed = tool.IsSelectKind() ? canEdit : (tool.IsDrawKind() ? canDraw : canDraw);
    if (polygonTool && polygonAllowed && modifiers && !(tool.IsDrawKind() && IsKeyDown(kKeyShift))) {
        if (button == 1) {
            // Brush polygons run through pixel centres, fills and selections along pixel edges. A
            // position of 10.7 becomes 10.5 for the brush, while a snapped 10.7 becomes 11 for the
            // others. The exact comparison with the last point works because both are already
            // rounded.
            const TPointD p = tool.IsDrawKind()
                                  ? TPointD(std::floor(pressCanvas.x) + 0.5, std::floor(pressCanvas.y) + 0.5)
                                  : TPointD(Trunc(pressSnapped.x + 0.5), Trunc(pressSnapped.y + 0.5));
            const bool sameAsLast = !points.empty() && points.back() == p;
            const bool lockedLayer = !tool.IsSelectKind() && layer && layer->IsLocked();
            const bool fillWithKey = tool.IsFillKind() && !c.NoKeyHeld();
            // A repeated click on the same place adds no corner. A press that started moving the
            // selection does not begin a polygon either, though it may continue one; a fill with a
            // key held and a locked layer add nothing.
            if (!sameAsLast && !(points.empty() && movingSelection) && !fillWithKey && !lockedLayer) {
                points.push_back(p);
                m_drag = kDragPoints;
            }
            if (shape == 6)
                c.RefreshStatusTexts();
        } else if (button == 2 && !points.empty()) {
            // The right button takes back the last corner. If that empties the list,
            // m_polygonPending still holds the state from before, which keeps PickRelease from
            // picking a colour at this release.
            points.pop_back();
            c.RefreshStatusTexts();
        }
    }
    if ((tool.IsLassoTool() && canEdit) || (tool.IsFillLassoTool() && canDraw)) {
        if (button == 1 && modifiers && !movingSelection) {
            // The list is replaced and not extended, so points left from another tool do not join
            // the new outline.
            points.assign(1, pressCanvas);
            m_drag = kDragLasso;
        }
    }
    // 26
    if (canDraw)
        mask |= BucketStep(button, 0);
    // 27
    UpdateOverlays(button);
    return mask;
}

int CPointerTool::PickColourOnPress()
{
    CToolController& c = *m_controller;
    const CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CPaintContext* paint = c.GetPaintContext();
    if (!tool || !paint || m_button != 1)
        return 0;
    const int keyMode = c.GetKeyMode();
    // Shift alone is allowed with the picking tool because it selects the other kind of pick
    // below; further keys leave the press to their own function.
    const bool toolPick = tool->IsSpoitTool() && (c.NoKeyHeld() || IsOnlyShift(c.GetKeyHistory()));
    const bool keyPick = (keyMode == kKeyModeSpoit || keyMode == kKeyModeSpoit2) && !tool->IsDrawSubKind3();
    if (!toolPick && !keyPick)
        return 0;
    const bool inside = pressCanvas.x >= 0 && pressCanvas.y >= 0 && pressCanvas.x < doc->GetWidth() &&
                        pressCanvas.y < doc->GetHeight();
    // Presses beside the canvas pick only when the option for it is on. Without it the drag kind
    // stays unset too, so dragging onto the canvas from outside does not start picking.
    if (!inside && !paint->spoitOutside)
        return 0;
    m_drag = kDragPick;
    return c.PickColour(pressCanvas.x, pressCanvas.y, IsKeyDown(kKeyShift) || keyMode == kKeyModeSpoit2);
}

// ---- Drag ----

int CPointerTool::OnDrag(int button, double x, double y, double pressure)
{
    // A drag without an accepted press is handled as hovering. This covers presses that the ruler
    // took or that began outside the viewport.
    if (!m_mouseDown)
        return OnHover(x, y, false);
    // Move must come before Drag: it records the raw sample, while Drag receives its own copies
    // and may smooth them.
    Move(x, y);
    return Drag(button, x, y, pressure);
}

int CPointerTool::Drag(int button, double x, double y, double pressure)
{
    if (!m_controller || m_controller->IsBlocked())
        return 0;
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    CPaintContext* paint = c.GetPaintContext();
    if (!tool || !paint)
        return 0;
    int mask = tool->IsDrawSubKind3() ? int(rb::TOOL) : 0;
    // 1
    SmoothDrag(x, y, pressure);
    const bool canDraw = c.CanDrawNow();
    // 2: the running brush stroke.
    if (m_drag == kDragStroke) {
        // A running stroke takes the sample and ends the step, so the view, path and move drags do
        // not act on it. If the stroke is not in progress after the sample, the remaining steps
        // get their turn.
        if (c.CanEditNow())
            c.OnMouseSample(button, x, y, pressure);
        if (c.GetStrokeTool().inProgress)
            return 0;
    }
    // 3
    mask |= ViewDrag(x, y);
    // 8, 9, 11: the zoom drag, the lasso points, the continuous pick.
    mask |= ZoomDrag(x, y);
    mask |= DragStep(button, x, y, pressure);
    // 4, 6
    mask |= PathDrag();
    mask |= FrameDrag();
    mask |= PenStrokesDrag();
    // 5: the floating move.
    if (m_movePending && canDraw && !IsKeyDown(kKeySpace) && tool->IsMoveTool()) {
        // The layer's offset is compared before and after, so the layer refresh is requested only
        // when the move really changed it. A constrained or very small step may leave it the same.
        const CLayer* layer = doc->GetCurrentLayer();
        const double beforeX = layer ? layer->GetMoveX() : 0.0, beforeY = layer ? layer->GetMoveY() : 0.0;
        const CCanvasView* view = c.GetView();
        const TPointD before = view ? view->WindowToCanvas(previousWindow) : previousWindow;
        c.SetMovePreview(TPointD(pointerCanvas.x - before.x, pointerCanvas.y - before.y), false);
        // The layers show at their pending offsets once the cached tiles are composed afresh.
        if (CCanvasView* v = c.GetView()) {
            v->InvalidateCaches();
            v->UpdateAll();
        }
        c.RefreshStatusTexts();
        if (layer && (layer->GetMoveX() != beforeX || layer->GetMoveY() != beforeY))
            mask |= rb::LAYER;
    }
    // 7: the brush-size drag.
    if (m_brushSizeDrag) {
        CBrushInfo& brush = paint->CurrentBrush();
        const CCanvasView* view = c.GetView();
        const double zoom = view ? view->GetTransform().GetZoom() : 1.0;
        // Each window pixel changes the radius by a quarter, less when zoomed in, and by twice
        // that above a radius of 100. Moving 8 pixels at zoom 1 adds 2 to a radius of 50 and 4 to
        // one of 120.
        double step = (x - m_lastDragX) * 0.25 / zoom;
        if (brush.curR > 100)
            step *= 2.0;
        brush.SetRadius(brush.curR + step, true);
        // The last position is kept as a whole number, so the drag counts as a change once the
        // pointer enters another pixel column.
        if (Trunc(x) != m_lastDragX)
            m_sizeChanged = true;
        m_lastDragX = Trunc(x);
        mask |= rb::BRUSHCONTROL;
    }
    // 10: the selection move is shown by the overlays.
    if (movingSelection)
        c.RefreshStatusTexts();
    // 12
    if (canDraw)
        mask |= BucketStep(button, 1);
    UpdateOverlays(button);
    return mask;
}

int CPointerTool::DragStep(int button, double x, double y, double /*pressure*/)
{
    CToolController& c = *m_controller;
    CCanvasView* view = c.GetView();
    switch (m_drag) {
    case kDragPick: {
        // 11: continuous pick while the option is on.
        const CPaintContext* paint = c.GetPaintContext();
        // With the option off, the colour stays as picked at the press however far the pointer is
        // dragged.
        if (paint && paint->spoitContinuous)
            return c.PickColour(pointerCanvas.x, pointerCanvas.y,
                                IsKeyDown(kKeyShift) || c.GetKeyMode() == kKeyModeSpoit2);
        return 0;
    }
    case kDragLasso:
        // 9
        if (button == 1 && ModifiersAllowed()) {
            // The point comes from the smoothed x and y, not from pointerCanvas, which holds the
            // raw position. The outline follows the smoothed hand movement.
            const TPointD p = view ? view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
            c.GetClickedPoints().push_back(p);
        }
        return 0;
    default:
        return 0;
    }
}

// ---- Release ----

int CPointerTool::ReleasePoints()
{
    CToolController& c = *m_controller;
    std::vector<TPointD>& points = c.GetClickedPoints();
    CCanvasView* view = c.GetView();
    // The list already contains the click being released. Four points are therefore three corners
    // and the closing click, the smallest polygon that can be closed this way.
    if (points.size() < 4 || !view)
        return 0;
    // The distance is compared in window pixels, so the closing area has the same size on screen
    // at each zoom.
    const TPointD first = view->CanvasToWindow(points.front());
    if (std::hypot(lastWindow.x - first.x, lastWindow.y - first.y) >= kCloseDistance)
        return 0;
    points.pop_back();  // the closing click lands on the first point
    return c.CommitPolygon();
}

int CPointerTool::Release(int button, double x, double y, double pressure)
{
    // 1
    m_pressedByPointer = false;
    // With the press time cleared, LongPressTick counts from the last event instead, which is set
    // here as well. An old press can thus not fire after the button is up.
    m_pressTime = 0;
    m_lastEventTime = GetElapsedMs();
    if (!m_controller || m_controller->IsBlocked())
        return 0;
    CToolController& c = *m_controller;
    // The final position is taken before all release steps, since they read the pointer members
    // and not the arguments.
    SetPosition(x, y, pressure);
    int mask = 0;
    // 2
    const CSnapRuler* activeRuler = c.GetDocument() ? c.GetDocument()->GetSnapRuler() : nullptr;
    // The ruler's drag state is read before its own release step runs. The rectangle, ellipse and
    // divide steps check the copy, so letting go of a ruler point does not also fill or select.
    m_rulerVertexMoving = activeRuler && activeRuler->pointDrag;
    mask |= SnapRulerRelease();
    // 3
    if (!m_mouseDown) {
        c.ResetPointerState(false);
        return mask;
    }
    CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    CPaintContext* paint = c.GetPaintContext();
    CCanvasView* view = c.GetView();
    if (!doc || !tool || !paint) {
        m_mouseDown = false;
        return mask;
    }
    const bool canDraw = c.CanDrawNow();
    const bool canEdit = c.CanEditNow();
    // 5: a running stroke always ends, whatever the tool now.
    if (c.GetStrokeTool().inProgress) {
        // The stroke ends at the unsmoothed pointer position. The right button is passed on
        // through an altitude of -1.
        TStrokePoint point(pointerCanvas.x, pointerCanvas.y, pressure);
        if (button == 2)
            point.altitude = -1.0;
        point.time = uint64_t(GetElapsedMs());
        mask |= c.EndStroke(point);
        lineAnchor = pointerCanvas;
    } else if (m_drag == kDragStroke) {
        // The stroke may have ended by itself before the button came up. Its end is still where
        // the next Shift line starts.
        lineAnchor = pointerCanvas;
    }
    // 6
    mask |= RectRelease();
    mask |= DivideRelease();
    mask |= EllipseRelease();
    // Shape strokes come after the running stroke has been ended above, and they use the same
    // brush engine.
    if (canDraw && c.GetStrokeTool().MayDrawShape()) {
        mask |= BrushLineRelease();
        mask |= BrushRectRelease();
        mask |= BrushEllipseRelease();
    }
    // 7
    if (canEdit) {
        if (tool->IsLassoTool() && m_drag == kDragLasso)
            mask |= c.CommitPolygon();
        // These two keep their order, and both follow the rectangle and ellipse steps. All of them
        // read movingSelection, and SelectMoveRelease clears it; run earlier, it would let the
        // same release move the selection and then select anew.
        mask |= WandRelease();
        mask |= SelectMoveRelease();
    }
    // 8
    if (canDraw && tool->IsFillLassoTool() && m_drag == kDragLasso)
        mask |= c.CommitPolygon();
    if (m_drag == kDragPoints)
        mask |= ReleasePoints();
    // 9
    if (CTransformTool* transform = c.GetTransformTool(); transform && transform->IsActive()) {
        if (view) {
            view->InvalidateCaches();
            view->UpdateAll();
        }
        if (transform->IsMoveStarted()) {
            // The place reached becomes the base for the next Shift-constrained drag. Without this
            // the box would jump back to where the first drag began.
            transform->SetBaseOffsetX(transform->GetOffsetX());
            transform->SetBaseOffsetY(transform->GetOffsetY());
        }
    }
    // 10
    if (tool->IsLineMeasureTool() && view)
        view->UpdateAll();
    // 12: the end of a view drag.
    if (ViewDragMode() != 0)
        mask |= rb::NAVI;
    // 11
    if (canDraw) {
        // GradientRelease clears m_mouseDown, and ViewDragMode gives 0 once that is done. The test
        // for the end of a view drag therefore has to stand before this step.
        mask |= GradientRelease();
        mask |= BucketStep(button, 2);
        mask |= MoveToolRelease();
    }
    // 13: the brush-size drag ends.
    if (m_brushSizeDrag) {
        m_brushSizeDrag = false;
        // A press without a real movement leaves the size as it was, undoing any fraction that
        // crept in.
        if (!m_sizeChanged)
            paint->CurrentBrush().SetRadius(m_sizeBefore, true);
        if (view)
            view->UpdateAll();
        mask |= rb::BRUSHCONTROL | rb::BRUSHLIST;
    }
    // 14-15
    mask |= PathRelease();
    mask |= PenStrokesRelease();
    if (c.IsTransformActive() && c.GetTransformTool()) {
        // The hit test for the cursor writes into a separate grab, so that the flags of the
        // finished drag stay unchanged. Only its result is carried over.
        TTransformGrab rehit;
        c.HitTestTransformHandle(int(std::lround(x)), int(std::lround(y)), rehit, false);
        c.GetTransformGrab().lastResult = rehit.lastResult;
    }
    mask |= CommitMaterialMove();
    mask |= CommitMaterialStretch();
    mask |= ZoomRelease();
    mask |= PickRelease();
    // 16
    const CViewOptions* viewOptions = doc->GetViewOptions();
    // A zoom drag that stepped makes ZoomRelease return at once with the flag still set, so it can
    // be read here. It must be cleared after this point, not before.
    if (m_zoomStepped && viewOptions && viewOptions->zoomType == 1 && view)
        view->UpdateAll();
    if (c.GetKeyMode() == kKeyModePickLayer && canEdit)
        mask |= c.AutoSelectLayer(pressCanvas.x, pressCanvas.y);
    // 17
    if (!IsKeyDown(kKeyShift) && !IsKeyDown(kKeyControl) && !IsKeyDown(kKeyAlt) && !IsKeyDown(kKeySpace) &&
        !IsKeyDown(kKeyA) && !IsKeyDown(kKeyNonConvert) && !c.NoKeyHeld())
        c.ResetKeys();
    // 18
    m_mouseDown = false;
    // The press state is cleared last because nearly every step above asks for the button, the
    // drag kind or the selection move. Clearing them earlier would turn those steps off.
    m_button = 1;
    m_zoomStepped = false;
    m_drag = kDragNone;
    movingSelection = 0;
    doc->SetActiveAnchor(false, -1);
    c.GetPathHit().Reset();
    c.GetTransformGrab().Reset();
    // With the pointer up and the flags reset, this takes away the rubber band and restores the
    // hover texts.
    UpdateOverlays(1);
    return mask;
}

int CPointerTool::RectRelease()
{
    CToolController& c = *m_controller;
    const CDocument* doc = c.GetDocument();
    const TToolState& tool = *doc->GetToolState();
    CPaintContext& paint = *c.GetPaintContext();
    const bool fill = tool.IsFillRectTool() || tool.IsFillRectFrameTool();
    const bool select = tool.IsSelectRectTool();
    if (!(fill || select || tool.IsPathTool()))
        return 0;
    // A selection needs the left button, while a fill is accepted from others too. A changed
    // modifier or an unusable layer at the moment of release drops the drag without a result.
    if ((select && m_button != 1) || !ModifiersAllowed() || !c.IsCurrentLayerUsable() || m_rulerVertexMoving)
        return 0;
    // A running transform owns the selection and the layer until it ends: its commit erases through the
    // selection it captured with.
    if ((fill || select) && c.IsTransformActive())
        return 0;
    if (tool.IsPathTool()) {
        // The rubber band over the objects of a vector layer or the strokes of a pen layer.
        CLayer* layer = doc->GetCurrentLayer();
        if (!layer || !c.CanEditNow())
            return 0;
        // The combining mode comes from the keys or the option, and Ctrl wins over Shift when both
        // are down. With neither and select mode 0 the old choice is replaced.
        const int mode = (IsKeyDown(kKeyControl) || paint.selectMode == 2) ? 2
                         : (IsKeyDown(kKeyShift) || paint.selectMode == 1) ? 1 : 0;
        const int bx = Trunc(pressCanvas.x), by = Trunc(pressCanvas.y);
        const int bw = Trunc(pointerCanvas.x - pressCanvas.x), bh = Trunc(pointerCanvas.y - pressCanvas.y);
        if (layer->IsPen()) {
            // When strokes were moved or a corner was held, the same drag must not end in a new
            // choice of strokes.
            if (m_penStrokesMoving || m_grabbedCorner >= 0)
                return 0;
            layer->GetPenStrokes().SelectInRect(bx, by, bw, bh, mode);
            if (CCanvasView* view = c.GetView())
                view->UpdateAll();
            return 0;
        }
        const TPathHit& hit = c.GetPathHit();
        // undoPushed marks a drag that has already edited something, even if its flag is no longer
        // set. It is not read as a rubber band.
        if (!layer->IsVector() || hit.IsAnyDrag() || hit.undoPushed)
            return 0;
        c.SelectMaterialsInRect(bx, by, bw, bh, mode);
        if (CCanvasView* view = c.GetView())
            view->UpdateAll();
        return int(rb::OBJECT_R);
    }
    double x, y, w, h;
    if (fill) {
        ShapeBoxFill(paint.fillKeepRatio, paint.fillFromCenter, x, y, w, h);
        // A click without an extent fills nothing. The selection path below has no such test and
        // passes the empty box on to SelectRect.
        if (w == 0.0 || h == 0.0)
            return 0;
        // The opacity is limited before the cast, because 300 would otherwise wrap to 44 in eight
        // bits.
        const uint8_t value = uint8_t(std::max(0, std::min(255, int(paint.fillOpacity))));
        TBusy busy;
        if (tool.IsFillRectTool())
            c.FillRect(x, y, w, h, w, h, paint.DrawColor(), value);
        else
            c.FillRectFrame(x, y, w, h, w, h, paint.DrawColor(), value);
        return int(rb::LAYER | rb::OBJECT_R);
    }
    // Not after a selection move that moved; a click without movement still selects.
    if (movingSelection && (RoundOffset(pointerCanvas.x - pressCanvas.x) != 0 ||
                            RoundOffset(pointerCanvas.y - pressCanvas.y) != 0))
        return 0;
    ShapeBoxFill(paint.selectKeepRatio, paint.selectFromCenter, x, y, w, h);
    TBusy busy;
    c.SelectRect(x, y, w, h, w, h, c.GetSelectCombineMode());
    return 0;
}

int CPointerTool::EllipseRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    CPaintContext& paint = *c.GetPaintContext();
    const bool fill = tool.IsFillEllipseTool();
    const bool select = tool.IsSelectEllipseTool();
    if (!(fill || select) || (select && m_button != 1) || !ModifiersAllowed() || !c.IsCurrentLayerUsable() ||
        c.IsTransformActive() ||
        m_rulerVertexMoving)
        return 0;
    double x, y, w, h;
    if (fill) {
        ShapeBoxFill(paint.fillKeepRatio, paint.fillFromCenter, x, y, w, h);
        if (w == 0.0 || h == 0.0)
            return 0;
        TBusy busy;
        c.FillEllipse(x, y, w, h, w, h, paint.DrawColor(),
                      uint8_t(std::max(0, std::min(255, int(paint.fillOpacity)))));
        return int(rb::LAYER | rb::OBJECT_R);
    }
    // Any press that began a selection move ends here, moved or not. The rectangle tool differs:
    // there a press without movement still selects.
    if (movingSelection)
        return 0;
    ShapeBoxFill(paint.selectKeepRatio, paint.selectFromCenter, x, y, w, h);
    TBusy busy;
    c.SelectEllipse(x, y, w, h, w, h, c.GetSelectCombineMode());
    return 0;
}

int CPointerTool::DivideRelease()
{
    CToolController& c = *m_controller;
    if (!c.GetDocument()->GetToolState()->IsDivTool() || m_rulerVertexMoving)
        return 0;
    double ex = Trunc(pointerCanvas.x), ey = Trunc(pointerCanvas.y);
    const double sx = Trunc(pressCanvas.x), sy = Trunc(pressCanvas.y);
    // For division the 45-degree snap is the default and Shift frees the line, which is why the
    // key is passed as skip without a negation. Shift counts if it was down at the press or is
    // down now. The snap goes through window space and returns fractions, so the ends are rounded
    // afterwards.
    SnapEnd45(c.GetDocument()->IsShiftAtPress() || IsKeyDown(kKeyShift), sx, sy, ex, ey);
    {
        TBusy busy;
        c.DivideFrames(int(sx), int(sy), Trunc(std::lround(ex)), Trunc(std::lround(ey)), IsKeyDown(kKeyControl));
    }
    if (CCanvasView* view = c.GetView())
        view->UpdateAll();
    return int(rb::LAYER | rb::NAVI_R | rb::OBJECT_R);
}

int CPointerTool::BrushLineRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    if (!tool.IsDrawKind() || c.GetPaintContext()->brushShapeMode != 1)
        return 0;
    // Both ends go to pixel centres, 10.2 and 10.9 alike to 10.5, so the line does not depend on
    // where within a pixel it was started.
    const double sx = std::floor(pressCanvas.x) + 0.5, sy = std::floor(pressCanvas.y) + 0.5;
    double ex = std::floor(pointerCanvas.x) + 0.5, ey = std::floor(pointerCanvas.y) + 0.5;
    SnapEnd45(!IsKeyDown(kKeyShift), sx, sy, ex, ey);
    TBusy busy;
    c.StrokeShapeWithBrush({TPointD(sx, sy), TPointD(ex, ey)}, false, false);
    return 0;
}

int CPointerTool::BrushRectRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    CPaintContext& paint = *c.GetPaintContext();
    if (!tool.IsDrawKind() || paint.brushShapeMode != 4)
        return 0;
    double x, y, w, h;
    ShapeBoxBrush(IsKeyDown(kKeyShift) || paint.brushShapeVariant, x, y, w, h);
    if (tool.IsDotTool()) {
        const double half = paint.CurrentBrush().curR;
        // The box is rounded to whole pixels and drawn in by half the brush radius on each side.
        // From x = 10.3, w = 20.4 and a radius of 4 come x = 12 and w = 16. A box smaller than the
        // brush shrinks to zero and not to a negative size.
        x = std::floor(x + 0.5) + half * 0.5;
        y = std::floor(y + 0.5) + half * 0.5;
        w = std::max(0.0, std::floor(w + 0.5) - half);
        h = std::max(0.0, std::floor(h + 0.5) - half);
    }
    // The first corner is repeated at the end because the polygon is stroked as an open path and
    // would lack its last side.
    TPolygon box = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    const CCanvasView* view = c.GetView();
    // The box was built upright, so on a turned view it is rotated against the view's angle about
    // its centre and then looks upright on screen.
    if (view && view->GetTransform().GetAngle() != 0.0)
        RotatePoints(box, x + w / 2.0, y + h / 2.0, -view->GetTransform().GetAngle());
    TBusy busy;
    c.StrokeShapeWithBrush(box, false, false);
    return 0;
}

int CPointerTool::BrushEllipseRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    CPaintContext& paint = *c.GetPaintContext();
    if (!tool.IsDrawKind() || paint.brushShapeMode != 5)
        return 0;
    double x, y, w, h;
    ShapeBoxBrush(IsKeyDown(kKeyShift) || paint.brushShapeVariant, x, y, w, h);
    const CCanvasView* view = c.GetView();
    TPolygon ellipse;
    // The outline is one pixel smaller than the dragged box in both directions, and the view's
    // angle is taken out in the same call. ClosePolyline joins the ends for the brush.
    MakeEllipsePolygon(ellipse, x + w / 2.0, y + h / 2.0, w - 1.0, h - 1.0,
                       view ? -view->GetTransform().GetAngle() : 0.0);
    ClosePolyline(ellipse);
    TBusy busy;
    c.StrokeShapeWithBrush(ellipse, false, false);
    return 0;
}

int CPointerTool::WandRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    if (!tool.IsWandTool() || !ModifiersAllowed() || movingSelection || m_button != 1 || m_spaceAtPress)
        return 0;
    TBusy busy;
    // The wand works from the press point, so a slight movement before the release does not change
    // the result. The floor picks the right pixel for negative coordinates too: -0.3 belongs to
    // -1, not to 0.
    c.SelectAuto(Trunc(std::floor(pressCanvas.x)), Trunc(std::floor(pressCanvas.y)), c.GetSelectCombineMode(),
                 c.GetPaintContext()->wandExtend, nullptr);
    return 0;
}

int CPointerTool::SelectMoveRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    if (!tool.IsSelectKind() || !movingSelection)
        return 0;
    // RectRelease rounds in the same way, so both agree on what a click is. A shift of 0.4 gives 0
    // here and moves nothing, while the rectangle tool takes it as a new selection.
    const int dx = RoundOffset(pointerCanvas.x - pressCanvas.x), dy = RoundOffset(pointerCanvas.y - pressCanvas.y);
    if (dx != 0 || dy != 0) {
        c.SelectMove(dx, dy);
        if (CCanvasView* view = c.GetView())
            view->UpdateAll();
    }
    movingSelection = 0;
    return 0;
}

int CPointerTool::GradientRelease()
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    if (!tool.IsGradTool())
        return 0;
    // The mask is returned even when no gradient is drawn, so a cancelled drag refreshes the same
    // views.
    const int mask = int(rb::LAYER | rb::NAVI | rb::OBJECT_R | rb::CHILD_R);
    if (m_spaceAtPress || !m_mouseDown || !ModifiersAllowed())
        return mask;
    const double sx = std::floor(pressSnapped.x) + 0.5, sy = std::floor(pressSnapped.y) + 0.5;
    double ex = std::floor(pointerSnapped.x) + 0.5, ey = std::floor(pointerSnapped.y) + 0.5;
    SnapEnd45(!IsKeyDown(kKeyShift), sx, sy, ex, ey);
    // The pointer counts as up before the long fill begins, so the line of the drag is no longer
    // due while the fill runs.
    m_mouseDown = false;
    {
        TBusy busy;
        if (c.GetPaintContext()->gradientColors == 3)
            c.GradientFillCustom(sx, sy, ex, ey, nullptr);
        else
            c.GradientFill(sx, sy, ex, ey, nullptr);
    }
    if (CCanvasView* view = c.GetView())
        view->UpdateAll();
    return mask;
}

// Phase 0 is the press, 1 a move and 2 the release. m_bucketArmed links them: without an accepted
// press, moves and releases do nothing. m_bucketDragFill tells whether the press has become a drag
// fill.
int CPointerTool::BucketStep(int button, int phase)
{
    CToolController& c = *m_controller;
    const TToolState& tool = *c.GetDocument()->GetToolState();
    CPaintContext& paint = *c.GetPaintContext();
    // The release is handled before the tool and modifier tests, so an armed fill is finished and
    // its state cleared even if a key was pressed meanwhile.
    if (phase == 2) {
        // Release: a fill at the press point outside drag-fill mode, then the buffers go.
        int mask = 0;
        if (m_bucketArmed) {
            const CBucketDrag& drag = c.GetBucketDrag();
            const uint32_t colour = button == 2 ? paint.BackColor() : paint.DrawColor();
            // The number of undo steps before and after tells whether the fill changed anything,
            // so a refresh is requested only after a real change or a drag fill.
            const int steps = c.GetUndoManager() ? c.GetUndoManager()->GetStepCount() : 0;
            TBusy busy;
            c.GetBucketDrag().Release(c, colour);
            if ((c.GetUndoManager() && c.GetUndoManager()->GetStepCount() != steps) || drag.Dragged())
                mask = int(rb::LAYER | rb::OBJECT | rb::NAVI_R);
        }
        m_bucketArmed = false;
        m_bucketDragFill = false;
        return mask;
    }
    if (!tool.IsBucketTool() || button != 1 || !ModifiersAllowed() || m_spaceAtPress || m_multiTouch)
        return 0;
    CBucketDrag& drag = c.GetBucketDrag();
    const uint32_t colour = paint.DrawColor();
    if (phase == 0) {
        drag.Press(c, Trunc(std::floor(pressCanvas.x)), Trunc(std::floor(pressCanvas.y)));
        m_bucketArmed = true;
        return 0;
    }
    if (!m_bucketArmed || !paint.bucketDragFill)
        return 0;
    if (!m_bucketDragFill) {
        // Below 10 window pixels the press stays a single fill. Once the distance is passed the
        // mode holds until the release, even if the pointer comes back.
        if (std::hypot(lastWindow.x - pressWindow.x, lastWindow.y - pressWindow.y) < kBucketDragReach)
            return 0;
        m_bucketDragFill = true;
        TBusy busy;
        drag.BeginDragFill(c, colour);
        return int(rb::LAYER | rb::OBJECT | rb::NAVI_R);
    }
    const int steps = c.GetUndoManager() ? c.GetUndoManager()->GetStepCount() : 0;
    drag.Move(c, Trunc(std::floor(pointerCanvas.x)), Trunc(std::floor(pointerCanvas.y)), colour);
    return c.GetUndoManager() && c.GetUndoManager()->GetStepCount() != steps ? int(rb::LAYER | rb::OBJECT | rb::NAVI_R)
                                                                                : 0;
}

int CPointerTool::MoveToolRelease()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    const TToolState& tool = *doc->GetToolState();
    if (!tool.IsMoveKind())
        return 0;
    CLayer* layer = doc->GetCurrentLayer();
    if (!layer)
        return 0;
    layer->SyncMoveRef();
    // Vector layers and the option commit at once. Otherwise m_movePending stays set and the
    // offset remains floating, so that several drags end as one move.
    if (layer->IsVector() || c.GetPaintContext()->moveCommitOnRelease)
        return CommitMove();
    if (CCanvasView* view = c.GetView())
        view->UpdateAll();
    return 0;
}

int CPointerTool::ZoomRelease()
{
    CToolController& c = *m_controller;
    // A drag that already zoomed must not zoom once more when the button comes up. The click zoom
    // is for presses that stayed below the drag threshold.
    if (m_zoomStepped || !c.GetView())
        return 0;
    const int keyMode = c.GetKeyMode();
    const TToolState* tool = c.GetDocument()->GetToolState();
    bool in = false, out = false;
    // The keys come before the tools, so holding the zoom-out key with the zoom-in tool zooms out.
    // The tools themselves need the left button, no key and no running transform.
    if (keyMode == kKeyModeZoomOut)
        out = true;
    else if (keyMode == kKeyModeZoomIn)
        in = true;
    else if (tool && m_button == 1 && c.NoKeyHeld() && !c.IsTransformActive()) {
        in = tool->IsZoomInTool();
        out = tool->IsZoomOutTool();
    }
    if (!in && !out)
        return 0;
    TBusy busy;
    const int mask = in ? c.ZoomInAtPointer() : c.ZoomOutAtPointer();
    m_zoomStepped = false;
    zoomReference = lastWindow;
    return mask | int(rb::NAVI | rb::BRUSHCONTROL | rb::CHILD_SCROLL);
}

// ---- View navigation ----

int CPointerTool::ViewDragMode() const
{
    // The result is 1 for panning, 2 for rotating and 0 for no view drag. It is asked anew at each
    // move, so pressing Ctrl in the middle of a drag suspends it.
    if (!m_controller || movingSelection || IsKeyDown(kKeyControl) || !m_mouseDown)
        return 0;
    const CToolController& c = *m_controller;
    const int keyMode = c.GetKeyMode();
    // The temporary keys are tested before the tools and work during a transform as well. The hand
    // and rotate tools give way to a running transform, whose handles need the pointer.
    if (m_tempPan && keyMode == kKeyModePan)
        return 1;
    if (m_tempRotate && keyMode == kKeyModeRotate)
        return 2;
    const CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    if (tool && tool->IsHandTool())
        return c.IsTransformActive() ? 0 : IsKeyDown(kKeyShift) ? 2 : 1;
    if (tool && tool->IsRotateViewTool())
        return c.IsTransformActive() ? 0 : 2;
    return 0;
}

int CPointerTool::ViewDrag(double x, double y)
{
    CToolController& c = *m_controller;
    CCanvasView* view = c.GetView();
    const int mode = ViewDragMode();
    if (mode == 0 || !view)
        return 0;
    CViewTransform& t = view->GetTransform();
    if (mode == 1) {
        // The canvas point under the pan reference follows the pointer.
        const TPointD anchor = view->WindowToCanvas(panReference);
        view->PlaceCanvasPoint(anchor.x, anchor.y, int(std::lround(x)), int(std::lround(y)));
        // The reference follows the pointer after each step, so the next move starts from the
        // point just reached.
        panReference = TPointD(x, y);
        const CViewOptions* options = c.GetDocument()->GetViewOptions();
        if (c.IsTransformActive() || (options && options->fullUpdateWhilePanning))
            view->UpdateAll();
        else
            view->UpdateRotating();
        view->SyncScrollBars();
        return 0;
    }
    // For about half a second after a double click has set the angle to zero, further movement is
    // ignored. Otherwise a small shake of the second click would turn the view again.
    if (GetElapsedMs() - m_rotationResetTime <= 499)
        return 0;
    const double cx = view->GetViewWidth() * 0.5, cy = view->GetViewHeight() * 0.5;
    // The turn is the difference of two angles around the middle of the viewport, the last
    // reference and the current position. At the very centre the angle has no meaning, so short
    // movements there turn the view strongly.
    const double change = std::atan2(y - cy, x - cx) - std::atan2(panReference.y - cy, panReference.x - cx);
    panReference = TPointD(x, y);
    if (change != 0.0 && std::isfinite(change)) {
        t.RotateBy(t.IsMirroredX() ? -change : change);
        view->UpdateAll();
        view->SyncScrollBars();
    }
    return 0;
}

int CPointerTool::ZoomDrag(double x, double y)
{
    CToolController& c = *m_controller;
    CCanvasView* view = c.GetView();
    const int keyMode = c.GetKeyMode();
    if (!m_mouseDown || !view || (keyMode != kKeyModeZoomIn && keyMode != kKeyModeZoomOut))
        return 0;
    const CViewOptions* options = c.GetDocument()->GetViewOptions();
    // The vertical distance counts by default, and the direction option flips it. The horizontal
    // axis replaces the value afterwards, so that option has no effect on it.
    double f = y - zoomReference.y;
    if (options && options->zoomDirection == 1)
        f = -f;
    if (options && options->zoomDragAxis == 1)
        f = x - zoomReference.x;
    bool changed = false;
    if (!options || options->zoomType == 0) {
        // The first step needs more than 60 pixels, so that a click is not taken for a drag, and
        // each further one more than 30. The reference moves with each step: after zooming at 61
        // pixels, the next comes past 91.
        const double threshold = m_zoomStepped ? 30.0 : 60.0;
        if (f < -threshold || f > threshold) {
            TBusy busy;
            CViewTransform& t = view->GetTransform();
            if (f > threshold)
                t.ZoomIn();
            else
                t.ZoomOut();
            // The zoom alone would shift the picture. Placing the pressed canvas point back under
            // the press position keeps the zoom centred on it.
            view->PlaceCanvasPoint(pressCanvas.x, pressCanvas.y, int(std::lround(pressWindow.x)),
                                   int(std::lround(pressWindow.y)));
            view->UpdateAll();
            changed = true;
        }
    } else {
        // Continuous zoom starts past 15 pixels and then follows movements of more than one pixel.
        // The distance since the last step is passed on, so a faster movement zooms further.
        const double threshold = m_zoomStepped ? 1.0 : 15.0;
        if (std::fabs(f) > threshold) {
            c.ZoomAround(pressCanvas.x, pressCanvas.y, pressWindow.x, pressWindow.y, -f);
            changed = true;
        }
    }
    if (!changed)
        return 0;
    zoomReference = TPointD(x, y);
    m_zoomStepped = true;
    return int(rb::NAVI | rb::BRUSHCONTROL | rb::CHILD_SCROLL);
}

int CPointerTool::PickRelease()
{
    CToolController& c = *m_controller;
    const CViewOptions* options = c.GetDocument()->GetViewOptions();
    // A right-button release picks a colour only if the press did nothing else. Both polygon tests
    // are needed: the list may be empty now because this very press took away its last point.
    if (!options || !options->rightButtonEyedropper || m_button != 2 || m_strokeRan || m_polygonPending ||
        !c.GetClickedPoints().empty())
        return 0;
    return c.PickColour(pointerCanvas.x, pointerCanvas.y, IsKeyDown(kKeyShift));
}

// ---- Moves ----

int CPointerTool::CommitMove()
{
    if (!m_controller)
        return 0;
    CToolController& c = *m_controller;
    int mask = 0;
    if (m_movePending) {
        TBusy busy;
        mask |= c.FinishMove(true);
        // The flag is cleared once the move has been finished, so a second call finds nothing
        // pending and is harmless.
        m_movePending = false;
    }
    CTransformTool* transform = c.GetTransformTool();
    // A move may also have run through the transform tool. It is committed here too, but only if
    // it was begun as a move; a transform opened for scaling stays active.
    if (transform && transform->IsActive() && transform->IsMoveStarted()) {
        TBusy busy;
        mask |= c.CommitTransform(c.GetTransformInterpolation(), false, nullptr);
    }
    return mask;
}

int CPointerTool::CancelMoveOffsets()
{
    // Without a pending move there is nothing to take back, and the zero mask causes no refresh.
    // Unlike CommitMove this drops the offsets and leaves the layers where they were.
    if (!m_movePending || !m_controller) {
        m_movePending = false;
        return 0;
    }
    m_controller->ClearMoveDeltas();
    m_movePending = false;
    return int(rb::NAVI_R | rb::OBJECT_R | rb::CHILD_R);
}

void CPointerTool::CancelPending()
{
    if (!m_controller)
        return;
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    if (tool && tool->IsMoveTool()) {
        // A move that was meant to float over several drags is kept and committed. One that would
        // have been committed by the lost release is dropped, as its offset is set to zero below.
        if (m_movePending && c.GetPaintContext() && !c.GetPaintContext()->moveCommitOnRelease)
            CommitMove();
        m_movePending = false;
        CLayer* layer = doc->GetCurrentLayer();
        if (layer && (layer->GetMoveX() != 0.0 || layer->GetMoveY() != 0.0)) {
            layer->SetMoveDelta(0.0, 0.0);
            if (CCanvasView* view = c.GetView())
                view->UpdateAll();
        }
    }
    if (tool && tool->IsPathTool() && (m_frameMoving || m_frameRotating || c.GetPathHit().frameStretching)) {
        // The frame item gets its placement from the press back.
        CLayer* layer = doc->GetCurrentLayer();
        CComicFrameList* frames = layer ? &layer->GetFrameList() : nullptr;
        if (TComicFrame* item = frames ? frames->GetAt(frames->GetCurrentIndex()) : nullptr) {
            // Frame edits change the item directly during the drag, so taking the flags away is
            // not enough. The description saved at the press has to be written back and the frames
            // redrawn.
            item->desc = frameDesc;
            frames->Redraw();
        }
        m_frameMoving = m_frameRotating = false;
        c.GetPathHit().frameStretching = 0;
        if (CCanvasView* view = c.GetView())
            view->UpdateAll();
    }
    if (tool && tool->IsPathTool()) {
        TPathHit& hit = c.GetPathHit();
        if (hit.anchorMoving || hit.outlineTransforming) {
            hit.anchorMoving = hit.outlineTransforming = 0;
            if (CCanvasView* view = c.GetView())
                view->UpdateAll();
        }
        if (hit.objectsMoving) {
            hit.objectsMoving = 0;
            if (CLayer* layer = doc->GetCurrentLayer()) {
                // The objects return to their places because the pending offset goes to zero; the
                // reference is then brought into line with it, so the next move starts from there.
                layer->SetMoveDelta(0.0, 0.0);
                layer->SyncMoveRef();
            }
            if (CCanvasView* view = c.GetView())
                view->UpdateAll();
        }
    }
    if (c.GetStrokeTool().inProgress)
        c.GetStrokeTool().Cancel();
    m_mouseDown = false;
    m_drag = kDragNone;
}

// ---- Double click and long press ----

int CPointerTool::DoubleClick()
{
    if (!m_controller || m_controller->IsBlocked())
        return 0;
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CPaintContext* paint = c.GetPaintContext();
    if (!tool || !paint)
        return 0;
    int mask = 0;
    // 1-2
    m_afterDoubleClick = true;
    // The modifiers are tested at the double click itself. With a foreign key held the collected
    // points stay in the list.
    if ((IsPolygonTool() || tool->IsShapeMode6(paint->brushShapeMode)) && ModifiersAllowed())
        mask |= c.CommitPolygon();
    // 3: the curve ruler leaves its edit mode; fewer than 3 points give the saved curve back.
    CSnapRuler* ruler = doc->GetSnapRuler();
    if (ruler && ruler->editing && c.NoKeyHeld() && ruler->kind == CSnapRuler::kCurve && !IsKeyDown(kKeyControl)) {
        if (ruler->points.size() < 3)
            ruler->CancelEdit();
        else
            ruler->LeaveEdit();
        if (CCanvasView* v = c.GetView())
            v->UpdateAll();
        mask |= rb::ALIGN;
    }
    // 4
    if (tool->IsLassoTool() && ModifiersAllowed() && !c.IsTransformActive()) {
        // The double click ends a lasso by clearing the selection. The points of the first click
        // are removed as well, so they cannot be committed later.
        c.GetClickedPoints().clear();
        c.SelectClear();
    }
    // 5
    CCanvasView* view = c.GetView();
    if (view && ((tool->IsRotateViewTool() || m_tempRotate) || (tool->IsHandTool() && IsKeyDown(kKeyShift)))) {
        view->GetTransform().SetAngle(0.0);
        view->SyncScrollBars();
        view->UpdateAll();
        // ViewDrag compares with this time to keep the rest of the double click from turning the
        // view.
        m_rotationResetTime = GetElapsedMs();
        mask |= rb::NAVI;
    }
    // 6
    if (CLayer* layer = doc->GetCurrentLayer(); layer && layer->IsPen()) {
        layer->GetPenStrokes().DeselectAll();
        if (view)
            view->UpdateAll();
    }
    return mask;
}

int CPointerTool::LongPressTick()
{
    if (!m_controller || m_controller->IsBlocked() || m_longPressFired)
        return 0;
    if (!m_pressedByPointer && !m_penContact)
        return 0;
    // The clock runs from the press if one is recorded, else from the last pointer event or pen
    // contact.
    const int64_t since = m_pressTime != 0 ? m_pressTime : m_lastEventTime;
    if (GetElapsedMs() - since < kLongPressMs)
        return 0;
    CToolController& c = *m_controller;
    const CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CPaintContext* paint = c.GetPaintContext();
    if (!tool || !paint || tool->IsLassoTool())
        return 0;
    const CSnapRuler* ruler = doc->GetSnapRuler();
    const bool hasPoints = !c.GetClickedPoints().empty();
    bool collecting = false;
    // A long press has a meaning only where it can finish something. Fills and selections need
    // points of a polygon tool; drawing tools need points or a ruler in edit mode, and no stroke
    // under way, since holding the pen still is normal there.
    if (tool->IsFillKind() || tool->IsSelectKind())
        collecting = hasPoints && IsPolygonTool();
    else if (tool->IsDrawKind())
        collecting = !c.GetStrokeTool().inProgress && (hasPoints || (ruler && ruler->editing));
    if (!collecting)
        return 0;
    // A long press stands in for the double click and runs the same steps. DoubleClick marks the
    // next press to be swallowed, but here no second press belongs to the gesture, so the mark is
    // taken back. m_longPressFired stops repeats until the next press.
    const int mask = DoubleClick();
    m_longPressFired = true;
    m_afterDoubleClick = false;
    return mask | int(rb::CHILD);
}

// ---- Overlays ----

void CPointerTool::UpdateOverlays(int /*button*/)
{
    if (!m_controller)
        return;
    CToolController& c = *m_controller;
    const CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    const CPaintContext* paint = c.GetPaintContext();
    // The band is worked out from nothing at each call, so it disappears by itself when its
    // conditions end and no step has to remove it.
    m_band = kBandNone;
    if (tool && paint) {
        const int shape = paint->brushShapeMode;
        const bool hidden = IsKeyDown(kKeySpace) || m_brushSizeDrag || m_tempRotate;
        const CLayer* layer = doc->GetCurrentLayer();
        const bool framesLayer = layer && layer->IsPixelLayer() && layer->GetFrameList().GetCount() > 0;
        const bool hasPoints = !c.GetClickedPoints().empty();
        if ((IsPolygonTool() || tool->IsShapeMode6(shape)) && hasPoints) {
            // Shapes that will be filled or selected show their closing side already while points
            // are added; the others show an open line.
            const bool closed = tool->IsFillPolygonTool() || tool->IsFillFrameTool() || tool->IsSelectPolygonTool() ||
                                (tool->IsDrawKind() && shape == 3);
            m_band = closed ? kBandClosedPolyline : kBandPolyline;
        } else if ((tool->IsLassoTool() || tool->IsFillLassoTool()) && m_mouseDown) {
            m_band = kBandPolyline;
        } else if (m_mouseDown && !hidden) {
            // The path tool shows a rectangle only when the drag has no other use: no frames on
            // the layer, no object or anchor drag, no edit already recorded, no moving strokes and
            // no held corner. RectRelease applies similar tests, so the band announces what the
            // release will do.
            if (tool->IsFillRectTool() || tool->IsFillRectFrameTool() || tool->IsSelectRectTool() ||
                (tool->IsPathTool() && !framesLayer && !c.GetPathHit().IsAnyDrag() && !c.GetPathHit().undoPushed &&
                 !m_penStrokesMoving && m_grabbedCorner < 0))
                m_band = kBandRect;
            else if (tool->IsFillEllipseTool() || tool->IsSelectEllipseTool())
                m_band = kBandEllipse;
            else if (tool->IsDivTool() || tool->IsGradTool() || tool->IsLineMeasureTool())
                m_band = kBandLine;
            else if (tool->IsDrawKind() && (shape == 1))
                m_band = kBandLine;
            else if (tool->IsDrawKind() && shape == 4)
                m_band = kBandRect;
            else if (tool->IsDrawKind() && shape == 5)
                m_band = kBandEllipse;
        } else if (!m_mouseDown && tool->IsDrawKind() && c.GetKeyMode() == kKeyModeShiftLine && shape == 0) {
            m_band = kBandShiftLine;
        }
        // The texts depend on m_band, so they are updated after it has been chosen.
        UpdateStatusTexts();
    }
    c.DrawPointerOverlays();
}

void CPointerTool::UpdateStatusTexts()
{
    CToolController& c = *m_controller;
    const CDocument* doc = c.GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    // While a stroke runs the texts stay as they are, which saves this work for each sample.
    if (!tool || c.GetStrokeTool().inProgress)
        return;
    TStatusInputs in = c.MakeStatusInputs();
    const int keyMode = c.GetKeyMode();
    const bool spoitKeys = (keyMode == kKeyModeSpoit || keyMode == kKeyModeSpoit2) && !tool->IsDrawSubKind3();
    if (tool->IsSpoitTool() || spoitKeys) {
        // The colour is averaged under the current pointer, not at the press, so the text previews
        // what a pick would give here.
        in.pickedColour = c.AverageCanvasColor(pointerCanvas.x, pointerCanvas.y,
                                               IsKeyDown(kKeyShift) || keyMode == kKeyModeSpoit2);
        c.ShowPixelInfo(in);
    } else {
        c.ShowHint(in, false);
    }
    if (m_mouseDown && (movingSelection || m_movePending || c.IsTransformActive()))
        c.ShowMoveOffset(in);
    const bool shapeTool = tool->IsFillKind() || tool->IsSelectKind() || tool->IsPathTool();
    // The size is shown for fill, selection and path bands but not for brush shapes, which use the
    // same band kinds. A selection move shows its offset instead.
    if ((m_band == kBandRect || m_band == kBandEllipse) && shapeTool && !movingSelection)
        c.ShowDragSize(in);
    if (m_band == kBandLine && (tool->IsGradTool() || tool->IsLineMeasureTool()))
        c.ClearPositionText();
}
