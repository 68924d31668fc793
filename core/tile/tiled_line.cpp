// Aliased one- and two-pixel lines into tiled colour images.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// trunc(v) when that lies in [0, size), else -1 (which the pixel writes ignore). A minor coordinate can
// stay far outside the image, or turn NaN, after the major-axis clip; this keeps it from reaching int.
inline int PixelIndex(double v, int size) { return v > -1.0 && v < double(size) ? int(v) : -1; }

}  // namespace

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::DrawLine(double x0, double y0, double x1, double y1, uint32_t colour,
                                             uint8_t opacity)
{
    static_assert(std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage1>,
                  "one-pixel lines are drawn into 32- and 1-bit images");
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false, xMajor = false;
    if (!ClipLineToRect(x0, y0, x1, y1, TRect(m_width, m_height), swapped, xMajor))
        return false;

    // The major coordinates now lie in [0, size]: the count is at most size + 1.
    if (xMajor) {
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
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false, xMajor = false;
    if (!ClipLineToRect(x0, y0, x1, y1, TRect(m_width, m_height), swapped, xMajor))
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
    const auto put = [&](int64_t major, int64_t minorPixel, int64_t opacity) {
        if (major < 0 || minorPixel < 0 || major > INT32_MAX || minorPixel > INT32_MAX)
            return;
        const int x = int(xMajor ? major : minorPixel), y = int(xMajor ? minorPixel : major);
        if constexpr (std::is_same_v<TImage, CImage32>)
            BlendPixel(x, y, colour, int(opacity));
        else
            LerpPixel(x, y, colour, int(opacity));
    };
    for (int64_t i = 0; i < steps; ++i) {
        const int64_t major = major0 + i;
        const int64_t f = (minor >> 8) & 255, a = alpha >> 16;
        put(major, minor >> 16, (255 - f) * a / 255);
        put(major, (minor >> 16) + 1, f * a / 255);
        minor += slope;
        alpha += alphaStep;
    }
    return true;
}

template bool CImageTile32::DrawLine(double, double, double, double, uint32_t, uint8_t);
template bool CImageTile1::DrawLine(double, double, double, double, uint32_t, uint8_t);
template bool CImageTile32::DrawLineAA(double, double, uint8_t, double, double, uint8_t, uint32_t);
template bool CImageTile8::DrawLineAA(double, double, uint8_t, double, double, uint8_t, uint8_t);
template void CImageTile32::DrawLineDouble(double, double, double, double, uint32_t, uint8_t);

}  // namespace koru
