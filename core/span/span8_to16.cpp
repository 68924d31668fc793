// Spans from 8-bit coverage rows onto 16-bit single-channel rows, and their getter.

#include "core/span/span8.h"
#include "core/span/span8_dab.h"

using namespace span8_detail;
using namespace span_detail;

namespace {

// The lerp of the value v onto a 16-bit pixel by coverage c (16-bit opacity o).
inline uint16_t LerpByCoverage16(uint64_t pixel, uint64_t v, uint64_t c, uint64_t o)
{
    // Multiplying by 257 spreads the coverage byte over the whole 16-bit range (255 becomes 65535,
    // 128 becomes 32896), so it is on the same scale as the opacity it is then combined with.
    return uint16_t(LerpValue<TValue16>(pixel, v, ScaleByOpacity<TValue16>(c * 257, o)));
}

template <bool kTex, bool kFall>
void Normal16(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint64_t v = ctx->colour, o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        // Each step works on the result of the one before. Falloff comes first here and in Max16,
        // whereas the spans onto 64-bit rows apply texture first; the index i, not a count of
        // painted pixels, ties the modulation to the position in the run.
        c = Falloff<kFall>(ctx, i, c);
        c = Texture<kTex>(ctx, i, c);
        dst[i] = LerpByCoverage16(dst[i], v, c, o);
    }
}

template <bool kTex>
void NormalUnlessEqual16(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint8_t* __restrict src,
                         int count)
{
    const uint16_t v = ctx->colour;
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        // A pixel that already holds the value is left before the texture is sampled. Zero
        // coverage has no skip of its own here and goes through the lerp as weight 0.
        if (dst[i] == v)
            continue;
        const uint32_t c = Texture<kTex>(ctx, i, src[i]);
        dst[i] = LerpByCoverage16(dst[i], v, c, o);
    }
}

// Subtracts w x 257 where w is the coverage (or, inverted, 255 - coverage) after the texture step.
template <bool kTex, bool kInverted>
void Subtract16(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        // Inverted, the uncovered pixels lose the most: coverage 55 gives w = 200, and coverage
        // 255 gives 0 and leaves the pixel alone. The texture then acts on this inverted weight,
        // not on the coverage.
        uint32_t w = kInverted ? 255u - src[i] : src[i];
        if (w == 0)
            continue;
        w = Texture<kTex>(ctx, i, w) * 257;
        // The compare stops the unsigned subtraction from wrapping: with w = 10 x 257 = 2570, a
        // pixel of 5000 drops to 2430 and one of 1000 to 0.
        dst[i] = uint16_t(dst[i] > w ? dst[i] - w : 0);
    }
}

template <bool kTex>
void EraseProportional16(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint8_t* __restrict src,
                         int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        c = Texture<kTex>(ctx, i, c);
        const uint64_t p = dst[i];
        // Removes the share c / 255 of the present value, so c = 51 takes a pixel of 50000 down to
        // about 40000. Full coverage writes 0 outright and does not depend on rounding.
        dst[i] = c == 255 ? 0 : uint16_t(p - R16(uint64_t(c) * p * 257));
    }
}

}  // namespace

void Span8To16Widen(const TBlendContext16*, uint16_t* dst, const uint8_t* src, int count)
{
    // Widens by a shift, not by 257: 128 becomes 32768 and 254 becomes 65024. 255 needs its own
    // case because 255 << 8 is only 65280, short of full scale.
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] == 255 ? uint16_t(0xffff) : uint16_t(src[i] << 8);
}

void Span8To16Normal(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, true, [&](auto tex, auto fall) { Normal16<tex, fall>(ctx, dst, src, count); });
}

void Span8To16NormalUnlessEqual(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count)
{
    // The falloff tag is dropped, as the template has no falloff step; only the texture choice
    // reaches it.
    WithModulation(ctx, count, false, [&](auto tex, auto) { NormalUnlessEqual16<tex>(ctx, dst, src, count); });
}

void Span8To16Subtract(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { Subtract16<tex, false>(ctx, dst, src, count); });
}

void Span8To16SubtractInverted(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { Subtract16<tex, true>(ctx, dst, src, count); });
}

void Span8To16EraseProportional(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { EraseProportional16<tex>(ctx, dst, src, count); });
}

TSpanFunc8To16 GetSpanFunc8To16(const TBlendContext16* ctx)
{
    // A single-channel value has no alpha to lock, so both normal ops share one span. An op not
    // listed here overwrites the row with the widened coverage.
    switch (ctx->op) {
    case kOpNormalLocked:
    case kOpNormal: return Span8To16Normal;
    case kOpSubLocked: return Span8To16Subtract;
    case kOpPaintUnlessEqual: return Span8To16NormalUnlessEqual;
    case kOpMax: return Span8To16Max;
    case kOpSubtractOutside: return Span8To16SubtractInverted;
    case kOpEraseValuesProportional: return Span8To16EraseProportional;
    default: return Span8To16Widen;
    }
}

uint16_t SpanPixel8To16(const TBlendContext16* ctx, const uint16_t* dst, const uint8_t* src)
{
    return SpanPixel<uint16_t, uint8_t>(ctx, GetSpanFunc8To16(ctx), *dst, *src);
}
