#pragma once
// The ribbon of a unified stroke layer that draws "roller": a strip of tips laid along the segment quad
// between the last dabs, mapped onto the coverage plane (8-bit strip) or the colour work image (32-bit
// strip).

#include <cstdint>

#include "core/raster/quad.h"
#include "core/tile/tiled_image.h"

struct TPerCopyState;
struct TStrokeStyle;
struct TUnifiedBrushParams;

struct TUnifiedRibbon {
    const TUnifiedBrushParams* block = nullptr;
    const TStrokeStyle* style = nullptr;
    TPerCopyState* state = nullptr;  // its accumulator is the distance drawn so far, in tips
    TQuad quad;                      // buffer pixels
    double segment = 0.0;            // segment length in diameters
    double radius = 0.0;
    double pressure = 1.0;
    double speed = 0.0;
    uint32_t seed = 0;               // of the random tip order
    int opacity8 = 255;
    bool antialias = true;
    const koru::CImageTile<koru::CImage8, 128>* mask = nullptr;
};

// False, with nothing drawn, for a block without tips, a radius that gives no strip or a quad without
// four corners.
bool DrawUnifiedRibbon8(const TUnifiedRibbon& ribbon, koru::CImageTile<koru::CImage16, 128>& plane);
bool DrawUnifiedRibbon32(const TUnifiedRibbon& ribbon, koru::CImageTile<koru::CImage64, 128>& work);
