#pragma once
// Small pixel helpers shared by the span sources (not part of the span interface).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/blend/blend_forms.h"
#include "core/blend/blend_mode.h"
#include "core/blend/channel_math.h"
#include "core/image/pixel_helpers.h"

namespace span_detail {

// The destination formats of the templates here are TChannels8 (32-bit rows) and TChannels16 (64-bit
// rows); the short names below are theirs.
constexpr uint32_t kRgb32 = TChannels8::kRgb;
constexpr uint64_t kRgb64 = TChannels16::kRgb;

inline uint32_t WithAlpha32(uint32_t p, uint32_t a) { return TChannels8::WithAlpha(p, a); }
inline uint64_t WithAlpha64(uint64_t p, uint64_t a) { return TChannels16::WithAlpha(p, a); }

// Each byte shifted left by 8 into its 16-bit channel: 255 becomes 65280.
inline uint64_t CopyWiden(uint32_t p)
{
    uint64_t x = p;
    x = (x | (x << 16)) & 0x0000ffff0000ffffull;
    x = (x | (x << 8)) & 0x00ff00ff00ff00ffull;
    return x << 8;
}

// Each byte times 257: 255 becomes 65535.
inline uint64_t BlendWiden(uint32_t p) { return koru::Pixel32To64(&p); }

// The high byte of each 16-bit channel.
inline uint32_t Narrow(uint64_t p) { return koru::Pixel64To32(&p); }

// BlendPixelOver32 for a destination alpha above 0 (the composed alpha is then never 0), with the three
// truncating divisions by N done as one float reciprocal and an exact integer correction: every
// quotient is at most 255 and every numerator below 2^24, so the float estimate is off by at most 1.
inline uint32_t OverTranslucent32(uint32_t dp, uint32_t sp, uint32_t o)
{
    const uint32_t da = dp >> 24;
    const uint32_t e = (sp >> 24) * o;
    const uint32_t w = R8(e);
    const uint32_t n = 255u * da + e - w * da;
    const uint32_t wd = (255u - w) * da;
    const float inv = 1.0f / float(n);
    uint32_t out = R8(n) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (dp >> shift) & 0xffu, s = (sp >> shift) & 0xffu;
        uint32_t c = d;
        if (d != s) {
            const uint32_t num = d * wd + s * e;
            c = uint32_t(float(num) * inv);
            const int32_t r = int32_t(num - c * n);
            c += (r >= int32_t(n)) - (r < 0);
        }
        out |= c << shift;
    }
    return out;
}

// R8(d x (255 - w) + s x w) on the three colour bytes at once (four 16-bit lanes), alpha kept; the same
// as BlendPixelAlphaLocked32 for a source alpha above 0.
inline uint32_t LerpOpaque32(uint32_t dp, uint32_t sp, uint32_t w)
{
    constexpr uint64_t kLanes = 0x00ff00ff00ff00ffull;
    auto spread = [](uint32_t p) {
        uint64_t x = p;
        x = (x | (x << 16)) & 0x0000ffff0000ffffull;
        return (x | (x << 8)) & kLanes;
    };
    uint64_t t = spread(dp) * (255u - w) + spread(sp) * w + 0x0001000100010001ull;
    t = ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
    t = (t | (t >> 8)) & 0x0000ffff0000ffffull;
    const uint32_t rgb = uint32_t(t | (t >> 16)) & kRgb32;
    return (dp & 0xff000000u) | rgb;
}

// Single-channel values (of 8- and 16-bit rows, and coverage), described as the colour formats are.
struct TValue8 {
    using Value = uint8_t;
    using Wide = uint32_t;
    static constexpr Wide kMax = 255;
    static constexpr Wide Div(Wide x) { return R8(x); }
};

struct TValue16 {
    using Value = uint16_t;
    using Wide = uint64_t;
    static constexpr Wide kMax = 0xffff;
    static constexpr Wide Div(Wide x) { return R16(x); }
};

// A source pixel's alpha in 8 bits (the high byte of a 16-bit alpha) and in 16 bits (x 257 for bytes).
inline uint32_t Alpha8(uint32_t p) { return p >> 24; }
inline uint32_t Alpha8(uint64_t p) { return uint32_t(p >> 56); }
inline uint64_t Alpha16(uint32_t p) { return uint64_t(p >> 24) * 257u; }
inline uint64_t Alpha16(uint64_t p) { return p >> 48; }

// A source pixel's alpha in the channel width of destination format C.
template <class C, class S>
inline typename C::Wide AlphaIn(S p)
{
    if constexpr (C::kBits == 8)
        return Alpha8(p);
    else
        return Alpha16(p);
}

// A weight b scaled by the opacity o below full, in the width of format C (a colour or value format).
template <class C>
inline typename C::Wide ScaleByOpacity(typename C::Wide b, typename C::Wide o)
{
    return o == C::kMax ? b : C::Div(o * b);
}

// The erase spans from colour rows, which write the destination alpha only (an erased pixel keeps its
// colour), in the channel width of destination format C:
//   b = the source alpha (Outside: its complement), scaled by the opacity below full;
//   b at full strength sets alpha 0; else alpha - b clamped at 0, or (Proportional) alpha - alpha x b.
// Source pixels of alpha 0 (Outside: full alpha) are skipped.
template <class C, bool Outside, bool Proportional, class S>
inline void EraseRun(typename C::Wide o, typename C::Pixel* __restrict dst, const S* __restrict src, int count)
{
    using W = typename C::Wide;
    for (int i = 0; i < count; ++i) {
        const W sa = AlphaIn<C>(src[i]);
        if (Outside ? sa == C::kMax : sa == 0)
            continue;
        const W b = ScaleByOpacity<C>(Outside ? C::kMax - sa : sa, o);
        const W da = C::Alpha(dst[i]);
        W a = 0;
        if (b != C::kMax)
            a = Proportional ? da - C::Div(da * b) : (da > b ? da - b : 0);
        dst[i] = C::WithAlpha(dst[i], a);
    }
}

// A value d moved toward v by the weight w: V::Div(v w + d (max - w)).
template <class V>
constexpr typename V::Wide LerpValue(typename V::Wide d, typename V::Wide v, typename V::Wide w)
{
    return V::Div(v * w + d * (V::kMax - w));
}

// The erases of the coverage spans. Unlike EraseRun these clear a pixel whole: EraseBy lowers the alpha
// by b, and the pixel becomes 0 at full b or when nothing would be left; EraseProportionally takes
// alpha x b off, and the pixel becomes 0 at full b.
template <class C>
inline typename C::Pixel EraseBy(typename C::Pixel p, typename C::Wide b)
{
    const typename C::Wide a = C::Alpha(p);
    if (b == C::kMax || b >= a)
        return 0;
    return C::WithAlpha(p, a - b);
}

template <class C>
inline typename C::Pixel EraseProportionally(typename C::Pixel p, typename C::Wide b)
{
    if (b == C::kMax)
        return 0;
    const typename C::Wide a = C::Alpha(p);
    return C::WithAlpha(p, a - C::Div(a * b));
}

// An 8-bit value lowered in proportion to itself by w: 0 at full w.
inline uint8_t LowerProportionally8(uint8_t v, uint32_t w)
{
    return w == 255 ? 0 : uint8_t(v - R8(uint32_t(v) * w));
}

// ---- Runs of the constant fills: count pixels from row + x on ----

template <class P>
inline void StoreRun(P* row, int x, int count, P v)
{
    if (count > 0)
        std::fill_n(row + x, count, v);
}

// Kernel(pixel, &c, o) on every pixel.
template <auto Kernel, class P, class O>
inline void KernelRun(P* row, int x, int count, P c, O o)
{
    P* p = row + x;
    for (int i = 0; i < count; ++i)
        Kernel(p + i, &c, o);
}

// Values mixed toward v by o: V::Div(v o + value (max - o)); full o stores v.
template <class V>
inline void BlendValueRun(typename V::Value* row, int x, int count, typename V::Value v, typename V::Wide o)
{
    if (o == V::kMax) {
        StoreRun(row, x, count, v);
        return;
    }
    const typename V::Wide vo = typename V::Wide(v) * o, n = V::kMax - o;
    typename V::Value* p = row + x;
    for (int i = 0; i < count; ++i)
        p[i] = typename V::Value(V::Div(vo + p[i] * n));
}

// Values below m become m; the others stay.
template <class P>
inline void RaiseRun(P* row, int x, int count, P m)
{
    P* p = row + x;
    for (int i = 0; i < count; ++i)
        if (p[i] < m)
            p[i] = m;
}

// One span for every mode row, indexed by the row (ModeOpIndex of the op): make(row), with row a
// std::integral_constant, gives the row's instance of a shape.
template <class F, class Make, std::size_t... I>
constexpr std::array<F, sizeof...(I)> ModeSpanTableOf(Make make, std::index_sequence<I...>)
{
    return {{make(std::integral_constant<std::size_t, I>())...}};
}
template <class F, class Make>
constexpr std::array<F, kOpModeRun> ModeSpanTable(Make make)
{
    return ModeSpanTableOf<F>(make, std::make_index_sequence<kOpModeRun>());
}

}  // namespace span_detail

// Mode rows of the kernel table that have their own span shape instances: 1..21 are served onto every
// format, 22 (inverse) only onto 32-bit rows.
#define INKTHISTLE_MODE_ROWS_1_21(X)                                                                          \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19)  \
    X(20) X(21)
#define INKTHISTLE_MODE_ROWS_1_22(X) INKTHISTLE_MODE_ROWS_1_21(X) X(22)
