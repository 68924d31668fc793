/*
 * Paints rows of 16-bit coverage onto 64-, 32-, 16- and 8-bit rows. A getter turns the context's
 * op into one span function, taken from a switch or from per-mode tables built at compile time,
 * and that function then runs over a row of count pixels. The spans keep no state between calls:
 * colour, opacity and the gamma flag come from the context, and each pixel depends on its own
 * source and destination alone. The one-pixel forms go through the same getters, so they follow
 * the row spans.
 */
#include "core/span/span16.h"

#include <cstddef>
#include <cstring>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/blend/gamma.h"
#include "core/span/gamma_kernels.h"
#include "core/span/span_bits.h"
#include "core/span/span_fast.h"
#include "core/span/span_shared.h"

using namespace span_detail;

namespace {

// One instantiation of a per-mode shape for every mode, indexed by the mode's place in its run.
constexpr auto kLocked16To32 = ModeSpanTable<TSpanFunc16To32>(
    [](auto row) { return &Coverage16SpanLocked32<kModeKernels[decltype(row)::value].opaque32>; });
// The translucent kernel comes first here, while CoverageKernelPairRun takes the opaque one first;
// Coverage16SpanKernelPair32 swaps them. Both have the same type, so a mix-up would compile and
// only show in the blended pixels.
constexpr auto kPair16To32 = ModeSpanTable<TSpanFunc16To32>([](auto row) {
    return &Coverage16SpanKernelPair32<kModeKernels[decltype(row)::value].translucent32,
                                       kModeKernels[decltype(row)::value].opaque32>;
});
constexpr auto kLocked16To64 = ModeSpanTable<TSpanFunc16To64>(
    [](auto row) { return &Coverage16SpanLocked64<kModeKernels[decltype(row)::value].opaque64>; });
constexpr auto kPair16To64 = ModeSpanTable<TSpanFunc16To64>([](auto row) {
    return &Coverage16SpanKernelPair64<kModeKernels[decltype(row)::value].translucent64,
                                       kModeKernels[decltype(row)::value].opaque64>;
});

// Ops 50 to 53 by the coverage (onto 32-bit rows its high byte; Outside: its complement), scaled by
// the opacity.
template <class C, bool Outside, bool Proportional>
void EraseByCoverage(const TBlendContext<typename C::Pixel>* ctx, typename C::Pixel* __restrict d,
                     const uint16_t* __restrict s, int count)
{
    const typename C::Wide o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const typename C::Wide v = TCoverage16::Weight<C>(s[i]);
        // Outside turns the weight round, so uncovered pixels are erased the most: onto 32-bit
        // rows s = 0x4000 gives v = 64 and b = 255 - 64 = 191, while s = 0 gives the full 255.
        const typename C::Wide b = Outside ? C::kMax - v : v;
        // A zero weight leaves the pixel's bits alone. Outside, it is the fully covered pixels
        // that are skipped.
        if (!b)
            continue;
        if constexpr (Proportional)
            d[i] = EraseProportionally<C>(d[i], ScaleByOpacity<C>(b, o));
        else
            d[i] = EraseBy<C>(d[i], ScaleByOpacity<C>(b, o));
    }
}

}  // namespace

// ---- Onto 32-bit rows ----

namespace {

// Paints RGB and keeps the destination alpha. Gamma is a template argument, so
// Span16To32NormalLocked makes the choice once per span and the loop does not repeat it.
template <bool Gamma>
void NormalLocked16To32(const TBlendContext32* ctx, uint32_t* __restrict d, const uint16_t* __restrict s, int count)
{
    const uint32_t colour = ctx->colour;
    const uint32_t o = ctx->opacity;
    const uint8_t* const dec = GetGammaTables().decode8;
    const uint8_t* const enc = GetGammaTables().encode8;
    for (int i = 0; i < count; ++i) {
        if (!s[i])
            continue;
        // The zero test above looks at all 16 bits, the weight at the high byte alone: s = 0x00C0
        // passes the test yet gives a coverage of 0 here.
        const uint32_t w = ScaleByOpacity<TValue8>(uint32_t(s[i]) >> 8, o);
        if (w == 255)
            d[i] = (d[i] & ~kRgb32) | (colour & kRgb32);
        else
            d[i] = MixRgb32<Gamma>(d[i], colour, w, dec, enc);
    }
}

// The coverage's high byte takes the place of the colour's alpha in the normal kernels.
template <bool Gamma>
void Normal16To32(const TBlendContext32* ctx, uint32_t* __restrict d, const uint16_t* __restrict s, int count)
{
    const uint32_t colour = ctx->colour;
    const uint32_t o = ctx->opacity;
    const uint8_t* const dec = GetGammaTables().decode8;
    const uint8_t* const enc = GetGammaTables().encode8;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = s[i];
        if (!v)
            continue;
        // The destination alpha picks the path: 0 has nothing to mix with, 255 needs no alpha
        // arithmetic, and values between need the full source-over kernel.
        const uint32_t da = d[i] >> 24;
        if (da == 0) {
            // At o = 255 the high byte is used as it is, since the product would lose a step: v =
            // 0xFFFF gives 65535 x 255 >> 16 = 254, not 255. At o = 128, v = 0x8000 gives 64.
            const uint32_t a = o == 255 ? v >> 8 : (v * o) >> 16;
            d[i] = WithAlpha32(colour, a);
        } else if (v == 0xFFFF && o == 255) {
            d[i] = colour | 0xFF000000u;
        } else if (da == 255) {
            d[i] = MixRgb32<Gamma>(d[i], colour, R8((v >> 8) * o), dec, enc);
        } else {
            const uint32_t weighted = WithAlpha32(colour, v >> 8);
            // The kernels take the opacity apart from the source pixel, so the coverage travels in
            // the alpha of weighted and o is not multiplied in beforehand; doing both would apply
            // the opacity twice.
            if (Gamma)
                BlendPixelOver32Gamma(&d[i], &weighted, uint8_t(o), dec, enc);
            else
                BlendPixelOver32(&d[i], &weighted, uint8_t(o));
        }
    }
}

}  // namespace

void Span16To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    if (ctx->gamma)
        NormalLocked16To32<true>(ctx, dst, src, count);
    else
        NormalLocked16To32<false>(ctx, dst, src, count);
}

void Span16To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    if (ctx->gamma)
        Normal16To32<true>(ctx, dst, src, count);
    else
        Normal16To32<false>(ctx, dst, src, count);
}

void Span16To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    // The two flags are Outside and Proportional; the next three spans differ from this one in
    // them alone.
    EraseByCoverage<TChannels8, false, false>(ctx, dst, src, count);
}

void Span16To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    EraseByCoverage<TChannels8, true, false>(ctx, dst, src, count);
}

void Span16To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    EraseByCoverage<TChannels8, false, true>(ctx, dst, src, count);
}

void Span16To32EraseProportionalInverted(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src,
                                         int count)
{
    EraseByCoverage<TChannels8, true, true>(ctx, dst, src, count);
}

void Span16To32SetAlpha(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    uint32_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    // The colour's own alpha is masked off first; left in, it would be ORed into the coverage. s =
    // 0x80FF gives alpha 0x80, and s = 0 still writes the colour's RGB, at alpha 0.
    const uint32_t rgb = ctx->colour & kRgb32;
    for (int i = 0; i < count; ++i)
        d[i] = rgb | ((uint32_t(s[i]) >> 8) << 24);
}

// ---- Onto 64-bit rows ----

void Span16To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    uint64_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint64_t colour = ctx->colour;
    // Must be wider than 16 bits: o x s[i] reaches 65535 x 65535 = 4294836225, which overflows a
    // signed int, the type that two uint16_t operands are promoted to.
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i)
        if (s[i])
            BlendPixelAlphaLocked64(&d[i], &colour, uint16_t(R16(o * s[i])));
}

void Span16To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    uint64_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint64_t colour = ctx->colour;
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t v = s[i];
        if (!v)
            continue;
        const uint16_t w = uint16_t(v == 0xFFFF ? o : R16(v * o));
        const uint64_t p = d[i];
        // The test is for a pixel of all zero bits, not for alpha 0. A pixel with alpha 0 that
        // still holds a colour, as Span16To64Erase can leave it, goes on to the later branches.
        if (p == 0)  // the colour's own alpha counts on empty pixels too
            d[i] = WithAlpha64(colour, R16(uint64_t(w) * (colour >> 48)));
        else if (v == 0xFFFF && o == 0xFFFF)
            d[i] = colour;
        else if ((p >> 48) == 0xFFFF)
            BlendPixelAlphaLocked64(&d[i], &colour, w);
        else
            BlendPixelOver64(&d[i], &colour, w);
    }
}

// Not EraseByCoverage: the opacity is not read, and a pixel erased to alpha 0 keeps its colour.
void Span16To64Erase(const TBlendContext64*, uint64_t* dst, const uint16_t* src, int count)
{
    uint64_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    for (int i = 0; i < count; ++i) {
        const uint64_t v = s[i];
        if (!v)
            continue;
        const uint64_t a = d[i] >> 48;
        // The values are unsigned, so a = 0x3000 less v = 0x5000 would wrap to a huge number; the
        // test ends it at 0. With v = 0x1000 the alpha becomes 0x2000.
        d[i] = WithAlpha64(d[i], a > v ? a - v : 0);
    }
}

void Span16To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    // All 16 bits of the coverage count here: s = 0xFFFE still gives a weight of 1 before the
    // opacity, where Span16To32EraseOutside sees the high byte 0xFF and skips the pixel.
    EraseByCoverage<TChannels16, true, false>(ctx, dst, src, count);
}

void Span16To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    EraseByCoverage<TChannels16, false, true>(ctx, dst, src, count);
}

void Span16To64EraseProportionalInverted(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src,
                                         int count)
{
    EraseByCoverage<TChannels16, true, true>(ctx, dst, src, count);
}

void Span16To64SetAlpha(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    uint64_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint64_t rgb = ctx->colour & kRgb64;
    for (int i = 0; i < count; ++i)
        d[i] = rgb | (uint64_t(s[i]) << 48);
}

// ---- Onto 16-bit rows ----

void Span16To16Copy(const TBlendContext16*, uint16_t* dst, const uint16_t* src, int count)
{
    // A negative count would turn into a huge size_t, so it is stopped here. memmove lets the two
    // rows overlap, which the loops below, with their __restrict pointers, do not.
    if (count > 0)
        std::memmove(dst, src, size_t(count) * sizeof(uint16_t));
}

void Span16To16Or(const TBlendContext16*, uint16_t* dst, const uint16_t* src, int count)
{
    uint16_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    for (int i = 0; i < count; ++i)
        d[i] = uint16_t(d[i] | s[i]);
}

void Span16To16Normal(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count)
{
    uint16_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint64_t v = ctx->colour;
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t x = s[i];
        if (!x)
            continue;
        if (x == 0xFFFF && o == 0xFFFF) {
            d[i] = uint16_t(v);
            continue;
        }
        d[i] = uint16_t(LerpValue<TValue16>(d[i], v, ScaleByOpacity<TValue16>(x, o)));
    }
}

void Span16To16Subtract(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count)
{
    uint16_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        // The source value itself, scaled by the opacity, is taken off; the context value is not
        // read. 1000 less 300 gives 700, and 1000 less 1500 stops at 0 instead of wrapping.
        const uint64_t b = ScaleByOpacity<TValue16>(s[i], o);
        d[i] = uint16_t(d[i] > b ? d[i] - b : 0);
    }
}

// Returned for ops 52 and 58 in place of a null pointer, so the result can be called without a
// test. Without these cases the ops would reach the default and copy the source over the row.
void Span16To16NoOp(const TBlendContext16*, uint16_t*, const uint16_t*, int) {}

// ---- Onto 8-bit rows ----

void Span16To8HighByte(const TBlendContext8*, uint8_t* dst, const uint16_t* src, int count)
{
    uint8_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    for (int i = 0; i < count; ++i)
        d[i] = uint8_t(s[i] >> 8);
}

void Span16To8Normal(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count)
{
    uint8_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint32_t v = ctx->colour;
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t x = s[i];
        if (!x)
            continue;
        if (x == 0xFFFF && o == 255) {
            d[i] = uint8_t(v);
            continue;
        }
        // At o = 255 the high byte is taken directly, because x = 0xFF00 would otherwise give
        // 65280 x 255 >> 16 = 254 and not 255. Below that the product is cut, not rounded.
        const uint32_t w = o == 255 ? x >> 8 : (x * o) >> 16;
        d[i] = uint8_t(LerpValue<TValue8>(d[i], v, w));
    }
}

// The weight carries the opacity once: byte - s x o / 65535, rounded, so a full source at full opacity
// takes the whole byte.
void Span16To8Subtract(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count)
{
    uint8_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t t = uint32_t(s[i]) * o;
        // Adding t >> 16 makes the shift act as a division by 65535, and 0x8000 rounds. For s =
        // 0x8000 and o = 255: t = 8355840, t >> 16 = 127, the sum is 8388735, and w = 128.
        const uint32_t w = (t + (t >> 16) + 0x8000) >> 16;
        d[i] = uint8_t(d[i] > w ? d[i] - w : 0);
    }
}

void Span16To8EraseProportional(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count)
{
    uint8_t* __restrict d = dst;
    const uint16_t* __restrict s = src;
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t w = uint32_t(s[i]) >> 8;
        if (!w)
            continue;
        d[i] = LowerProportionally8(d[i], ScaleByOpacity<TChannels8>(w, o));
    }
}

// ---- Getters ----

TSpanFunc16To32 GetSpanFunc16To32(const TBlendContext32* ctx)
{
    const int op = ctx->op;
    switch (op) {
    // Ops with a span of their own are settled first, so the mode tables below see only what is
    // left. Three of them take whatever GetFastSpans holds; the others name their function
    // outright.
    case kOpNormalLocked: return GetFastSpans().coverage16Locked32;
    case kOpNormal: return GetFastSpans().coverage16To32;
    case kOpErase: return Span16To32Erase;
    case kOpEraseOutside: return Span16To32EraseOutside;
    case kOpEraseProportional: return GetFastSpans().coverage16EraseProp32;
    case kOpEraseProportionalOutside: return Span16To32EraseProportionalInverted;
    default: break;
    }
    if (IsLockedModeOp(op))
        return kLocked16To32[size_t(ModeOpIndex(op))];
    if (IsPlainModeOp(op))
        return kPair16To32[size_t(ModeOpIndex(op))];
    return Span16To32SetAlpha;
}

// Inverse (26, 49) takes the shapes with the table's kernels, which leave non-transparent pixels alone.
// The erase ops never paint: 51 and 53 erase outside the coverage as onto 32-bit rows.
TSpanFunc16To64 GetSpanFunc16To64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    switch (op) {
    case kOpNormalLocked: return GetFastSpans().coverage16Locked64;
    case kOpNormal: return GetFastSpans().coverage16To64;
    case kOpErase: return Span16To64Erase;
    case kOpEraseOutside: return Span16To64EraseOutside;
    case kOpEraseProportional: return GetFastSpans().coverage16EraseProp64;
    case kOpEraseProportionalOutside: return Span16To64EraseProportionalInverted;
    default: break;
    }
    if (IsLockedModeOp(op))
        return kLocked16To64[size_t(ModeOpIndex(op))];
    if (IsPlainModeOp(op))
        return kPair16To64[size_t(ModeOpIndex(op))];
    return Span16To64SetAlpha;
}

TSpanFunc16To16 GetSpanFunc16To16(const TBlendContext16* ctx)
{
    // Single-channel rows have no alpha to lock, so the locked and the plain normal op share one
    // span, and subtract shares with erase. Ops without a case copy the source.
    switch (ctx->op) {
    case kOpOr: return Span16To16Or;
    case kOpNormalLocked:
    case kOpNormal: return Span16To16Normal;
    case kOpSubLocked:
    case kOpErase: return Span16To16Subtract;
    case kOpEraseProportional:
    case kOpEraseValuesProportional: return Span16To16NoOp;
    default: return Span16To16Copy;
    }
}

TSpanFunc16To8 GetSpanFunc16To8(const TBlendContext8* ctx)
{
    // Grouped as in GetSpanFunc16To16, except that OR has no case and falls to the high-byte copy,
    // and ops 52 and 58 do lower the value here.
    switch (ctx->op) {
    case kOpNormalLocked:
    case kOpNormal: return Span16To8Normal;
    case kOpSubLocked:
    case kOpErase: return Span16To8Subtract;
    case kOpEraseProportional:
    case kOpEraseValuesProportional: return Span16To8EraseProportional;
    default: return Span16To8HighByte;
    }
}

// ---- One-pixel forms ----

uint32_t SpanPixel16To32(const TBlendContext32* ctx, const uint32_t* dst, const uint16_t* src)
{
    // Choosing the span through the row getter keeps the single pixel in step with whole rows: a
    // new case in GetSpanFunc16To32 takes effect here by itself.
    return SpanPixel<uint32_t, uint16_t>(ctx, GetSpanFunc16To32(ctx), *dst, *src);
}

uint64_t SpanPixel16To64(const TBlendContext64* ctx, const uint64_t* dst, const uint16_t* src)
{
    return SpanPixel<uint64_t, uint16_t>(ctx, GetSpanFunc16To64(ctx), *dst, *src);
}

uint16_t SpanPixel16To16(const TBlendContext16* ctx, const uint16_t* dst, const uint16_t* src)
{
    return SpanPixel<uint16_t, uint16_t>(ctx, GetSpanFunc16To16(ctx), *dst, *src);
}

uint8_t SpanPixel16To8(const TBlendContext8* ctx, const uint8_t* dst, const uint16_t* src)
{
    return SpanPixel<uint8_t, uint16_t>(ctx, GetSpanFunc16To8(ctx), *dst, *src);
}

uint8_t SpanPixel16ToBits(const TBlendContextBits* ctx, const uint8_t* dst, const uint16_t* src)
{
    return SpanPixelInByte<uint16_t>(ctx, GetSpanFunc16ToBits(ctx), *dst, *src);
}
