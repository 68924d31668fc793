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
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = ax, y0 = ay;
    return true;
}

namespace {

void Plot(koru::CImage32& image, int x, int y, uint32_t colour, double weight)
{
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height())
        return;
    const int o = int(weight + 0.5);
    if (o > 0)
        image.BlendPixel(x, y, colour, uint8_t(std::min(o, 255)));
}

}  // namespace

bool DrawLineAA32(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                  uint8_t opacity)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    if (image.Width() <= 0 || image.Height() <= 0 || opacity == 0)
        return false;
    // One pixel of margin so that the partly covered neighbours at the edge are drawn.
    if (!ClipSegmentToBox(x0, y0, x1, y1, -1.0, -1.0, image.Width(), image.Height()))
        return false;
    const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    if (steep)
        std::swap(x0, y0), std::swap(x1, y1);
    if (x0 > x1)
        std::swap(x0, x1), std::swap(y0, y1);
    const double dx = x1 - x0;
    const double gradient = dx > 0.0 ? (y1 - y0) / dx : 0.0;
    const int first = int(std::lround(x0)), last = int(std::lround(x1));
    for (int x = first; x <= last; ++x) {
        const double y = y0 + gradient * (x - x0);
        const double fy = std::floor(y);
        const double frac = y - fy;
        const int iy = int(fy);
        const double a = opacity * (1.0 - frac), b = opacity * frac;
        if (steep) {
            Plot(image, iy, x, colour, a);
            Plot(image, iy + 1, x, colour, b);
        } else {
            Plot(image, x, iy, colour, a);
            Plot(image, x, iy + 1, colour, b);
        }
    }
    return true;
}

void DrawPolylineAA32(koru::CImage32& image, const std::vector<TPointD>& points, uint32_t colour, uint8_t opacity)
{
    for (size_t i = 1; i < points.size(); ++i)
        DrawLineAA32(image, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, colour, opacity);
}
