/*
 * Stateless conversions between physical lengths and pixels, angle helpers, and integer arithmetic
 * for percentages, tiles and padded rows. Lengths go through inches, at 2.54 cm or 25.4 mm each.
 * Doubles that become int pass through TruncToInt, directly or by way of RoundHalfAway, so NaN and
 * out-of-range values have a defined result.
 */
#include "core/util/numeric.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kTileSize = 128;


// Rounding half away from zero, clamped like TruncToInt.
int RoundHalfAway(double x)
{
    if (std::isnan(x))
        return 0;
    // The fraction is compared with 0.5 instead of adding 0.5 to x, since 0.49999999999999994 +
    // 0.5 is 1.0 in double. -2.5 gives -3.
    const double t = std::trunc(x);
    double r = t;
    if (x >= 0 && x - t >= 0.5)
        r = t + 1;
    else if (x < 0 && t - x >= 0.5)
        r = t - 1;
    return TruncToInt(r);
}

}  // namespace

double CmToPixels(double value, int dpi)
{
    return dpi * value / 2.54;
}

int CmToPixelsInt(double value, int dpi)
{
    return TruncToInt(CmToPixels(value, dpi));
}

double MmToPixels(double value, int dpi)
{
    return dpi * value / 25.4;
}

double InchToPixels(double value, int dpi)
{
    return dpi * value;
}

int InchToPixelsInt(double value, int dpi)
{
    return TruncToInt(InchToPixels(value, dpi));
}

double PixelsToCm(double value, int dpi)
{
    return dpi == 0 ? 0.0 : value * 2.54 / dpi;
}

double PixelsToMm(double value, int dpi)
{
    return dpi == 0 ? 0.0 : value * 25.4 / dpi;
}

double PixelsToInch(double value, int dpi)
{
    return dpi == 0 ? 0.0 : value / dpi;
}

int DpiToPixelsPerMeter(int dpi)
{
    return RoundHalfAway(dpi * 100.0 / 2.54);
}

double DegToRad(double deg)
{
    return deg / 360.0 * 2.0 * kPi;
}

double RadToDeg(double rad)
{
    return rad / (2.0 * kPi) * 360.0;
}

double StepAngle(int i, int n)
{
    return i * 2.0 * kPi / n;
}

double Atan2Safe(double y, double x)
{
    // Also catches -0.0, where std::atan2(0.0, -0.0) would give pi instead of 0.
    if (x == 0)
        return y > 0 ? kPi / 2 : y < 0 ? -kPi / 2 : 0.0;
    return std::atan2(y, x);
}

int PercentToByte(double p)
{
    // 50 gives 127.5, so 128; ByteToPercent turns 128 back into 50.
    const int v = RoundHalfAway(p * 255.0 / 100.0);
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

int ByteToPercent(double b)
{
    const int v = RoundHalfAway(b * 100.0 / 255.0);
    return v < 0 ? 0 : v > 100 ? 100 : v;
}

uint32_t PositiveModulo(int32_t a, uint32_t m)
{
    if (m == 0)
        return 0;
    if (a >= 0)
        return uint32_t(a) % m;
    // Widened before negating, since -INT32_MIN does not fit in 32 bits. For a = -3, m = 5: 5 - 3
    // = 2.
    const uint32_t r = uint32_t(-int64_t(a)) % m;
    return r == 0 ? 0 : m - r;
}

bool IsPowerOfTwo(uint32_t v)
{
    return (v & (v - 1)) == 0;
}

bool IsTileAligned(int32_t x, int32_t y)
{
    return x % kTileSize == 0 && y % kTileSize == 0;
}

void GetPaddedRowBytes(int32_t bits, int32_t& bytes, int32_t& padBits)
{
    if (bits <= 0) {
        bytes = 0;
        padBits = 0;
        return;
    }
    // 64-bit, so adding 31 cannot overflow. 33 bits give 8 bytes and 31 padding bits.
    bytes = int32_t((int64_t(bits) + 31) / 32 * 4);
    padBits = bits % 32 == 0 ? 0 : 32 - bits % 32;
}

double Normalize2(double v[2])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length > 0) {
        v[0] /= length;
        v[1] /= length;
    }
    return length;
}

int TruncToInt(double x)
{
    if (std::isnan(x))
        return 0;
    // Both limits are checked before the cast, which is undefined for values outside int.
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(x);
}
