#pragma once
// Selections taken from pixels: a layer image's alpha (or value, or bit) and, for colour layers, its
// darkness read tile by tile into a selection mask, and the exact-colour test of a merged row.

#include <cstdint>

#include "core/tile/tiled_image.h"

// The selection's tile (i, j) reads the source's tile (i - tileOffsetX, j - tileOffsetY). A source tile
// that is unallocated with the uniform value 0, or outside the source grid, leaves the selection tile as
// it is. Otherwise each selection pixel takes the source's value v (without add) or max(pixel, v) (with
// add). v: 255 for a set bit, the byte, the high byte of a 16-bit value, the alpha byte of a 32-bit pixel
// or the high byte of a 64-bit pixel's alpha. With brightness, colour sources then scale the pixel by
// the source's inverted luma. False when a selection tile could not be had (the tiles done stay).
bool SelectPixelsFrom1(koru::CImageTile8& selection, const koru::CImageTile1& source, int tileOffsetX,
                       int tileOffsetY, bool add);
bool SelectPixelsFrom8(koru::CImageTile8& selection, const koru::CImageTile8& source, int tileOffsetX,
                       int tileOffsetY, bool add);
bool SelectPixelsFrom16(koru::CImageTile8& selection, const koru::CImageTile16& source, int tileOffsetX,
                        int tileOffsetY, bool add);
bool SelectPixelsFrom32(koru::CImageTile8& selection, const koru::CImageTile32& source, int tileOffsetX,
                        int tileOffsetY, bool brightness, bool add);
bool SelectPixelsFrom64(koru::CImageTile8& selection, const koru::CImageTile64& source, int tileOffsetX,
                        int tileOffsetY, bool brightness, bool add);

// out[i] = 255 where row[i] is opaque and of exactly the colour's red, green and blue, else 0. True when
// any pixel matched.
bool MatchColourRow(const uint32_t* row, int width, uint32_t colour, uint8_t* out);
