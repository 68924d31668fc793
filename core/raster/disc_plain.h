#pragma once
// Antialiased discs into plain 8-, 16- and 32-bit images: a corner test in 1/32 pixel picks the edge
// pixels, whose coverage is sub-sampled on the record's grid; interior pixels take the opacity. False when
// the disc draws nothing (see disc_geometry.h) or misses the image.

#include "core/image/image.h"
#include "core/raster/disc_geometry.h"

// Lerp toward the colour by the pixel's value, whatever composeOver holds.
bool DrawDiscAA8(const TDabParams8& params, koru::CImage8& image, const TDisc& disc);
// maxMode: mul16 (colour, value) kept where it is larger; else the lerp toward the colour.
bool DrawDiscAA16(const TDabParams16& params, koru::CImage16& image, const TDisc& disc);
// composeOver: straight-alpha source-over (CImage32::BlendPixel); else alpha-locked, empty pixels untouched.
bool DrawDiscAA32(const TDabParams32& params, koru::CImage32& image, const TDisc& disc);
// A source-over disc of the colour at the opacity, centred at (x, y), with the default sub-sample grid.
inline bool DrawDiscAA32(koru::CImage32& image, double x, double y, double radius, uint32_t colour,
                         uint8_t opacity)
{
    TDabParams32 params;
    params.colour = colour;
    params.opacity = opacity;
    return DrawDiscAA32(params, image, TDisc{x, y, radius});
}
