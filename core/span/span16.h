#pragma once
// Spans from rows of 16-bit values. Onto colour rows the value is a coverage 0..0xffff that scales
// the context colour; onto single-channel rows most ops move the value toward the context value,
// and a few use the source values themselves (copy, OR, subtract). Spans onto 32- and 8-bit rows
// work with the high byte s >> 8 as their 8-bit coverage.

#include <cstdint>

#include "core/blend/blend_context.h"
#include "core/blend/channel_math.h"
#include "core/blend/kernel_table.h"
#include "core/span/coverage_shapes.h"
#include "core/span/span_func.h"

// ---- Per-mode shapes onto 32- and 64-bit rows ----

// The context colour has its alpha scaled by the opacity: onto 32-bit rows (alpha x o) / 255 truncated,
// onto 64-bit rows R16(alpha x o). The coverage is the kernel's opacity (onto 32-bit rows its high byte).

// Alpha-locked modes: the opaque-destination kernel for every non-zero s.
template <TBlendKernel32 Opaque>
void Coverage16SpanLocked32(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    span_detail::CoverageLockedRun<span_detail::TCoverage16, TChannels8, Opaque>(ctx, dst, src, count);
}

// Plain modes, by the destination alpha: empty pixels take the colour (alpha R16(a x s) below full
// coverage), opaque ones the opaque kernel, others the translucent kernel.
template <TBlendKernel32 Translucent, TBlendKernel32 Opaque>
void Coverage16SpanKernelPair32(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    span_detail::CoverageKernelPairRun<span_detail::TCoverage16, TChannels8, Opaque, Translucent>(ctx, dst, src,
                                                                                                count);
}

template <TBlendKernel64 Opaque>
void Coverage16SpanLocked64(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    span_detail::CoverageLockedRun<span_detail::TCoverage16, TChannels16, Opaque>(ctx, dst, src, count);
}

template <TBlendKernel64 Translucent, TBlendKernel64 Opaque>
void Coverage16SpanKernelPair64(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    span_detail::CoverageKernelPairRun<span_detail::TCoverage16, TChannels16, Opaque, Translucent>(ctx, dst, src,
                                                                                                 count);
}

// ---- Onto 32-bit rows ----

// Op 4: RGB mixed toward the colour by (s >> 8) x opacity; alpha and the colour's alpha unused.
void Span16To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count);
// Op 27: source-over of the colour (its alpha unused) with weight (s >> 8) x opacity.
void Span16To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count);
// Op 50: alpha down by the weight; pixels that reach 0 become 0.
void Span16To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count);
// Op 51: as op 50 with the inverted coverage.
void Span16To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count);
// Op 52: alpha x (1 - weight).
void Span16To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count);
// Op 53: as op 52 with the inverted coverage.
void Span16To32EraseProportionalInverted(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src,
                                         int count);
// Op 0 and the fallback: the colour with alpha s >> 8.
void Span16To32SetAlpha(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count);

// ---- Onto 64-bit rows ----

// Op 4: alpha-locked normal paint with weight R16(o x s).
void Span16To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count);
// Op 27: source-over with weight R16(s x o).
void Span16To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count);
// Op 50: alpha down by s.
void Span16To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count);
// Op 51: alpha down by (0xffff - s) x opacity; pixels that reach 0 become 0.
void Span16To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count);
// Op 52: alpha x (1 - s x opacity).
void Span16To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count);
// Op 53: alpha x (1 - (0xffff - s) x opacity).
void Span16To64EraseProportionalInverted(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src,
                                         int count);
// The fallback: the colour with alpha s.
void Span16To64SetAlpha(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count);

// ---- Onto 16-bit rows (context value v, 16-bit opacity) ----

// Op 0 and the fallback.
void Span16To16Copy(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count);
// Op 2.
void Span16To16Or(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count);
// Ops 4 and 27: toward v by s x opacity.
void Span16To16Normal(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count);
// Ops 7 and 50: value down by s x opacity.
void Span16To16Subtract(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count);
// Ops 52 and 58: changes nothing.
void Span16To16NoOp(const TBlendContext16* ctx, uint16_t* dst, const uint16_t* src, int count);

// ---- Onto 8-bit rows (context value v, 8-bit opacity) ----

// Op 0 and the fallback: s >> 8.
void Span16To8HighByte(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count);
// Ops 4 and 27: toward v by the weight.
void Span16To8Normal(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count);
// Ops 7 and 50: value down by (s x o) >> 16.
void Span16To8Subtract(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count);
// Ops 52 and 58: value x (1 - weight).
void Span16To8EraseProportional(const TBlendContext8* ctx, uint8_t* dst, const uint16_t* src, int count);

// ---- Getters and one-pixel forms ----

TSpanFunc16To32 GetSpanFunc16To32(const TBlendContext32* ctx);
TSpanFunc16To64 GetSpanFunc16To64(const TBlendContext64* ctx);
TSpanFunc16To16 GetSpanFunc16To16(const TBlendContext16* ctx);
TSpanFunc16To8 GetSpanFunc16To8(const TBlendContext8* ctx);

// The destination pixel as the context's span would leave it; *dst is not written.
uint32_t SpanPixel16To32(const TBlendContext32* ctx, const uint32_t* dst, const uint16_t* src);
uint64_t SpanPixel16To64(const TBlendContext64* ctx, const uint64_t* dst, const uint16_t* src);
uint16_t SpanPixel16To16(const TBlendContext16* ctx, const uint16_t* dst, const uint16_t* src);
uint8_t SpanPixel16To8(const TBlendContext8* ctx, const uint8_t* dst, const uint16_t* src);
// The byte with the span onto 1-bit rows applied to its bit 0; *dst is not written.
uint8_t SpanPixel16ToBits(const TBlendContextBits* ctx, const uint8_t* dst, const uint16_t* src);
