#pragma once
// Rotated and scaled drawing: every destination pixel is mapped back into the source.
//
// The drawing members live with their images (CImage32::DrawRotated*, CImageTile<T,128>::DrawRotatedFrom);
// this header holds the band record of the parallel form and the fixed-point helpers both use.
//
// Source positions are 16.16 fixed point held in 64 bits. Steps are limited to 2^30 (16384 source pixels
// per destination pixel) and start positions to 2^61 and 2^62, so that stepping across any row of an int-sized
// rectangle cannot overflow; a position past those limits lies outside every image anyway.

#include <climits>
#include <cstdint>
#include <vector>

#include "core/image/rect.h"

namespace koru {

class CImage32;

// One band of rows of a parallel rotated draw of source into destination. Owns nothing.
struct TRotateBandJob {
    CImage32* destination;
    const CImage32* source;
    int32_t band;    // rows per band
    int32_t index;   // this band: rows y + index x band .. y + (index + 1) x band - 1 of the clipped rectangle
    double angle;
    double scale;
    bool bilinear;
    const double* factors;  // (fx, fy) or null
    int32_t x, y, w, h;
    int32_t cx, cy;
};

// Runs DrawRotatedBandTask over every job on the thread pool (serially with one job or multithreading off).
void RunRotateBandJobs(std::vector<TRotateBandJob>& jobs);
// Draws the rows of one band; param is the runner's TParallelFuncParam whose task is a TRotateBandJob.
void DrawRotatedBandTask(void* param);

constexpr int64_t kRotateStepLimit = int64_t(1) << 30;
constexpr int64_t kRotateOffsetLimit = int64_t(1) << 61;
constexpr int64_t kRotateStartLimit = int64_t(1) << 62;

// trunc(65536 v) limited to [-limit, limit]; NaN gives limit (far outside every image).
inline int64_t RotateToFixed(double v, int64_t limit)
{
    const double f = v * 65536.0;
    const double l = double(limit);
    if (!(f < l))
        return limit;
    if (!(f > -l))
        return -limit;
    return int64_t(f);
}

inline int64_t ClampRotateStart(int64_t v)
{
    return v > kRotateStartLimit ? kRotateStartLimit : (v < -kRotateStartLimit ? -kRotateStartLimit : v);
}

// The mapping of the sampled rotated draws (plain and tiled): destination pixel (x, y) of a W x H image
// reads the source at (cx + 0.5, cy + 0.5) + R (ox, oy) + R (fx (x - W / 2), fy (y - H / 2)) / scale, R the
// rotation by angle and the halves taken in integer division. Each row start is computed from the
// formula, so that any band of rows gives the same pixels; along a row the position steps by dX, dY, or,
// when a step went past kRotateStepLimit (stepped false), every pixel's position is computed afresh.
struct TSampledRotation {
    double c, s, inv;
    double fx, fy;
    int halfW, halfH;
    double baseX, baseY;  // cx + 0.5 + (c ox - s oy), cy + 0.5 + (s ox + c oy)
    int64_t dX, dY;
    bool stepped;

    TSampledRotation(double angle, double scale, const double* factors, int W, int H, double cx, double cy,
                     double ox, double oy);
    // Source position of destination pixel (x, row), limited to kRotateStartLimit.
    void RowStart(int x, int row, int64_t& X, int64_t& Y) const
    {
        const double E = double(row - halfH) * fy;
        const double F = double(x - halfW) * fx;
        X = RotateToFixed(F * inv * c - E * inv * s + baseX, kRotateStartLimit);
        Y = RotateToFixed(E * inv * c + F * inv * s + baseY, kRotateStartLimit);
    }
};

// A source position passed on to the 32-bit 16.16 samplers: false when it does not fit an int, or when
// cutFar is set and the pixel lies more than 4 outside 0 .. size (every kernel samples 0 there).
inline bool ToSamplerPos(int64_t p, int size, bool cutFar, int& out)
{
    if (p < INT32_MIN || p > INT32_MAX)
        return false;
    if (cutFar && ((p >> 16) < -4 || (p >> 16) > int64_t(size) + 4))
        return false;
    out = int(p);
    return true;
}

// True when angle, scale and the factors allow a drawing: all finite, scale not 0 and 1 / scale finite.
bool IsRotationDrawable(double angle, double scale, const double* factors);

// The rectangle with negative sizes turned around and clipped to size; false when nothing remains.
bool NormalizeRotateRect(const TSize& size, int x, int y, int w, int h, TRect& out);

}  // namespace koru
