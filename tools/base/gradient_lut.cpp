/*
 * Bakes a gradient's stops into a 65,536-entry colour table, with one templated builder serving
 * both channel widths. The public methods check the table's width, then the builder resolves the
 * stops to integer channels, fills the index range between neighbouring stops along the left
 * stop's curve, and pads both ends. Hue rotation runs on each range as it is filled; repetition
 * comes last, because it squeezes the finished run in place.
 */
#include "tools/base/gradient_lut.h"

#include "core/image/pixel_helpers.h"
#include "core/util/color_convert.h"
#include "tools/base/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kLutLast = CGradientLut::kSize - 1;

struct TLutTraits8 {
    using TEntry = uint32_t;
    static constexpr int kBits = 8;
    static constexpr int64_t kMax = 255;
    static TEntry Widen(uint32_t c) { return c; }
};

struct TLutTraits16 {
    using TEntry = uint64_t;
    static constexpr int kBits = 16;
    static constexpr int64_t kMax = 65535;
    static TEntry Widen(uint32_t c) { return koru::Pixel32To64(&c); }
};

// A position held to 0..1, NaN as 0.
double LutClampUnit(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

int LutIndexOf(double position) { return int(LutClampUnit(position) * 65535.0); }

// Channels B, G, R, A of a stop as its kind shows it.
template <typename Traits>
void LutStopChannels(const TGradientStop& s, uint32_t fore, uint32_t back, int64_t out[4])
{
    // The opacity replaces the alpha of a fore or back stop but scales the alpha of a kStopSpec
    // one: at 0.5 in 8 bits, the first gets 127, while a colour alpha of 200 becomes 100. Other
    // kinds keep the colour's own alpha.
    const double opacity = LutClampUnit(s.opacity);
    uint32_t colour = s.colour;
    if (s.kind == kStopFore)
        colour = fore;
    else if (s.kind == kStopBack)
        colour = back;
    const typename Traits::TEntry wide = Traits::Widen(colour);
    constexpr typename Traits::TEntry mask = (typename Traits::TEntry(1) << Traits::kBits) - 1;
    for (int c = 0; c < 4; ++c)
        out[c] = int64_t(wide >> (c * Traits::kBits) & mask);
    if (s.kind == kStopFore || s.kind == kStopBack)
        out[3] = int64_t(opacity * double(Traits::kMax));
    else if (s.kind == kStopSpec)
        out[3] = int64_t(double(out[3]) * opacity);
}

template <typename Traits>
typename Traits::TEntry LutPack(const int64_t ch[4])
{
    using T = typename Traits::TEntry;
    constexpr int64_t mask = (int64_t(1) << Traits::kBits) - 1;
    T v = 0;
    for (int c = 0; c < 4; ++c)
        v |= T(uint64_t(ch[c] & mask)) << (c * Traits::kBits);
    return v;
}

// Entries m..l-1 of one segment, r shaped by curve.
template <typename Traits, typename Curve>
void LutFillSegment(typename Traits::TEntry* out, int m, int l, const int64_t c0[4], const int64_t c1[4],
                    Curve curve)
{
    using T = typename Traits::TEntry;
    constexpr int64_t mask = (int64_t(1) << Traits::kBits) - 1;
    // Signed, since a channel may fall from one stop to the next. The product is truncated toward
    // zero: from 200 to 100 at r = 0.505, the step is -50 and the channel 150.
    const double d[4] = {double(c1[0] - c0[0]), double(c1[1] - c0[1]), double(c1[2] - c0[2]),
                         double(c1[3] - c0[3])};
    const double span = double(l - m);
    for (int k = m; k < l; ++k) {
        // r starts at 0 and stays below 1, because entry l belongs to the next segment or to the
        // tail fill.
        const double r = curve(double(k - m) / span);
        T v = 0;
        for (int c = 0; c < 4; ++c)
            v |= T(uint64_t((c0[c] + int64_t(d[c] * r)) & mask)) << (c * Traits::kBits);
        out[k] = v;
    }
}

template <typename Traits>
void LutFillSegmentByCurve(typename Traits::TEntry* out, int m, int l, const int64_t c0[4], const int64_t c1[4],
                           int32_t curve)
{
    switch (curve) {
    case kStopCurveFlat:
        // Holds the left stop's colour up to the next stop, which gives a hard step.
        LutFillSegment<Traits>(out, m, l, c0, c1, [](double) { return 0.0; });
        break;
    case kStopCurveSmooth50:
        // The mean of the smooth curve and a straight line: r = 0.25 gives (0.15625 + 0.25) / 2 =
        // 0.203125.
        LutFillSegment<Traits>(out, m, l, c0, c1, [](double r) { return ((3 - 2 * r) * r * r + r) / 2; });
        break;
    case kStopCurveSmooth:
        LutFillSegment<Traits>(out, m, l, c0, c1, [](double r) { return (3 - 2 * r) * r * r; });
        break;
    case kStopCurveCubic:
        // Two mirrored halves that meet at 0.5: r = 0.25 gives 0.0625 and r = 0.75 gives 0.9375.
        LutFillSegment<Traits>(out, m, l, c0, c1, [](double r) {
            if (r < 0.5)
                return 4 * r * r * r;
            const double u = 2 - 2 * r;
            return 1 - u * u * u / 2;
        });
        break;
    case kStopCurveQuint:
        LutFillSegment<Traits>(out, m, l, c0, c1, [](double r) {
            if (r < 0.5)
                return 16 * r * r * r * r * r;
            const double u = 2 - 2 * r;
            return 1 - u * u * u * u * u / 2;
        });
        break;
    default:
        LutFillSegment<Traits>(out, m, l, c0, c1, [](double r) { return r; });
        break;
    }
}

// Rotates the hue of R, G, B by degrees, the result folded into 0..360; alpha kept.
uint32_t LutRotateHue(uint32_t colour, int32_t degrees)
{
    float h = 0, s = 0, v = 0;
    RgbToHsv(colour, h, s, v);
    // fmod keeps the sign of its dividend, so hue 30 turned by -90 gives -60 and needs the added
    // 360 to become 300.
    h = std::fmod(h + float(degrees), 360.0f);
    if (h < 0)
        h += 360.0f;
    uint8_t bgr[3];
    HsvToRgb(h, s, v, bgr);
    return (colour & 0xFF000000u) | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

void LutRotateRange(uint32_t* out, int from, int to, int32_t hue)
{
    // Runs of one colour are common (flat bands, clamped ends): convert each colour once.
    uint32_t lastIn = 0, lastOut = LutRotateHue(0, hue);
    for (int k = from; k < to; ++k) {
        if (out[k] != lastIn) {
            lastIn = out[k];
            lastOut = LutRotateHue(lastIn, hue);
        }
        out[k] = lastOut;
    }
}

template <typename Traits>
void LutRotate(typename Traits::TEntry*, int, int, int32_t)
{
}

template <>
void LutRotate<TLutTraits8>(uint32_t* out, int from, int to, int32_t hue)
{
    if (hue != 0)
        LutRotateRange(out, from, to, hue);
}

// The whole colour run n times along the table; the entries from n * (65535 / n) on keep their values.
template <typename T>
void LutRepeat(T* out, int32_t repeat)
{
    if (repeat <= 1)
        return;
    const int n = std::min(repeat, 32);
    // For n = 3, w is 21845 and entry 21844 reads entry 65532. For n = 2, the two bands cover
    // 0..65533.
    const int w = kLutLast / n;
    // In place: entry j reads entry j * n >= j, which no earlier step has overwritten.
    for (int j = 0; j < w; ++j)
        out[j] = out[std::min(j * n, kLutLast - 1)];
    for (int i = 1; i < n; ++i)
        std::memcpy(out + size_t(i) * size_t(w), out, size_t(w) * sizeof(T));
}

template <typename Traits>
bool LutBuild(const CGradient& g, CGradientLut& lut, uint32_t fore, uint32_t back)
{
    using T = typename Traits::TEntry;
    const std::vector<TGradientStop>& stops = g.stops;
    if (stops.size() < 2) {
        // Filling the default ramp frees the old buffer and allocates a new one, so entry pointers
        // taken earlier go stale; Allocate below then just returns the new buffer.
        const bool ok = Traits::kBits == 8 ? lut.FillDefault(0xFF000000u, 0xFFFFFFFFu)
                                           : lut.FillDefault64(0xFF000000u, 0xFFFFFFFFu);
        if (ok)
            LutRepeat(static_cast<T*>(lut.Allocate()), g.prop.repeat);
        return ok;
    }
    T* out = static_cast<T*>(lut.Allocate());
    if (!out)
        return false;
    int lastWritten = -1;
    int64_t c0[4], c1[4];
    LutStopChannels<Traits>(stops[0], fore, back, c1);
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        // The right stop of one pair is the left stop of the next, so its channels are carried
        // over, even past a skipped pair.
        std::memcpy(c0, c1, sizeof c0);
        LutStopChannels<Traits>(stops[i + 1], fore, back, c1);
        const int m = LutIndexOf(stops[i].position), l = LutIndexOf(stops[i + 1].position);
        // Stops sharing an index, or out of order, fill nothing; two stops at one position thus
        // make a hard colour change.
        if (m >= l)
            continue;
        LutFillSegmentByCurve<Traits>(out, m, l, c0, c1, stops[i].curve);
        // Rotated before the tail is padded, so the tail copies an already rotated entry.
        LutRotate<Traits>(out, m, l, g.prop.hue);
        lastWritten = l - 1;
    }
    if (lastWritten < 0) {
        // No pair spans an index: the first stop's colour everywhere.
        LutStopChannels<Traits>(stops[0], fore, back, c0);
        std::fill(out, out + CGradientLut::kSize, LutPack<Traits>(c0));
        LutRotate<Traits>(out, 0, CGradientLut::kSize, g.prop.hue);
    } else {
        const int m0 = LutIndexOf(stops[0].position);
        std::fill(out, out + m0, Traits::Widen(stops[0].colour));
        // Segments leave out their end index, so entry 65535 is written here even when the last
        // stop sits at 1.0.
        std::fill(out + lastWritten + 1, out + CGradientLut::kSize, out[lastWritten]);
    }
    LutRepeat(out, g.prop.repeat);
    return true;
}

template <typename T>
bool LutFillRamp(CGradientLut& lut, T black, T white, int bits)
{
    // Frees first, so that Allocate makes a new buffer. T has to match the table's width, which
    // sets the size allocated.
    lut.Free();
    T* out = static_cast<T*>(lut.Allocate());
    if (!out)
        return false;
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    int64_t lo[4], diff[4];
    for (int c = 0; c < 4; ++c) {
        lo[c] = int64_t(uint64_t(black) >> (c * bits) & mask);
        diff[c] = int64_t(uint64_t(white) >> (c * bits) & mask) - lo[c];
    }
    for (int64_t i = 0; i < CGradientLut::kSize; ++i) {
        T v = 0;
        // Dividing by 65536 stops just short of white: from 0 to 255, entry 32768 holds 127 and
        // entry 65535 holds 254.
        for (int c = 0; c < 4; ++c)
            v |= T(uint64_t(lo[c] + diff[c] * i / CGradientLut::kSize)) << (c * bits);
        out[i] = v;
    }
    return true;
}

}  // namespace

void* CGradientLut::Allocate()
{
    if (!m_entries)
        m_entries.reset(::operator new(size_t(kSize) * (Is64() ? sizeof(uint64_t) : sizeof(uint32_t)),
                                       std::nothrow));
    return m_entries.get();
}

bool CGradientLut::FillDefault(uint32_t black, uint32_t white)
{
    return LutFillRamp<uint32_t>(*this, black, white, 8);
}

bool CGradientLut::FillDefault64(uint32_t black, uint32_t white)
{
    return LutFillRamp<uint64_t>(*this, koru::Pixel32To64(&black), koru::Pixel32To64(&white), 16);
}

bool CGradient::BuildLut(CGradientLut& lut, uint32_t fore, uint32_t back) const
{
    // A table of the other width is refused before anything is written, since the builder casts
    // the buffer to its own entry type.
    return !lut.Is64() && LutBuild<TLutTraits8>(*this, lut, fore, back);
}

bool CGradient::BuildLut64(CGradientLut& lut, uint32_t fore, uint32_t back) const
{
    return lut.Is64() && LutBuild<TLutTraits16>(*this, lut, fore, back);
}
