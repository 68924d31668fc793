#pragma once
// Constant-value fills of 1-, 8- and 16-bit rows: runs of whole pixels under the context's op, and
// antialiased runs with real-valued ends whose end pixels (8- and 16-bit rows) get a partial weight.
// A null row or a count of 0 or less writes nothing.

#include <cstdint>

#include "core/span/span_func.h"

// Bit 0 of the colour onto count bits from the bit offset: ops 0 and 27 replace, 1 ANDs, 2 ORs,
// 3 XORs; any other op changes nothing.
void FillSpanBits(const TBlendContextBits* ctx, uint8_t* row, int bitOffset, int count);
// Ops 4 and 27 blend, 56 raises (FillSpan8Max), every other op stores.
void FillSpan8(const TBlendContext8* ctx, uint8_t* row, int x, int count);
// Ops 4 and 27 blend, 56 raises, every other op stores.
void FillSpan16(const TBlendContext16* ctx, uint16_t* row, int x, int count);

void FillSpan8Set(const TBlendContext8* ctx, uint8_t* row, int x, int count);
void FillSpan8Blend(const TBlendContext8* ctx, uint8_t* row, int x, int count);
void FillSpan16Set(const TBlendContext16* ctx, uint16_t* row, int x, int count);
void FillSpan16Blend(const TBlendContext16* ctx, uint16_t* row, int x, int count);
void FillSpan16Max(const TBlendContext16* ctx, uint16_t* row, int x, int count);

// Antialiased fills over [x0, x1] (either order) of a row of width pixels; the op is not read.
// End pixels inside the row get the weight of their covered fraction; an end outside the row gives
// no partial weight.
void FillSpanAA8(const TBlendContext8* ctx, uint8_t* row, int width, double x0, double x1);
void FillSpanAA16(const TBlendContext16* ctx, uint16_t* row, int width, double x0, double x1);
inline void FillSpan16AA(const TBlendContext16* ctx, uint16_t* row, int width, double x0, double x1)
{
    FillSpanAA16(ctx, row, width, x0, x1);
}
// Bits trunc(lo) .. trunc(lo) + trunc(hi - lo + 1) - 1, clipped to the row, become bit 0 of the
// colour; no partial weight, no opacity.
void FillSpanAABits(const TBlendContextBits* ctx, uint8_t* row, int width, double x0, double x1);
