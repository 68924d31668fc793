#pragma once
// The bodies of the row samplers of bilinear_row.h: n samples from the rows r0 (top) and r1 (bottom) of the
// source: elements u >> 16 and the next, fractions from u and v. The vector bodies live
// in files of their own and share no inline code with the rest (the scalar body is called, not inlined).

#include <cstdint>

namespace koru::bilinear_row {

// Every row given to a body holds at least this many elements (a tile's row).
constexpr int kRowElems = 128;

using TBody = void (*)(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out);

void ScalarBody(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out);
void Sse2Body(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out);
void Avx2Body(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out);
// The AVX2 samples over a run of tile columns: tops[c] and bottoms[c] the two source rows of column c
// (elements 128 c .. 128 c + 127 of the run), steps above 0 and below two pixels.
void Avx2TileBody(const uint32_t* const* tops, const uint32_t* const* bottoms, int u, int v, int du, int n,
                  uint32_t* out);

}  // namespace koru::bilinear_row
