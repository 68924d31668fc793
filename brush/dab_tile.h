#pragma once
// Tile dabs: the part of one disc-shaped dab that falls into one 128 x 128 tile of a stroke buffer. A
// whole covered tile is filled in one pass; radii of 50 and more take an integer disc on a centre snapped
// to whole pixels with a linear rim fade; smaller radii a sub-sampled disc with a fade band, the exact
// soft profile for radii of at most 3 and an aliased mode. The 64-bit dabs also pick up colour from a
// source image and warp displacement maps. Each call writes only its tile; everything else is read.

#include <cstdint>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/raster/disc_geometry.h"
#include "core/tile/tiled_image.h"

// The record of 64-bit tile dabs: colour with 16-bit channels (straight alpha), 16-bit opacity.
struct TDabParams64 : TDabParamsOf<uint64_t, uint16_t> {
    const koru::CImageTile<koru::CImage64, 128>* colourSource = nullptr;  // picked up and blended in
    int32_t sourceX = 0;  // the source position under the dab centre
    int32_t sourceY = 0;
    uint8_t keepSourceAlpha = 0;  // picked colours change only the colour channels
    const koru::CImageTile<koru::CImage64, 128>* displacementSource = nullptr;  // the target is a map too
    int32_t displacementKind = 0;      // 0 toward the centre, 1 away, 2 against the stroke, 3 and 4 turn
    int32_t displacementStrength = 0;  // 0..100
    double directionX = 0.0;           // the stroke direction, normalised on use
    double directionY = 0.0;
};

// What the dab routine hands over for one tile.
struct TDabTile {
    int32_t tileX = 0;  // canvas position of the tile's origin
    int32_t tileY = 0;
    double x = 0.0;  // the dab in canvas coordinates
    double y = 0.0;
    double radius = 0.0;
    TRect clip;                            // the part to draw, in tile coordinates 0..127
    int32_t fillWhole = 0;                 // the dab covers the whole tile: one fill
    const uint64_t* profileTable = nullptr;  // the dab's profile table (full value 65535, or 255 for 8 bits)
    const koru::CImage8* maskTile = nullptr;  // the mask's 128 x 128 tile aligned with this one
    uint8_t maskValue = 255;               // the mask tile's uniform value where maskTile is null
    const koru::CImage8* texture = nullptr;
    int32_t textureX = 0;
    int32_t textureY = 0;
    int32_t textureMode = 0;      // 0 blend, 1 subtract the inverted texel, 2 multiply; others none
    int32_t textureStrength = 0;  // 0..255
};

void DrawDabTile16(const TDabParams16& params, koru::CImage16& tile, const TDabTile& dab);
void DrawDabTile8(const TDabParams8& params, koru::CImage8& tile, const TDabTile& dab);
void DrawDabTile64(const TDabParams64& params, koru::CImage64& tile, const TDabTile& dab);
// The two paths under the names of the entry points: radius >= 50, radius < 50.
void DrawDabTileLarge16(const TDabParams16& params, koru::CImage16& tile, const TDabTile& dab);
void DrawDabTileLarge8(const TDabParams8& params, koru::CImage8& tile, const TDabTile& dab);
void DrawDabTileLarge64(const TDabParams64& params, koru::CImage64& tile, const TDabTile& dab);
void DrawDabTileSmall16(const TDabParams16& params, koru::CImage16& tile, const TDabTile& dab);
void DrawDabTileSmall8(const TDabParams8& params, koru::CImage8& tile, const TDabTile& dab);
void DrawDabTileSmall64(const TDabParams64& params, koru::CImage64& tile, const TDabTile& dab);

// A picked colour S blended into pixel P by value v (union alpha for the colour, interpolated alpha).
void BlendPickedColour64(uint64_t* pixel, uint64_t picked, uint32_t value, bool keepSourceAlpha);
// Moves the displacement pair of *pixel (x then y, signed 16.16 in the low and high halves) toward the
// map's pair at the kind's sample position, by value over a strength-dependent divisor. A radius below 1
// counts as 1; the strength is limited to 0..100.
void DisplaceDabPixel(const koru::CImageTile<koru::CImage64, 128>& map, uint64_t* pixel, int kind, int x, int y,
                      int cx, int cy, int radius, uint32_t value, int strength, double dirX, double dirY);

uint16_t ScaleByDabOpacity16(uint16_t value, const TDabParams16& params);
uint8_t ScaleByDabOpacity8(uint8_t value, const TDabParams8& params);
// The colour with its alpha scaled by the opacity.
uint64_t ScaleByDabOpacity64(uint64_t colour, const TDabParams64& params);
// r <= 3: no profile table; the profile is computed per pixel.
inline bool IsSmallRadius(double r) { return r <= 3.0; }
// Divides by the length when it is not 0; returns the length.
double Normalize2D(TPointD& v);
