#pragma once
// The colour mix and the normal-mode kernels in decoded (gamma) space, for the spans that mix colour
// through the decode and encode tables when a context's gamma flag is set (the mix also in plain space,
// so that a span written once over the flag picks either). Alpha never goes through the tables. The 16-bit
// tables hold 64-bit entries of which the low 16 bits are used.

#include <cstdint>

#include "core/blend/blend_forms.h"
#include "core/blend/channel_math.h"
#include "core/blend/gamma.h"
#include "core/span/span_shared.h"

// The colour channels of d mixed toward those of s by the weight w (0..255), R8(s w + d (255 - w)), with
// Gamma in decoded space (every channel through the tables, no shortcut for w = 0 or 255); alpha of d.
template <bool Gamma>
inline uint32_t MixRgb32(uint32_t d, uint32_t s, uint32_t w, const uint8_t* decode8, const uint8_t* encode8)
{
    if constexpr (!Gamma) {
        return span_detail::LerpOpaque32(d, s, w);
    } else {
        uint32_t out = d & 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t dc = (d >> shift) & 0xffu, sc = (s >> shift) & 0xffu;
            out |= uint32_t(encode8[R8(decode8[dc] * (255u - w) + decode8[sc] * w)]) << shift;
        }
        return out;
    }
}

// The 16-bit-channel form: R16(s w + d (65535 - w)) per colour channel; alpha of d.
template <bool Gamma>
inline uint64_t MixRgb64(uint64_t d, uint64_t s, uint64_t w, const uint64_t* decode16, const uint64_t* encode16)
{
    uint64_t out = d & 0xffff000000000000ull;
    for (int shift = 0; shift < 48; shift += 16) {
        uint64_t dc = (d >> shift) & 0xffffu, sc = (s >> shift) & 0xffffu;
        if constexpr (Gamma) {
            dc = decode16[dc] & 0xffffu;
            sc = decode16[sc] & 0xffffu;
            out |= (encode16[R16(dc * (65535u - w) + sc * w)] & 0xffffu) << shift;
        } else {
            out |= R16(dc * (65535u - w) + sc * w) << shift;
        }
    }
    return out;
}

// Alpha kept; w = R8(sa x o); every colour channel goes through the tables (no shortcut for w = 0 or 255).
inline void BlendPixelAlphaLocked32Gamma(uint32_t* dst, const uint32_t* src, uint8_t opacity, const uint8_t* decode8,
                                         const uint8_t* encode8)
{
    *dst = MixRgb32<true>(*dst, *src, R8((*src >> 24) * opacity), decode8, encode8);
}

// Source-over: e = sa x o, w = R8(e), N = 255 da + e - w da (255 x the result alpha); nothing changes when
// N = 0. Channels equal in both pixels are kept; the others become encode8[(dec(d) (255 - w) da + dec(s) e) / N].
inline void BlendPixelOver32Gamma(uint32_t* dst, const uint32_t* src, uint8_t opacity, const uint8_t* decode8,
                                  const uint8_t* encode8)
{
    const uint32_t dp = *dst, sp = *src;
    const uint32_t da = dp >> 24;
    const uint32_t e = (sp >> 24) * opacity;
    const uint32_t w = R8(e);
    const uint32_t n = 255u * da + e - w * da;
    if (n == 0)
        return;
    const uint32_t wd = (255u - w) * da;
    uint32_t out = R8(n) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (dp >> shift) & 0xffu, s = (sp >> shift) & 0xffu;
        const uint32_t c = d == s ? d : encode8[(decode8[d] * wd + decode8[s] * e) / n];
        out |= c << shift;
    }
    *dst = out;
}

// 16-bit-channel alpha-locked form: w = R16(o x sa); no shortcut for w = 0 or 65535.
inline void BlendPixelAlphaLocked64Gamma(uint64_t* dst, const uint64_t* src, uint16_t opacity,
                                         const uint64_t* decode16, const uint64_t* encode16)
{
    *dst = MixRgb64<true>(*dst, *src, R16(uint64_t(opacity) * (*src >> 48)), decode16, encode16);
}

// 16-bit-channel source-over: w = R16(o x sa), A = R16(65535 da + sa o - w da) the result alpha (nothing
// changes when A = 0), W = R16((65535 - w) da); differing channels become encode16[(dec(s) w + dec(d) W) / A].
inline void BlendPixelOver64Gamma(uint64_t* dst, const uint64_t* src, uint16_t opacity, const uint64_t* decode16,
                                  const uint64_t* encode16)
{
    const uint64_t dp = *dst, sp = *src;
    const uint64_t da = dp >> 48, sa = sp >> 48, o = opacity;
    const uint64_t w = R16(o * sa);
    const uint64_t a = R16(65535u * da + sa * o - w * da);
    if (a == 0)
        return;
    const uint64_t wd = R16((65535u - w) * da);
    uint64_t out = a << 48;
    for (int shift = 0; shift < 48; shift += 16) {
        const uint64_t d = (dp >> shift) & 0xffffu, s = (sp >> shift) & 0xffffu;
        uint64_t c = d;
        if (d != s)
            c = encode16[((decode16[s] & 0xffffu) * w + (decode16[d] & 0xffffu) * wd) / a] & 0xffffu;
        out |= c << shift;
    }
    *dst = out;
}

// The two gamma kernels with their tables by destination format, for templates written once over
// TChannels8 (32-bit rows) and TChannels16 (64-bit rows).
template <class C>
struct TGammaForm;

template <>
struct TGammaForm<TChannels8> {
    using Table = const uint8_t*;
    static Table Decode(const TGammaTables& g) { return g.decode8; }
    static Table Encode(const TGammaTables& g) { return g.encode8; }
    static void Locked(uint32_t* dst, const uint32_t* src, uint8_t o, Table dec, Table enc)
    {
        BlendPixelAlphaLocked32Gamma(dst, src, o, dec, enc);
    }
    static void Over(uint32_t* dst, const uint32_t* src, uint8_t o, Table dec, Table enc)
    {
        BlendPixelOver32Gamma(dst, src, o, dec, enc);
    }
};

template <>
struct TGammaForm<TChannels16> {
    using Table = const uint64_t*;
    static Table Decode(const TGammaTables& g) { return g.decode16; }
    static Table Encode(const TGammaTables& g) { return g.encode16; }
    static void Locked(uint64_t* dst, const uint64_t* src, uint16_t o, Table dec, Table enc)
    {
        BlendPixelAlphaLocked64Gamma(dst, src, o, dec, enc);
    }
    static void Over(uint64_t* dst, const uint64_t* src, uint16_t o, Table dec, Table enc)
    {
        BlendPixelOver64Gamma(dst, src, o, dec, enc);
    }
};
