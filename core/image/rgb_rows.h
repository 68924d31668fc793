#pragma once
// Rows of 0xAARRGGBB pixels to and from packed 8-bit R, G, B triplets (the byte order of 24-bit files and
// of Little CMS's RGB rows). Exact: the bytes are only moved. SSSE3 where the processor has it, chosen at
// run time.

#include <cstdint>

namespace koru {

// rgb[3 x .. 3 x + 2] = R, G, B of src[x], x < n; writes 3 n bytes, reads n pixels.
void PackRgbRow(const uint32_t* src, uint8_t* rgb, int n);
// dst[x] = 0xFF000000 | the triplet x, x < n.
void UnpackRgbRowOpaque(const uint8_t* rgb, uint32_t* dst, int n);
// dst[x] keeps its alpha and takes the triplet x as its colour, x < n.
void UnpackRgbRowKeepAlpha(const uint8_t* rgb, uint32_t* dst, int n);

}  // namespace koru
