#pragma once
// Spans whose source row holds one byte per pixel: mostly a coverage that scales the context's
// colour (32- and 64-bit rows) or value (8- and 16-bit rows) as it is painted; for a few ops onto
// 8-bit rows a value of its own. Onto 1-bit rows the byte is thresholded at 128.
//
// The per-mode coverage shapes are templates over a mode's kernels; the getters instantiate them
// once per mode through the kernel table.

#include <cstdint>
#include <type_traits>

#include "core/blend/kernel_table.h"
#include "core/span/coverage_shapes.h"
#include "core/span/span_func.h"
#include "core/span/span_shared.h"

// ---- Getters: never null; every op they do not name gets the pair's fallback ----

TSpanFunc8To32 GetSpanFunc8To32(const TBlendContext32* ctx);
TSpanFunc8To64 GetSpanFunc8To64(const TBlendContext64* ctx);
TSpanFunc8To16 GetSpanFunc8To16(const TBlendContext16* ctx);
TSpanFunc8To8 GetSpanFunc8To8(const TBlendContext8* ctx);
TSpanFunc8ToBits GetSpanFunc8ToBits(const TBlendContextBits* ctx);

// ---- Look-up wrappers and one-pixel forms ----

// The getter's span through CallSpan8To32 / CallSpan8To8.
void ApplySpan8To32(const TBlendContext32* ctx, const uint8_t* srcRow, int srcX, uint32_t* dstRow, int dstX,
                    int count);
void ApplySpan8To8(const TBlendContext8* ctx, const uint8_t* srcRow, int srcX, uint8_t* dstRow, int dstX,
                   int count);

// The destination pixel as the op's span would leave it; *dst itself is not written.
uint32_t SpanPixel8To32(const TBlendContext32* ctx, const uint32_t* dst, const uint8_t* src);
uint64_t SpanPixel8To64(const TBlendContext64* ctx, const uint64_t* dst, const uint8_t* src);
uint16_t SpanPixel8To16(const TBlendContext16* ctx, const uint16_t* dst, const uint8_t* src);
uint8_t SpanPixel8To8(const TBlendContext8* ctx, const uint8_t* dst, const uint8_t* src);
// The byte *dst after the op's 1-bit span ran on its bit 0; *dst itself is not written.
uint8_t SpanPixel8ToBits(const TBlendContextBits* ctx, const uint8_t* dst, const uint8_t* src);

// ---- Onto 32-bit rows ----

void Span8To32SetAlpha(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32InvertedLocked(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32TowardGrey(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32ThresholdLocked(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32ThresholdOver(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);
void Span8To32ThresholdFade(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count);

// ---- Onto 64-bit rows ----

void Span8To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
void Span8To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
void Span8To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
void Span8To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
// Op 52: lowers the 16-bit alpha in proportion to itself, as onto 32-bit rows.
void Span8To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
void Span8To64AlphaMin(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
void Span8To64NormalUnlessEqual(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
void Span8To64NormalUnlessEqualLocked(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
// Inverse (ops 26 and 49) has no 16-bit-channel kernel: changes nothing.
void Span8To64Keep(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);

// ---- Onto 16-bit rows (value v = colour) ----

void Span8To16Widen(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);
void Span8To16Normal(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);
void Span8To16NormalUnlessEqual(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);
void Span8To16Subtract(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);
void Span8To16SubtractInverted(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);
void Span8To16EraseProportional(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);

// ---- Onto 8-bit rows (value v = colour, key k) ----

void Span8To8Copy(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8And(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8Or(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8Multiply(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8Normal(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8Subtract(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8SubtractInverted(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8EraseProportional(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8ColourKey(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8Threshold(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
void Span8To8ThresholdFade(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);

// ---- Onto 1-bit rows: pixel i is bit dstBit + i, least significant bit first ----

void Span8ToBitsSet(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint8_t* src, int count);
void Span8ToBitsClear(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint8_t* src, int count);
void Span8ToBitsKeep(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint8_t* src, int count);

// ---- Texture and falloff steps resolved once per span ----

namespace span8_detail {

template <bool kOn, typename D>
inline uint32_t Texture(const TBlendContext<D>* ctx, int i, uint32_t c)
{
    if constexpr (kOn)
        return ModulateByTexture(ctx, i, c);
    else
        return c;
}

template <bool kOn, typename D>
inline uint32_t Falloff(const TBlendContext<D>* ctx, int i, uint32_t c)
{
    if constexpr (kOn)
        return ModulateByFalloff(ctx, i, c);
    else
        return c;
}

// Calls body(std::bool_constant<texture set>, std::bool_constant<falloff set>) unless count is 0 or
// less; the falloff counts only when withFalloff is true.
template <typename D, typename Body>
inline void WithModulation(const TBlendContext<D>* ctx, int count, bool withFalloff, Body&& body)
{
    if (count <= 0)
        return;
    const bool tex = ctx->texture != nullptr;
    const bool fall = withFalloff && ctx->falloff != nullptr;
    if (tex) {
        if (fall)
            body(std::true_type(), std::true_type());
        else
            body(std::true_type(), std::false_type());
    } else if (fall) {
        body(std::false_type(), std::true_type());
    } else {
        body(std::false_type(), std::false_type());
    }
}

}  // namespace span8_detail

// ---- Per-mode coverage shapes ----

// Alpha-locked modes onto 32-bit rows: the colour, its alpha scaled by the opacity (truncating),
// meets every covered pixel through the mode's opaque-destination kernel with the coverage as the
// kernel's opacity. Uncovered pixels are not touched; the kernel keeps the destination alpha.
template <TBlendKernel32 Opaque>
void CoverageSpanLocked32(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    span_detail::CoverageLockedRun<span_detail::TCoverage8, TChannels8, Opaque>(ctx, dst, src, count);
}

// Plain modes onto 32-bit rows: empty pixels take the colour (alpha scaled by opacity and
// coverage), opaque ones go through the opaque-destination kernel, the others through the
// translucent one; the coverage is the kernel's opacity.
template <TBlendKernel32 Opaque, TBlendKernel32 Translucent>
void CoverageSpanKernelPair32(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    span_detail::CoverageKernelPairRun<span_detail::TCoverage8, TChannels8, Opaque, Translucent>(ctx, dst, src,
                                                                                               count);
}

// Alpha-locked modes onto 64-bit rows: per pixel the colour takes alpha c x 257 (its own alpha is
// not used) and meets the pixel through the mode's opaque-destination kernel with the opacity.
template <TBlendKernel64 Opaque>
void CoverageSpanLocked64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint8_t* __restrict src,
                          int count)
{
    const uint64_t rgb = ctx->colour & span_detail::kRgb64;
    const uint16_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t c = src[i];
        if (c == 0)
            continue;
        const uint64_t local = rgb | ((c * 257) << 48);
        Opaque(&dst[i], &local, o);
    }
}

// Plain modes onto 64-bit rows: the colour with alpha c x 257 goes into empty pixels (its alpha
// scaled by the opacity) and through the mode's kernels with the opacity elsewhere.
template <TBlendKernel64 Opaque, TBlendKernel64 Translucent>
void CoverageSpanKernelPair64(const TBlendContext64* ctx, uint64_t* __restrict dst,
                              const uint8_t* __restrict src, int count)
{
    const uint64_t rgb = ctx->colour & span_detail::kRgb64;
    const uint16_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t c = src[i];
        if (c == 0)
            continue;
        const uint64_t a = c * 257;
        const uint64_t local = rgb | (a << 48);
        const uint64_t da = span_detail::Alpha16(dst[i]);
        if (da == 0)
            dst[i] = o == 0xffff ? local : rgb | (R16(a * o) << 48);
        else if (da == 0xffff)
            Opaque(&dst[i], &local, o);
        else
            Translucent(&dst[i], &local, o);
    }
}
