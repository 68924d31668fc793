// The tool controller's pointer forwarding and its two stroke entries: the pointer samples of the canvas
// controller, and the Qt tablet samples fed straight to the stroke tool.

#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"

int CToolController::OnPress(int button, double x, double y, double pressure)
{
    // Shift and Ctrl as they are at the press (the line previews' angle snap reads them).
    if (CDocument* doc = GetDocument())
        doc->SampleModifierKeys();
    return m_objectTool.OnPress(button, x, y, pressure);
}

int CToolController::OnHover(double x, double y, bool flag)
{
    return m_objectTool.OnHover(x, y, flag);
}

int CToolController::OnDrag(int button, double x, double y, double pressure)
{
    return m_objectTool.OnDrag(button, x, y, pressure);
}

int CToolController::OnRelease(int button, double x, double y, double pressure)
{
    // Both flags are cleared before the object tool handles the release, so a later press does not
    // start with this stroke's values.
    m_fractionalPen = false;
    m_snapPanelPress = false;
    return m_objectTool.OnRelease(button, x, y, pressure);
}

void CToolController::AfterMove()
{
    if (m_mode != kModeFilter || !m_modeCallback || !m_view)
        return;
    // The filter preview recaptures the current layer through the view's refresh.
    m_view->InvalidateCaches();
    m_view->UpdateAll();
}

void CToolController::AfterRelease()
{
    if (m_mode == kModeFilter && m_modeCallback)
        m_modeCallback(this);
}

// The mouse-down flag is tested first and cleared before the stroke is cancelled, so a cancel with
// no pointer held returns at once.
void CToolController::CancelPointer()
{
    if (!m_objectTool.IsMouseDown())
        return;
    m_objectTool.SetMouseDown(false);
    m_strokeTool.Cancel();
    m_objectTool.ResetDrag();
}

TStrokePoint CToolController::MakeStrokePoint(int button, double x, double y, double pressure) const
{
    const TPointD c = m_view ? m_view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
    const bool usePressure = m_paintContext && m_paintContext->usePressure;
    TStrokePoint point(c.x, c.y, usePressure ? pressure : 1.0);
    point.time = uint64_t(GetElapsedMs());
    // Button 2 takes altitude -1.0 even when a tablet is present; the second value and the azimuth
    // still come from the tablet.
    if (button == 2) {
        point.altitude = -1.0;
    } else if (m_tablet) {
        point.altitude = m_tablet->GetAltitude();
    }
    if (m_tablet) {
        point.extra = m_tablet->GetSecondValue();
        point.azimuth = m_tablet->GetAzimuth();
    }
    point.Clamp();
    return point;
}

int CToolController::OnMouseSample(int button, double x, double y, double pressure)
{
    if (button != 1 && button != 2)
        return 0;
    const CDocument* doc = GetDocument();
    const CViewOptions* options = doc ? doc->GetViewOptions() : nullptr;
    // With pointer pressure allowed and the pen near, the mouse sample is dropped unless mouse
    // events are preferred. The pen's points arrive through OnTabletSample, which gives way under
    // that same preference, so one movement is not added twice.
    if (options && options->AllowsPointerPressure() && IsPenInProximity() && !PrefersMouseEvents())
        return 0;
    m_strokeTool.AddPoint(MakeStrokePoint(button, x, y, pressure), false, true);
    return 0;
}

int CToolController::PenUp(const TStrokePoint& point)
{
    // A pen up that could not finish (a hidden or locked layer) keeps the stroke going and refreshes nothing.
    const bool stroking = m_strokeTool.inProgress;
    // inProgress is read before and after this call, so the refresh flag is returned just for the
    // pen up that ended a stroke.
    m_strokeTool.PenUp(point);
    return stroking && !m_strokeTool.inProgress ? kRefreshStroke : 0;
}

// Takes a sample in window pixels and rewrites point in place with the canvas position and the
// adjusted pressure. A raw pressure of 0 ends the stroke; other samples are added to it.
int CToolController::OnTabletSample(TStrokePoint& point, bool& penUp)
{
    penUp = false;
    if (!m_strokeTool.AllowsThreadedInput() || PrefersMouseEvents())
        return 0;
    point.Clamp();  // a pressure that is not a number reads as 0: the pen is up
    double x = point.x, y = point.y;
    const double p = point.pressure;
    // One fractional coordinate, such as 10.5, sets the flag, and it then holds for whole-number
    // samples too until the pen lifts.
    if (x != std::floor(x) || y != std::floor(y))
        m_fractionalPen = true;
    if (!m_paintContext)
        return 0;
    CStrokeList& list = m_paintContext->strokeList;
    // The first sample of a stroke enters with pressure 0 whatever the pen reports; a raw 0.7
    // counts from the second on. With pressure off both become 1.0.
    double q = list.IsEmpty() ? 0.0 : p;
    if (!m_paintContext->usePressure)
        q = 1.0;
    const double zoom = m_view ? m_view->GetTransform().GetZoom() : 1.0;
    if (!IsHighResPen() && list.Count() >= 2) {
        const TPointD& last = m_objectTool.lastWindow;
        // Smoothing is for small steps: a move of (2, 2) is 2.83 pixels and qualifies, (3, 1) is
        // 3.16 and does not.
        if (std::hypot(x - last.x, y - last.y) <= 3.0 && zoom < 2.0)
            m_objectTool.SmoothSample(x, y, q);
    }
    m_objectTool.SetPosition(x, y, q);
    const TPointD c = m_view ? m_view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
    point.x = c.x;
    point.y = c.y;
    point.pressure = q;
    // The raw pressure decides the lift, because q is also 0 on a first sample and 1.0 when
    // pressure is off.
    if (p == 0.0) {
        int flags = 0;
        if (!list.IsEmpty()) {
            penUp = true;
            flags = PenUp(point);
        }
        m_fractionalPen = false;
        m_windowUnderPen = nullptr;
        return flags;
    }
    const CDocument* doc = GetDocument();
    const CViewOptions* options = doc ? doc->GetViewOptions() : nullptr;
    // The lookup stops once a window is found and the result is kept until the pen lifts, so the
    // press below is sent at most once per contact.
    if (!m_windowUnderPen && m_canvasWindow && options && options->wintabSensitivity) {
        TWindowHandle found = WindowUnderPoint(m_canvasWindow, x, y);
        const bool inside = m_view && x >= 0 && y >= 0 && x < m_view->GetViewWidth() && y < m_view->GetViewHeight();
        if (found == m_canvasWindow && inside) {
            m_objectTool.SetPosition(x, y, q);
            if (!m_objectTool.PressCanvasButton(x, y, q)) {
                m_objectTool.SetButton(1);
                m_objectTool.SetMouseDown(true);
            }
        }
        m_windowUnderPen = found;
    }
    m_strokeTool.AddPoint(point, false, true);
    return 0;
}
