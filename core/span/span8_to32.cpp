// Spans from 8-bit coverage rows onto 32-bit colour rows, and their getter.

#include "core/blend/gamma.h"
#include "core/span/gamma_kernels.h"
#include "core/span/span8.h"
#include "core/span/span_fast.h"

using namespace span8_detail;
using namespace span_detail;

namespace {

template <bool kTex, bool kGamma>
void NormalLocked32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint8_t* __restrict src,
                    int count)
{
    // The tables are fetched once per run and handed to the mix in both variants; kGamma decides
    // at compile time which mix is built.
    const TGammaTables& g = GetGammaTables();
    const uint32_t colour = ctx->colour;
    const uint32_t ca = Alpha8(colour);
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        // Texture shapes the coverage before opacity scales it, so the test for 255 below sees the
        // final weight: with opacity under 255 it is the scaled value that counts, not the raw
        // coverage.
        c = ScaleByOpacity<TValue8>(Texture<kTex>(ctx, i, c), o);
        if (c == 255)
            dst[i] = (dst[i] & 0xff000000u) | (colour & kRgb32);
        else
            dst[i] = MixRgb32<kGamma>(dst[i], colour, R8(ca * c), g.decode8, g.encode8);
    }
}

// The colour's alpha is included everywhere (onto empty and opaque pixels too), so a translucent
// colour paints translucently whatever the destination; results for opaque colours are unchanged.
template <bool kTex, bool kGamma>
void Normal32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const TGammaTables& g = GetGammaTables();
    const uint32_t colour = ctx->colour;
    const uint32_t ca = Alpha8(colour);
    const uint32_t o = ctx->opacity;
    // Both parts are constant over the run, so only the coverage has to be tested per pixel.
    const bool full = ca == 255 && o == 255;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        c = Texture<kTex>(ctx, i, c);
        const uint32_t da = Alpha8(dst[i]);
        // An empty pixel has no visible colour to mix with, so it takes the context RGB unmixed
        // and the weight goes into alpha alone: colour alpha 128 at full coverage and opacity
        // gives alpha 128.
        if (da == 0) {
            const uint32_t w = ScaleByOpacity<TValue8>(c, o);
            dst[i] = (colour & kRgb32) | (R8(ca * w) << 24);
        } else if (full && c == 255) {
            // Storing the whole word also sets alpha to 255, which is right only because full
            // requires an opaque colour.
            dst[i] = colour;
        } else {
            const uint32_t a = R8(o * c);
            // Onto an opaque pixel only the RGB has to move, so the colour's alpha is folded into
            // the weight here: ca = 128 and a = 128 give 64. The over blends below get a alone,
            // since they receive the colour with its own alpha.
            if (da == 255) {
                dst[i] = MixRgb32<kGamma>(dst[i], colour, R8(ca * a), g.decode8, g.encode8);
            } else if constexpr (kGamma) {
                BlendPixelOver32Gamma(&dst[i], &colour, uint8_t(a), g.decode8, g.encode8);
            } else {
                BlendPixelOver32(&dst[i], &colour, uint8_t(a));
            }
        }
    }
}

template <bool kTex>
void Erase32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        c = Texture<kTex>(ctx, i, c);
        // The context colour plays no part in erasing; the amount is the textured coverage scaled
        // by opacity.
        dst[i] = EraseBy<TChannels8>(dst[i], ScaleByOpacity<TChannels8>(c, o));
    }
}

template <bool kTex>
void InvertedLocked32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint8_t* __restrict src,
                      int count)
{
    // The gamma flag of the context is not consulted in this span. The mix below is the plain
    // variant and gets null tables, so a change to the gamma variant must also pass real ones.
    const uint32_t colour = ctx->colour;
    const uint32_t ca = Alpha8(colour);
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        // The weight is what the coverage leaves open: 255 skips the pixel, 55 gives 200 and 0
        // gives the full 255. Texture and opacity are applied to this inverted value.
        uint32_t e = 255u - src[i];
        if (e == 0)
            continue;
        e = ScaleByOpacity<TValue8>(Texture<kTex>(ctx, i, e), o);
        if (e == 255)
            dst[i] = colour;
        else
            dst[i] = MixRgb32<false>(dst[i], colour, R8(ca * e), nullptr, nullptr);
    }
}

// Built at compile time, one span instance per mode kernel. The row arrives as a type whose value
// is a constant, which is what lets it serve as a template argument.
constexpr auto kLocked8To32 = ModeSpanTable<TSpanFunc8To32>(
    [](auto row) { return &CoverageSpanLocked32<kModeKernels[decltype(row)::value].opaque32>; });
// The unlocked modes need two kernels per row, one for opaque and one for translucent pixels,
// where the locked table above gets by with the opaque one.
constexpr auto kPair8To32 = ModeSpanTable<TSpanFunc8To32>([](auto row) {
    return &CoverageSpanKernelPair32<kModeKernels[decltype(row)::value].opaque32,
                                     kModeKernels[decltype(row)::value].translucent32>;
});

}  // namespace

void Span8To32SetAlpha(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    // Coverage becomes the alpha verbatim, without opacity or texture. Zero coverage is not
    // skipped: it writes the context RGB with alpha 0 over whatever was there.
    const uint32_t rgb = ctx->colour & kRgb32;
    for (int i = 0; i < count; ++i)
        dst[i] = rgb | (uint32_t(src[i]) << 24);
}

void Span8To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    // Texture and gamma are both settled before the loop starts, giving four loop variants with no
    // mode test per pixel. The falloff tag is ignored.
    WithModulation(ctx, count, false, [&](auto tex, auto) {
        if (ctx->gamma)
            NormalLocked32<tex, true>(ctx, dst, src, count);
        else
            NormalLocked32<tex, false>(ctx, dst, src, count);
    });
}

void Span8To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) {
        if (ctx->gamma)
            Normal32<tex, true>(ctx, dst, src, count);
        else
            Normal32<tex, false>(ctx, dst, src, count);
    });
}

void Span8To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { Erase32<tex>(ctx, dst, src, count); });
}

void Span8To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        // Fully covered pixels give e = 0 and stay as they are; coverage 55 erases with 200 before
        // opacity. No texture is applied, unlike in Erase32.
        uint32_t e = 255u - src[i];
        if (e == 0)
            continue;
        dst[i] = EraseBy<TChannels8>(dst[i], ScaleByOpacity<TChannels8>(e, o));
    }
}

void Span8To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        // The opacity-scaled coverage is the proportion handed on, so lowering the opacity weakens
        // the erasure evenly over the run.
        dst[i] = EraseProportionally<TChannels8>(dst[i], ScaleByOpacity<TChannels8>(c, o));
    }
}

void Span8To32InvertedLocked(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { InvertedLocked32<tex>(ctx, dst, src, count); });
}

void Span8To32TowardGrey(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = src[i];
        if (c == 0)
            continue;
        // The step d is at most 127, reached at full coverage and opacity. That bound is what
        // keeps the bytes apart below.
        const uint32_t d = R8(R8(c * o) * 127);
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
            // No clamp is needed: the largest sum is 127 + 127 = 254 and the smallest difference
            // 128 - 127 = 1, so nothing carries into the neighbouring byte. The loop runs over all
            // four bytes, alpha included.
            const uint32_t b = TChannels8::Get(dst[i], k);
            out |= (b < 128 ? b + d : b - d) << (8 * k);
        }
        dst[i] = out;
    }
}

void Span8To32ThresholdLocked(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    // Coverage only switches the pixel on from 128 upward; 128 and 255 paint alike, with the
    // opacity as the whole weight.
    const uint32_t colour = ctx->colour;
    for (int i = 0; i < count; ++i)
        if (src[i] >= 128)
            BlendPixelAlphaLocked32(&dst[i], &colour, ctx->opacity);
}

void Span8To32ThresholdOver(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    const uint32_t colour = ctx->colour;
    for (int i = 0; i < count; ++i)
        if (src[i] >= 128)
            BlendPixelOver32(&dst[i], &colour, ctx->opacity);
}

void Span8To32ThresholdFade(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        if (src[i] < 128)
            continue;
        const uint32_t a = Alpha8(dst[i]);
        // The opacity is the amount taken off: alpha 200 with opacity 60 leaves 140, and an alpha
        // not above the opacity ends at 0 instead of wrapping.
        dst[i] = WithAlpha32(dst[i], a > o ? a - o : 0);
    }
}

TSpanFunc8To32 GetSpanFunc8To32(const TBlendContext32* ctx)
{
    const int op = ctx->op;
    if (op == kOpNormal)
        return GetFastSpans().coverage32;
    // These range tests rely on the mode ops being numbered consecutively in table order. The
    // lower bound is strict because the normal ops have no row here, while the inverse op is
    // included, unlike in the 64-bit getter.
    if (op > kOpNormalLocked && op <= kOpInverseLocked)
        return kLocked8To32[size_t(ModeOpIndex(op))];
    if (op > kOpNormal && op <= kOpInverse)
        return kPair8To32[size_t(ModeOpIndex(op))];
    // kOpNormalLocked has no case of its own: it ends in the default, together with any op not
    // listed, and so paints with alpha locked.
    switch (op) {
    case kOpCopy: return Span8To32SetAlpha;
    case kOpErase: return Span8To32Erase;
    case kOpEraseOutside: return Span8To32EraseOutside;
    case kOpEraseProportional: return Span8To32EraseProportional;
    case kOpPaintOutsideLocked: return Span8To32InvertedLocked;
    case kOpTowardGrey: return Span8To32TowardGrey;
    case kOpThresholdPaintLocked: return Span8To32ThresholdLocked;
    case kOpThresholdPaint: return Span8To32ThresholdOver;
    case kOpThresholdFade: return Span8To32ThresholdFade;
    default: return GetFastSpans().coverageLocked32;
    }
}

void ApplySpan8To32(const TBlendContext32* ctx, const uint8_t* srcRow, int srcX, uint32_t* dstRow, int dstX,
                    int count)
{
    // The row starts and x offsets are passed on unadjusted; the pointers must not be advanced
    // here as well.
    CallSpan8To32(ctx, GetSpanFunc8To32(ctx), srcRow, srcX, dstRow, dstX, count);
}

uint32_t SpanPixel8To32(const TBlendContext32* ctx, const uint32_t* dst, const uint8_t* src)
{
    // Uses the row getter, so a single pixel follows the same choice of op as a whole run. The
    // destination is only read; the blended pixel is the return value.
    return SpanPixel<uint32_t, uint8_t>(ctx, GetSpanFunc8To32(ctx), *dst, *src);
}
