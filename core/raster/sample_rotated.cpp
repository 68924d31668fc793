// The rotated, scaled resample of CImage8 and CImage32: one template, 16.16 positions stepped in 64 bits.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/image/image.h"
#include "core/image/rect.h"

namespace koru {
namespace {

// A 16.16 value that fits an int, or false.
inline bool ToInt(int64_t v, int& out)
{
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = int(v);
    return true;
}

inline int64_t Fixed(double v)
{
    // Truncation toward zero; values beyond any image saturate (they read as outside).
    if (!(std::fabs(v) < 9.0e15))
        return v > 0 ? int64_t(1) << 60 : -(int64_t(1) << 60);
    return int64_t(v);
}

template <class TImage, class TPixel>
void SampleRotatedImpl(TImage& dst, const TImage& src, double angle, double scale, int kind, int x, int y, int w,
                       int h, double srcCx, double srcCy, double hx, double hy)
{
    if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(angle) || kind < 0 || kind > 2)
        return;
    NormalizeRectSize(x, y, w, h);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = int(std::min<int64_t>(int64_t(x) + w, dst.Width()));
    const int y1 = int(std::min<int64_t>(int64_t(y) + h, dst.Height()));
    if (x0 >= x1 || y0 >= y1 || src.Width() <= 0 || src.Height() <= 0)
        return;
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 / scale;
    const int W2 = dst.Width() / 2, H2 = dst.Height() / 2;
    const double ox = srcCx + 0.5 + c * hx - s * hy, oy = srcCy + 0.5 + s * hx + c * hy;
    const double dx0 = double(x0 - W2);
    const int64_t stepXx = Fixed(k * c * 65536.0), stepXy = Fixed(k * s * 65536.0);
    const int64_t sw = src.Width(), sh = src.Height();
    const double n = double(x1 - x0);
    for (int py = y0; py < y1; ++py) {
        // Each row's start from the formula, so that a band of rows gives the same pixels as the whole.
        const double dy = double(py - H2);
        const int64_t rowX = Fixed((ox + k * (c * dx0 - s * dy)) * 65536.0);
        const int64_t rowY = Fixed((oy + k * (s * dx0 + c * dy)) * 65536.0);
        // A row whose walk would leave 64 bits has every pixel beyond any source but possibly one; such
        // rows (absurd scales) are walked in doubles.
        const bool exact = std::fabs(double(rowX)) + n * std::fabs(double(stepXx)) < 4.0e18 &&
                           std::fabs(double(rowY)) + n * std::fabs(double(stepXy)) < 4.0e18 &&
                           std::fabs(double(rowX)) < 8.0e15 && std::fabs(double(rowY)) < 8.0e15;
        TPixel* out = dst.PixelAt(0, py);
        int64_t fx = rowX, fy = rowY;
        for (int px = x0; px < x1; ++px, fx += exact ? stepXx : 0, fy += exact ? stepXy : 0) {
            if (!exact) {
                const double ddx = double(px - W2);
                fx = Fixed((ox + k * (c * ddx - s * dy)) * 65536.0);
                fy = Fixed((oy + k * (s * ddx + c * dy)) * 65536.0);
                if (std::fabs(double(fx)) >= 8.0e15 || std::fabs(double(fy)) >= 8.0e15)
                    continue;
            }
            if (kind == 0) {
                const int64_t ix = fx >> 16, iy = fy >> 16;
                if (ix >= 0 && iy >= 0 && ix < sw && iy < sh)
                    out[px] = *src.PixelAtUnchecked(int(ix), int(iy));
                continue;
            }
            int ifx, ify;
            if (!ToInt(fx, ifx) || !ToInt(fy, ify))
                continue;
            TPixel v = 0;
            if (kind == 1) {
                if (src.SampleBilinear(ifx, ify, &v))
                    out[px] = v;
            } else {
                src.SampleBicubic(ifx, ify, &v, false);
                out[px] = v;
            }
        }
    }
}

}  // namespace

void CImage8::SampleRotated(const CImage8& src, double angle, double scale, int kind, const double* /*perAxisScale*/,
                            int x, int y, int w, int h, double srcCx, double srcCy, double shiftX, double shiftY)
{
    SampleRotatedImpl<CImage8, uint8_t>(*this, src, angle, scale, kind, x, y, w, h, srcCx, srcCy, shiftX, shiftY);
}

void CImage32::SampleRotated(const CImage32& src, double angle, double scale, int kind,
                             const double* /*perAxisScale*/, int x, int y, int w, int h, double srcCx, double srcCy,
                             double shiftX, double shiftY)
{
    SampleRotatedImpl<CImage32, uint32_t>(*this, src, angle, scale, kind, x, y, w, h, srcCx, srcCy, shiftX, shiftY);
}

}  // namespace koru
