#pragma once
// The table frame of the colour filters: every colour channel of a tiled image mapped through a lookup
// table, in place, inside the bounds of a filter area, mixed in through its selection.
//
// Tables: 256 bytes for 8-bit channels, 65,536 values for 16-bit ones, in the order red, green, blue;
// alpha is never looked up and never changes. The walk covers the tiles of the bounds' tile span that meet
// the bounds (only the pixels inside the bounds change) on the calling thread, reporting progress after
// each tile and never obeying it.
//
// Colour images (32 and 64 bits): only tiles that are allocated or of a non-zero uniform value are
// created and mapped, so an unallocated uniform-0 tile costs nothing; the tiles stay allocated. Without a
// selection every pixel takes its mapped colour, transparent ones too. With one, the mapped colour is
// mixed in alpha-locked at the coverage (a pixel's weight is its alpha times the coverage), so transparent
// pixels keep their colour and a half-transparent one moves half-way even under full coverage.
//
// 16- and 8-bit images: every tile of the bounds is mapped whatever its value, mixed in by the coverage
// (16 bits: the exact rounded mix; 8 bits: ((255 - m) old + m new) / 255, truncated), and the image is
// compacted afterwards.
//
// Coverage of image pixel (x, y) is mask pixel (x + offsetX, y + offsetY), unselected outside the mask.
// With offsets that are multiples of 128 each image tile reads one mask tile, and a tile beyond the mask's
// grid reads the mask's default value.

#include <cstdint>

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

void ApplyLuts32(const TFilterArea& area, koru::CImageTile32& image, const uint8_t* redTable,
                 const uint8_t* greenTable, const uint8_t* blueTable);
void ApplyLuts64(const TFilterArea& area, koru::CImageTile64& image, const uint16_t* redTable,
                 const uint16_t* greenTable, const uint16_t* blueTable);
void ApplyLut16(const TFilterArea& area, koru::CImageTile16& image, const uint16_t* table);
void ApplyLut8(const TFilterArea& area, koru::CImageTile8& image, const uint8_t* table);

// ---- The same on one 128 x 128 tile ----
// Without a selection: every pixel mapped (8 bits: CImage8::ApplyLut).
void ApplyLuts(koru::CImage32& tile, const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable);
void ApplyLuts(koru::CImage64& tile, const uint16_t* redTable, const uint16_t* greenTable,
               const uint16_t* blueTable);
void ApplyLut(koru::CImage16& tile, const uint16_t* table);
// Aligned selection: coverage from the mask tile's pixel at the same position, or coverage for every
// pixel when maskTile is null. Nothing for a tile or mask tile that is not 128 x 128.
void ApplyLutsMaskTile(koru::CImage32& tile, const koru::CImage8* maskTile, uint8_t coverage,
                       const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable);
void ApplyLutsMaskTile(koru::CImage64& tile, const koru::CImage8* maskTile, uint8_t coverage,
                       const uint16_t* redTable, const uint16_t* greenTable, const uint16_t* blueTable);
void ApplyLutMaskTile(koru::CImage16& tile, const koru::CImage8* maskTile, uint8_t coverage, const uint16_t* table);
void ApplyLutMaskTile(koru::CImage8& tile, const koru::CImage8* maskTile, uint8_t coverage, const uint8_t* table);
// Any offsets: the tile's pixel (0, 0) is image pixel (originX, originY).
void ApplyLutsMasked(koru::CImage32& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                     int offsetY, const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable);
void ApplyLutsMasked(koru::CImage64& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                     int offsetY, const uint16_t* redTable, const uint16_t* greenTable, const uint16_t* blueTable);
void ApplyLutMasked(koru::CImage16& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                    int offsetY, const uint16_t* table);
void ApplyLutMasked(koru::CImage8& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                    int offsetY, const uint8_t* table);
