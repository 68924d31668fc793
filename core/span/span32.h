#pragma once
// Spans whose source is a 32-bit colour row (0xAARRGGBB, straight alpha): onto 32-bit rows, onto 64-bit
// rows (16-bit channels), onto 8-bit rows (ink amount, alpha, key difference) and onto 1-bit rows, their
// getters, and the horizontally scaled 32-bit span.
//
// Widening to 16 bits: the mode spans and the alpha-locked normal span multiply each byte by 257
// (255 -> 65535); the copy and the brush's textured spans shift it left by 8 (255 -> 65280).
// Source and destination runs never overlap.

#include <cstdint>

#include "core/span/gamma_kernels.h"
#include "core/span/span_func.h"

// ---- Getters: read only ctx->op; never null; unlisted ops get the pair's fallback ----

// 0 and unlisted: copy; 1 AND; 2 OR; 4 and 27 normal; 5..26 and 28..49 the mode shapes; 50..52 erase;
// 61 colour key; 62 paint by alpha.
TSpanFunc32To32 GetSpanFunc32To32(const TBlendContext32* ctx);
// 0 and unlisted: widening copy; 4 and 27 normal; 5..25 and 28..48 the mode shapes; 56 maximum alpha;
// 26 and 49 (no 16-bit inverse) change nothing; 50..53 erase on the 16-bit alpha.
TSpanFunc32To64 GetSpanFunc32To64(const TBlendContext64* ctx);
// 4 and 27 ink blend; 7 ink subtract; 63 key difference; 65 alpha; 0 and unlisted: ink.
TSpanFunc32To8 GetSpanFunc32To8(const TBlendContext8* ctx);
// 7 ink clear; every other op: ink.
TSpanFunc32ToBits GetSpanFunc32ToBits(const TBlendContextBits* ctx);

// The span of ctx->op run through CallSpan32To32.
void ApplySpan32To32(const TBlendContext32* ctx, const uint32_t* srcRow, int srcX, uint32_t* dstRow, int dstX,
                     int count);
// The destination pixel as the span of ctx->op would leave it.
uint32_t SpanPixel32To32(const TBlendContext32* ctx, uint32_t dst, uint32_t src);

// Writes count pixels from dstRow + dstX on, reading source pixel position >> 16 for each and adding step
// (16.16 fixed point) after each. Ops 0 (copy), 4 (alpha-locked normal) and 27 (normal); any other op
// writes nothing; a null row does nothing. Positions are 64-bit so that wide sources do not wrap.
void ScaledSpan32To32(const TBlendContext32* ctx, const uint32_t* srcRow, uint32_t* dstRow, int dstX, int count,
                      int64_t position, int unused, int64_t step);

// ---- Onto 32-bit rows ----

void Span32To32Copy(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
void Span32To32And(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
void Span32To32Or(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Op 4: transparent destination pixels and transparent source pixels are skipped; alpha kept.
void Span32To32NormalLocked(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Op 27: source-over; an empty destination takes the source with alpha R8(sa x o).
void Span32To32Normal(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Ops 5..26: the mode's opaque kernel on every pixel whose source word is not 0. Index is the mode's row
// of kModeKernels (ModeOpIndex of the op).
template <int Index>
void ModeSpanLocked32To32(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Ops 28..49: empty destinations take the source, opaque ones the opaque kernel, others the translucent one.
template <int Index>
void ModeSpanKernelPair32To32(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Ops 50..52 write the alpha byte only; an erased pixel keeps its colour bytes.
void Span32To32Erase(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
void Span32To32EraseOutside(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
void Span32To32EraseProportionalOutside(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
void Span32To32EraseProportional(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Op 61: alpha-locked normal of every source word that differs from ctx->key.
void Span32To32ColourKey(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);
// Op 62: ctx->colour source-over with the source alpha as the opacity.
void Span32To32PaintByAlpha(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count);

// ---- Onto 64-bit rows (opacity 0..65535) ----

void Span32To64Widen(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
void Span32To64NormalLocked(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
// The brush's textured paint: the source alpha goes through texture then falloff modulation.
void Span32To64Normal(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
// Op 56: the destination alpha only grows; texture modulation only.
void Span32To64AlphaMax(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
template <int Index>
void ModeSpanLocked32To64(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
template <int Index>
void ModeSpanKernelPair32To64(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
// Ops 50..53 on the 16-bit alpha, the source alpha widened by 257; colour words stay.
void Span32To64Erase(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
void Span32To64EraseOutside(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
void Span32To64EraseProportional(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);
void Span32To64EraseOutsideProportional(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src,
                                        int count);
// Inverse has no 16-bit-channel kernel: changes nothing.
void Span32To64NoOp(const TBlendContext64* ctx, uint64_t* dst, const uint32_t* src, int count);

// ---- Onto 8-bit rows: v = 255 - luma is the amount of ink ----

void Span32To8Ink(const TBlendContext8* ctx, uint8_t* dst, const uint32_t* src, int count);
void Span32To8InkBlend(const TBlendContext8* ctx, uint8_t* dst, const uint32_t* src, int count);
void Span32To8InkSubtract(const TBlendContext8* ctx, uint8_t* dst, const uint32_t* src, int count);
void Span32To8Alpha(const TBlendContext8* ctx, uint8_t* dst, const uint32_t* src, int count);
// 255 where the pixel differs from ctx->refColour beyond ctx->tolerance, else 0.
void Span32To8KeyDifference(const TBlendContext8* ctx, uint8_t* dst, const uint32_t* src, int count);

// ---- Onto 1-bit rows: grey = (B + G + R) / 3; pixels of alpha below 128 leave their bit ----

void Span32ToBitsInk(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint32_t* src, int count);
void Span32ToBitsInkClear(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint32_t* src,
                          int count);
