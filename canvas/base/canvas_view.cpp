#include "canvas/base/canvas_view.h"

#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>

#include "core/image/image.h"

void CCanvasView::AddDirtyImage(const koru::CImage32* image)
{
    if (image)
        AddDirtyRegion(image, 0, 0, image->Width(), image->Height());
}

void CCanvasView::SetViewportSize(int width, int height)
{
    m_viewWidth = width > 0 ? width : 0;
    m_viewHeight = height > 0 ? height : 0;
}

TViewGeometry CCanvasView::GetGeometry() const
{
    TViewGeometry g;
    g.canvasWidth = GetCanvasWidth();
    g.canvasHeight = GetCanvasHeight();
    g.viewWidth = GetViewWidth();
    g.viewHeight = GetViewHeight();
    g.screenWidth = g.viewWidth;
    g.screenHeight = g.viewHeight;
    return g;
}

void CCanvasView::CenterCanvas() { m_transform.SetPan(0.0, 0.0); }

// The drawing view draws the lines into its screen image; here only the image is marked for a repaint.
void CCanvasView::ShowCrosshair(double /*wx*/, double /*wy*/) { AddDirtyAll(); }

TPointD CCanvasView::WindowToCanvas(const TPointD& p) const
{
    TPointD r;
    m_transform.WindowToCanvas(GetGeometry(), p.x, p.y, r.x, r.y);
    return r;
}

TPointD CCanvasView::CanvasToWindow(const TPointD& p) const
{
    TPointD r;
    m_transform.CanvasToWindow(GetGeometry(), p.x, p.y, r.x, r.y);
    return r;
}

void CCanvasView::WindowToCanvas(double wx, double wy, double& cx, double& cy) const
{
    const TPointD r = WindowToCanvas(TPointD(wx, wy));
    cx = r.x;
    cy = r.y;
}

void CCanvasView::CanvasToWindow(double cx, double cy, double& wx, double& wy) const
{
    const TPointD r = CanvasToWindow(TPointD(cx, cy));
    wx = r.x;
    wy = r.y;
}

void CCanvasView::GetViewCenterOnCanvas(double& cx, double& cy) const
{
    WindowToCanvas(GetViewWidth() * 0.5, GetViewHeight() * 0.5, cx, cy);
}

void CCanvasView::CenterOn(double cx, double cy)
{
    const double z = m_transform.GetZoom();
    m_transform.SetPan((GetCanvasWidth() * 0.5 - cx) * z, (GetCanvasHeight() * 0.5 - cy) * z);
}

void CCanvasView::PlaceCanvasPoint(double cx, double cy, int wx, int wy)
{
    const double z = m_transform.GetZoom();
    const int vw = GetViewWidth(), vh = GetViewHeight();
    m_transform.SetPan(0.0, 0.0);
    m_transform.PanBy((GetCanvasWidth() * 0.5 - cx) * z, (GetCanvasHeight() * 0.5 - cy) * z);
    double x = wx;
    if (m_transform.IsMirroredX())
        x = vw - x;
    const double dx = x - vw * 0.5, dy = wy - vh * 0.5;
    const double a = m_transform.GetAngle();
    const double c = std::cos(a), s = std::sin(a);
    m_transform.PanBy(c * dx - s * dy, s * dx + c * dy);
}

void CCanvasView::GetVisibleCanvasRect(TRect& out) const
{
    const TViewGeometry g = GetGeometry();
    double fx = 0, fy = 0;
    m_transform.WindowToCanvasFlat(g, 0.0, 0.0, fx, fy);
    const double z = m_transform.GetZoom();
    int x = TruncToInt(fx), y = TruncToInt(fy);
    int w = TruncToInt(g.screenWidth / z), h = TruncToInt(g.screenHeight / z);
    if (m_transform.GetAngle() != 0.0) {
        double rw = 0, rh = 0;
        TRect(0, 0, w, h).GetRotatedBoundsSize(m_transform.GetAngle(), rw, rh);
        const double nx = w * 0.5 + x - rw * 0.5, ny = h * 0.5 + y - rh * 0.5;
        x = TruncToInt(nx);
        y = TruncToInt(ny);
        w = TruncToInt(rw);
        h = TruncToInt(rh);
    }
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    w = std::min(w, g.canvasWidth);
    h = std::min(h, g.canvasHeight);
    out = TRect(x, y, w, h);
}

int CCanvasView::HitOverlayButton(double x, double y) const
{
    for (size_t i = 0; i < m_overlayButtons.size(); ++i) {
        const TOverlayButton& b = m_overlayButtons[i];
        if (b.visible && x >= b.rect.x && y >= b.rect.y && x < b.rect.x + b.rect.w && y < b.rect.y + b.rect.h)
            return int(i);
    }
    return -1;
}

void CCanvasView::SetScrollBars(CScrollBar* horizontal, CScrollBar* vertical)
{
    m_scrollH = horizontal;
    m_scrollV = vertical;
}

void CCanvasView::UpdateScrollBars()
{
    if (!m_scrollH || !m_scrollV)
        return;
    const TViewGeometry g = GetGeometry();
    double rw = 0, rh = 0;
    TRect(0, 0, g.canvasWidth, g.canvasHeight).GetRotatedBoundsSize(m_transform.GetAngle(), rw, rh);
    const double z = m_transform.GetZoom();
    m_scrollH->SetRange(0, TruncToInt(rw * z + 2.0 * g.viewWidth));
    m_scrollH->SetPageStep(g.viewWidth);
    m_scrollV->SetRange(0, TruncToInt(rh * z + 2.0 * g.viewHeight));
    m_scrollV->SetPageStep(g.viewHeight);
    SyncScrollBars();
}

void CCanvasView::SyncScrollBars()
{
    if (!m_scrollH || !m_scrollV)
        return;
    const double a = m_transform.GetAngle();
    const double c = std::cos(-a), s = std::sin(-a);
    const double px = m_transform.GetPanX(), py = m_transform.GetPanY();
    const double rx = c * px - s * py;
    const double ry = c * py + s * px;
    const int maxH = m_scrollH->GetMaximum(), maxV = m_scrollV->GetMaximum();
    int h = TruncToInt(maxH / 2 - rx);
    const int v = TruncToInt(maxV / 2 - ry);
    if (m_transform.IsMirroredX())
        h = maxH - h;
    if (m_scrollH->GetValue() != h)
        m_scrollH->SetValue(h);
    if (m_scrollV->GetValue() != v)
        m_scrollV->SetValue(v);
}

void CCanvasView::ScrollBarsToPan()
{
    if (!m_scrollH || !m_scrollV)
        return;
    double dx = m_scrollH->GetMaximum() / 2 - m_scrollH->GetValue();
    const double dy = m_scrollV->GetMaximum() / 2 - m_scrollV->GetValue();
    if (m_transform.IsMirroredX())
        dx = -dx;
    const double a = m_transform.GetAngle();
    const double c = std::cos(a), s = std::sin(a);
    m_transform.SetPan(c * dx - s * dy, c * dy + s * dx);
}
