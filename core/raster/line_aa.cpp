/*
 * Cuts segments to a box and draws antialiased lines into 32-bit images. DrawLineAA lets
 * WalkLineAA step along the segment and blends the positions that lie on the image. The wide line,
 * the constant-opacity form and the polyline all come down to calls of it.
 */
#include "core/raster/line_aa.h"

#include <algorithm>
#include <cmath>

// Liang-Barsky.
bool ClipSegmentToBox(double& x0, double& y0, double& x1, double& y1, double xMin, double yMin, double xMax,
                      double yMax)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment is parallel to this side, so there is nothing to divide by: it is rejected
        // when outside, and lying exactly on the side counts as inside.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // A negative p means the segment enters across this side, a positive one that it leaves.
        // From x = -5 to 5 with xMin = 0, p = -10 and q = -5 raise t0 to 0.5.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The new start is held back because the new end is still computed from the old x0 and y0.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = ax, y0 = ay;
    return true;
}

namespace koru {

bool CImage32::DrawLineAA(double x0, double y0, uint8_t opacity0, double x1, double y1, uint8_t opacity1,
                          uint32_t colour)
{
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0)
        return false;
    return WalkLineAA(x0, y0, opacity0, x1, y1, opacity1, TRect(w, h), [&](int64_t x, int64_t y, int64_t o) {
        if (o > 0 && x >= 0 && y >= 0 && x < w && y < h)
            BlendPixel(int(x), int(y), colour, uint8_t(o));
    });
}

bool CImage32::DrawLineAAWide(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity)
{
    const bool drawn = DrawLineAA(x0, y0, opacity, x1, y1, opacity, colour);
    // The second pass lies one pixel lower for a mostly horizontal line, else one to the right. It
    // stands before the || so that it runs even when the first pass drew.
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        return DrawLineAA(x0, y0 + 1, opacity, x1, y1 + 1, opacity, colour) || drawn;
    return DrawLineAA(x0 + 1, y0, opacity, x1 + 1, y1, opacity, colour) || drawn;
}

}  // namespace koru

bool DrawLineAA32(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                  uint8_t opacity)
{
    return opacity != 0 && image.DrawLineAA(x0, y0, opacity, x1, y1, opacity, colour);
}

void DrawPolylineAA32(koru::CImage32& image, const std::vector<TPointD>& points, uint32_t colour, uint8_t opacity)
{
    for (size_t i = 1; i < points.size(); ++i)
        DrawLineAA32(image, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, colour, opacity);
}
