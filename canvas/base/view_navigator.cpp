/*
 * Changes the pan, zoom, angle or mirror through the owner's CViewTransform and leaves the drawing
 * to the owner. The zooms that hold a point share one order: read the canvas point, change the
 * zoom, put the point back, update; the point has to be read while the old zoom is still in force.
 * Steps of a drag ask for a quick render, and EndViewDrag follows with the full one. Rotation,
 * scrolling and zooming to a factor ignore input that is not finite.
 */
#include "canvas/base/view_navigator.h"

#include <algorithm>
#include <cmath>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "core/util/display_scale.h"

namespace {

bool RulersShown(const CCanvasView& view)
{
    const CViewOptions* options = view.GetViewOptions();
    return options && options->rulersShown;
}

}  // namespace

void CViewNavigator::ClampIntoCanvas(double& x, double& y) const
{
    // The upper bound is the canvas size itself: with a width of 800, -50 becomes 0, 950 becomes
    // 800, and 800 stays.
    x = std::max(0.0, std::min(x, double(m_owner->GetCanvasWidth())));
    y = std::max(0.0, std::min(y, double(m_owner->GetCanvasHeight())));
}

void CViewNavigator::ZoomAt(int x, int y, bool in)
{
    const CViewOptions* options = m_owner->GetViewOptions();
    if (options && options->zoomAtViewCenter) {
        ZoomCentre(in);
        return;
    }
    double cx = 0, cy = 0;
    m_owner->WindowToCanvas(x, y, cx, cy);
    // A pointer outside the canvas holds the nearest edge point instead, so the placing below
    // brings that edge under the pointer, even when the zoom is already at its last step.
    ClampIntoCanvas(cx, cy);
    CViewTransform& t = m_owner->GetTransform();
    if (in)
        t.ZoomIn();
    else
        t.ZoomOut();
    m_owner->PlaceCanvasPoint(cx, cy, x, y);
    m_owner->UpdateAll();
}

void CViewNavigator::ZoomCentre(bool in)
{
    double cx = 0, cy = 0;
    m_owner->GetViewCenterOnCanvas(cx, cy);
    ClampIntoCanvas(cx, cy);
    CViewTransform& t = m_owner->GetTransform();
    if (in)
        t.ZoomIn();
    else
        t.ZoomOut();
    m_owner->CenterOn(cx, cy);
    m_owner->UpdateAll();
}

void CViewNavigator::ZoomInAt(int x, int y) { ZoomAt(x, y, true); }
void CViewNavigator::ZoomOutAt(int x, int y) { ZoomAt(x, y, false); }
void CViewNavigator::ZoomInCentre() { ZoomCentre(true); }
void CViewNavigator::ZoomOutCentre() { ZoomCentre(false); }

void CViewNavigator::ZoomToKeepCentre(double zoom)
{
    if (!std::isfinite(zoom))
        return;
    double cx = 0, cy = 0;
    m_owner->GetViewCenterOnCanvas(cx, cy);
    ClampIntoCanvas(cx, cy);
    m_owner->GetTransform().SetZoom(zoom);
    m_owner->CenterOn(cx, cy);
    m_owner->UpdateAll();
}

void CViewNavigator::FitToWindow()
{
    const bool rulers = RulersShown(*m_owner);
    const int d = ScaleByDpiCeil(20);
    int a = m_owner->GetViewWidth(), b = m_owner->GetViewHeight();
    if (rulers) {
        a -= d;
        b -= d;
    }
    if (a < 10 || b < 10)
        return;
    CViewTransform& t = m_owner->GetTransform();
    double e = m_owner->GetCanvasWidth(), f = m_owner->GetCanvasHeight();
    if (t.GetAngle() != 0.0) {
        double rw = 0, rh = 0;
        TRect(0, 0, int(e), int(f)).GetRotatedBoundsSize(t.GetAngle(), rw, rh);
        // Truncating and adding 1 keeps the whole-pixel size above the exact bounds: 141.4 becomes
        // 142.
        e = std::trunc(rw) + 1.0;
        f = std::trunc(rh) + 1.0;
    }
    if (!(e > 0.0) || !(f > 0.0))
        return;  // no canvas to fit
    // A 1020 by 820 view with 20-pixel rulers leaves 1000 by 800; a 2000 by 1000 canvas then gives
    // min(0.5, 0.8) = 0.5 and a zoom of 0.495.
    t.SetZoom(0.99 * std::min(a / e, b / f));
    m_owner->CenterCanvas();
    // Half the ruler thickness moves the canvas from the middle of the whole view to the middle of
    // the area beside the rulers, so it has to come after the centring.
    if (rulers)
        t.PanBy(d / 2, d / 2);
}

void CViewNavigator::CenterOnAndUpdate(double cx, double cy)
{
    m_owner->CenterOn(cx, cy);
    m_owner->UpdateAll();
}

void CViewNavigator::PlaceCanvasPointQuick(double cx, double cy, int wx, int wy)
{
    m_owner->PlaceCanvasPoint(cx, cy, wx, wy);
    m_owner->Update(TRenderRequest::Quick());
}

void CViewNavigator::SetRotation(double angle, bool full)
{
    if (!std::isfinite(angle))
        return;
    if (angle < 0.0)
        angle += CViewTransform::kTwoPi;
    // Tested after the addition too: a tiny negative angle plus kTwoPi can round to kTwoPi itself,
    // which becomes 0 here.
    if (angle >= CViewTransform::kTwoPi)
        angle -= CViewTransform::kTwoPi;
    CViewTransform& t = m_owner->GetTransform();
    const double old = t.GetAngle();
    t.SetAngle(angle);
    if (old != 0.0 && t.GetAngle() != 0.0 && !full)
        m_owner->UpdateRotating();
    else
        m_owner->UpdateAll();
}

void CViewNavigator::ResetRotation()
{
    CViewTransform& t = m_owner->GetTransform();
    t.SetAngle(0.0);
    t.SetMirror(false);
    m_owner->UpdateAll();
}

void CViewNavigator::ToggleMirror()
{
    CViewTransform& t = m_owner->GetTransform();
    t.SetMirror(!t.IsMirroredX());
    m_owner->UpdateAll();
}

void CViewNavigator::ZoomDrag(double zoom, double cx, double cy)
{
    if (!std::isfinite(zoom) || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    m_owner->GetTransform().SetZoom(zoom);
    m_owner->CenterOn(cx, cy);
    m_owner->Update(TRenderRequest::Quick());
}

void CViewNavigator::ScrollTo(double cx, double cy)
{
    if (!std::isfinite(cx) || !std::isfinite(cy))
        return;
    m_owner->CenterOn(cx, cy);
    m_owner->Update(TRenderRequest::Quick());
}

void CViewNavigator::EndViewDrag()
{
    BeginWaitCursor();
    m_owner->UpdateAll();
    EndWaitCursor();
}

void CViewNavigator::ResizeViewport(int width, int height)
{
    if (m_owner->GetScreenImage())
        m_owner->Resize(width, height);
}
