#pragma once
// Averages and tests over a disc of pixels of a tiled image, and averages over point lists: what the wet
// and smudging brushes read of the colour already on the layer. Pixels outside the image are skipped;
// unallocated tiles read as their uniform value, so nothing is allocated.

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/tile/tiled_image.h"

// One end of a row of the disc span list.
struct TDiscSpanPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Two points per row for dy = -r .. r: (-a, dy) and (a, dy), a = trunc(sqrt(r^2 - dy^2)). Empty for r < 0.
std::vector<TDiscSpanPoint> MakeDiscSpanList(int r);

// The mean of the pixels inside the image (integer division); 0 when none is inside or r <= 0.
uint8_t AverageInDisc8(const koru::CImageTile<koru::CImage8, 128>& image, int x, int y, int r);
uint16_t AverageInDisc16(const koru::CImageTile<koru::CImage16, 128>& image, int x, int y, int r);
// Alpha = the mean alpha over the pixels inside; colour = the alpha-weighted means; 0 when no pixel is
// inside or every pixel is transparent.
uint32_t AverageInDisc32(const koru::CImageTile<koru::CImage32, 128>& image, int x, int y, int r);
uint64_t AverageInDisc64(const koru::CImageTile<koru::CImage64, 128>& image, int x, int y, int r);
// Whether a pixel inside is not 0.
bool AnyInDisc16(const koru::CImageTile<koru::CImage16, 128>& image, int x, int y, int r);
bool AnyInDisc64(const koru::CImageTile<koru::CImage64, 128>& image, int x, int y, int r);

// Averages over points (truncated toward zero); a point outside the image, negative coordinates
// included, reads 0. 32 and 64 bits: the mean alpha over all points with alpha-weighted colour, 0 for an
// empty list or an alpha sum of 0; 8 bits: the plain mean.
uint32_t AverageAtPoints32(const koru::CImageTile<koru::CImage32, 128>& image, const std::vector<TPointD>& points);
uint64_t AverageAtPoints64(const koru::CImageTile<koru::CImage64, 128>& image, const std::vector<TPointD>& points);
uint8_t AverageAtPoints8(const koru::CImageTile<koru::CImage8, 128>& image, const std::vector<TPointD>& points);

// The pickup grid of a stroke start: 17 x 17 points over the square of side `side` centred on c,
// x = c.x - side / 2 + j x side / 16, y likewise with i, row by row.
std::vector<TPointD> MakePickupGrid(const TPointD& c, double side);
