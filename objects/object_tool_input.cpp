// The pointer tool's press, drag, release and hover for the drawing tools (strokes through the tool
// controller), the hand, rotate and zoom drags, the eyedropper, the layer pick, the clicked points of
// polygon, line and lasso tools, and the script base point. Presses of the other tools (shapes by drag,
// paths, moves, transforms, text and frames) are not handled here and return 0.

#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "objects/base/object_tool.h"

namespace {
// A press held this long without moving turns into a long hold.
constexpr int64_t kLongHoldMs = 500;
// Window pixels a press may wander and still count as a click (zoom click, long hold).
constexpr double kClickSlop = 3.0;
// A polygon click this close to the first point (window pixels) closes it.
constexpr double kCloseDistance = 8.0;
}  // namespace

void CObjectTool::SetPosition(double x, double y, double pressure)
{
    windowDelta = TPointD(x - lastWindow.x, y - lastWindow.y);
    lastWindow = TPointD(x, y);
    lastPressure = pressure;
    const CCanvasView* view = m_controller ? m_controller->GetView() : nullptr;
    pointerCanvas = view ? view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
    pointerSnapped = pointerCanvas;
    pointerSnappedWindow = lastWindow;
}

void CObjectTool::SmoothSample(double& x, double& y, double& pressure) const
{
    x = (x + lastWindow.x) * 0.5;
    y = (y + lastWindow.y) * 0.5;
    pressure = (pressure + lastPressure) * 0.5;
}

void CObjectTool::ResetIdle()
{
    m_mouseDown = false;
    m_button = 0;
    ResetDrag();
}

void CObjectTool::ResetDrag()
{
    m_drag = kDragNone;
    m_longHoldSent = false;
    movingSelection = 0;
    indices.clear();
}

bool CObjectTool::AcceptsHover() const { return m_drag == kDragNone; }

bool CObjectTool::PressCanvasButton(double /*x*/, double /*y*/, double /*pressure*/)
{
    // The view shows no on-canvas buttons yet.
    return false;
}

int CObjectTool::OnTimerStep()
{
    if (!m_mouseDown || m_longHoldSent || (m_drag != kDragNone && m_drag != kDragPoints))
        return 0;
    if (std::hypot(lastWindow.x - pressWindow.x, lastWindow.y - pressWindow.y) > kClickSlop)
        return 0;
    if (GetElapsedMs() - m_pressTime < kLongHoldMs)
        return 0;
    m_longHoldSent = true;
    return 1;
}

int CObjectTool::OnHover(double x, double y, bool /*flag*/)
{
    SetPosition(x, y, 0.0);
    if (m_controller)
        m_controller->DrawPointerOverlays();
    return 0;
}

int CObjectTool::PressDrawing(int button, double x, double y, double pressure)
{
    CToolController& c = *m_controller;
    CPaintContext* paint = c.GetPaintContext();
    CDocument* doc = c.GetDocument();
    if (!paint || !doc || !c.CanDrawNow() || !c.CanEditNow())
        return 0;
    CBrushInfo& brush = paint->CurrentBrush();
    if (brush.UsesScriptBase(brush.kind) && IsKeyDown(kKeyControl)) {
        brush.options.basePoint[0] = pointerCanvas.x;
        brush.options.basePoint[1] = pointerCanvas.y;
        brush.options.basePointView[0] = x;
        brush.options.basePointView[1] = y;
        m_drag = kDragScriptBase;
        return 0;
    }
    if (paint->brushShapeMode != 0)
        return 0;
    m_mode = 1;
    m_drag = kDragStroke;
    if (!c.GetStrokeTool().AllowsThreadedInput())
        return 0;
    int flags = 0;
    if (c.GetKeyMode() == kKeyModeShiftLine && c.GetView()) {
        // The straight line from where the last stroke ended.
        const TPointD a = c.GetView()->CanvasToWindow(lineAnchor);
        flags |= c.OnMouseSample(button, a.x, a.y, pressure);
    }
    flags |= c.OnMouseSample(button, x, y, pressure);
    return flags;
}

int CObjectTool::OnPress(int button, double x, double y, double pressure)
{
    SetPosition(x, y, pressure);
    pressWindow = lastWindow;
    pressPressure = pressure;
    pressCanvas = pointerCanvas;
    pressSnapped = pointerSnapped;
    pressSnappedWindow = pointerSnappedWindow;
    autoScroll = TPointD();
    m_button = button;
    m_pressTime = GetElapsedMs();
    m_longHoldSent = false;
    m_drag = kDragNone;
    if (!m_controller || m_multiTouch)
        return 0;
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CPaintContext* paint = c.GetPaintContext();
    if (!doc || !doc->GetToolState() || !paint)
        return 0;
    m_mouseDown = true;
    const TToolState& tool = *doc->GetToolState();
    const CViewOptions* options = doc->GetViewOptions();
    const int keyMode = c.GetKeyMode();
    const int shapeMode = paint->brushShapeMode;

    if (keyMode == kKeyModePan || tool.IsHandTool()) {
        m_drag = kDragPan;
        return 0;
    }
    if (keyMode == kKeyModeRotate || tool.IsRotateViewTool()) {
        m_drag = kDragRotate;
        return 0;
    }
    if (keyMode == kKeyModeZoomIn || keyMode == kKeyModeZoomOut || tool.IsZoomInTool() || tool.IsZoomOutTool()) {
        m_drag = kDragZoom;
        return 0;
    }
    const bool rightSpoit = options && options->rightButtonEyedropper && button == 2 &&
                            c.GetClickedPoints().empty();
    if (keyMode == kKeyModeSpoit || keyMode == kKeyModeSpoit2 || tool.IsSpoitTool() || rightSpoit) {
        m_drag = kDragPick;
        return c.PickColor(pointerCanvas.x, pointerCanvas.y, keyMode == kKeyModeSpoit2);
    }
    if (keyMode == kKeyModePickLayer)
        return c.PickLayerAtPointer();
    if (tool.IsLassoTool() || tool.IsFillLassoTool()) {
        c.GetClickedPoints().assign(1, pointerCanvas);
        m_drag = kDragLasso;
        return 0;
    }
    if (tool.IsPointListTool(shapeMode) || tool.IsShapeMode6(shapeMode)) {
        c.GetClickedPoints().push_back(pointerCanvas);
        m_drag = kDragPoints;
        return 0;
    }
    if (tool.IsDrawKind() || tool.IsSelectPenTool() || (options && options->selectionPen))
        return PressDrawing(button, x, y, pressure);
    return 0;
}

int CObjectTool::OnDrag(int button, double x, double y, double pressure)
{
    if (!m_mouseDown)
        return OnHover(x, y, false);
    SetPosition(x, y, pressure);
    if (!m_controller)
        return 0;
    const int flags = DragStep(button, x, y, pressure);
    m_controller->DrawPointerOverlays();
    return flags;
}

int CObjectTool::DragStep(int button, double x, double y, double pressure)
{
    CToolController& c = *m_controller;
    CCanvasView* view = c.GetView();
    switch (m_drag) {
    case kDragStroke:
        return c.CanEditNow() ? c.OnMouseSample(button, x, y, pressure) : 0;
    case kDragPan:
        if (view) {
            view->PlaceCanvasPoint(pressCanvas.x, pressCanvas.y, int(std::lround(x)), int(std::lround(y)));
            view->UpdateAll();
        }
        return 0;
    case kDragRotate:
        if (view) {
            const double cx = view->GetViewWidth() * 0.5, cy = view->GetViewHeight() * 0.5;
            const double before = std::atan2(y - windowDelta.y - cy, x - windowDelta.x - cx);
            const double after = std::atan2(y - cy, x - cx);
            double delta = after - before;
            if (std::isfinite(delta) && delta != 0.0) {
                view->GetTransform().Rotate(view->GetTransform().IsMirroredX() ? -delta : delta);
                view->UpdateAll();
            }
        }
        return 0;
    case kDragZoom:
        c.ZoomByDrag(pressCanvas.x, pressCanvas.y, pressWindow.x, pressWindow.y, windowDelta.y);
        return 0;
    case kDragPick:
        return c.PickColor(pointerCanvas.x, pointerCanvas.y, c.GetKeyMode() == kKeyModeSpoit2);
    case kDragLasso:
        c.GetClickedPoints().push_back(pointerCanvas);
        return 0;
    default:
        return 0;
    }
}

int CObjectTool::ReleasePoints()
{
    CToolController& c = *m_controller;
    std::vector<TPointD>& points = c.GetClickedPoints();
    CCanvasView* view = c.GetView();
    if (points.size() < 4 || !view)
        return 0;
    const TPointD first = view->CanvasToWindow(points.front());
    if (std::hypot(lastWindow.x - first.x, lastWindow.y - first.y) >= kCloseDistance)
        return 0;
    points.pop_back();  // the closing click lands on the first point
    return c.CommitClickedPoints();
}

int CObjectTool::OnRelease(int button, double x, double y, double pressure)
{
    SetPosition(x, y, pressure);
    int flags = 0;
    if (m_controller && m_mouseDown) {
        CToolController& c = *m_controller;
        CCanvasView* view = c.GetView();
        switch (m_drag) {
        case kDragStroke:
            flags |= c.PenUp(TStrokePoint(pointerCanvas.x, pointerCanvas.y, pressure));
            lineAnchor = pointerCanvas;
            break;
        case kDragZoom:
            if (view && std::hypot(x - pressWindow.x, y - pressWindow.y) <= kClickSlop) {
                const CDocument* doc = c.GetDocument();
                const TToolState* tool = doc ? doc->GetToolState() : nullptr;
                const bool out = c.GetKeyMode() == kKeyModeZoomOut || (tool && tool->IsZoomOutTool());
                if (out)
                    view->GetTransform().ZoomOut();
                else
                    view->GetTransform().ZoomIn();
                view->PlaceCanvasPoint(pressCanvas.x, pressCanvas.y, int(std::lround(x)), int(std::lround(y)));
                view->UpdateAll();
                flags |= 0x40014;
            }
            break;
        case kDragLasso:
            flags |= c.CommitClickedPoints();
            break;
        case kDragPoints:
            flags |= ReleasePoints();
            break;
        default:
            break;
        }
        (void)button;
        c.GetHandleHit().ResetDrag();
    }
    m_mouseDown = false;
    m_drag = kDragNone;
    return flags;
}

int CObjectTool::OnDoubleClick()
{
    if (!m_controller || m_controller->GetClickedPoints().empty())
        return 0;
    return m_controller->CommitClickedPoints();
}
