#pragma once
// Spans whose source is a 64-bit colour row (16-bit channels B, G, R, A; straight alpha): onto 64-bit
// rows, onto 32-bit rows (every source pixel narrowed to the high byte of each channel first) and onto
// 16-bit rows (ink amount), with their getters. Source and destination runs never overlap.

#include <cstdint>

#include "core/span/gamma_kernels.h"
#include "core/span/span_func.h"

// ---- Getters: read only ctx->op; never null; unlisted ops get the pair's fallback ----

// 0 and unlisted: copy; 2 OR; 4 and 27 normal; 5..25 and 28..48 the mode shapes; 50..53 erase on the
// 16-bit alpha; 54 source-over with lerped alpha; 26 and 49 (no 16-bit inverse) change nothing.
TSpanFunc64To64 GetSpanFunc64To64(const TBlendContext64* ctx);
// 0 and unlisted: narrowing copy; 4 and 27 normal; 5..25 and 28..49 the mode shapes; 50..53 erase;
// 26 changes nothing.
TSpanFunc64To32 GetSpanFunc64To32(const TBlendContext32* ctx);
// 27 ink blend; 0 and unlisted: ink.
TSpanFunc64To16 GetSpanFunc64To16(const TBlendContext16* ctx);

// The span of ctx->op run through CallSpan64To64.
void ApplySpan64To64(const TBlendContext64* ctx, const uint64_t* srcRow, int srcX, uint64_t* dstRow, int dstX,
                     int count);
// The destination pixel as the span of ctx->op would leave it.
uint64_t SpanPixel64To64(const TBlendContext64* ctx, uint64_t dst, uint64_t src);
uint32_t SpanPixel64To32(const TBlendContext32* ctx, uint32_t dst, uint64_t src);

// ---- Onto 64-bit rows (opacity 0..65535) ----

void Span64To64Copy(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64Or(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
// Index is the mode's row of kModeKernels (ModeOpIndex of the op).
template <int Index>
void ModeSpanLocked64To64(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
template <int Index>
void ModeSpanKernelPair64To64(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
// Ops 50..53 change the alpha word only.
void Span64To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64EraseOutsideProportional(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src,
                                        int count);
// Op 54: BlendPixelOverLerpAlpha64 on every pixel, transparent sources included.
void Span64To64NormalLerpAlpha(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);
void Span64To64NoOp(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count);

// ---- Onto 32-bit rows (opacity 0..255) ----

void Span64To32Narrow(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
// Op 4: unlike the 32-bit-source span, transparent destination pixels are not skipped.
void Span64To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
// Op 27: an empty destination gets alpha (o x sa16) >> 16 below full opacity.
void Span64To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
// Ops 5..25: the opaque kernel on every pixel, without a test on the source.
template <int Index>
void ModeSpanLocked64To32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
// Ops 28..49 (49 with the inverse kernels).
template <int Index>
void ModeSpanKernelPair64To32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
// Ops 50..53 on the alpha byte with the narrowed source alpha.
void Span64To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
void Span64To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
void Span64To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);
void Span64To32EraseOutsideProportional(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src,
                                        int count);
void Span64To32NoOp(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count);

// ---- Onto 16-bit rows: v = 65535 - luma16 is the amount of ink ----

void Span64To16Ink(const TBlendContext16* ctx, uint16_t* dst, const uint64_t* src, int count);
void Span64To16InkBlend(const TBlendContext16* ctx, uint16_t* dst, const uint64_t* src, int count);
