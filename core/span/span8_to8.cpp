// Spans from 8-bit rows onto 8-bit and 1-bit rows, and their getters.

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/span/span8.h"
#include "core/span/span8_dab.h"
#include "core/span/span_bits.h"

using namespace span8_detail;
using namespace span_detail;

namespace {

template <bool kTex>
void Normal8(const TBlendContext8* ctx, uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint32_t v = ctx->colour, o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        c = Texture<kTex>(ctx, i, c);
        // Full weight stores the value directly. Coverage is tested after the texture step, so a
        // textured pixel gets here only if its coverage is still 255.
        if (c == 255 && o == 255) {
            dst[i] = uint8_t(v);
            continue;
        }
        dst[i] = uint8_t(LerpValue<TValue8>(dst[i], v, ScaleByOpacity<TValue8>(c, o)));
    }
}

template <bool kTex>
void Subtract8(const TBlendContext8* ctx, uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        // The amount to take off is the textured coverage scaled by opacity; the context colour is
        // not used.
        c = ScaleByOpacity<TValue8>(Texture<kTex>(ctx, i, c), o);
        // Clamped at 0, as the difference would otherwise wrap when stored in a byte: 100 less 150
        // gives 0, not 206.
        dst[i] = uint8_t(dst[i] > c ? dst[i] - c : 0);
    }
}

}  // namespace

void Span8To8Copy(const TBlendContext8*, uint8_t* dst, const uint8_t* src, int count)
{
    // The guard matters for negative counts, which would turn into a huge size_t. memmove also
    // allows the two rows to overlap.
    if (count > 0)
        std::memmove(dst, src, size_t(count));
}

void Span8To8And(const TBlendContext8*, uint8_t* dst, const uint8_t* src, int count)
{
    // Works on bits, not on amounts: with bytes of 0 and 255 it intersects two masks, but 0x0f and
    // 0xf0 give 0.
    for (int i = 0; i < count; ++i)
        dst[i] &= src[i];
}

void Span8To8Or(const TBlendContext8*, uint8_t* dst, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] |= src[i];
}

void Span8To8Multiply(const TBlendContext8*, uint8_t* dst, const uint8_t* src, int count)
{
    // Treats both bytes as fractions of 255: 128 times 128 gives 64, a source of 255 keeps the
    // byte and 0 clears it.
    for (int i = 0; i < count; ++i)
        dst[i] = uint8_t(R8(uint32_t(src[i]) * dst[i]));
}

void Span8To8Normal(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { Normal8<tex>(ctx, dst, src, count); });
}

void Span8To8Subtract(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, false, [&](auto tex, auto) { Subtract8<tex>(ctx, dst, src, count); });
}

void Span8To8SubtractInverted(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    // Declared outside the vector block so that the scalar loop carries on where it stopped: of 37
    // pixels at full opacity, 32 go through the vectors and 5 through the loop. At other opacities
    // the loop does them all.
    int i = 0;
#if defined(__SSE2__)
    // At full opacity w is 255 - s exactly: a saturating subtract of ~s, 16 pixels at a time.
    if (o == 255) {
        const __m128i ones = _mm_set1_epi8(-1);
        // Only whole groups of 16 are taken, so no load or store passes the end of either row. The
        // unaligned forms are needed because a run may start at any byte.
        for (; i + 16 <= count; i += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_subs_epu8(d, _mm_xor_si128(s, ones)));
        }
    }
#endif
    for (; i < count; ++i) {
        // Source 155 at opacity 128 gives (100 x 128) / 255, about 50, to subtract. At opacity 255
        // this reduces to 255 - s, so both paths agree.
        const uint32_t w = R8((255u - src[i]) * o);
        dst[i] = uint8_t(dst[i] > w ? dst[i] - w : 0);
    }
}

void Span8To8EraseProportional(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        // Opacity scales the coverage first, and the byte is then lowered by that proportion of
        // itself rather than by a fixed amount.
        dst[i] = LowerProportionally8(dst[i], ScaleByOpacity<TChannels8>(c, o));
    }
}

void Span8To8ColourKey(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    // The source bytes are values here, not coverage: those equal to the key are transparent and
    // the others are blended in by opacity. The match is exact, so a byte one off the key is
    // painted.
    const uint8_t k = ctx->key, o = ctx->opacity;
    for (int i = 0; i < count; ++i)
        if (src[i] != k)
            LerpPixel8(&dst[i], &src[i], o);
}

void Span8To8Threshold(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    // The source only decides whether a pixel is painted; the value comes from the context and the
    // weight is the opacity alone.
    const uint8_t v = ctx->colour, o = ctx->opacity;
    for (int i = 0; i < count; ++i)
        if (src[i] >= 128)
            LerpPixel8(&dst[i], &v, o);
}

void Span8To8ThresholdFade(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    // The opacity is the step subtracted, whatever the coverage above the threshold: 200 with
    // opacity 60 becomes 140, and values up to 60 become 0.
    const uint8_t o = ctx->opacity;
    for (int i = 0; i < count; ++i)
        if (src[i] >= 128)
            dst[i] = uint8_t(dst[i] > o ? dst[i] - o : 0);
}

TSpanFunc8To8 GetSpanFunc8To8(const TBlendContext8* ctx)
{
    // Bytes have no alpha, so locked and unlocked normal coincide. An op without a case copies the
    // source over the destination, ignoring colour and opacity.
    switch (ctx->op) {
    case kOpAnd: return Span8To8And;
    case kOpOr: return Span8To8Or;
    case kOpNormalLocked:
    case kOpNormal: return Span8To8Normal;
    case kOpAddLocked: return Span8To8Add;
    case kOpMax: return Span8To8Max;
    case kOpSubLocked: return Span8To8Subtract;
    case kOpMulLocked: return Span8To8Multiply;
    case kOpSubtractOutside: return Span8To8SubtractInverted;
    case kOpEraseValuesProportional: return Span8To8EraseProportional;
    case kOpColourKey: return Span8To8ColourKey;
    case kOpThresholdPaintLocked: return Span8To8Threshold;
    case kOpThresholdFade: return Span8To8ThresholdFade;
    default: return Span8To8Copy;
    }
}

void ApplySpan8To8(const TBlendContext8* ctx, const uint8_t* srcRow, int srcX, uint8_t* dstRow, int dstX,
                   int count)
{
    CallSpan8To8(ctx, GetSpanFunc8To8(ctx), srcRow, srcX, dstRow, dstX, count);
}

uint8_t SpanPixel8To8(const TBlendContext8* ctx, const uint8_t* dst, const uint8_t* src)
{
    return SpanPixel<uint8_t, uint8_t>(ctx, GetSpanFunc8To8(ctx), *dst, *src);
}

void Span8ToBitsSet(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint8_t* src, int count)
{
    // The three bit spans share the threshold of 128 and differ only in the template argument,
    // which selects the action. The destination is addressed by row start plus bit offset, since a
    // run need not begin on a byte boundary.
    span_bits_detail::ThresholdRunToBits<0>(dstRow, dstBit, src, count, uint8_t(128));
}

void Span8ToBitsClear(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint8_t* src, int count)
{
    span_bits_detail::ThresholdRunToBits<1>(dstRow, dstBit, src, count, uint8_t(128));
}

void Span8ToBitsKeep(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint8_t* src, int count)
{
    span_bits_detail::ThresholdRunToBits<2>(dstRow, dstBit, src, count, uint8_t(128));
}

TSpanFunc8ToBits GetSpanFunc8ToBits(const TBlendContextBits* ctx)
{
    // Both subtracting ops clear bits, and an op not listed sets them. With one bit per pixel,
    // only the op matters to the choice.
    switch (ctx->op) {
    case kOpSubLocked:
    case kOpThresholdFade: return Span8ToBitsClear;
    case kOpSubtractOutside: return Span8ToBitsKeep;
    default: return Span8ToBitsSet;
    }
}

uint8_t SpanPixel8ToBits(const TBlendContextBits* ctx, const uint8_t* dst, const uint8_t* src)
{
    // Takes and returns a whole destination byte, as a single bit cannot be passed on its own.
    return SpanPixelInByte<uint8_t>(ctx, GetSpanFunc8ToBits(ctx), *dst, *src);
}
