// Aliased one- and two-pixel lines into tiled colour images.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/image/rect.h"
#include "core/raster/line_aa.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// trunc(v) when that lies in [0, size), else -1 (which the pixel writes ignore). A minor coordinate can
// stay far outside the image, or turn NaN, after the major-axis clip; this keeps it from reaching int.
inline int PixelIndex(double v, int size) { return v > -1.0 && v < double(size) ? int(v) : -1; }

}  // namespace

// Clips the line to the image, then takes one step per pixel along the longer axis and adds the
// slope to the other coordinate, so a steep line leaves no gaps between rows. False means a
// coordinate was not finite or the clip left nothing; true does not promise that a pixel changed.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::DrawLine(double x0, double y0, double x1, double y1, uint32_t colour,
                                             uint8_t opacity)
{
    static_assert(std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage1>,
                  "one-pixel lines are drawn into 32- and 1-bit images");
    // Checked before the clip because converting a NaN or infinity to an integer further down
    // would be undefined.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false, xMajor = false;
    // The clip rewrites the end points in place and picks the axis. The loops below count upwards,
    // so they rely on ascending major coordinates: with x0 = 10 and x1 = 5, n would be -4 and
    // nothing would be drawn.
    if (!ClipLineToRect(x0, y0, x1, y1, TRect(m_width, m_height), swapped, xMajor))
        return false;

    // The major coordinates now lie in [0, size]: the count is at most size + 1.
    if (xMajor) {
        // A line clipped to a single point would divide 0 by 0, hence the fixed slope of 0. For
        // (2, 1) to (6, 3) the slope is 0.5, xs is 2 and n is 5, which gives the pixels (2, 1),
        // (3, 2), (4, 2), (5, 3) and (6, 3).
        const double slope = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
        const int64_t xs = int64_t(x0 + 0.5);
        const int64_t n = int64_t(x1) - int64_t(x0) + 1;
        double y = y0;
        for (int64_t i = 0; i < n; ++i) {
            BlendPixel(int(xs + i), PixelIndex(y + 0.5, m_height), Value(colour), opacity);
            y += slope;
        }
    } else {
        const double slope = y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
        const int64_t ys = int64_t(y0 + 0.5);
        const int64_t n = int64_t(y1) - int64_t(y0) + 1;
        double x = x0;
        for (int64_t i = 0; i < n; ++i) {
            BlendPixel(PixelIndex(x + 0.5, m_width), int(ys + i), Value(colour), opacity);
            x += slope;
        }
    }
    return true;
}

// Draws the line twice, the second time moved one pixel across its longer axis: (0, 0) to (10, 4)
// is repeated as (0, 1) to (10, 5). An exact diagonal moves in x. Each line is clipped on its own
// and the results are dropped, so one may be missing at an image edge while the other is drawn.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::DrawLineDouble(double x0, double y0, double x1, double y1, uint32_t colour,
                                                   uint8_t opacity)
{
    DrawLine(x0, y0, x1, y1, colour, opacity);
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        DrawLine(x0, y0 + 1, x1, y1 + 1, colour, opacity);
    else
        DrawLine(x0 + 1, y0, x1 + 1, y1, colour, opacity);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::DrawLineAA(double x0, double y0, uint8_t alpha0, double x1, double y1,
                                               uint8_t alpha1, Value colour)
{
    static_assert(std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage8>,
                  "antialiased lines are drawn into 32- and 8-bit images");
    return WalkLineAA(x0, y0, alpha0, x1, y1, alpha1, TRect(m_width, m_height),
                      [&](int64_t x, int64_t y, int64_t opacity) {
                          // The walker hands over 64-bit coordinates. Without this test the cast
                          // to int could wrap, and an x of 4294967296 would land in column 0.
                          if (x < 0 || y < 0 || x > INT32_MAX || y > INT32_MAX)
                              return;
                          if constexpr (std::is_same_v<TImage, CImage32>)
                              BlendPixel(int(x), int(y), colour, int(opacity));
                          else
                              LerpPixel(int(x), int(y), colour, int(opacity));
                      });
}

// The members are defined in this source file, so other files can link just the versions
// instantiated here. A further image type needs a line here and, for DrawLine and DrawLineAA, a
// wider static_assert.
template bool CImageTile32::DrawLine(double, double, double, double, uint32_t, uint8_t);
template bool CImageTile1::DrawLine(double, double, double, double, uint32_t, uint8_t);
template bool CImageTile32::DrawLineAA(double, double, uint8_t, double, double, uint8_t, uint32_t);
template bool CImageTile8::DrawLineAA(double, double, uint8_t, double, double, uint8_t, uint8_t);
template void CImageTile32::DrawLineDouble(double, double, double, double, uint32_t, uint8_t);

}  // namespace koru
