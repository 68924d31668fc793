#pragma once
// A pattern image stamped, repeated, into a layer image: the plain tiled stamp, without rotation or
// scale, repeating at canvas position (0, 0).

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

// Where the pattern lies: its rotation and scale (not applied by the plain stamp) and the layer's offsets,
// which the caller fills in.
struct TPatternPlacement {
    double angle = 0.0;  // radians
    double scale = 1.0;
    int layerOffsetX = 0;
    int layerOffsetY = 0;
};

// Stamps the pattern (its top-left width x height pixels, repeated) into the one layer image given (the
// others null) within rect (layer pixels, clipped), limited by the selection (canvas pixels) when given.
// Layer pixel (x, y) takes pattern pixel ((x + ox) mod width, (y + oy) mod height) over it by the
// pattern's alpha times the selection value: 32-bit layers blend its colour, 8-bit layers move toward its
// ink density (255 - luma), 1-bit layers take its ink as a bit where that weight is 128 or more. The
// per-document record is passed through unread. False when nothing could be stamped.
bool StampPattern32(koru::CImageTile32* layer32, koru::CImageTile8* layer8, koru::CImageTile1* layer1,
                    const TRect& rect, const koru::CImageTile8* selection, const koru::CImage32& pattern, int width,
                    int height, TPatternPlacement& placement, const void* documentRecord);
