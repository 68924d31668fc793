/*
 * Turns a disc into what the pixel loops need: a whole-pixel rectangle, a sub-sample grid and
 * truncated fixed-point values. ClipDiscBounds relies on DiscBounds, which relies on
 * IsDrawableDisc, so the limits are checked before a coordinate becomes an int. The constructors
 * do not check the disc, so a caller clips first.
 */
#include "core/raster/disc_geometry.h"

#include <algorithm>

bool IsDrawableDisc(const TDisc& disc)
{
    return std::isfinite(disc.x) && std::isfinite(disc.y) && disc.radius > 0.0 && disc.radius <= kMaxDiscRadius &&
           std::fabs(disc.x) <= kMaxDiscCoord && std::fabs(disc.y) <= kMaxDiscCoord;
}

TRect DiscBounds(const TDisc& disc)
{
    if (!IsDrawableDisc(disc))
        return TRect();
    // With x = 2.5 and a radius of 1 the columns run from floor(1.5) = 1 to ceil(3.5) = 4, so w is
    // 3.
    const double x0 = std::floor(disc.x - disc.radius), y0 = std::floor(disc.y - disc.radius);
    const double x1 = std::trunc(std::ceil(disc.x + disc.radius)), y1 = std::trunc(std::ceil(disc.y + disc.radius));
    return TRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

bool ClipDiscBounds(const TDisc& disc, int width, int height, TRect* out)
{
    const TRect b = DiscBounds(disc);
    if (b.w <= 0 || b.h <= 0)
        return false;
    const int x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
    const int x1 = std::min(b.x + b.w, width), y1 = std::min(b.y + b.h, height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    *out = TRect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

TDiscGrid::TDiscGrid(int32_t gridSize, int32_t sx, int32_t sy)
    : n(std::clamp(gridSize, 1, kMaxDiscGrid)), stepX(std::max(sx, 1)), stepY(std::max(sy, 1))
{
    // Rounds up to match the loop of DiscSubCoverage: n = 5 with a step of 2 tests columns 0, 2
    // and 4, and (5 + 1) / 2 = 3.
    samplesX = (n + stepX - 1) / stepX;
    samplesY = (n + stepY - 1) / stepY;
    samples = samplesX * samplesY;
}

TDiscFixed::TDiscFixed(const TDisc& disc, int32_t n)
{
    const double x = disc.x, y = disc.y, r = disc.radius;
    const int64_t rn = int64_t(n * r);
    rnSq = rn * rn;
    xn = int64_t(n * x);
    yn = int64_t(n * y);
    x8 = int64_t(8.0 * x);
    y8 = int64_t(8.0 * y);
    const int64_t r8 = int64_t(8.0 * r);
    r8sq = r8 * r8;
    // At 0 the inner test of DiscCorners8 cannot pass, since no sum of squares is below 0.
    const int64_t in8 = r > 2.0 ? int64_t(8.0 * (r - 2.0)) : 0;
    inner8sq = in8 * in8;
    x32 = int64_t(32.0 * x);
    y32 = int64_t(32.0 * y);
    const int64_t r32 = int64_t(32.0 * r);
    r32sq = r32 * r32;
    small = r <= 3.0;
}
