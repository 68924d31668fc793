/*
 * Paints rows of 32-bit colour pixels onto 32-, 64-, 8- and 1-bit rows. A getter maps the
 * context's op to one span function, which then runs over the row; the mode spans are templates on
 * a row number, instantiated here and collected in tables for the getters. Many of the normal,
 * mode and erase spans hand over to shared run templates, while the copy, mask and bit spans hold
 * their own loops. ScaledSpan32To32 stands apart: it switches on the op itself and steps through
 * the source at a fixed-point rate.
 */
#include "core/span/span32.h"

#include <cstdlib>
#include <cstring>

#include "core/blend/blend_kernels.h"
#include "core/image/pixel_helpers.h"
#include "core/span/pair_runs.h"
#include "core/span/span_fast.h"
#include "core/span/span_shared.h"

using namespace span_detail;

// ---- Onto 32-bit rows ----

void Span32To32Copy(const TBlendContext32*, uint32_t* dst, const uint32_t* src, int count)
{
    if (count > 0)
        std::memcpy(dst, src, size_t(count) * sizeof(uint32_t));
}

void Span32To32And(const TBlendContext32*, uint32_t* __restrict dst, const uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] &= src[i];
}

void Span32To32Or(const TBlendContext32*, uint32_t* __restrict dst, const uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] |= src[i];
}

void Span32To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    NormalLockedSpan<TPair32To32>(ctx, dst, src, count);
}

void Span32To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    NormalSpan<TPair32To32>(ctx, dst, src, count);
}

// Index is a row of the mode table. The body lives in a .cpp file, so other files can link only to
// the rows instantiated explicitly further down.
template <int Index>
void ModeSpanLocked32To32(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    ModeLockedRun<TPair32To32, Index>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanKernelPair32To32(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    ModeKernelPairRun<TPair32To32, Index>(ctx, dst, src, count);
}

void Span32To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    // The flags are Outside and Proportional, as in the three spans that follow. Only the opacity
    // is taken from the context, so its colour has no effect on an erase.
    EraseRun<TChannels8, false, false>(ctx->opacity, dst, src, count);
}

void Span32To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels8, true, false>(ctx->opacity, dst, src, count);
}

void Span32To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels8, false, true>(ctx->opacity, dst, src, count);
}

// Op 53 from colour rows: erases in proportion outside the source, never copies the eraser over the pixels.
void Span32To32EraseProportionalOutside(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels8, true, true>(ctx->opacity, dst, src, count);
}

void Span32To32ColourKey(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint32_t* __restrict src,
                         int count)
{
    const uint32_t key = ctx->key;
    const uint8_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        // All 32 bits are compared, alpha included: with key 0xFFFFFFFF a source of 0xFEFFFFFF is
        // not skipped but painted.
        if (src[i] != key)
            BlendPixelAlphaLocked32(dst + i, src + i, o);
    }
}

void Span32To32PaintByAlpha(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint32_t* __restrict src,
                            int count)
{
    const uint32_t colour = ctx->colour;
    for (int i = 0; i < count; ++i) {
        // The source gives only the weight: its alpha stands in as the opacity of the context
        // colour, while its RGB and the context's own opacity are not read.
        const uint32_t sa = src[i] >> 24;
        if (sa != 0)
            BlendPixelOver32(dst + i, &colour, uint8_t(sa));
    }
}

// ---- Onto 64-bit rows ----

void Span32To64Widen(const TBlendContext64*, uint64_t* __restrict dst, const uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = CopyWiden(src[i]);
}

void Span32To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    NormalLockedSpan<TPair32To64>(ctx, dst, src, count);
}

// The alpha widens by 257, so a full-strength opaque dab ends fully opaque (65535); the colour keeps the
// shift widening of the copy.
void Span32To64Normal(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint32_t* __restrict src,
                      int count)
{
    const uint16_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        const uint32_t sa = s >> 24;
        if (sa == 0)
            continue;
        // Texture and then falloff scale the 8-bit alpha before it is widened. Both are given i,
        // which counts from the start of this span and not of the row.
        uint32_t c = ModulateByTexture(ctx, i, sa);
        c = ModulateByFalloff(ctx, i, c);
        const uint64_t rgb = CopyWiden(s) & kRgb64;
        const uint64_t a16 = uint64_t(c) * 257u;
        // An empty pixel has no colour to mix with, so it takes the source's RGB and the opacity
        // goes straight into the alpha. In the other branch the opacity is left to
        // BlendPixelOver64; folding it in there too would apply it twice.
        if ((dst[i] >> 48) == 0) {
            dst[i] = rgb | R16(uint64_t(o) * a16) << 48;
        } else {
            const uint64_t p = rgb | a16 << 48;
            BlendPixelOver64(dst + i, &p, o);
        }
    }
}

void Span32To64AlphaMax(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint32_t* __restrict src,
                        int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        const uint32_t sa = s >> 24;
        if (sa == 0)
            continue;
        const uint32_t a = R8(o * ModulateByTexture(ctx, i, sa));
        if ((dst[i] >> 48) < a)
            dst[i] = (CopyWiden(s) & kRgb64) | uint64_t(a) << 48;
    }
}

template <int Index>
void ModeSpanLocked32To64(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    ModeLockedRun<TPair32To64, Index>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanKernelPair32To64(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    ModeKernelPairRun<TPair32To64, Index>(ctx, dst, src, count);
}

void Span32To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels16, false, false>(ctx->opacity, dst, src, count);
}

void Span32To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels16, true, false>(ctx->opacity, dst, src, count);
}

void Span32To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels16, false, true>(ctx->opacity, dst, src, count);
}

void Span32To64EraseOutsideProportional(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count)
{
    EraseRun<TChannels16, true, true>(ctx->opacity, dst, src, count);
}

// Stands for the two inverse ops, which have no 64-bit mode row. Without it they would reach the
// getter's default and the source would be copied over the pixels.
void Span32To64NoOp(const TBlendContext64*, uint64_t*, const uint32_t*, int) {}

// ---- Onto 8-bit rows ----

namespace {

// Darkness on a scale where black gives 255 and white 0, so the 8-bit spans below store ink and
// not light.
inline uint32_t Ink(uint32_t p) { return 255u - koru::GetLuma32(&p); }

}  // namespace

void Span32To8Ink(const TBlendContext8*, uint8_t* __restrict dst, const uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = uint8_t(R8((src[i] >> 24) * Ink(src[i])));
}

void Span32To8InkBlend(const TBlendContext8* ctx, uint8_t* __restrict dst, const uint32_t* __restrict src,
                       int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t sa = src[i] >> 24;
        const uint32_t w = ScaleByOpacity<TValue8>(sa, o);
        // The target is the source's own ink, not the context value: opaque white has ink 0 and so
        // pulls the byte down, while a transparent pixel has no weight and changes nothing.
        dst[i] = uint8_t(LerpValue<TValue8>(dst[i], Ink(src[i]), w));
    }
}

void Span32To8InkSubtract(const TBlendContext8* ctx, uint8_t* __restrict dst, const uint32_t* __restrict src,
                          int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t sa = src[i] >> 24;
        const uint32_t w = ScaleByOpacity<TValue8>(sa, o);
        // Ink times weight, so white takes nothing off whatever its alpha. The result stops at 0:
        // 40 less 60 would wrap, the values being unsigned.
        const uint32_t t = R8(Ink(src[i]) * w);
        dst[i] = uint8_t(dst[i] > t ? dst[i] - t : 0u);
    }
}

void Span32To8Alpha(const TBlendContext8*, uint8_t* __restrict dst, const uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = uint8_t(src[i] >> 24);
}

namespace {

// The colour flattened onto opaque white.
inline uint32_t OntoWhite(uint32_t p)
{
    // Flattening compares colours as they would look on paper: two fully transparent pixels with
    // different RGB both come out white and show no difference.
    uint32_t white = 0xffffffffu;
    BlendPixelAlphaLocked32(&white, &p, 255);
    return white;
}

inline int ByteDiff(uint32_t a, uint32_t b, int shift)
{
    return std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu));
}

}  // namespace

void Span32To8KeyDifference(const TBlendContext8* ctx, uint8_t* __restrict dst, const uint32_t* __restrict src,
                            int count)
{
    const uint32_t key = ctx->refColour;
    const int t = ctx->tolerance;
    // A tolerance of 1 or less asks for an exact match of the whole pixel, alpha included, so 1
    // behaves as 0 does. The mask is 0 at the key and 255 elsewhere.
    if (t <= 1) {
        for (int i = 0; i < count; ++i)
            dst[i] = src[i] == key ? 0 : 255;
        return;
    }
    const uint32_t flatKey = OntoWhite(key);
    // The limit is on the sum of three channel differences, so one channel may exceed t: with t =
    // 10, differences of 14, 9 and 7 add up to 30 and still match, while 31 does not. In 64 bits a
    // large tolerance cannot overflow the product.
    const int64_t colourLimit = 3 * int64_t(t);
    for (int i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        if (p == key) {
            // Alpha is compared on its own before flattening, and against t itself, not 3t: with t
            // = 10 a difference of 10 goes on to the colour test and 11 ends as 255.
            dst[i] = 0;
        } else if (ByteDiff(p, key, 24) > t) {
            dst[i] = 255;
        } else {
            const uint32_t flat = OntoWhite(p);
            const int sum = ByteDiff(flat, flatKey, 0) + ByteDiff(flat, flatKey, 8) + ByteDiff(flat, flatKey, 16);
            dst[i] = sum > colourLimit ? 255 : 0;
        }
    }
}

// ---- Onto 1-bit rows ----

void Span32ToBitsInk(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        if ((s >> 24) < 128)
            continue;
        const int b = dstBit + i;
        // Bits are numbered from the low end of each byte: b = 10 falls in byte 1 with mask 1 << 2
        // = 0x04.
        uint8_t* byte = dstRow + (b >> 3);
        const uint8_t mask = uint8_t(1u << (b & 7));
        if (koru::GetGrayAverage32(&s) >= 128)
            *byte = uint8_t(*byte & ~mask);
        else
            *byte = uint8_t(*byte | mask);
    }
}

void Span32ToBitsInkClear(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        // Dark pixels clear bits here and light ones are passed over, so a dark source acts as the
        // eraser, where Span32ToBitsInk would set the bit.
        if ((s >> 24) < 128 || koru::GetGrayAverage32(&s) >= 128)
            continue;
        const int b = dstBit + i;
        dstRow[b >> 3] = uint8_t(dstRow[b >> 3] & ~(1u << (b & 7)));
    }
}

// ---- Instances of the mode shapes ----

#define INKTHISTLE_INSTANTIATE_32(I)                                                                          \
    template void ModeSpanLocked32To32<I>(const TBlendContext32*, uint32_t*, const uint32_t*, int);            \
    template void ModeSpanKernelPair32To32<I>(const TBlendContext32*, uint32_t*, const uint32_t*, int);
// Used with one row fewer than the 32-bit macro: row 22, inverse, has no 64-bit span, and the
// getter answers those ops with Span32To64NoOp.
#define INKTHISTLE_INSTANTIATE_64(I)                                                                          \
    template void ModeSpanLocked32To64<I>(const TBlendContext64*, uint64_t*, const uint32_t*, int);            \
    template void ModeSpanKernelPair32To64<I>(const TBlendContext64*, uint64_t*, const uint32_t*, int);
INKTHISTLE_MODE_ROWS_1_22(INKTHISTLE_INSTANTIATE_32)
INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_INSTANTIATE_64)
#undef INKTHISTLE_INSTANTIATE_32
#undef INKTHISTLE_INSTANTIATE_64

// ---- Getters ----

namespace {

#define INKTHISTLE_ENTRY(Shape, I) &Shape<I>,
#define INKTHISTLE_LOCKED_32(I) INKTHISTLE_ENTRY(ModeSpanLocked32To32, I)
#define INKTHISTLE_PAIR_32(I) INKTHISTLE_ENTRY(ModeSpanKernelPair32To32, I)
#define INKTHISTLE_LOCKED_64(I) INKTHISTLE_ENTRY(ModeSpanLocked32To64, I)
#define INKTHISTLE_PAIR_64(I) INKTHISTLE_ENTRY(ModeSpanKernelPair32To64, I)

// Indexed by the mode row; row 0 (normal) has spans of its own.
constexpr TSpanFunc32To32 kLocked32To32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(INKTHISTLE_LOCKED_32)};
constexpr TSpanFunc32To32 kPair32To32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(INKTHISTLE_PAIR_32)};
constexpr TSpanFunc32To64 kLocked32To64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_LOCKED_64)};
constexpr TSpanFunc32To64 kPair32To64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(INKTHISTLE_PAIR_64)};

#undef INKTHISTLE_LOCKED_32
#undef INKTHISTLE_PAIR_32
#undef INKTHISTLE_LOCKED_64
#undef INKTHISTLE_PAIR_64
#undef INKTHISTLE_ENTRY

}  // namespace

TSpanFunc32To32 GetSpanFunc32To32(const TBlendContext32* ctx)
{
    const int op = ctx->op;
    // The lower bound is strict because row 0 of the table is null: the normal op must drop
    // through to the switch. The upper bound includes inverse, which has a 32-bit row.
    if (op > kOpNormalLocked && op <= kOpInverseLocked)
        return kLocked32To32[ModeOpIndex(op)];
    if (op > kOpNormal && op <= kOpInverse)
        return kPair32To32[ModeOpIndex(op)];
    switch (op) {
    case kOpAnd:
        return Span32To32And;
    case kOpOr:
        return Span32To32Or;
    case kOpNormalLocked:
        return GetFastSpans().normalLocked32;
    case kOpNormal:
        return GetFastSpans().normal32;
    case kOpErase:
        return Span32To32Erase;
    case kOpEraseOutside:
        return Span32To32EraseOutside;
    case kOpEraseProportional:
        return Span32To32EraseProportional;
    case kOpEraseProportionalOutside:
        return Span32To32EraseProportionalOutside;
    case kOpColourKey:
        return Span32To32ColourKey;
    case kOpPaintBySourceAlpha:
        return Span32To32PaintByAlpha;
    default:
        return Span32To32Copy;
    }
}

TSpanFunc32To64 GetSpanFunc32To64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    // Here the upper bound is strict too. The 64-bit tables end at row 21, so letting inverse
    // through would read one entry past the end.
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLocked32To64[ModeOpIndex(op)];
    if (op > kOpNormal && op < kOpInverse)
        return kPair32To64[ModeOpIndex(op)];
    switch (op) {
    case kOpNormalLocked:
        return Span32To64NormalLocked;
    case kOpNormal:
        return Span32To64Normal;
    case kOpInverseLocked:
    case kOpInverse:
        return Span32To64NoOp;
    case kOpErase:
        return Span32To64Erase;
    case kOpEraseOutside:
        return Span32To64EraseOutside;
    case kOpEraseProportional:
        return Span32To64EraseProportional;
    case kOpEraseProportionalOutside:
        return Span32To64EraseOutsideProportional;
    case kOpMax:
        return Span32To64AlphaMax;
    default:
        return Span32To64Widen;
    }
}

TSpanFunc32To8 GetSpanFunc32To8(const TBlendContext8* ctx)
{
    switch (ctx->op) {
    case kOpNormalLocked:
    case kOpNormal:
        return Span32To8InkBlend;
    case kOpSubLocked:
        return Span32To8InkSubtract;
    case kOpDifferenceMask:
        return Span32To8KeyDifference;
    case kOpCopyAlpha:
        return Span32To8Alpha;
    default:
        return Span32To8Ink;
    }
}

TSpanFunc32ToBits GetSpanFunc32ToBits(const TBlendContextBits* ctx)
{
    // Two spans cover the 1-bit rows: kOpSubLocked clears, and any other op falls to drawing ink.
    return ctx->op == kOpSubLocked ? Span32ToBitsInkClear : Span32ToBitsInk;
}

void ApplySpan32To32(const TBlendContext32* ctx, const uint32_t* srcRow, int srcX, uint32_t* dstRow, int dstX,
                     int count)
{
    CallSpan32To32(ctx, GetSpanFunc32To32(ctx), srcRow, srcX, dstRow, dstX, count);
}

uint32_t SpanPixel32To32(const TBlendContext32* ctx, uint32_t dst, uint32_t src)
{
    return SpanPixel<uint32_t, uint32_t>(ctx, GetSpanFunc32To32(ctx), dst, src);
}

// ---- Scaled span ----

void ScaledSpan32To32(const TBlendContext32* ctx, const uint32_t* srcRow, uint32_t* dstRow, int dstX, int count,
                      int64_t position, int, int64_t step)
{
    if (!srcRow || !dstRow)
        return;
    uint32_t* dst = dstRow + dstX;
    const uint8_t o = ctx->opacity;
    switch (ctx->op) {
    case kOpCopy:
        // position is 16.16 fixed point, its high part the source index: from 0 with step 0x8000
        // the loop reads pixels 0, 0, 1, 1. The index is not clamped, so the caller must keep it
        // inside srcRow; dstX shifts the destination alone.
        for (int i = 0; i < count; ++i, position += step)
            dst[i] = srcRow[position >> 16];
        break;
    case kOpNormalLocked:
        for (int i = 0; i < count; ++i, position += step) {
            const uint32_t p = srcRow[position >> 16];
            if ((p >> 24) != 0)
                BlendPixelAlphaLocked32(dst + i, &p, o);
        }
        break;
    case kOpNormal:
        for (int i = 0; i < count; ++i, position += step) {
            const uint32_t p = srcRow[position >> 16];
            const uint32_t pa = p >> 24;
            if (pa == 0)
                continue;
            const uint32_t da = dst[i] >> 24;
            // Adding 1 to o lets a shift stand in for a division by 255: o = 128 and pa = 200 give
            // 129 x 200 >> 8 = 100, and o = 0 gives 0. At o = 255 the pixel is copied as it is.
            if (da == 0)
                dst[i] = o == 255 ? p : WithAlpha32(p, ((o + 1u) * pa) >> 8);
            else if (pa == 255 && o == 255)
                dst[i] = p;
            else if (da == 255)
                BlendPixelAlphaLocked32(dst + i, &p, o);
            else
                BlendPixelOver32(dst + i, &p, o);
        }
        break;
    // Ops other than copy and the two normal ones leave the row untouched, so a caller cannot
    // count on the fallback copy that GetSpanFunc32To32 gives.
    default:
        break;
    }
}
