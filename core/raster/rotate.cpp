// Rotated drawing of plain 32-bit images, serially and in bands of rows on the thread pool.

#include "core/raster/rotate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/util/parallel_for.h"

namespace koru {

// Maps destination pixels back into a source image through 16.16 fixed-point positions and copies
// or blends what lies there. The drawing members first check the numbers, then turn and clip the
// rectangle, then draw from a copy when source and destination are the same object. The serial
// forms hand the whole rectangle to DrawRotatedRows; the parallel forms cut it into bands that
// reach the same function through DrawRotatedBandTask. Row starts depend only on the absolute
// pixel position and the full destination size, so the split does not change the result. The
// number check must come before any step is computed, because the steps divide by scale.
bool IsRotationDrawable(double angle, double scale, const double* factors)
{
    // A tiny scale such as 1e-310 is finite and not zero, yet its reciprocal overflows to
    // infinity, so the reciprocal is tested as well. Negative scales pass and turn the picture by
    // half a circle.
    if (!std::isfinite(angle) || !std::isfinite(scale) || scale == 0.0 || !std::isfinite(1.0 / scale))
        return false;
    // Null stands for the factors (1, 1). Otherwise exactly two values are read; zero and negative
    // ones are accepted.
    return !factors || (std::isfinite(factors[0]) && std::isfinite(factors[1]));
}

// Expects values that passed IsRotationDrawable. With angle 0, scale 2, W = 100, cx = 10 and no
// offset, halfW is 50, baseX 10.5 and dX 32768, so column 50 reads source position 10.5, the
// centre of source column 10, and each further column moves half a source pixel.
TSampledRotation::TSampledRotation(double angle, double scale, const double* factors, int W, int H, double cx,
                                   double cy, double ox, double oy)
{
    c = std::cos(angle);
    s = std::sin(angle);
    inv = 1.0 / scale;
    fx = factors ? factors[0] : 1.0;
    fy = factors ? factors[1] : 1.0;
    // Integer halves put the turning point on a whole pixel: a width of 5 gives 2, the middle
    // column.
    halfW = W / 2;
    halfH = H / 2;
    // The offset (ox, oy) is rotated but not divided by scale, so it counts in source pixels.
    baseX = cx + 0.5 + (c * ox - s * oy);
    baseY = cy + 0.5 + (s * ox + c * oy);
    // Only fx enters the steps, since they run along a row; fy takes effect in RowStart.
    const double ux = inv * fx;
    dX = RotateToFixed(c * ux, kRotateStepLimit);
    dY = RotateToFixed(s * ux, kRotateStepLimit);
    // RotateToFixed returns the limit itself only when it had to cut the value, as a step that
    // fits truncates to at most 2^30 - 1. Equality with the limit therefore marks a step that
    // can't be used for adding up.
    stepped = dX != kRotateStepLimit && dX != -kRotateStepLimit && dY != kRotateStepLimit && dY != -kRotateStepLimit;
}

bool NormalizeRotateRect(const TSize& size, int x, int y, int w, int h, TRect& out)
{
    // A turned-around rectangle that ends at or left of 0 holds nothing. A side of INT_MIN gives up its
    // outermost column or row, which lies left of (or above) 0 as well. Both keep the turn inside int.
    if ((w < 0 && x <= 0) || (h < 0 && y <= 0))
        return false;
    // One more than INT_MIN is -2147483647, whose negation still fits an int.
    if (w == INT_MIN)
        ++w;
    if (h == INT_MIN)
        ++h;
    // Clipping needs a positive size, so the turn comes first: x = 10 with w = -4 becomes columns
    // 6 to 9. On a false return, out holds no usable rectangle.
    NormalizeRectSize(x, y, w, h);
    out.Set(x, y, w, h);
    return ClipRectToSize(size, out);
}

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Steps through the source per destination column and row, and the fixed offset of the row starts.
struct TRotateSteps {
    // All six values are 16.16 fixed point. The first pair is added for each column, the second
    // for each row.
    int64_t dXc, dYc;
    int64_t dXr, dYr;
    int64_t offX, offY;
};

// W x H is the whole destination: its centre is where (cx, cy) lands.
TRotateSteps MakeSteps(double angle, double scale, const double* factors, int W, int H, int cx, int cy)
{
    const double inv = 1.0 / scale;
    const double c = std::cos(angle), s = std::sin(angle);
    // The direction down a column is the row direction turned by a quarter circle, which gives
    // (-sin, cos) up to rounding.
    const double c2 = std::cos(angle + kHalfPi), s2 = std::sin(angle + kHalfPi);
    const double fx = factors ? factors[0] : 1.0;
    const double fy = factors ? factors[1] : 1.0;
    TRotateSteps st;
    st.dXc = RotateToFixed(c * inv * fx, kRotateStepLimit);
    st.dYc = RotateToFixed(s * inv * fx, kRotateStepLimit);
    st.dXr = RotateToFixed(c2 * inv * fy, kRotateStepLimit);
    st.dYr = RotateToFixed(s2 * inv * fy, kRotateStepLimit);
    // Half the destination size, measured in source pixels and kept fractional, unlike the integer
    // halves of TSampledRotation: a width of 5 counts as 2.5 here.
    const double hx = -0.5 * W * fx * inv;
    const double hy = -0.5 * H * fy * inv;
    // With angle 0, scale 2, W = 100 and cx = 10, hx is -25 and offX is -15 x 65536. Column 50
    // then starts at 50 x 32768 + 16384 - 983040 = 671744, which is source position 10.25.
    st.offX = RotateToFixed(cx + c * hx - s * hy, kRotateOffsetLimit);
    st.offY = RotateToFixed(cy + c * hy + s * hx, kRotateOffsetLimit);
    return st;
}

// Source position of the centre of destination pixel (x, y); the same for every band split.
inline void RowStart(const TRotateSteps& st, int x, int y, int64_t& X, int64_t& Y)
{
    // The half steps move from the pixel's corner to its centre. Coordinates below 2^31 times
    // steps of at most 2^30 give two products below 2^61, and the offset is at most 2^61, so the
    // sum fits 64 bits. Clamping to 2^62 then leaves room for the steps along the row.
    X = ClampRotateStart(x * st.dXc + st.dXc / 2 + y * st.dXr + st.dXr / 2 + st.offX);
    Y = ClampRotateStart(x * st.dYc + st.dYc / 2 + y * st.dYr + st.dYr / 2 + st.offY);
}

// Source rows of a contiguous image: row r at base + r x width.
struct TDirectRows {
    // The stride counts pixels, not bytes, and its type keeps the row product out of int
    // arithmetic.
    const uint32_t* base;
    ptrdiff_t stride;
    const uint32_t* Row(int r) const { return base + r * stride; }
};

// Source rows of any other image, looked up once per draw.
struct TTableRows {
    // Borrowed from DrawRotatedRows, which keeps the table alive until the rows are drawn.
    const uint32_t* const* rows;
    const uint32_t* Row(int r) const { return rows[r]; }
};

// Blends one 8-bit channel and puts it back at its place. The weights must add up to 255, which
// keeps the sum at or below 65025 before R8.
inline uint32_t MixChannel(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t w00, uint32_t w10,
                           uint32_t w01, uint32_t w11, int shift)
{
    const uint32_t sum = w00 * ((p00 >> shift) & 255) + w10 * ((p10 >> shift) & 255) +
                         w01 * ((p01 >> shift) & 255) + w11 * ((p11 >> shift) & 255);
    return R8(sum) << shift;
}

// Copies whole pixels, top byte included. Destination pixels that map outside the source keep
// their value, whereas the bilinear form sets them to 0.
template <class TRows>
void DrawRowsNearest(CImage32& dst, const TRows& src, int srcW, int srcH, const TRotateSteps& st, const TRect& r,
                     int rowBegin, int rowEnd)
{
    for (int y = rowBegin; y < rowEnd; ++y) {
        uint32_t* d = dst.PixelAddress(r.x, y);
        if (!d)
            continue;
        int64_t X, Y;
        RowStart(st, r.x, y, X, Y);
        for (int i = 0; i < r.w; ++i, X += st.dXc, Y += st.dYc) {
            // The right shift rounds down, so a position just left of 0 becomes -1 and not 0. Cast
            // to unsigned, a negative index turns into a huge number, and one comparison covers
            // both edges.
            const int64_t xi = X >> 16, yi = Y >> 16;
            if (uint64_t(xi) < uint64_t(srcW) && uint64_t(yi) < uint64_t(srcH))
                d[i] = src.Row(int(yi))[xi];
        }
    }
}

// The 2 x 2 block around the sample point, clamped to the source's edge; 0 where the point is off the source.
template <class TRows>
void DrawRowsBilinear(CImage32& dst, const TRows& src, int srcW, int srcH, const TRotateSteps& st, const TRect& r,
                      int rowBegin, int rowEnd)
{
    const int lastX = srcW - 1, lastY = srcH - 1;
    for (int y = rowBegin; y < rowEnd; ++y) {
        uint32_t* d = dst.PixelAddress(r.x, y);
        if (!d)
            continue;
        int64_t X, Y;
        RowStart(st, r.x, y, X, Y);
        for (int i = 0; i < r.w; ++i, X += st.dXc, Y += st.dYc) {
            // The test uses the unshifted position, before the half pixel is taken off, so the
            // outer half of an edge pixel still counts as inside.
            if (uint64_t(X >> 16) >= uint64_t(srcW) || uint64_t(Y >> 16) >= uint64_t(srcH)) {
                d[i] = 0;
                continue;
            }
            // Relative to pixel centres: -1 .. size - 1.
            const int64_t bx = X - 32768, by = Y - 32768;
            const int xi = int(bx >> 16), yi = int(by >> 16);
            // At X = 0.25 the centred position is -0.25 and xi is -1, so x0 and x1 both become 0
            // and the edge column is repeated. In a source one pixel wide both are 0 throughout.
            const int x0 = xi < 0 ? 0 : xi, x1 = xi < lastX ? xi + 1 : lastX;
            const uint32_t* row0 = src.Row(yi < 0 ? 0 : yi);
            const uint32_t* row1 = src.Row(yi < lastY ? yi + 1 : lastY);
            const uint32_t p00 = row0[x0], p10 = row0[x1], p01 = row1[x0], p11 = row1[x1];
            // A flat block needs no weights, and its pixel is stored unchanged.
            if (p00 == p10 && p00 == p01 && p00 == p11) {
                d[i] = p00;
                continue;
            }
            // The top 8 bits of the fraction. For negative positions they match the rounded-down
            // index: -0.25 gives index -1 and fraction 192.
            const uint32_t fx = uint32_t(bx >> 8) & 255, fy = uint32_t(by >> 8) & 255;
            const uint32_t w00 = ((256 - fx) * (255 - fy)) >> 8;
            const uint32_t w10 = ((fx + 1) * (255 - fy)) >> 8;
            const uint32_t w01 = ((256 - fx) * fy) >> 8;
            // The last weight takes the rounding remainder, so the four add up to exactly 255.
            // With fx = fy = 128 they are 63, 63, 64 and 65. The other three never exceed 255
            // together, so the subtraction can't wrap.
            const uint32_t w11 = 255 - w00 - w10 - w01;
            // The top byte is not interpolated but set to 255.
            d[i] = 0xFF000000u | MixChannel(p00, p10, p01, p11, w00, w10, w01, w11, 16) |
                   MixChannel(p00, p10, p01, p11, w00, w10, w01, w11, 8) |
                   MixChannel(p00, p10, p01, p11, w00, w10, w01, w11, 0);
        }
    }
}

// Chooses the filter once per call, which keeps the test out of the pixel loops.
template <class TRows>
void DrawRows(CImage32& dst, const TRows& src, int srcW, int srcH, const TRotateSteps& st, bool bilinear,
              const TRect& r, int rowBegin, int rowEnd)
{
    if (bilinear)
        DrawRowsBilinear(dst, src, srcW, srcH, st, r, rowBegin, rowEnd);
    else
        DrawRowsNearest(dst, src, srcW, srcH, st, r, rowBegin, rowEnd);
}

// Rows rowBegin .. rowEnd - 1 of the clipped rectangle r. The source must not be the destination.
void DrawRotatedRows(CImage32& dst, const CImage32& src, double angle, double scale, bool bilinear,
                     const double* factors, const TRect& r, int rowBegin, int rowEnd, int cx, int cy)
{
    const int srcW = src.Width(), srcH = src.Height();
    // An empty source leaves the destination alone, in the bilinear form too.
    if (srcW <= 0 || srcH <= 0 || rowBegin >= rowEnd)
        return;
    // Takes the size of the whole destination, not of r, so the rectangle only selects pixels and
    // doesn't move the picture.
    const TRotateSteps st = MakeSteps(angle, scale, factors, dst.Width(), dst.Height(), cx, cy);
    if (src.IsContiguous()) {
        if (!src.Data())
            return;
        DrawRows(dst, TDirectRows{src.Data(), srcW}, srcW, srcH, st, bilinear, r, rowBegin, rowEnd);
        return;
    }
    // Built anew in each call, so parallel bands share no table. When memory runs out the rows
    // stay undrawn and nothing is thrown.
    std::unique_ptr<const uint32_t*[]> rows(new (std::nothrow) const uint32_t*[size_t(srcH)]);
    if (!rows)
        return;
    for (int i = 0; i < srcH; ++i) {
        // The table is completed before drawing starts, so a missing row ends the call with no
        // pixel changed.
        rows[i] = src.PixelAddressUnchecked(0, i);
        if (!rows[i])
            return;
    }
    DrawRows(dst, TTableRows{rows.get()}, srcW, srcH, st, bilinear, r, rowBegin, rowEnd);
}

// A source that is the destination itself is drawn from a copy, so every pixel reads the untouched image.
bool SameImage(const CImage32& a, const CImage32& b) { return &a == &b; }
// The copy constructor returns no result, so its success is judged by the size of the copy.
bool IsFullCopy(const CImage32& copy, const CImage32& src)
{
    return copy.Width() == src.Width() && copy.Height() == src.Height();
}

}  // namespace

void CImage32::DrawRotated(const CImage32& src, double angle, double scale, bool bilinear, const double* factors,
                           int cx, int cy)
{
    DrawRotatedRect(src, angle, scale, bilinear, factors, 0, 0, Width(), Height(), cx, cy);
}

void CImage32::DrawRotatedRect(const CImage32& src, double angle, double scale, bool bilinear,
                               const double* factors, int x, int y, int w, int h, int cx, int cy)
{
    if (!IsRotationDrawable(angle, scale, factors))
        return;
    TRect r;
    if (!NormalizeRotateRect(Size(), x, y, w, h, r))
        return;
    if (SameImage(src, *this)) {
        const CImage32 copy(src);
        if (IsFullCopy(copy, src))
            DrawRotatedRows(*this, copy, angle, scale, bilinear, factors, r, r.y, r.y + r.h, cx, cy);
        return;
    }
    DrawRotatedRows(*this, src, angle, scale, bilinear, factors, r, r.y, r.y + r.h, cx, cy);
}

void CImage32::DrawRotatedParallel(const CImage32& src, double angle, double scale, bool bilinear,
                                   const double* factors, int cx, int cy)
{
    DrawRotatedRectParallel(src, angle, scale, bilinear, factors, 0, 0, Width(), Height(), cx, cy);
}

void CImage32::DrawRotatedRectParallel(const CImage32& src, double angle, double scale, bool bilinear,
                                       const double* factors, int x, int y, int w, int h, int cx, int cy)
{
    if (!IsRotationDrawable(angle, scale, factors))
        return;
    // Bands come from the normalised, clipped rectangle, so a negative height draws what the serial form does.
    TRect r;
    if (!NormalizeRotateRect(Size(), x, y, w, h, r))
        return;
    if (SameImage(src, *this)) {
        // The second call sees a different source object and goes on to the bands. Its rectangle
        // is already clipped and passes through unchanged. The jobs point at this local copy, so
        // the run must be finished before the block ends.
        const CImage32 copy(src);
        if (IsFullCopy(copy, src))
            DrawRotatedRectParallel(copy, angle, scale, bilinear, factors, r.x, r.y, r.w, r.h, cx, cy);
        return;
    }
    const int n = GetMaxThreadCount();
    // Rounds up, so n bands cover all rows: 10 rows on 4 threads give bands of 3, 3, 3 and 1. With
    // 2 rows the band is 1 and the last two jobs find nothing to do. The 64-bit sum can't overflow
    // for large heights, and n must be at least 1.
    const int band = int((int64_t(r.h) + n - 1) / n);
    std::vector<TRotateBandJob> jobs;
    jobs.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        jobs.push_back(TRotateBandJob{this, &src, band, i, angle, scale, bilinear, factors, r.x, r.y, r.w, r.h,
                                      cx, cy});
    RunRotateBandJobs(jobs);
}

void RunRotateBandJobs(std::vector<TRotateBandJob>& jobs)
{
    // The runner takes untyped pointers into jobs, so that vector must not grow or go away during
    // the run.
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (TRotateBandJob& job : jobs)
        list.push_back(&job);
    CParallelRunner runner(DrawRotatedBandTask);
    runner.Run(list);
}

void DrawRotatedBandTask(void* param)
{
    const auto* job = static_cast<const TRotateBandJob*>(static_cast<TParallelFuncParam*>(param)->task);
    if (!job || !job->destination || !job->source || job->band <= 0 || job->index < 0)
        return;
    // The job is checked again from its own fields, because this function can be called with
    // records built elsewhere.
    if (!IsRotationDrawable(job->angle, job->scale, job->factors))
        return;
    CImage32& dst = *job->destination;
    TRect r;
    if (!NormalizeRotateRect(dst.Size(), job->x, job->y, job->w, job->h, r))
        return;
    // Counted from the clipped top row in 64 bits, since index x band may exceed an int. With r.y
    // = 5, r.h = 10 and band = 3, index 3 starts at 14 and its end is cut from 17 to 15, leaving
    // one row; index 4 starts at 17 and returns.
    const int64_t first = int64_t(r.y) + int64_t(job->index) * job->band;
    const int64_t end = std::min(first + job->band, int64_t(r.y) + r.h);
    if (first >= end)
        return;
    // Bands with different indexes write separate rows and only read the shared source, so they
    // need no lock.
    DrawRotatedRows(dst, *job->source, job->angle, job->scale, job->bilinear, job->factors, r, int(first),
                    int(end), job->cx, job->cy);
}

}  // namespace koru
