#include "canvas/comic_guide_overlay.h"

#include <algorithm>
#include <cmath>

#include "core/image/line_clipped.h"
#include "core/util/numeric.h"

void CComicGuideOverlay::DrawGuideLine(double x0, double y0, double x1, double y1, uint32_t colour,
                                       uint8_t opacity, bool doubled)
{
    const double theta = m_view.mirror ? m_view.angle : -m_view.angle;
    const double c = std::cos(theta), s = std::sin(theta);
    const double cx = m_view.centre.x, cy = m_view.centre.y;
    auto turn = [&](double& x, double& y) {
        const double dx = x - cx, dy = y - cy;
        x = std::ceil(cx + dx * c - dy * s) - 1.0;
        y = std::ceil(cy + dx * s + dy * c) - 1.0;
    };
    turn(x0, y0);
    turn(x1, y1);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (!m_clip.IsEmpty()) {
        if ((x0 < m_clip.x && x1 < m_clip.x) || (y0 < m_clip.y && y1 < m_clip.y) ||
            (x0 >= m_clip.Right() && x1 >= m_clip.Right()) || (y0 >= m_clip.Bottom() && y1 >= m_clip.Bottom()))
            return;
    }
    if (doubled)
        DrawDoubledLine(m_image, x0, y0, x1, y1, colour, opacity);
    else
        DrawLineClipped(m_image, x0, y0, x1, y1, colour, opacity);
    m_lines.push_back({x0, y0, x1, y1, doubled});
}

void CComicGuideOverlay::GuideLine(double x0, double y0, double x1, double y1)
{
    DrawGuideLine(x0, y0, x1, y1, kGuideColour, kGuideOpacity, false);
}

void CComicGuideOverlay::DrawGuideRect(double cx, double cy, double w, double h)
{
    const double hw = w * m_view.zoom / 2, hh = h * m_view.zoom / 2;
    GuideLine(cx - hw, cy - hh, cx + hw, cy - hh);
    GuideLine(cx - hw, cy + hh, cx + hw, cy + hh);
    GuideLine(cx - hw, cy - hh, cx - hw, cy + hh);
    GuideLine(cx + hw, cy - hh, cx + hw, cy + hh);
}

void CComicGuideOverlay::DrawCenteredGuideRect(double w, double h)
{
    DrawGuideRect(m_view.centre.x, m_view.centre.y, w, h);
}

void CComicGuideOverlay::CentreCross(double x, double y)
{
    const double c = CmToPixels(0.5, m_view.dpi) * m_view.zoom;
    GuideLine(x, y - c, x, y + c);
    GuideLine(x - c, y, x + c, y);
}

// The bleed frame (shifted outward by bleedShift window pixels, bleed only on the outer side of a spread
// page), the finished size, the inner frame when it has a size, and the centre cross.
void CComicGuideOverlay::PageFrames(double cx, double cy, double bleedShift, double ow, double oh, double iw,
                                    double ih, double bx)
{
    const double bleedW = bleedShift == 0.0 ? ow + 2 * bx : ow + bx;
    DrawGuideRect(cx + bleedShift, cy, bleedW, oh + 2 * bx);
    DrawGuideRect(cx, cy, ow, oh);
    if (iw > 0 && ih > 0)
        DrawGuideRect(cx, cy, iw, ih);
    CentreCross(cx, cy);
}

void CComicGuideOverlay::DrawComicGuide(const TComicGuide& guide)
{
    const int dpi = m_view.dpi;
    const double z = m_view.zoom;
    const double bx = CmToPixels(guide.nuritashi, dpi), sp = CmToPixels(guide.spineWidth, dpi);
    const double ow = guide.GetOuterWidthPixels(dpi), oh = guide.GetOuterHeightPixels(dpi);
    const double iw = guide.GetInnerWidthPixels(dpi), ih = guide.GetInnerHeightPixels(dpi);
    const TPointD c = m_view.centre;
    if (!guide.spread) {
        DrawCenteredGuideRect(ow + 2 * bx, oh + 2 * bx);
        DrawCenteredGuideRect(ow, oh);
        if (iw > 0 && ih > 0)
            DrawCenteredGuideRect(iw, ih);
        CentreCross(c.x, c.y);
    } else {
        if (sp > 0) {
            DrawGuideRect(c.x, c.y, sp, oh);
            CentreCross(c.x, c.y);
        }
        const double lx = c.x - (sp + ow) * z / 2;
        PageFrames(lx, c.y, -bx * z / 2, ow, oh, iw, ih, bx);
        PageFrames(lx + (sp + ow) * z, c.y, bx * z / 2, ow, oh, iw, ih, bx);
    }
    DrawCropMarks(guide);
}

void CComicGuideOverlay::DrawCropMarks(const TComicGuide& guide)
{
    const double z = m_view.zoom;
    const double lm = std::min(CmToPixels(2.0, m_view.dpi) * z, (double(m_view.width) + m_view.height) * z / 2 / 10);
    std::vector<TCropMarkLine> marks;
    BuildCropMarks(guide, m_view.dpi, m_view.centre.x, m_view.centre.y, z, lm, marks);
    for (const TCropMarkLine& m : marks)
        DrawGuideLine(m.x0, m.y0, m.x1, m.y1, kCropMarkColour, 255, true);
}
