#pragma once
// Antialiased one-pixel lines blended into 32-bit images (CImage32::DrawLineAA and DrawLineAAWide, and the
// tiled images' DrawLineAA): the segment is clipped along its major axis, its end points are truncated to
// whole pixels, and each step along the major axis shares its opacity between the two pixels across it by
// the 16.16 fraction of the minor coordinate. The opacity runs linearly from one end to the other.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"

// Cuts the segment to the part inside [xMin, xMax] x [yMin, yMax]; false when none of it is.
bool ClipSegmentToBox(double& x0, double& y0, double& x1, double& y1, double xMin, double yMin, double xMax,
                      double yMax);

// The walk of every antialiased line: put(x, y, opacity 0..255) for both pixels of each step, x and y 64-bit
// and possibly outside bounds (put skips those). False when an end is not finite or the segment misses
// bounds.
template <class TPut>
bool WalkLineAA(double x0, double y0, int alpha0, double x1, double y1, int alpha1, const TRect& bounds, TPut put)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false, xMajor = false;
    if (!ClipLineToRect(x0, y0, x1, y1, bounds, swapped, xMajor))
        return false;
    if (swapped)
        std::swap(alpha0, alpha1);
    // A minor coordinate far outside the image is held where its pixels are still outside.
    const auto whole = [](double v) { return int64_t(std::max(-1e9, std::min(1e9, v))); };
    int64_t major0 = whole(x0), minor0 = whole(y0), major1 = whole(x1), minor1 = whole(y1);
    if (!xMajor) {
        std::swap(major0, minor0);
        std::swap(major1, minor1);
    }
    int64_t minor = minor0 * 65536, alpha = int64_t(alpha0) * 65536, slope = 0, alphaStep = 0;
    if (major1 != major0) {
        slope = (minor1 - minor0) * 65536 / (major1 - major0);
        alphaStep = (int64_t(alpha1) - int64_t(alpha0)) * 65536 / (major1 - major0);
    }
    const int64_t steps = (major1 > major0 ? major1 - major0 : major0 - major1) + 1;
    for (int64_t i = 0; i < steps; ++i) {
        const int64_t major = major0 + i;
        const int64_t f = (minor >> 8) & 255, a = alpha >> 16;
        const int64_t lower = minor >> 16;
        if (xMajor) {
            put(major, lower, (255 - f) * a / 255);
            put(major, lower + 1, f * a / 255);
        } else {
            put(lower, major, (255 - f) * a / 255);
            put(lower + 1, major, f * a / 255);
        }
        minor += slope;
        alpha += alphaStep;
    }
    return true;
}

// The constant-opacity form of CImage32::DrawLineAA (the overlays' lines). False when an end is not finite,
// the opacity is 0 or nothing of the segment lies on the image.
bool DrawLineAA32(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                  uint8_t opacity);
// Every segment between consecutive points; nothing for fewer than two.
void DrawPolylineAA32(koru::CImage32& image, const std::vector<TPointD>& points, uint32_t colour, uint8_t opacity);
