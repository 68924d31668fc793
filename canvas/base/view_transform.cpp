/*
 * Keeps the pan, zoom, angle and mirror factors and maps points between window and canvas. Going
 * to the window, a point's offset from the canvas centre is scaled, panned, turned by the negative
 * angle, mirrored and added to the screen centre; the way back undoes these steps in reverse. The
 * pan is therefore in zoomed pixels along the canvas axes, not the window's.
 */
#include "canvas/base/view_transform.h"

#include <algorithm>
#include <cmath>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"

const std::vector<double>& CViewTransform::GetZoomSteps() const
{
    // The result is never empty, which the front() and back() calls in SetZoom rely on.
    const CViewOptions* options = m_owner ? m_owner->GetViewOptions() : nullptr;
    if (options && !options->zoomSteps.empty())
        return options->zoomSteps;
    return GetDefaultZoomSteps();
}

double CViewTransform::PanByRotated(double dx, double dy)
{
    // Undoes mirror and rotation as WindowToCanvas does, so the canvas follows a window movement:
    // at a quarter turn without mirror, (10, 0) adds 10 to the vertical pan.
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const double a = dx * m_xFactor, b = dy * m_yFactor;
    m_panY += s * a + c * b;
    m_panX += c * a - s * b;
    return m_panY;
}

void CViewTransform::SetZoom(double zoom)
{
    const std::vector<double>& steps = GetZoomSteps();
    // NaN compares false with everything and would pass through both std::max and std::min below.
    if (std::isnan(zoom))
        zoom = steps.front();
    zoom = std::max(zoom, steps.front());
    zoom = std::min(zoom, steps.back());
    m_zoom = zoom;
}

void CViewTransform::ZoomIn()
{
    const std::vector<double>& steps = GetZoomSteps();
    const int last = int(steps.size()) - 1;
    int i = 0;
    for (int k = 0; k <= last; ++k) {
        if (steps[k] == m_zoom) {
            i = k;
            break;
        }
        if (m_zoom > steps[k])
            i = k;
    }
    // i is the last step not above the zoom: 0.7 lies between 0.665 and 1, so it goes to 1. The
    // last step stays.
    m_zoom = steps[std::min(i + 1, last)];
}

void CViewTransform::ZoomOut()
{
    const std::vector<double>& steps = GetZoomSteps();
    const int last = int(steps.size()) - 1;
    int i = 0;
    for (int k = 0; k <= last; ++k) {
        if (steps[k] == m_zoom) {
            // On an exact step the one below is wanted, so 1 goes to 0.665; between steps i
            // already is the lower one, so 0.7 also goes to 0.665. The first step gives -1, caught
            // below.
            i = k - 1;
            break;
        }
        if (m_zoom > steps[k])
            i = k;
    }
    m_zoom = i < 0 ? steps[0] : steps[std::min(i, last)];
}

void CViewTransform::SetAngle(double a)
{
    if (!std::isfinite(a))
        a = 0.0;
    m_angle = a;
    // Adds as many whole turns as needed: for -7 the quotient truncates to -1, so two turns are
    // added and about 5.57 remains.
    if (a < 0)
        m_angle = (1 - std::trunc(-a / -kTwoPi)) * kTwoPi + a;
    if (m_angle > kTwoPi)
        m_angle = m_angle - (1 - std::trunc((m_angle - kTwoPi) / -kTwoPi)) * kTwoPi;
}

void CViewTransform::CopyFrom(const CViewTransform& other)
{
    // The owner is not copied, so this transform keeps taking its zoom steps from its own view.
    m_panX = other.m_panX;
    m_panY = other.m_panY;
    m_zoom = other.m_zoom;
    m_angle = other.m_angle;
    m_xFactor = other.m_xFactor;
    m_yFactor = other.m_yFactor;
}

void CViewTransform::RoundPanIfZoomedOut()
{
    if (m_zoom < 1.0) {
        m_panX = std::trunc(m_panX);
        m_panY = std::trunc(m_panY);
    }
}

TPyramidLevel CViewTransform::GetPyramidLevel() const
{
    TPyramidLevel r;
    if (m_zoom > 0.5) {
        r.residual = m_zoom;
        return r;
    }
    // Each level halves the scale, and the residual stays above 0.5 and at most 1: a zoom of 0.3
    // gives level 1, scale 0.5 and residual 0.6. A zoom of 1/1024 or less finds no level and gets
    // -1.
    double b = 0.25;
    for (int k = 1; k <= 9; ++k, b *= 0.5) {
        if (m_zoom > b) {
            r.level = k;
            r.scale = 2 * b;
            r.residual = m_zoom / r.scale;
            return r;
        }
    }
    r.level = -1;
    return r;
}

void CViewTransform::ScaledExtent(int x, int y, int w, int h, double& outW, double& outH) const
{
    outW = w * m_zoom;
    outH = h * m_zoom;
    // A negative origin cuts off the part before 0: with w = 100, zoom 2 and x = -30 the width is
    // 170.
    if (x < 0)
        outW += x;
    if (y < 0)
        outH += y;
}

void CViewTransform::WindowToCanvasFlat(const TViewGeometry& g, double wx, double wy, double& cx,
                                        double& cy) const
{
    cx = (wx - g.viewWidth * 0.5 - m_panX) / m_zoom + g.canvasWidth * 0.5;
    cy = (wy - g.viewHeight * 0.5 - m_panY) / m_zoom + g.canvasHeight * 0.5;
}

void CViewTransform::CanvasToWindowFlat(const TViewGeometry& g, double cx, double cy, double& wx,
                                        double& wy) const
{
    wx = (cx - g.canvasWidth * 0.5) * m_zoom + (g.viewWidth * 0.5 + m_panX);
    wy = (cy - g.canvasHeight * 0.5) * m_zoom + (g.viewHeight * 0.5 + m_panY);
}

void CViewTransform::WindowToCanvas(const TViewGeometry& g, double wx, double wy, double& cx, double& cy) const
{
    if (!IsRotatedOrMirrored()) {
        WindowToCanvasFlat(g, wx, wy, cx, cy);
        return;
    }
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const double u = (wx - g.screenWidth * 0.5) * m_xFactor;
    const double v = (wy - g.screenHeight * 0.5) * m_yFactor;
    cx = g.canvasWidth * 0.5 + (c * u - s * v - m_panX) / m_zoom;
    cy = g.canvasHeight * 0.5 + (c * v + s * u - m_panY) / m_zoom;
}

void CViewTransform::CanvasToWindow(const TViewGeometry& g, double cx, double cy, double& wx, double& wy) const
{
    if (!IsRotatedOrMirrored()) {
        CanvasToWindowFlat(g, cx, cy, wx, wy);
        return;
    }
    const double e = m_panX + (cx - g.canvasWidth * 0.5) * m_zoom;
    const double f = m_panY + (cy - g.canvasHeight * 0.5) * m_zoom;
    const double c = std::cos(-m_angle), s = std::sin(-m_angle);
    wx = g.screenWidth * 0.5 + (c * e - s * f) * m_xFactor;
    wy = g.screenHeight * 0.5 + (c * f + s * e) * m_yFactor;
}
