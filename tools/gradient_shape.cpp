/*
 * Turns pixel positions into gradient amounts by two separate routes. The table route works in
 * doubles: RawIndexAt gives an unbounded 64-bit parameter for the shape's type,
 * ApplyGradientSpread folds it into 0..65535, and the antialiased samplers look up the four corner
 * colours and resample the pixel only where these differ too much. The two-colour route folds
 * 16.16 linear values, or distances from a whole-pixel centre, straight into a mixing amount. The
 * axis passed in must already be set from a drag of non-zero length, because the radial code
 * divides by that length.
 */
#include "tools/gradient_shape.h"

#include "core/util/numeric.h"

#include <cmath>

namespace {

constexpr double kShapeTwoPi = 6.283185307179586;

// Truncated toward zero, held well inside 64 bits (NaN gives 0).
int64_t ShapeTrunc64(double v)
{
    // 2^63 is about 9.22e18, so a value held to this limit can be cast, and later negated by
    // ShapeAbs, without overflow.
    constexpr double kLimit = 4.0e18;
    // Only NaN differs from itself; it has to be caught here because casting it to an integer is
    // undefined.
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
T ShapeSampleAA(const TGradientShape& shape, const TGradientAxis& g, const T* table, int x, int y, const T c00,
                const T c10, const T c01, const T c11)
{
    constexpr uint64_t mask = (uint64_t(1) << Bits) - 1;
    if (c00 == c10 && c00 == c01 && c00 == c11)
        return c00;
    bool smooth = true;
    for (int c = 0; c < 4 && smooth; ++c) {
        const int shift = c * Bits;
        // The three corner distances are added per channel, so 5 + 5 + 6 still counts as smooth
        // and 5 + 6 + 6 does not. The limit is 16 for both depths, which makes it far stricter on
        // 16-bit channels.
        smooth = ShapeChannelDistance(c10, c00, shift, mask) + ShapeChannelDistance(c01, c00, shift, mask) +
                     ShapeChannelDistance(c11, c00, shift, mask) <=
                 16;
    }
    if (smooth)
        return c00;
    uint64_t sumA = 0, sum[3] = {0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // The samples lie at offsets 0 to 0.9 in both directions, each folded by the spread,
            // so a hard repeat edge inside the pixel is averaged.
            const uint64_t p = table[shape.EvaluateAt(g, x + j * 0.1, y + i * 0.1)];
            const uint64_t a = p >> (3 * Bits) & mask;
            sumA += a;
            for (int c = 0; c < 3; ++c)
                sum[c] += (p >> (c * Bits) & mask) * a;
        }
    }
    // With no alpha in any sample there is no colour to weight, and the division by sumA below
    // would be by zero.
    if (sumA == 0)
        return 0;
    // Alpha is averaged over all 100 samples but colour over the alpha sum. With 50 samples at
    // alpha 255 and 50 at 0, sumA is 12750: alpha becomes 127 and the colour stays that of the
    // opaque half.
    uint64_t out = (sumA / 100) << (3 * Bits);
    for (int c = 0; c < 3; ++c)
        out |= (sum[c] / sumA) << (c * Bits);
    return T(out);
}

}  // namespace

int ApplyGradientSpread(int64_t t, int32_t spread)
{
    // The low bits of the unsigned value wrap negatives correctly: -1 gives 65535, and 65536 gives
    // 0.
    if (spread == kGradientRepeat)
        return int(uint64_t(t) & 0xFFFF);
    if (spread == kGradientReflect) {
        // The ramp is mirrored about 0, so -1 gives 1. Bit 16 marks the odd periods: 65536 gives
        // 65535 and 65537 gives 65534.
        const int64_t u = ShapeAbs(t);
        const int r = int(u & 0xFFFF);
        return (u >> 16) & 1 ? 65535 - r : r;
    }
    // Any spread value other than repeat and reflect is treated as pad.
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
        // Brings the angle from the drag's direction into 0 up to a full turn with one correction
        // each way, which relies on the difference being less than a turn out. A quarter turn
        // backwards becomes three quarters, index 49151.
        double phi = Atan2Safe(y - g.y1, x - g.x1) - g.angle;
        if (phi < 0)
            phi += kShapeTwoPi;
        // Also catches a tiny negative angle, such as -1e-20, that rounds to exactly a full turn
        // when one is added; it becomes 0 instead of index 65535.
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
    return SampleAA32At(g, table, x, y, Evaluate(g, x, y), EvaluateAt(g, x + 1.0, y), EvaluateAt(g, x, y + 1.0),
                        EvaluateAt(g, x + 1.0, y + 1.0));
}

uint64_t TGradientShape::SampleAA64(const TGradientAxis& g, const uint64_t* table, int x, int y) const
{
    return SampleAA64At(g, table, x, y, Evaluate(g, x, y), EvaluateAt(g, x + 1.0, y), EvaluateAt(g, x, y + 1.0),
                        EvaluateAt(g, x + 1.0, y + 1.0));
}

// Takes corner indices that already went through the spread, since they index the table unchecked.
// A caller walking a row can pass one pixel's right-hand indices as the next pixel's left-hand
// ones.
uint32_t TGradientShape::SampleAA32At(const TGradientAxis& g, const uint32_t* table, int x, int y, int i00, int i10,
                                      int i01, int i11) const
{
    return ShapeSampleAA<uint32_t, 8>(*this, g, table, x, y, table[i00], table[i10], table[i01], table[i11]);
}

uint64_t TGradientShape::SampleAA64At(const TGradientAxis& g, const uint64_t* table, int x, int y, int i00, int i10,
                                      int i01, int i11) const
{
    return ShapeSampleAA<uint64_t, 16>(*this, g, table, x, y, table[i00], table[i10], table[i01], table[i11]);
}

TGradientLinearFixed::TGradientLinearFixed(const TGradientAxis& g)
    : A(ShapeTrunc64(g.a * 65536.0)), B(ShapeTrunc64(g.b * 65536.0)), C(ShapeTrunc64(g.c * 65536.0))
{
}

namespace {

template <int32_t kSpread>
int ShapeLinearAmount8Of(int64_t v)
{
    int64_t k = v >> 8;
    if constexpr (kSpread == kGradientRepeat) {
        return int(k & 255);
    } else if constexpr (kSpread == kGradientReflect) {
        // Negated after the shift, which rounds down, so -1 gives 1 while +1 gives 0. The 16-bit
        // version takes the magnitude of v itself.
        if (v < 0)
            k = -k;
        const int low = int(k & 255);
        return (k >> 8) & 1 ? 255 - low : low;
    } else {
        // 65280 is 255 * 256, so from there on the amount is 255; 65279 still gives 254.
        return v < 0 ? 0 : (v > 65279 ? 255 : int(k));
    }
}

template <int32_t kSpread>
int ShapeLinearAmount16Of(int64_t v)
{
    if constexpr (kSpread == kGradientRepeat) {
        return int(v & 65535);
    } else if constexpr (kSpread == kGradientReflect) {
        const int64_t u = ShapeAbs(v);
        const int low = int(u & 65535);
        return (u >> 16) & 1 ? 65535 - low : low;
    } else {
        return v < 0 ? 0 : (v > 65534 ? 65535 : int(v));
    }
}

template <int32_t kSpread, bool kWide>
void ShapeLinearAmountsOf(int64_t v, int64_t step, int n, int* out)
{
    // Adding the step in integers keeps the row exact: entry i is v + i * step with no drift.
    for (int i = 0; i < n; ++i, v += step)
        out[i] = kWide ? ShapeLinearAmount16Of<kSpread>(v) : ShapeLinearAmount8Of<kSpread>(v);
}

template <bool kWide>
void ShapeLinearAmounts(int64_t v, int64_t step, int n, int32_t spread, int* out)
{
    if (spread == kGradientRepeat)
        ShapeLinearAmountsOf<kGradientRepeat, kWide>(v, step, n, out);
    else if (spread == kGradientReflect)
        ShapeLinearAmountsOf<kGradientReflect, kWide>(v, step, n, out);
    else
        ShapeLinearAmountsOf<kGradientPad, kWide>(v, step, n, out);
}

}  // namespace

int GradientLinearAmount8(int64_t v, int32_t spread)
{
    // A single amount is a row of length one, so it cannot differ from the row functions' results.
    int out = 0;
    ShapeLinearAmounts<false>(v, 0, 1, spread, &out);
    return out;
}

int GradientLinearAmount16(int64_t v, int32_t spread)
{
    int out = 0;
    ShapeLinearAmounts<true>(v, 0, 1, spread, &out);
    return out;
}

void GradientLinearAmounts8(int64_t v, int64_t step, int n, int32_t spread, int* out)
{
    ShapeLinearAmounts<false>(v, step, n, spread, out);
}

void GradientLinearAmounts16(int64_t v, int64_t step, int n, int32_t spread, int* out)
{
    ShapeLinearAmounts<true>(v, step, n, spread, out);
}

// The squared length is kept at 1 or more because the pad case divides by it; repeat and reflect
// divide by the real length instead.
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
        // With maximum 255 the period is 256: a distance value of 300 leaves 44 in period 1, so
        // repeat gives 44 and reflect 211.
        const int64_t period = m_maximum + 1;
        const int64_t low = d % period;
        if (spread == kGradientRepeat)
            return int(low);
        return (d / period) & 1 ? int(m_maximum - low) : int(low);
    }
    // Pad grows with the squared distance and needs no root. At half of a length of 100 with
    // maximum 255 it gives 2500 * 255 / 10000 = 63, where repeat gives 127.
    return s2 < m_d2 ? int(s2 * m_maximum / m_d2) : int(m_maximum);
}

void CGradientRadialFixed::AmountsRow(int x, int y, int n, int32_t spread, int* out) const
{
    for (int i = 0; i < n; ++i)
        out[i] = AmountAt(x + i, y, spread);
}

void TGradientShape::EvaluateRow(const TGradientAxis& g, int x, int y, int n, int* out) const
{
    // Every pixel is evaluated from its own position, so a row entry equals Evaluate for that
    // pixel.
    for (int i = 0; i < n; ++i)
        out[i] = EvaluateAt(g, x + i, y);
}
