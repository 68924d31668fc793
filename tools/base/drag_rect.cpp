/*
 * Turns a drag with signed width and height into a rectangle of non-negative size, squared on
 * request or cut to whole canvas pixels. Squaring comes before normalising because it needs the
 * signs, and clipping works on copies so that a failure leaves the caller's values alone.
 */
#include "tools/base/drag_rect.h"

#include <algorithm>
#include <cmath>

void NormalizeDragRect(double& x, double& y, double& w, double& h)
{
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
}

void NormalizeDragRectSquare(double& x, double& y, double& w, double& h, bool square)
{
    if (square) {
        // A drag of (-3, 5) becomes (-5, 5), so the corner where it began stays fixed.
        const double aw = std::fabs(w), ah = std::fabs(h);
        if (aw < ah)
            w = w > 0 ? ah : -ah;
        else if (ah < aw)
            h = h > 0 ? aw : -aw;
    }
    NormalizeDragRect(x, y, w, h);
}

bool ClipRectToCanvas(int width, int height, double& x, double& y, double& w, double& h)
{
    double nx = x, ny = y, nw = w, nh = h;
    NormalizeDragRect(nx, ny, nw, nh);
    // Without this test a NaN would slip through std::max and std::min as a canvas edge.
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nw) || !std::isfinite(nh))
        return false;
    // Truncated and cut in doubles, so that far-off values never overflow an int.
    const double l = std::max(0.0, std::trunc(nx)), t = std::max(0.0, std::trunc(ny));
    // Position and size are truncated separately: x 1.6 and w 2.7 end at 1 + 2 = 3.
    const double r = std::min(double(width), std::trunc(nx) + std::trunc(nw));
    const double b = std::min(double(height), std::trunc(ny) + std::trunc(nh));
    if (r <= l || b <= t)
        return false;
    x = l;
    y = t;
    w = r - l;
    h = b - t;
    return true;
}
