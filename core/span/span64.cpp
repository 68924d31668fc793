#include "core/span/span64.h"

#include <cstring>

#include "core/blend/blend_kernels.h"
#include "core/blend/gamma.h"
#include "core/blend/kernel_table.h"
#include "core/image/pixel_helpers.h"
#include "core/span/span_shared.h"

using namespace span_detail;

// ---- Onto 64-bit rows ----

void Span64To64Copy(const TBlendContext64*, uint64_t* dst, const uint64_t* src, int count)
{
    if (count > 0)
        std::memcpy(dst, src, size_t(count) * sizeof(uint64_t));
}

void Span64To64Or(const TBlendContext64*, uint64_t* __restrict dst, const uint64_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] |= src[i];
}

namespace {

template <bool Gamma>
void NormalLockedRun64To64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint64_t* __restrict src,
                           int count)
{
    const uint16_t o = ctx->opacity;
    const uint64_t* const decode = GetGammaTables().decode16;
    const uint64_t* const encode = GetGammaTables().encode16;
    for (int i = 0; i < count; ++i) {
        const uint64_t s = src[i];
        const uint64_t sa = s >> 48;
        const uint64_t d = dst[i];
        if (sa == 0 || (d >> 48) == 0)
            continue;
        if (sa == 65535 && o == 65535)
            dst[i] = (d & ~kRgb64) | (s & kRgb64);
        else if (Gamma)
            BlendPixelAlphaLocked64Gamma(dst + i, &s, o, decode, encode);
        else
            BlendPixelAlphaLocked64(dst + i, &s, o);
    }
}

template <bool Gamma>
void NormalRun64To64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint64_t* __restrict src,
                     int count)
{
    const uint16_t o = ctx->opacity;
    const uint64_t* const decode = GetGammaTables().decode16;
    const uint64_t* const encode = GetGammaTables().encode16;
    for (int i = 0; i < count; ++i) {
        const uint64_t s = src[i];
        const uint64_t sa = s >> 48;
        if (sa == 0)
            continue;
        const uint64_t da = dst[i] >> 48;
        if (da == 0) {
            dst[i] = o == 65535 ? s : WithAlpha64(s, R16(sa * o));
        } else if (sa == 65535 && o == 65535) {
            dst[i] = s;
        } else if (da == 65535) {
            if (Gamma)
                BlendPixelAlphaLocked64Gamma(dst + i, &s, o, decode, encode);
            else
                BlendPixelAlphaLocked64(dst + i, &s, o);
        } else {
            if (Gamma)
                BlendPixelOver64Gamma(dst + i, &s, o, decode, encode);
            else
                BlendPixelOver64(dst + i, &s, o);
        }
    }
}

}  // namespace

void Span64To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    if (ctx->gamma)
        NormalLockedRun64To64<true>(ctx, dst, src, count);
    else
        NormalLockedRun64To64<false>(ctx, dst, src, count);
}

void Span64To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    if (ctx->gamma)
        NormalRun64To64<true>(ctx, dst, src, count);
    else
        NormalRun64To64<false>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanLocked64To64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint64_t* __restrict src,
                          int count)
{
    constexpr TBlendKernel64 kernel = kModeKernels[Index].opaque64;
    const uint16_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        if (src[i] != 0)
            kernel(dst + i, src + i, o);
    }
}

template <int Index>
void ModeSpanKernelPair64To64(const TBlendContext64* ctx, uint64_t* __restrict dst,
                              const uint64_t* __restrict src, int count)
{
    constexpr TBlendKernel64 opaque = kModeKernels[Index].opaque64;
    constexpr TBlendKernel64 translucent = kModeKernels[Index].translucent64;
    const uint16_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t s = src[i];
        const uint64_t sa = s >> 48;
        if (sa == 0)
            continue;
        const uint64_t da = dst[i] >> 48;
        if (da == 0)
            dst[i] = o == 65535 ? s : WithAlpha64(s, R16(sa * o));
        else if (da == 65535)
            opaque(dst + i, src + i, o);
        else
            translucent(dst + i, src + i, o);
    }
}

void Span64To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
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
    for (int i = 0; i < count; ++i)
        BlendPixelOverLerpAlpha64(dst + i, src + i, o);
}

void Span64To64NoOp(const TBlendContext64*, uint64_t*, const uint64_t*, int) {}

// ---- Onto 32-bit rows ----

void Span64To32Narrow(const TBlendContext32*, uint32_t* __restrict dst, const uint64_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Narrow(src[i]);
}

namespace {

// Alpha of an empty destination pixel: the high byte at full opacity, else (o x sa16) >> 16 (truncating:
// sa16 = 65535 at o = 254 gives 253).
inline uint32_t EmptyPixelAlpha(uint32_t o, uint64_t sa)
{
    return o == 255 ? uint32_t(sa >> 8) : uint32_t((o * sa) >> 16);
}

template <bool Gamma>
void NormalLockedRun64To32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint64_t* __restrict src,
                           int count)
{
    const uint8_t o = ctx->opacity;
    const uint8_t* const decode = GetGammaTables().decode8;
    const uint8_t* const encode = GetGammaTables().encode8;
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        if (sa == 0)
            continue;
        const uint32_t s = Narrow(src[i]);
        if (sa == 65535 && o == 255)
            dst[i] = (dst[i] & 0xff000000u) | (s & kRgb32);
        else if (Gamma)
            BlendPixelAlphaLocked32Gamma(dst + i, &s, o, decode, encode);
        else
            BlendPixelAlphaLocked32(dst + i, &s, o);
    }
}

template <bool Gamma>
void NormalRun64To32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint64_t* __restrict src,
                     int count)
{
    const uint8_t o = ctx->opacity;
    const uint8_t* const decode = GetGammaTables().decode8;
    const uint8_t* const encode = GetGammaTables().encode8;
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        if (sa == 0)
            continue;
        const uint32_t s = Narrow(src[i]);
        const uint32_t da = dst[i] >> 24;
        if (da == 0) {
            dst[i] = WithAlpha32(s, EmptyPixelAlpha(o, sa));
        } else if (sa == 65535 && o == 255) {
            dst[i] = s;
        } else if (da == 255) {
            if (Gamma)
                BlendPixelAlphaLocked32Gamma(dst + i, &s, o, decode, encode);
            else
                BlendPixelAlphaLocked32(dst + i, &s, o);
        } else {
            if (Gamma)
                BlendPixelOver32Gamma(dst + i, &s, o, decode, encode);
            else
                BlendPixelOver32(dst + i, &s, o);
        }
    }
}

}  // namespace

void Span64To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    if (ctx->gamma)
        NormalLockedRun64To32<true>(ctx, dst, src, count);
    else
        NormalLockedRun64To32<false>(ctx, dst, src, count);
}

void Span64To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    if (ctx->gamma)
        NormalRun64To32<true>(ctx, dst, src, count);
    else
        NormalRun64To32<false>(ctx, dst, src, count);
}

template <int Index>
void ModeSpanLocked64To32(const TBlendContext32* ctx, uint32_t* __restrict dst, const uint64_t* __restrict src,
                          int count)
{
    constexpr TBlendKernel32 kernel = kModeKernels[Index].opaque32;
    const uint8_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = Narrow(src[i]);
        kernel(dst + i, &s, o);
    }
}

template <int Index>
void ModeSpanKernelPair64To32(const TBlendContext32* ctx, uint32_t* __restrict dst,
                              const uint64_t* __restrict src, int count)
{
    constexpr TBlendKernel32 opaque = kModeKernels[Index].opaque32;
    constexpr TBlendKernel32 translucent = kModeKernels[Index].translucent32;
    const uint8_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        if (sa == 0)
            continue;
        const uint32_t s = Narrow(src[i]);
        const uint32_t da = dst[i] >> 24;
        if (da == 0)
            dst[i] = WithAlpha32(s, EmptyPixelAlpha(o, sa));
        else if (da == 255)
            opaque(dst + i, &s, o);
        else
            translucent(dst + i, &s, o);
    }
}

void Span64To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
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

inline uint64_t Ink16(uint64_t p) { return 65535u - koru::GetLuma64(&p); }

}  // namespace

void Span64To16Ink(const TBlendContext16*, uint16_t* __restrict dst, const uint64_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        const uint64_t v = Ink16(src[i]);
        dst[i] = uint16_t(sa == 65535 ? v : R16(sa * v));
    }
}

void Span64To16InkBlend(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint64_t* __restrict src,
                        int count)
{
    const uint64_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t sa = src[i] >> 48;
        const uint64_t w = sa == 65535 ? o : R16(o * sa);
        dst[i] = uint16_t(R16(w * Ink16(src[i]) + (65535u - w) * dst[i]));
    }
}

// ---- Instances of the mode shapes ----

#define INKTHISTLE_INSTANTIATE_64(I)                                                                          \
    template void ModeSpanLocked64To64<I>(const TBlendContext64*, uint64_t*, const uint64_t*, int);            \
    template void ModeSpanKernelPair64To64<I>(const TBlendContext64*, uint64_t*, const uint64_t*, int);        \
    template void ModeSpanLocked64To32<I>(const TBlendContext32*, uint32_t*, const uint64_t*, int);
#define INKTHISTLE_INSTANTIATE_PAIR_32(I)                                                                     \
    template void ModeSpanKernelPair64To32<I>(const TBlendContext32*, uint32_t*, const uint64_t*, int);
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
constexpr TSpanFunc64To32 kPair64To32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(INKTHISTLE_PAIR_32)};

#undef INKTHISTLE_LOCKED_64
#undef INKTHISTLE_PAIR_64
#undef INKTHISTLE_LOCKED_32
#undef INKTHISTLE_PAIR_32

}  // namespace

TSpanFunc64To64 GetSpanFunc64To64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLocked64To64[ModeOpIndex(op)];
    if (op > kOpNormal && op < kOpInverse)
        return kPair64To64[ModeOpIndex(op)];
    switch (op) {
    case kOpOr:
        return Span64To64Or;
    case kOpNormalLocked:
        return Span64To64NormalLocked;
    case kOpNormal:
        return Span64To64Normal;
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
    if (op > kOpNormal && op <= kOpInverse)
        return kPair64To32[ModeOpIndex(op)];
    switch (op) {
    case kOpNormalLocked:
        return Span64To32NormalLocked;
    case kOpNormal:
        return Span64To32Normal;
    case kOpInverseLocked:
        return Span64To32NoOp;
    case kOpErase:
        return Span64To32Erase;
    case kOpEraseOutside:
        return Span64To32EraseOutside;
    case kOpEraseProportional:
        return Span64To32EraseProportional;
    case kOpEraseProportionalOutside:
        return Span64To32EraseOutsideProportional;
    default:
        return Span64To32Narrow;
    }
}

TSpanFunc64To16 GetSpanFunc64To16(const TBlendContext16* ctx)
{
    return ctx->op == kOpNormal ? Span64To16InkBlend : Span64To16Ink;
}

void ApplySpan64To64(const TBlendContext64* ctx, const uint64_t* srcRow, int srcX, uint64_t* dstRow, int dstX,
                     int count)
{
    CallSpan64To64(ctx, GetSpanFunc64To64(ctx), srcRow, srcX, dstRow, dstX, count);
}

uint64_t SpanPixel64To64(const TBlendContext64* ctx, uint64_t dst, uint64_t src)
{
    return SpanPixel<uint64_t, uint64_t>(ctx, GetSpanFunc64To64(ctx), dst, src);
}

uint32_t SpanPixel64To32(const TBlendContext32* ctx, uint32_t dst, uint64_t src)
{
    return SpanPixel<uint32_t, uint64_t>(ctx, GetSpanFunc64To32(ctx), dst, src);
}
