#include "tools/gradient_shape.h"

#include "core/util/numeric.h"

#include <cmath>

namespace {

constexpr double kShapeTwoPi = 6.283185307179586;

// Truncated toward zero, held well inside 64 bits (NaN gives 0).
int64_t ShapeTrunc64(double v)
{
    constexpr double kLimit = 4.0e18;
    if (!(v == v))
        return 0;
    return v >= kLimit ? int64_t(kLimit) : (v <= -kLimit ? -int64_t(kLimit) : int64_t(v));
}

int64_t ShapeAbs(int64_t v) { return v < 0 ? -v : v; }

int ShapeChannelDistance(uint64_t a, uint64_t b, int shift, uint64_t mask)
{
    const int64_t x = int64_t(a >> shift & mask), y = int64_t(b >> shift & mask);
    return int(x > y ? x - y : y - x);
}

// The antialiased colour over a table of 8-bit (bits 8) or 16-bit (bits 16) channels.
template <typename T, int Bits>
T ShapeSampleAA(const TGradientShape& shape, const TGradientAxis& g, const T* table, int x, int y)
{
    constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
    const T c00 = table[shape.EvaluateAt(g, x, y)];
    const T c10 = table[shape.EvaluateAt(g, x + 1.0, y)];
    const T c01 = table[shape.EvaluateAt(g, x, y + 1.0)];
    const T c11 = table[shape.EvaluateAt(g, x + 1.0, y + 1.0)];
    if (c00 == c10 && c00 == c01 && c00 == c11)
        return c00;
    bool smooth = true;
    for (int c = 0; c < 4 && smooth; ++c) {
        const int shift = c * Bits;
        smooth = ShapeChannelDistance(c10, c00, shift, mask) + ShapeChannelDistance(c01, c00, shift, mask) +
                     ShapeChannelDistance(c11, c00, shift, mask) <=
                 16;
    }
    if (smooth)
        return c00;
    uint64_t sumA = 0, sum[3] = {0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const uint64_t p = table[shape.EvaluateAt(g, x + j * 0.1, y + i * 0.1)];
            const uint64_t a = p >> (3 * Bits) & mask;
            sumA += a;
            for (int c = 0; c < 3; ++c)
                sum[c] += (p >> (c * Bits) & mask) * a;
        }
    }
    if (sumA == 0)
        return 0;
    uint64_t out = (sumA / 100) << (3 * Bits);
    for (int c = 0; c < 3; ++c)
        out |= (sum[c] / sumA) << (c * Bits);
    return T(out);
}

}  // namespace

int ApplyGradientSpread(int64_t t, int32_t spread)
{
    if (spread == kGradientRepeat)
        return int(uint64_t(t) & 0xFFFF);
    if (spread == kGradientReflect) {
        const int64_t u = ShapeAbs(t);
        const int r = int(u & 0xFFFF);
        return (u >> 16) & 1 ? 65535 - r : r;
    }
    return t < 0 ? 0 : (t > 65535 ? 65535 : int(t));
}

int64_t TGradientShape::RawIndexAt(const TGradientAxis& g, double x, double y) const
{
    switch (type) {
    case kGradientLinear:
        return ShapeTrunc64(g.ParameterAt(x, y) * 65535.0);
    case kGradientRadial: {
        const double dx = x - g.x1, dy = y - g.y1;
        const double s2 = dx * dx + dy * dy;
        return s2 == 0.0 ? 0 : ShapeTrunc64(std::sqrt(s2) * 65535.0 / g.length);
    }
    case kGradientConic: {
        double phi = Atan2Safe(y - g.y1, x - g.x1) - g.angle;
        if (phi < 0)
            phi += kShapeTwoPi;
        if (phi >= kShapeTwoPi)
            phi -= kShapeTwoPi;
        return ShapeTrunc64(phi * 65535.0 / kShapeTwoPi);
    }
    default:
        return 0;
    }
}

int TGradientShape::EvaluateAt(const TGradientAxis& g, double x, double y) const
{
    return ApplyGradientSpread(RawIndexAt(g, x, y), spread);
}

uint32_t TGradientShape::SampleAA32(const TGradientAxis& g, const uint32_t* table, int x, int y) const
{
    return ShapeSampleAA<uint32_t, 8>(*this, g, table, x, y);
}

uint64_t TGradientShape::SampleAA64(const TGradientAxis& g, const uint64_t* table, int x, int y) const
{
    return ShapeSampleAA<uint64_t, 16>(*this, g, table, x, y);
}

TGradientLinearFixed::TGradientLinearFixed(const TGradientAxis& g)
    : A(ShapeTrunc64(g.a * 65536.0)), B(ShapeTrunc64(g.b * 65536.0)), C(ShapeTrunc64(g.c * 65536.0))
{
}

int GradientLinearAmount8(int64_t v, int32_t spread)
{
    int64_t k = v >> 8;
    if (spread == kGradientRepeat)
        return int(k & 255);
    if (spread == kGradientReflect) {
        if (v < 0)
            k = -k;
        const int low = int(k & 255);
        return (k >> 8) & 1 ? 255 - low : low;
    }
    return v < 0 ? 0 : (v > 65279 ? 255 : int(k));
}

int GradientLinearAmount16(int64_t v, int32_t spread)
{
    if (spread == kGradientRepeat)
        return int(v & 65535);
    if (spread == kGradientReflect) {
        const int64_t u = ShapeAbs(v);
        const int low = int(u & 65535);
        return (u >> 16) & 1 ? 65535 - low : low;
    }
    return v < 0 ? 0 : (v > 65534 ? 65535 : int(v));
}

CGradientRadialFixed::CGradientRadialFixed(const TGradientAxis& g, int maximum)
    : m_cx(ShapeTrunc64(g.x1)),
      m_cy(ShapeTrunc64(g.y1)),
      m_d2(ShapeTrunc64(g.squaredLength) > 0 ? ShapeTrunc64(g.squaredLength) : 1),
      m_length(g.length),
      m_maximum(maximum)
{
}

int CGradientRadialFixed::AmountAt(int x, int y, int32_t spread) const
{
    const int64_t dx = x - m_cx, dy = y - m_cy;
    const int64_t s2 = dx * dx + dy * dy;
    if (spread == kGradientRepeat || spread == kGradientReflect) {
        const int64_t d = s2 == 0 ? 0 : ShapeTrunc64(std::sqrt(double(s2)) * double(m_maximum) / m_length);
        const int64_t period = m_maximum + 1;
        const int64_t low = d % period;
        if (spread == kGradientRepeat)
            return int(low);
        return (d / period) & 1 ? int(m_maximum - low) : int(low);
    }
    return s2 < m_d2 ? int(s2 * m_maximum / m_d2) : int(m_maximum);
}
