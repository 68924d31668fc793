#pragma once
// The run shapes shared by the spans between colour rows (32- and 64-bit sources onto 32- and 64-bit
// rows): alpha-locked normal, source-over normal and the two per-mode shapes, written once over a pair
// record TColourPair<source format, destination format> (TChannels8 for 32-bit pixels, TChannels16 for
// 64-bit ones). What differs between the pairs is in the record: how a source pixel becomes a
// destination pixel, what an empty destination pixel takes, and two tests the 64-bit source onto
// 32-bit rows leaves out.

#include <cstdint>
#include <type_traits>

#include "core/blend/blend_kernels.h"
#include "core/blend/kernel_table.h"
#include "core/span/gamma_kernels.h"
#include "core/span/span_func.h"
#include "core/span/span_shared.h"

namespace span_detail {

template <class SrcC, class DstC>
struct TColourPair {
    using SrcFormat = SrcC;
    using DstFormat = DstC;
    using S = typename SrcC::Pixel;
    using P = typename DstC::Pixel;
    using SW = typename SrcC::Wide;  // a source alpha
    using O = typename DstC::Opacity;

    static constexpr bool kSame = std::is_same_v<SrcC, DstC>;
    static constexpr bool kNarrowing = SrcC::kBits > DstC::kBits;
    // Op 4 skips transparent destination pixels, except from 64-bit onto 32-bit rows.
    static constexpr bool kLockedSkipsEmptyDst = !kNarrowing;
    // The locked mode shape skips source words of 0, except from 64-bit onto 32-bit rows.
    static constexpr bool kLockedModeSkipsZeroSource = !kNarrowing;
    // The normal mode's two kernels (row 0 of the kernel table) in the destination format.
    static constexpr auto kOpaque = OpaqueKernel<DstC>(0);
    static constexpr auto kTranslucent = TranslucentKernel<DstC>(0);

    // Widening multiplies each byte by 257; narrowing takes the high byte.
    static P Convert(S s)
    {
        if constexpr (kSame)
            return s;
        else if constexpr (kNarrowing)
            return Narrow(s);
        else
            return BlendWiden(s);
    }

    // What an empty destination pixel becomes: the source with its alpha scaled by the opacity, in the
    // destination's width; from 64-bit sources onto 32-bit rows the high byte at full opacity, else
    // (o x sa16) >> 16 (truncating: sa16 = 65535 at o = 254 gives 253).
    static P OntoEmpty(P s, SW sa, O o)
    {
        if constexpr (kNarrowing)
            return DstC::WithAlpha(s, o == 255 ? uint32_t(sa >> 8) : uint32_t((o * sa) >> 16));
        else
            return o == DstC::kMax ? s : DstC::WithAlpha(s, DstC::Div(DstC::Alpha(s) * o));
    }

    // The normal kernels onto opaque and translucent destination pixels (sa > 0 and da > 0 there);
    // 32-bit onto 32-bit rows has faster forms that give the same results.
    static void OntoOpaque(P* d, const P& s, O o)
    {
        if constexpr (kSame && DstC::kBits == 8)
            *d = LerpOpaque32(*d, s, R8(DstC::Alpha(s) * o));
        else
            kOpaque(d, &s, o);
    }
    static void OntoTranslucent(P* d, const P& s, O o)
    {
        if constexpr (kSame && DstC::kBits == 8)
            *d = OverTranslucent32(*d, s, o);
        else
            kTranslucent(d, &s, o);
    }
};

using TPair32To32 = TColourPair<TChannels8, TChannels8>;
using TPair32To64 = TColourPair<TChannels8, TChannels16>;
using TPair64To64 = TColourPair<TChannels16, TChannels16>;
using TPair64To32 = TColourPair<TChannels16, TChannels8>;

// Op 4: alpha kept; transparent source pixels (and, where the pair says so, transparent destination
// pixels) are skipped; an opaque source at full opacity gives its colour.
template <class Pair, bool Gamma>
inline void NormalLockedRun(const TBlendContext<typename Pair::P>* ctx, typename Pair::P* __restrict dst,
                            const typename Pair::S* __restrict src, int count)
{
    using C = typename Pair::DstFormat;
    using G = TGammaForm<C>;
    using P = typename Pair::P;
    const typename Pair::O o = ctx->opacity;
    const typename G::Table decode = G::Decode(GetGammaTables());
    const typename G::Table encode = G::Encode(GetGammaTables());
    for (int i = 0; i < count; ++i) {
        const typename Pair::SW sa = Pair::SrcFormat::Alpha(src[i]);
        const P d = dst[i];
        if (sa == 0 || (Pair::kLockedSkipsEmptyDst && C::Alpha(d) == 0))
            continue;
        const P s = Pair::Convert(src[i]);
        if (sa == Pair::SrcFormat::kMax && o == C::kMax)
            dst[i] = (d & ~C::kRgb) | (s & C::kRgb);
        else if (Gamma)
            G::Locked(dst + i, &s, o, decode, encode);
        else
            Pair::kOpaque(dst + i, &s, o);
    }
}

// Op 27: source-over. Empty destination pixels take Pair::OntoEmpty, an opaque source at full opacity
// replaces the pixel, opaque destinations take the alpha-locked mix and the others source-over.
template <class Pair, bool Gamma>
inline void NormalRun(const TBlendContext<typename Pair::P>* ctx, typename Pair::P* __restrict dst,
                      const typename Pair::S* __restrict src, int count)
{
    using C = typename Pair::DstFormat;
    using G = TGammaForm<C>;
    using P = typename Pair::P;
    const typename Pair::O o = ctx->opacity;
    const typename G::Table decode = G::Decode(GetGammaTables());
    const typename G::Table encode = G::Encode(GetGammaTables());
    for (int i = 0; i < count; ++i) {
        const typename Pair::SW sa = Pair::SrcFormat::Alpha(src[i]);
        if (sa == 0)
            continue;
        const P s = Pair::Convert(src[i]);
        const typename C::Wide da = C::Alpha(dst[i]);
        if (da == 0) {
            dst[i] = Pair::OntoEmpty(s, sa, o);
        } else if (sa == Pair::SrcFormat::kMax && o == C::kMax) {
            dst[i] = s;
        } else if (da == C::kMax) {
            if (Gamma)
                G::Locked(dst + i, &s, o, decode, encode);
            else
                Pair::OntoOpaque(dst + i, s, o);
        } else {
            if (Gamma)
                G::Over(dst + i, &s, o, decode, encode);
            else
                Pair::OntoTranslucent(dst + i, s, o);
        }
    }
}

// The gamma flag is read once per call.
template <class Pair>
inline void NormalLockedSpan(const TBlendContext<typename Pair::P>* ctx, typename Pair::P* dst,
                             const typename Pair::S* src, int count)
{
    if (ctx->gamma)
        NormalLockedRun<Pair, true>(ctx, dst, src, count);
    else
        NormalLockedRun<Pair, false>(ctx, dst, src, count);
}

template <class Pair>
inline void NormalSpan(const TBlendContext<typename Pair::P>* ctx, typename Pair::P* dst, const typename Pair::S* src,
                       int count)
{
    if (ctx->gamma)
        NormalRun<Pair, true>(ctx, dst, src, count);
    else
        NormalRun<Pair, false>(ctx, dst, src, count);
}

// Alpha-locked mode codes: the opaque kernel of mode row Index on every pixel (where the pair says so,
// only where the source word is not 0).
template <class Pair, int Index>
inline void ModeLockedRun(const TBlendContext<typename Pair::P>* ctx, typename Pair::P* __restrict dst,
                          const typename Pair::S* __restrict src, int count)
{
    using C = typename Pair::DstFormat;
    constexpr auto kernel = OpaqueKernel<C>(Index);
    const typename Pair::O o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        if (Pair::kLockedModeSkipsZeroSource && src[i] == 0)
            continue;
        const typename Pair::P s = Pair::Convert(src[i]);
        kernel(dst + i, &s, o);
    }
}

// Mode codes that compose alpha: transparent sources are skipped, empty destinations take
// Pair::OntoEmpty, opaque ones the opaque kernel, the others the translucent one.
template <class Pair, int Index>
inline void ModeKernelPairRun(const TBlendContext<typename Pair::P>* ctx, typename Pair::P* __restrict dst,
                              const typename Pair::S* __restrict src, int count)
{
    using C = typename Pair::DstFormat;
    constexpr auto opaque = OpaqueKernel<C>(Index);
    constexpr auto translucent = TranslucentKernel<C>(Index);
    const typename Pair::O o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const typename Pair::SW sa = Pair::SrcFormat::Alpha(src[i]);
        if (sa == 0)
            continue;
        const typename Pair::P s = Pair::Convert(src[i]);
        const typename C::Wide da = C::Alpha(dst[i]);
        if (da == 0)
            dst[i] = Pair::OntoEmpty(s, sa, o);
        else if (da == C::kMax)
            opaque(dst + i, &s, o);
        else
            translucent(dst + i, &s, o);
    }
}

}  // namespace span_detail
