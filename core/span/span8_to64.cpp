// Spans from 8-bit coverage rows onto 64-bit colour rows (16-bit channels), and their getter.
//
// The 16-bit weight of a coverage c under the 16-bit opacity o is R8(c x o), so a full dab gives
// 65534 rather than 65535; the stroke merge of the brush code decides whether that is rescaled, so
// the scale is kept as it is here.

#include "core/blend/gamma.h"
#include "core/span/gamma_kernels.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"
#include "core/span/span_fast.h"

using namespace span8_detail;
using namespace span_detail;

namespace {

template <bool kGamma>
void NormalLocked64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint8_t* __restrict src,
                    int count)
{
    const TGammaTables& g = GetGammaTables();
    const uint64_t colour = ctx->colour;
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t c16 = uint64_t(src[i]) * 257;
        const uint64_t d = dst[i];
        // Empty pixels are skipped along with uncovered ones: the alpha is locked at 0, so a new
        // colour there could not be seen.
        if (c16 == 0 || Alpha16(d) == 0)
            continue;
        // Both values are on the 16-bit scale, so this is exact full weight: the RGB is replaced
        // whole and the destination's alpha bits are kept.
        if (c16 == 0xffff && o == 0xffff) {
            dst[i] = (d & ~kRgb64) | (colour & kRgb64);
            continue;
        }
        dst[i] = MixRgb64<kGamma>(d, colour, R16(c16 * o), g.decode16, g.encode16);
    }
}

// The colour's alpha is included onto empty pixels (R16(Ca x weight)), as onto the other pixels;
// results for opaque colours are unchanged.
template <bool kTex, bool kFall>
void Normal64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint64_t colour = ctx->colour;
    const uint64_t ca = Alpha16(colour);
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        // Texture first, then falloff, the reverse of the spans onto 16-bit rows. Each step takes
        // the other's output, so keep the order in line with AlphaMax64 and NormalUnlessEqual64.
        c = Texture<kTex>(ctx, i, c);
        c = Falloff<kFall>(ctx, i, c);
        const uint64_t d = dst[i];
        const uint64_t da = Alpha16(d);
        if (da == 0) {
            // Full coverage takes the opacity itself, because R8(255 x 65535) yields 65534 and an
            // opaque dab on an empty pixel would end one short of opaque.
            const uint64_t w = c == 255 ? o : R8(c * uint32_t(o));
            dst[i] = WithAlpha64(colour, R16(ca * w));
        } else if (c == 255 && o == 0xffff) {
            dst[i] = colour;
        } else {
            // An 8-bit coverage times a 16-bit opacity, divided by 255, stays on the 16-bit scale:
            // c = 51 at opacity 65535 gives 13107. The product is below 2^24, so 32 bits hold it.
            const uint64_t a = R8(c * uint32_t(o));
            if (da == 0xffff) {
                // The destination stays opaque, so the colour's alpha goes into the mixing weight.
                // This span has no gamma variant, hence the null tables.
                dst[i] = MixRgb64<false>(d, colour, R16(ca * a), nullptr, nullptr);
            } else {
                BlendPixelOver64(&dst[i], &colour, uint16_t(a));
            }
        }
    }
}

template <bool kTex, bool kFall, bool kKeepAlpha>
void NormalUnlessEqual64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint8_t* __restrict src,
                         int count)
{
    const uint64_t colour = ctx->colour;
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        const uint64_t d = dst[i];
        // The comparison covers the whole pixel, alpha included: one with the same RGB but another
        // alpha is still painted.
        if (c == 0 || d == colour)
            continue;
        c = Texture<kTex>(ctx, i, c);
        c = Falloff<kFall>(ctx, i, c);
        const uint64_t a = ScaleByOpacity<TValue16>(c * 257u, o);
        BlendPixelOverLerpAlpha64(&dst[i], &colour, uint16_t(a));
        // d was read before the blend, so it still holds the old alpha; the blend changes both
        // colour and alpha, and this puts the alpha back.
        if constexpr (kKeepAlpha)
            dst[i] = WithAlpha64(dst[i], Alpha16(d));
    }
}

// Same scheme as the tables for 32-bit rows, with the 64-bit kernels of each row. Both tables may
// hold a row for the inverse mode, but the getter never indexes it.
constexpr auto kLocked8To64 = ModeSpanTable<TSpanFunc8To64>(
    [](auto row) { return &CoverageSpanLocked64<kModeKernels[decltype(row)::value].opaque64>; });
constexpr auto kPair8To64 = ModeSpanTable<TSpanFunc8To64>([](auto row) {
    return &CoverageSpanKernelPair64<kModeKernels[decltype(row)::value].opaque64,
                                     kModeKernels[decltype(row)::value].translucent64>;
});

}  // namespace

void Span8To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    // Neither texture nor falloff is applied here, so WithModulation is not involved and only the
    // gamma choice is made, once per run.
    if (ctx->gamma)
        NormalLocked64<true>(ctx, dst, src, count);
    else
        NormalLocked64<false>(ctx, dst, src, count);
}

void Span8To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, true, [&](auto tex, auto fall) { Normal64<tex, fall>(ctx, dst, src, count); });
}

void Span8To64Erase(const TBlendContext64*, uint64_t* dst, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint64_t c = src[i];
        if (c == 0)
            continue;
        // The amount uses 256, not 257, so c = 128 takes off 32768. Full coverage would take off
        // only 65280 and leave an opaque pixel at 255, which is why 255 clears the alpha
        // explicitly. The opacity is not read.
        const uint64_t a = Alpha16(dst[i]), e = c * 256;
        dst[i] = WithAlpha64(dst[i], c == 255 || a <= e ? 0 : a - e);
    }
}

void Span8To64EraseOutside(const TBlendContext64*, uint64_t* dst, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint64_t c = src[i];
        if (c == 255)
            continue;
        // Mirror of Span8To64Erase: coverage 0 is now the full case and clears explicitly, since
        // 255 x 256 also stops at 65280.
        const uint64_t a = Alpha16(dst[i]), e = (255 - c) * 256;
        dst[i] = WithAlpha64(dst[i], c == 0 || a <= e ? 0 : a - e);
    }
}

void Span8To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        // Here the factor is 257, so full coverage reaches 65535 and matches the scale of the
        // opacity; no special case for 255 is needed.
        uint64_t c = uint64_t(src[i]) * 257;
        if (c == 0)
            continue;
        dst[i] = EraseProportionally<TChannels16>(dst[i], ScaleByOpacity<TChannels16>(c, o));
    }
}

void Span8To64AlphaMin(const TBlendContext64*, uint64_t* dst, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint64_t c = src[i];
        // 255 means no limit. Without this skip its limit of 65280 would pull opaque pixels down
        // from 65535.
        if (c == 255)
            continue;
        const uint64_t limit = c * 256;
        // Alpha is only ever lowered: coverage 128 caps it at 32768, and coverage 0 empties the
        // pixel.
        if (limit < Alpha16(dst[i]))
            dst[i] = WithAlpha64(dst[i], limit);
    }
}

void Span8To64NormalUnlessEqual(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, true,
                   [&](auto tex, auto fall) { NormalUnlessEqual64<tex, fall, false>(ctx, dst, src, count); });
}

void Span8To64NormalUnlessEqualLocked(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    // Differs from the span above only in the last template argument, which restores each pixel's
    // old alpha after the blend.
    WithModulation(ctx, count, true,
                   [&](auto tex, auto fall) { NormalUnlessEqual64<tex, fall, true>(ctx, dst, src, count); });
}

void Span8To64Keep(const TBlendContext64*, uint64_t*, const uint8_t*, int) {}

TSpanFunc8To64 GetSpanFunc8To64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    // The inverse ops leave 64-bit rows untouched. They must be caught first: both ranges below
    // stop short of them, and the switch would otherwise hand them to its default.
    if (op == kOpInverseLocked || op == kOpInverse)
        return Span8To64Keep;
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLocked8To64[size_t(ModeOpIndex(op))];
    if (op > kOpNormal && op < kOpInverse)
        return kPair8To64[size_t(ModeOpIndex(op))];
    // Unlisted ops, and kOpNormal itself, paint normally with alpha, whereas the 32-bit getter
    // falls back to the locked span.
    switch (op) {
    case kOpNormalLocked: return Span8To64NormalLocked;
    case kOpErase: return Span8To64Erase;
    case kOpEraseOutside: return Span8To64EraseOutside;
    case kOpEraseProportional: return Span8To64EraseProportional;
    case kOpPaintUnlessEqual: return Span8To64NormalUnlessEqual;
    case kOpPaintUnlessEqualKeepAlpha: return Span8To64NormalUnlessEqualLocked;
    case kOpMax: return GetFastSpans().alphaMax64;
    case kOpAlphaLimit: return Span8To64AlphaMin;
    default: return Span8To64Normal;
    }
}

uint64_t SpanPixel8To64(const TBlendContext64* ctx, const uint64_t* dst, const uint8_t* src)
{
    return SpanPixel<uint64_t, uint8_t>(ctx, GetSpanFunc8To64(ctx), *dst, *src);
}
