#pragma once
// The per-mode shapes of the coverage spans, written once over the coverage source (8- or 16-bit
// values) and the destination format (TChannels8: 32-bit rows, TChannels16: 64-bit rows): the context
// colour, its alpha scaled by the opacity, meets each covered pixel through the mode's kernels with the
// coverage as the kernel's opacity. (From 8-bit coverage onto 64-bit rows the coverage becomes the
// colour's alpha instead; those shapes are span8.h's own.)

#include <cstdint>

#include "core/blend/blend_context.h"
#include "core/blend/blend_forms.h"
#include "core/blend/channel_math.h"

namespace span_detail {

// Coverage values: their full value, the division that scales an alpha by one, and the kernel opacity
// a value gives onto destination format C (a 16-bit value onto 32-bit rows weighs by its high byte).
struct TCoverage8 {
    using Value = uint8_t;
    using Wide = uint32_t;
    static constexpr Wide kFull = 255;
    static constexpr Wide Div(Wide x) { return R8(x); }
    template <class C>
    static typename C::Opacity Weight(Value c)
    {
        return c;
    }
};

struct TCoverage16 {
    using Value = uint16_t;
    using Wide = uint64_t;
    static constexpr Wide kFull = 0xffff;
    static constexpr Wide Div(Wide x) { return R16(x); }
    template <class C>
    static typename C::Opacity Weight(Value v)
    {
        if constexpr (C::kBits == 8)
            return uint8_t(v >> 8);
        else
            return v;
    }
};

// The context colour with its alpha scaled by the opacity: onto 32-bit rows (alpha x o) / 255
// truncated, onto 64-bit rows R16(alpha x o).
template <class C>
inline typename C::Pixel CoverageColour(const TBlendContext<typename C::Pixel>* ctx)
{
    const typename C::Pixel c = ctx->colour;
    if constexpr (C::kBits == 8)
        return C::WithAlpha(c, (C::Alpha(c) * ctx->opacity) / 255);
    else
        return C::WithAlpha(c, C::Div(C::Alpha(c) * ctx->opacity));
}

// Alpha-locked modes: the opaque-destination kernel on every covered pixel; uncovered pixels are not
// touched and the kernel keeps the destination alpha.
template <class Cov, class C, auto Opaque>
inline void CoverageLockedRun(const TBlendContext<typename C::Pixel>* ctx, typename C::Pixel* __restrict dst,
                              const typename Cov::Value* __restrict src, int count)
{
    const typename C::Pixel colour = CoverageColour<C>(ctx);
    for (int i = 0; i < count; ++i)
        if (src[i] != 0)
            Opaque(&dst[i], &colour, Cov::template Weight<C>(src[i]));
}

// Plain modes, by the destination alpha: empty pixels take the colour (its alpha scaled by the
// coverage below full), opaque ones go through the opaque kernel, the others the translucent one.
template <class Cov, class C, auto Opaque, auto Translucent>
inline void CoverageKernelPairRun(const TBlendContext<typename C::Pixel>* ctx, typename C::Pixel* __restrict dst,
                                  const typename Cov::Value* __restrict src, int count)
{
    const typename C::Pixel colour = CoverageColour<C>(ctx);
    const typename Cov::Wide a = C::Alpha(colour);
    for (int i = 0; i < count; ++i) {
        const typename Cov::Value v = src[i];
        if (v == 0)
            continue;
        const typename C::Wide da = C::Alpha(dst[i]);
        if (da == 0)
            dst[i] = v == Cov::kFull ? colour : C::WithAlpha(colour, typename C::Wide(Cov::Div(a * v)));
        else if (da == C::kMax)
            Opaque(&dst[i], &colour, Cov::template Weight<C>(v));
        else
            Translucent(&dst[i], &colour, Cov::template Weight<C>(v));
    }
}

}  // namespace span_detail
