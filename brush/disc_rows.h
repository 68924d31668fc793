#pragma once
// Row kernels of the tiled discs: one row of a disc into a tiled image of 16, 8, 32 or 1 bit per pixel,
// with an optional 8-bit tiled mask, the soft tip profile, sub-sampled edges, the noise dither and an
// optional texture. The drivers (disc_tiled.h) fill a TDiscRowContext once per disc, or once per band.

#include <cstdint>

#include "brush/tip_profile.h"
#include "core/raster/disc_geometry.h"
#include "core/tile/tiled_image.h"

struct TDiscRowContext {
    double x = 0.0, y = 0.0, r = 0.0;
    TDiscFixed fixed;          // x8, y8, r8sq, inner8sq, rnSq, xn, yn, small
    int64_t left8 = 0;         // 8 x column - x8 of the row's first pixel; written by the driver per row
    int64_t top8 = 0;          // 8 x row - y8
    int32_t maskX = 0;         // mask coordinates of the row's first pixel
    int32_t maskY = 0;
    TDiscGrid grid;
    uint8_t maxMode = 0;
    uint32_t colourOpacity = 0;  // colour x opacity / 255 (8-bit rows)
    uint32_t colour = 0;         // at the target's width
    uint32_t opacity = 0;        // at the record's width
    TTipProfile profile;         // built only when the record asks for it
    int64_t r4 = 0;              // trunc(4r): the profile index scale
    const TDabSwitches* params = nullptr;
    const TRect* rect = nullptr;  // the clipped bounds; the rows take their columns from it
    bool allocTiles = true;       // false in parallel bands: their tiles exist already

    // Sets left8, top8, maskX and maskY for row y with the mask offset (dx, dy).
    void StartRow(int y, int dx, int dy)
    {
        left8 = 8 * int64_t(rect->x) - fixed.x8;
        top8 = 8 * int64_t(y) - fixed.y8;
        maskX = rect->x + dx;
        maskY = y + dy;
    }
};

// Fill the context of a disc over the clipped rectangle; false when the record asks for a profile and
// its table cannot be made. The 8-bit form serves 1-bit targets.
bool InitDiscRowContext8(TDiscRowContext& ctx, const TDabParams8& params, const TRect& rect, double x, double y,
                         double r);
bool InitDiscRowContext16(TDiscRowContext& ctx, const TDabParams16& params, const TRect& rect, double x, double y,
                          double r);
bool InitDiscRowContext32(TDiscRowContext& ctx, const TDabParams32& params, const TRect& rect, double x, double y,
                          double r);

// One row y of the disc, columns rect.x .. rect.x + rect.w - 1. A tile that cannot be had ends the row.
void DrawDiscRow16(koru::CImageTile<koru::CImage16, 128>& target, const koru::CImageTile<koru::CImage8, 128>* mask,
                   const koru::CImage8* texture, const TDiscRowContext& ctx, int y);
void DrawDiscRow8(koru::CImageTile<koru::CImage8, 128>& target, const koru::CImageTile<koru::CImage8, 128>* mask,
                  const koru::CImage8* texture, const TDiscRowContext& ctx, int y);
void DrawDiscRow32(koru::CImageTile<koru::CImage32, 128>& target, const koru::CImageTile<koru::CImage8, 128>* mask,
                   const koru::CImage8* texture, const TDiscRowContext& ctx, int y);
void DrawDiscRow1(koru::CImageTile<koru::CImage1, 128>& target, const koru::CImageTile<koru::CImage8, 128>* mask,
                  const koru::CImage8* texture, const TDiscRowContext& ctx, int y);
