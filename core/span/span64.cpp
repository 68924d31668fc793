/*
 * Blends runs of 64-bit colour pixels onto 64-bit, 32-bit and 16-bit rows. A getter turns ctx->op
 * into a function pointer, which is then run over count pixels; ApplySpan64To64 and the SpanPixel
 * functions do both steps in one call. Many span bodies only fix template arguments (pixel pair,
 * mode row, erase flags) and leave the pixel work to shared runs, while the copy, OR, narrowing
 * and ink spans do it here. The mode spans reach the getters through constant tables, so the table
 * lengths and the op range tests in front of them must change together.
 */
#include "core/span/span64.h"

#include <cstring>

#include "core/blend/blend_kernels.h"
#include "core/image/pixel_helpers.h"
#include "core/span/pair_runs.h"
#include "core/span/span_fast.h"
#include "core/span/span_shared.h"

using namespace span_detail;

// ---- Onto 64-bit rows ----

void Span64To64Copy(const TBlendContext64*, uint64_t* dst, const uint64_t* src, int count)
{
    // The test also stops negative counts, which the cast to size_t would turn into a huge length.
    if (count > 0)
        std::memcpy(dst, src, size_t(count) * sizeof(uint64_t));
}

void Span64To64Or(const TBlendContext64*, uint64_t* __restrict dst, const uint64_t* __restrict src, int count)
{
    // Works on the whole word, so the alpha bits are combined along with the colour; the opacity
    // has no part in it.
    for (int i = 0; i < count; ++i)
        dst[i] |= src[i];
}

void Span64To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    NormalLockedSpan<TPair64To64>(ctx, dst, src, count);
}

void Span64To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    NormalSpan<TPair64To64>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanLocked64To64(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    ModeLockedRun<TPair64To64, Index>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanKernelPair64To64(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    ModeKernelPairRun<TPair64To64, Index>(ctx, dst, src, count);
}

void Span64To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    // Of the two flags, the first selects the outside form and the second the proportional form.
    // Only the opacity is handed on, so no other context field can affect an erase.
    EraseRun<TChannels16, false, false>(ctx->opacity, dst, src, count);
}

void Span64To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    EraseRun<TChannels16, true, false>(ctx->opacity, dst, src, count);
}

void Span64To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    EraseRun<TChannels16, false, true>(ctx->opacity, dst, src, count);
}

void Span64To64EraseOutsideProportional(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    EraseRun<TChannels16, true, true>(ctx->opacity, dst, src, count);
}

void Span64To64NormalLerpAlpha(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    const uint16_t o = ctx->opacity;
    // There is no skip for a transparent source here, because the destination alpha is lerped too
    // and such a pixel can still change it.
    for (int i = 0; i < count; ++i)
        BlendPixelOverLerpAlpha64(dst + i, src + i, o);
}

void Span64To64NoOp(const TBlendContext64*, uint64_t*, const uint64_t*, int) {}

// ---- Onto 32-bit rows ----

void Span64To32Narrow(const TBlendContext32*, uint32_t* __restrict dst, const uint64_t* __restrict src, int count)
{
    // Narrowing truncates: a channel of 0x80FF becomes 0x80, not 0x81.
    for (int i = 0; i < count; ++i)
        dst[i] = Narrow(src[i]);
}

void Span64To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    NormalLockedSpan<TPair64To32>(ctx, dst, src, count);
}

void Span64To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    NormalSpan<TPair64To32>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanLocked64To32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    ModeLockedRun<TPair64To32, Index>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanKernelPair64To32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    ModeKernelPairRun<TPair64To32, Index>(ctx, dst, src, count);
}

void Span64To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    // TChannels8 makes the run work on the 8-bit destination alpha, with the opacity in 0..255,
    // although the source words are 64-bit.
    EraseRun<TChannels8, false, false>(ctx->opacity, dst, src, count);
}

void Span64To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    EraseRun<TChannels8, true, false>(ctx->opacity, dst, src, count);
}

void Span64To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    EraseRun<TChannels8, false, true>(ctx->opacity, dst, src, count);
}

void Span64To32EraseOutsideProportional(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    EraseRun<TChannels8, true, true>(ctx->opacity, dst, src, count);
}

void Span64To32NoOp(const TBlendContext32*, uint32_t*, const uint64_t*, int) {}

// ---- Onto 16-bit rows ----

namespace {

// Dark pixels give much ink: a luma of 65535 yields 0 and a luma of 0 yields 65535. The parameter
// is a copy, so GetLuma64 gets the address of a local and not of the row.
inline uint64_t Ink16(uint64_t p) { return 65535u - koru::GetLuma64(&p); }

}  // namespace

// Overwrites the destination without reading it or the context, so a fully transparent source
// pixel writes 0 instead of leaving the old value.
void Span64To16Ink(const TBlendContext16*, uint16_t* __restrict dst, const uint64_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        const uint64_t v = Ink16(src[i]);
        // An opaque pixel stores its ink unscaled. Otherwise the product can reach 65534 x 65535,
        // which would overflow a 32-bit int, hence the 64-bit operands.
        dst[i] = uint16_t(sa == 65535 ? v : R16(sa * v));
    }
}

void Span64To16InkBlend(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint64_t* __restrict src,
                        int count)
{
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        // The weight is the opacity scaled by the source alpha; an opaque source uses the opacity
        // as it is, with no rounding step. The destination value then moves toward the ink by that
        // weight.
        const uint64_t w = sa == 65535 ? o : R16(o * sa);
        dst[i] = uint16_t(LerpValue<TValue16>(dst[i], Ink16(src[i]), w));
    }
}

// ---- Instances of the mode shapes ----

#define INKTHISTLE_INSTANTIATE_64(I)                                                                          \
    template void ModeSpanLocked64To64<I>(const TBlendContext64*, uint64_t*, const uint64_t*, int);            \
    template void ModeSpanKernelPair64To64<I>(const TBlendContext64*, uint64_t*, const uint64_t*, int);        \
    template void ModeSpanLocked64To32<I>(const TBlendContext32*, uint32_t*, const uint64_t*, int);
#define INKTHISTLE_INSTANTIATE_PAIR_32(I)                                                                     \
    template void ModeSpanKernelPair64To32<I>(const TBlendContext32*, uint32_t*, const uint64_t*, int);
// The header only declares these templates, so other translation units link against the instances
// made here. Row 22, the inverse mode, is instantiated only for the pair span onto 32-bit rows.
INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_INSTANTIATE_64)
INKTHISTLE_MODE_ROWS_1_22(INKTHISTLE_INSTANTIATE_PAIR_32)
#undef INKTHISTLE_INSTANTIATE_64
#undef INKTHISTLE_INSTANTIATE_PAIR_32

// ---- Getters ----

namespace {

#define INKTHISTLE_LOCKED_64(I) &ModeSpanLocked64To64<I>,
#define INKTHISTLE_PAIR_64(I) &ModeSpanKernelPair64To64<I>,
#define INKTHISTLE_LOCKED_32(I) &ModeSpanLocked64To32<I>,
#define INKTHISTLE_PAIR_32(I) &ModeSpanKernelPair64To32<I>,

// Indexed by the mode row; row 0 (normal) has spans of its own.
constexpr TSpanFunc64To64 kLocked64To64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_LOCKED_64)};
constexpr TSpanFunc64To64 kPair64To64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_PAIR_64)};
constexpr TSpanFunc64To32 kLocked64To32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_LOCKED_32)};
// One entry longer than the other three tables, since it also holds row 22 for op 49.
constexpr TSpanFunc64To32 kPair64To32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(INKTHISTLE_PAIR_32)};

#undef INKTHISTLE_LOCKED_64
#undef INKTHISTLE_PAIR_64
#undef INKTHISTLE_LOCKED_32
#undef INKTHISTLE_PAIR_32

}  // namespace

TSpanFunc64To64 GetSpanFunc64To64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    // Ops 5..25 map to rows 1..21. The upper bound must stay exclusive: op 26 would give index 22,
    // one past the end of this table.
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLocked64To64[ModeOpIndex(op)];
    // Ops 28..48 use the same rows 1..21, and op 49 is kept out for the same reason.
    if (op > kOpNormal && op < kOpInverse)
        return kPair64To64[ModeOpIndex(op)];
    switch (op) {
    case kOpOr:
        return Span64To64Or;
    case kOpNormalLocked:
        return Span64To64NormalLocked;
    case kOpNormal:
        // Op 27 takes whichever function the GetFastSpans table holds, whereas the alpha-locked
        // form is returned directly.
        return GetFastSpans().normal64;
    case kOpInverseLocked:
    case kOpInverse:
        return Span64To64NoOp;
    case kOpErase:
        return Span64To64Erase;
    case kOpEraseOutside:
        return Span64To64EraseOutside;
    case kOpEraseProportional:
        return Span64To64EraseProportional;
    case kOpEraseProportionalOutside:
        return Span64To64EraseOutsideProportional;
    // Despite the constant's name, the span chosen for this pair makes no comparison of its own;
    // it passes every pixel to BlendPixelOverLerpAlpha64.
    case kOpPaintUnlessEqual:
        return Span64To64NormalLerpAlpha;
    default:
        return Span64To64Copy;
    }
}

TSpanFunc64To32 GetSpanFunc64To32(const TBlendContext32* ctx)
{
    const int op = ctx->op;
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLocked64To32[ModeOpIndex(op)];
    // The bound is inclusive here, unlike in GetSpanFunc64To64, because kPair64To32 has the extra
    // row 22 for op 49.
    if (op > kOpNormal && op <= kOpInverse)
        return kPair64To32[ModeOpIndex(op)];
    switch (op) {
    case kOpNormalLocked:
        return GetFastSpans().narrowLocked32;
    case kOpNormal:
        return GetFastSpans().narrowNormal32;
    // kLocked64To32 ends at row 21, so op 26 needs this case; without it the default would
    // overwrite the row with a narrowed copy.
    case kOpInverseLocked:
        return Span64To32NoOp;
    case kOpErase:
        return Span64To32Erase;
    case kOpEraseOutside:
        return Span64To32EraseOutside;
    // Of the four erase ops only this one is looked up in the GetFastSpans table.
    case kOpEraseProportional:
        return GetFastSpans().narrowEraseProp32;
    case kOpEraseProportionalOutside:
        return Span64To32EraseOutsideProportional;
    // OR has no case for this pair, so op 2 ends up here and copies.
    default:
        return GetFastSpans().narrow32;
    }
}

TSpanFunc64To16 GetSpanFunc64To16(const TBlendContext16* ctx)
{
    return ctx->op == kOpNormal ? Span64To16InkBlend : Span64To16Ink;
}

void ApplySpan64To64(const TBlendContext64* ctx, const uint64_t* srcRow, int srcX, uint64_t* dstRow, int dstX,
                     int count)
{
    // The getter reads only ctx->op, so code painting many rows with one op can fetch the span
    // once and call CallSpan64To64 itself.
    CallSpan64To64(ctx, GetSpanFunc64To64(ctx), srcRow, srcX, dstRow, dstX, count);
}

uint64_t SpanPixel64To64(const TBlendContext64* ctx, uint64_t dst, uint64_t src)
{
    // Both pixels are passed by value, so the caller's pixel stays as it was and the result comes
    // back only as the return value.
    return SpanPixel<uint64_t, uint64_t>(ctx, GetSpanFunc64To64(ctx), dst, src);
}

uint32_t SpanPixel64To32(const TBlendContext32* ctx, uint32_t dst, uint64_t src)
{
    return SpanPixel<uint32_t, uint64_t>(ctx, GetSpanFunc64To32(ctx), dst, src);
}
