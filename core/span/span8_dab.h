#pragma once
// The maximum-accumulating dab (op 56) from 8-bit coverage rows onto 16-, 64- and 8-bit rows, its
// constant-value form for 8-bit rows, and the add span onto 8-bit rows (op 5). The add members onto
// 32- and 64-bit rows (ops 5, 6 and 29) are the coverage shapes of span8.h with the add kernels:
//   5:  CoverageSpanLocked32<BlendAddOpaque32>, CoverageSpanLocked64<BlendAddOpaque64>
//   6:  CoverageSpanLocked32<BlendAddLumiOpaque32>, CoverageSpanLocked64<BlendAddLumiOpaque64>
//   29: CoverageSpanKernelPair32<BlendAddLumiOpaque32, BlendAddLumiTranslucent32> and the 64-bit pair.

#include <cstdint>

#include "core/span/span_func.h"

// A 16-bit value rises to the lerp of the context value by coverage and opacity, never falls.
void Span8To16Max(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count);
// A 64-bit pixel's alpha rises to R8(opacity x coverage), the colour then replaced by the context
// colour; where the alpha is already higher only the colour moves toward the context colour.
void Span8To64AlphaMax(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count);
// A byte rises to the lerp of the source byte by the opacity, never falls.
void Span8To8Max(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
// Bytes x .. x + count - 1 of the row rise to R8(opacity x value), never fall.
void FillSpan8Max(const TBlendContext8* ctx, uint8_t* row, int x, int count);
// Every byte becomes min(255, byte + R8(source x opacity)).
void Span8To8Add(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count);
