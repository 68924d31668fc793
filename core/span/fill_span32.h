#pragma once
// Constant-colour spans for 32- and 64-bit rows: ctx->colour applied to pixels x .. x + count - 1 of a
// row, and antialiased runs whose fractional ends get partial coverage. They read op, opacity and colour
// only (no gamma, texture or falloff).

#include <cstdint>

#include "core/span/span_func.h"

// 0 and unlisted: store; 4 alpha-locked normal; 27 normal; 28 add; 30 subtract; 31 multiply.
TFillSpanFunc<uint32_t> GetFillFunc32(const TBlendContext32* ctx);
// The span of ctx->op over pixels x .. x + count - 1; a null row does nothing.
void FillSpan32(const TBlendContext32* ctx, uint32_t* row, int x, int count);
// Ops 0 (and unlisted), 4 and 27 only; a null row does nothing.
void FillSpan64(const TBlendContext64* ctx, uint64_t* row, int x, int count);

void FillSpan32Set(const TBlendContext32* ctx, uint32_t* row, int x, int count);
void FillSpan32NormalLocked(const TBlendContext32* ctx, uint32_t* row, int x, int count);
void FillSpan32Normal(const TBlendContext32* ctx, uint32_t* row, int x, int count);
void FillSpan32Add(const TBlendContext32* ctx, uint32_t* row, int x, int count);
void FillSpan32Subtract(const TBlendContext32* ctx, uint32_t* row, int x, int count);
void FillSpan32Multiply(const TBlendContext32* ctx, uint32_t* row, int x, int count);

void FillSpan64Set(const TBlendContext64* ctx, uint64_t* row, int x, int count);
void FillSpan64NormalLocked(const TBlendContext64* ctx, uint64_t* row, int x, int count);
// Source-over on every pixel, empty and opaque ones included.
void FillSpan64Normal(const TBlendContext64* ctx, uint64_t* row, int x, int count);

// Normal blend of ctx->colour over [min(x0, x1), max(x0, x1)] of a row of width pixels (op is not read):
// inner pixels at the opacity, an end inside the row at its fractional coverage, one pixel when both ends
// fall in it. An end outside the row gets no partial coverage. A null row does nothing.
void FillSpanAA32(const TBlendContext32* ctx, uint32_t* row, int width, double x0, double x1);
// The same with 16-bit weights: R8 of the 8-bit coverage times the 16-bit opacity.
void FillSpanAA64(const TBlendContext64* ctx, uint64_t* row, int width, double x0, double x1);
inline void FillSpan64AA(const TBlendContext64* ctx, uint64_t* row, int width, double x0, double x1)
{
    FillSpanAA64(ctx, row, width, x0, x1);
}
