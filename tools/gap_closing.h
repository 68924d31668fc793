#pragma once
// The gap-closing flood of the bucket and the wand: walls closed over gaps up to about 2 g pixels wide
// bound the fill, and thin bank plugs carry it up to the drawn lines.
//
// The barrier is an 8-bit mask of the document's size, 255 where the reference differs from the clicked
// colour and 0 where it matches (the barrier sources of canvas_barrier.h and CLayer).

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

// Fills the area around the seed into region (empty, at least the barrier's size) with 255: the barrier's
// seed-valued pixels inside the closed walls, up to and including the bank plugs that touch them, cut to
// the clip when given. The barrier is cleared afterwards. False, with nothing filled, for g of 0 or less
// (the barrier then stays), for a seed outside the barrier, and when memory runs short.
bool FloodWithGapClosing(int seedX, int seedY, const TRect* clip, koru::CImageTile8& barrier,
                         koru::CImageTile8& region, int g);

// Builds the gate (the walls closed by g and one pixel thicker, with the area reachable from the seed
// inside them, shrunk by one pixel) and the bank (BuildGapBank with radius 2). False when memory runs short
// or the seed lies outside the barrier; gate and bank are then cleared.
bool PrepareGapClosing(int seedX, int seedY, const koru::CImageTile8& barrier, koru::CImageTile8& gate,
                       koru::CImageTile8& bank, int g);

// bank becomes the pixels that closing the barrier by radius (ExtendSquare, then ShrinkSquareKeepEdge)
// adds to it, within one tile of the reachable area; reachable is cleared. False when memory runs short
// (bank then cleared).
bool BuildGapBank(const koru::CImageTile8& barrier, koru::CImageTile8& reachable, koru::CImageTile8& bank,
                  int radius);
