/*
 * Applies one context colour, pixel by pixel, wherever a 1-bit source row has a set bit (or, for
 * the outside erases, a clear one), onto 32- and 64-bit rows, and turns 16-bit values into bits of
 * 1-bit rows. A caller passes its context to a getter, which maps the op to a function pointer,
 * and then calls that pointer for each run. Ops with their own arithmetic have hand-written spans;
 * the remaining blend modes come from constant tables of template instantiations. The spans keep
 * no state between calls, so the function must be used with a context of the op it was chosen for.
 */
#include "core/span/span_bits.h"

#include <cstddef>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/span/span_shared.h"

namespace {

using span_bits_detail::ForEachClearBit;
using span_bits_detail::ForEachByteOfRun;
using span_bits_detail::ForEachSetBit;
using span_bits_detail::ThresholdRunToBits;
using span_detail::ModeSpanTable;

using span_detail::kRgb32;

// Alpha down by o (to 0 at full opacity); colour kept.
template <class C>
inline typename C::Pixel ErasedAlpha(typename C::Pixel p, typename C::Wide o)
{
    // The subtraction stops at 0 instead of wrapping: alpha 100 with o = 30 gives 70, alpha 20
    // with o = 30 gives 0.
    const typename C::Wide a = C::Alpha(p);
    return C::WithAlpha(p, o == C::kMax ? 0 : (a > o ? a - o : 0));
}

// The colour channels of p mixed toward those of colour by e / 256, truncating; alpha of p.
inline uint32_t MixByShift32(uint32_t p, uint32_t colour, uint32_t e)
{
    // The two weights add up to 256, so a channel sum is at most 255 * 256 and the shifted result
    // stays within its own byte. For example, 200 mixed toward 100 with e = 128 gives (12800 +
    // 25600) >> 8 = 150. With e = 0 the pixel comes back unchanged.
    const uint32_t ne = 256 - e;
    uint32_t out = p & 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        out |= ((TChannels8::Get(colour, c) * e + TChannels8::Get(p, c) * ne) >> 8) << (8 * c);
    return out;
}

// Ops 50 and 51 (Outside: where the bit is clear) onto either colour format.
template <class C, bool Outside>
inline void EraseByOpacity(const TBlendContext<typename C::Pixel>* ctx, typename C::Pixel* dstRow, int dstX,
                           const uint8_t* srcRow, int srcBit, int count)
{
    typename C::Pixel* __restrict dst = dstRow + dstX;
    const typename C::Wide o = ctx->opacity;
    auto erase = [&](int i) { dst[i] = ErasedAlpha<C>(dst[i], o); };
    // The walkers mask each byte to the run, so neighbouring bits in the first and last byte never
    // count as clear and pixels outside the run are not erased.
    if constexpr (Outside)
        ForEachClearBit(srcRow, srcBit, count, erase);
    else
        ForEachSetBit(srcRow, srcBit, count, erase);
}

// One instantiation of a per-mode shape for every mode, indexed by the mode's place in its run.
constexpr auto kLockedBitsTo32 = ModeSpanTable<TSpanFuncBitsTo32>(
    [](auto row) { return &MaskSpanLocked32<kModeKernels[decltype(row)::value].opaque32>; });
// The row number travels in the type of the lambda's parameter, which lets the kernels be template
// arguments of each span instead of pointers looked up per pixel.
constexpr auto kPairBitsTo32 = ModeSpanTable<TSpanFuncBitsTo32>([](auto row) {
    // The translucent kernel comes first here, while MaskKernelPairRun takes the opaque one first.
    // Both have the same type, so a swapped pair would still compile.
    return &MaskSpanKernelPair32<kModeKernels[decltype(row)::value].translucent32,
                                 kModeKernels[decltype(row)::value].opaque32>;
});
// Unlike its 32-bit counterpart, this table is also used for kOpInverseLocked, which has no span
// of its own on 64-bit rows.
constexpr auto kLockedBitsTo64 = ModeSpanTable<TSpanFuncBitsTo64>(
    [](auto row) { return &MaskSpanLocked64<kModeKernels[decltype(row)::value].opaque64>; });
constexpr auto kPairBitsTo64 = ModeSpanTable<TSpanFuncBitsTo64>([](auto row) {
    return &MaskSpanKernelPair64<kModeKernels[decltype(row)::value].translucent64,
                                 kModeKernels[decltype(row)::value].opaque64>;
});

}  // namespace

// ---- Onto 32-bit rows ----

void SpanBitsTo32Set(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                     int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    // With srcBit 5 and count 10 the walk makes two calls: byte 0 from bit 5 with 3 pixels at i =
    // 0, then byte 1 from bit 0 with 7 pixels at i = 3.
    ForEachByteOfRun(srcBit, count, [&](int byte, int b, int n, int i) {
        const unsigned bits = unsigned(srcRow[byte]) >> b;
        // Clear bits need a write too, so this loops over every position rather than using
        // ForEachSetBit. The bound n keeps bits beyond the run from being read as pixels.
        for (int k = 0; k < n; ++k)
            dst[i + k] = ((bits >> k) & 1u) ? colour : 0u;
    });
}

// The colour is stored whole, alpha included, and the context's opacity is not read. Pixels under
// clear bits stay, which is the difference from SpanBitsTo32Set.
void SpanBitsTo32Paint(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { dst[i] = colour; });
}

void SpanBitsTo32Invert(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint8_t o = ctx->opacity;
    if (o == 255) {
        // The alpha byte flips as well: 0xFF102030 becomes 0x00EFDFCF, and a second pass restores
        // it.
        ForEachSetBit(srcRow, srcBit, count, [&](int i) { dst[i] = ~dst[i]; });
        return;
    }
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        // The complement's colour, mixed in by the opacity alone (its inverted alpha would weigh it).
        const uint32_t v = ~dst[i] | 0xFF000000u;
        BlendPixelAlphaLocked32(&dst[i], &v, o);
    });
}

void SpanBitsTo32NormalLocked(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const uint32_t o = ctx->opacity;
    const uint32_t ca = colour >> 24;
    // The general path cannot stand in for this case: e would be 255, not 256, and a colour
    // channel of 200 over 0 would come out as 51000 >> 8 = 199.
    if (ca == 255 && o == 255) {
        ForEachSetBit(srcRow, srcBit, count, [&](int i) {
            // A pixel with alpha 0 keeps its hidden colour channels, here and in the loop below.
            if (dst[i] >> 24)
                dst[i] = (dst[i] & ~kRgb32) | (colour & kRgb32);
        });
        return;
    }
    // Adding 1 to the opacity makes 255 pass the colour's alpha through exactly, since 256 * ca >>
    // 8 = ca. Opacity 0 gives e = 0, and opacity 128 with ca = 255 gives 32895 >> 8 = 128.
    const uint32_t e = ((o + 1) * ca) >> 8;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        if (dst[i] >> 24)
            dst[i] = MixByShift32(dst[i], colour, e);
    });
}

void SpanBitsTo32InverseLocked(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                               int srcBit, int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const int32_t o = ctx->opacity;
    int32_t k[3];
    // k is how far each channel moves toward its inverse: 0 for a colour channel of 255, which
    // changes nothing, and o for a channel of 0. The colour's alpha is not used.
    for (int c = 0; c < 3; ++c)
        k[c] = ((255 - int32_t((colour >> (8 * c)) & 0xFF)) * o) / 255;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        const uint32_t p = dst[i];
        uint32_t out = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int32_t d = int32_t((p >> (8 * c)) & 0xFF);
            // Signed arithmetic is needed because 255 - 2 * d is negative above 127. With d = 200
            // and k = 128 the step is -18560 / 255 = -72, giving 128. The result lies between d
            // and 255 - d, so it cannot spill into the next channel. At k = 255 it is exactly 255
            // - d.
            out |= uint32_t(d + ((255 - 2 * d) * k[c]) / 255) << (8 * c);
        }
        dst[i] = out;
    });
}

void SpanBitsTo32Normal(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const uint8_t o = ctx->opacity;
    const uint32_t ca = colour >> 24;
    const uint32_t e = ((uint32_t(o) + 1) * ca) >> 8;
    // An empty pixel takes the colour directly, with e as its alpha: opacity 127 and colour alpha
    // 200 give 25600 >> 8 = 100.
    const uint32_t onEmpty = o == 255 ? colour : span_detail::WithAlpha32(colour, e);
    const bool solid = ca == 255 && o == 255;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        const uint32_t da = dst[i] >> 24;
        // This test comes first so that colour left under alpha 0 is never mixed into the result.
        if (da == 0) {
            dst[i] = onEmpty;
        } else if (solid) {
            dst[i] = colour;
        } else if (da == 255) {
            // An opaque pixel stays opaque under source-over, so mixing the three colour channels
            // is enough. Only partly transparent pixels need the full kernel below.
            dst[i] = MixByShift32(dst[i], colour, e);
        } else {
            BlendPixelOver32(&dst[i], &colour, o);
        }
    });
}

void SpanBitsTo32Erase(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count)
{
    EraseByOpacity<TChannels8, false>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

void SpanBitsTo32EraseOutside(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    EraseByOpacity<TChannels8, true>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

// ---- Onto 64-bit rows ----

void SpanBitsTo64NormalLocked(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    uint64_t* __restrict dst = dstRow + dstX;
    const uint64_t colour = ctx->colour;
    const uint16_t o = ctx->opacity;
    // There are no shortcuts for full opacity or transparent pixels here; the kernel receives
    // every pixel under a set bit.
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { BlendPixelAlphaLocked64(&dst[i], &colour, o); });
}

void SpanBitsTo64Normal(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count)
{
    uint64_t* __restrict dst = dstRow + dstX;
    const uint64_t colour = ctx->colour;
    const uint16_t o = ctx->opacity;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { BlendPixelOver64(&dst[i], &colour, o); });
}

void SpanBitsTo64Erase(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count)
{
    EraseByOpacity<TChannels16, false>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

void SpanBitsTo64EraseOutside(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    EraseByOpacity<TChannels16, true>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

// A real function rather than a null pointer, so the getter's result can be called for every op.
void SpanBitsTo64NoOp(const TBlendContext64*, uint64_t*, int, const uint8_t*, int, int) {}

// ---- Onto 1-bit rows ----

void Span16ToBitsSet(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint16_t* src, int count)
{
    // 0x8000 sets its bit and 0x7FFF leaves it as it was. A run at dstBit 6 with count 4 touches
    // bits 6 and 7 of the first byte, then bits 0 and 1 of the next.
    ThresholdRunToBits<0>(dstRow, dstBit, src, count, uint16_t(0x8000));
}

void Span16ToBitsClear(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint16_t* src, int count)
{
    ThresholdRunToBits<1>(dstRow, dstBit, src, count, uint16_t(0x8000));
}

void Span16ToBitsKeep(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint16_t* src, int count)
{
    // The complement of the clear span: bits survive under high values and are cleared under low
    // ones.
    ThresholdRunToBits<2>(dstRow, dstBit, src, count, uint16_t(0x8000));
}

// ---- Getters ----

TSpanFuncBitsTo32 GetSpanFuncBitsTo32(const TBlendContext32* ctx)
{
    const int op = ctx->op;
    switch (op) {
    case kOpOr: return SpanBitsTo32Paint;
    case kOpInvert: return SpanBitsTo32Invert;
    case kOpNormalLocked: return SpanBitsTo32NormalLocked;
    case kOpInverseLocked: return SpanBitsTo32InverseLocked;
    case kOpNormal: return SpanBitsTo32Normal;
    // A set bit is full coverage, so the proportional erases are the plain ones: an eraser never paints.
    case kOpErase:
    case kOpEraseProportional: return SpanBitsTo32Erase;
    case kOpEraseOutside:
    case kOpEraseProportionalOutside: return SpanBitsTo32EraseOutside;
    default: break;
    }
    // Both ends are excluded because the switch has already returned the dedicated spans for them.
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLockedBitsTo32[size_t(ModeOpIndex(op))];
    // Only the lower end has its own span, so kOpInverse itself is served from the table.
    if (op > kOpNormal && op <= kOpInverse)
        return kPairBitsTo32[size_t(ModeOpIndex(op))];
    // Whatever matched nothing above replaces the run, so pixels under clear bits become 0.
    return SpanBitsTo32Set;
}

// Inverse (26, 49) takes the shapes with the table's kernels, which leave non-transparent pixels alone.
// The erase ops never paint: 50 and 51 erase by the opacity, 52 and 53 change nothing.
TSpanFuncBitsTo64 GetSpanFuncBitsTo64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    switch (op) {
    case kOpNormalLocked: return SpanBitsTo64NormalLocked;
    case kOpErase: return SpanBitsTo64Erase;
    case kOpEraseOutside: return SpanBitsTo64EraseOutside;
    case kOpEraseProportional:
    case kOpEraseProportionalOutside: return SpanBitsTo64NoOp;
    default: break;
    }
    // The upper end is included here, unlike in the 32-bit getter, as the switch above has no case
    // for kOpInverseLocked.
    if (op > kOpNormalLocked && op <= kOpInverseLocked)
        return kLockedBitsTo64[size_t(ModeOpIndex(op))];
    if (op > kOpNormal && op <= kOpInverse)
        return kPairBitsTo64[size_t(ModeOpIndex(op))];
    // This fallback leaves pixels under clear bits alone, whereas the 32-bit one zeroes them.
    return SpanBitsTo64Normal;
}

TSpanFuncBitsToBits GetSpanFuncBitsToBits(const TBlendContextBits* ctx)
{
    switch (ctx->op) {
    case kOpAnd: return SpanBitsToBits<koru::kBitRunAnd>;
    case kOpOr:
    // On single bits the maximum of two values is their OR, so both ops share one run kind.
    case kOpMax: return SpanBitsToBits<koru::kBitRunOr>;
    case kOpInvert: return SpanBitsToBits<koru::kBitRunXor>;
    case kOpSubLocked: return SpanBitsToBits<koru::kBitRunAndNot>;
    default: return SpanBitsToBits<koru::kBitRunSet>;
    }
}

TSpanFunc16ToBits GetSpanFunc16ToBits(const TBlendContextBits* ctx)
{
    switch (ctx->op) {
    case kOpSubLocked:
    case kOpErase:
    case kOpThresholdFade: return Span16ToBitsClear;
    case kOpSubtractOutside: return Span16ToBitsKeep;
    // The default only adds bits; a low source value does not clear the one already there.
    default: return Span16ToBitsSet;
    }
}
