#pragma once
// Source pixels moved onto a destination through a coverage mask (the pixel-move merge).

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CBrush;

// For every pixel (x, y) of rect whose mask value m at (x + maskX, y + maskY) is not 0, the source pixel at
// (x + dx, y + dy) (transparent black outside the source) is blended onto the destination at (x, y) with
// opacity m.
void MoveMaskedPixels32(CBrush& engine, koru::CImageTile32& dst, const koru::CImageTile32& src, const TRect& rect,
                        const koru::CImageTile8& mask, int dx, int dy, int maskX, int maskY);
