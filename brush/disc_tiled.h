#pragma once
// Antialiased discs into tiled images of 8, 16, 32 and 1 bit per pixel, row by row through the row
// kernels, optionally through an 8-bit tiled mask and a texture. From a radius of 256 the automatic forms
// split the rows into bands that run on the parallel-for; the bands' tiles are created before any runs.
// Every form returns false only when the disc draws nothing (see disc_geometry.h) or misses the image,
// or when a soft profile is asked for and its table cannot be made.

#include <cstdint>

#include "core/raster/disc_geometry.h"
#include "core/tile/tiled_image.h"

struct TDabMaskRef {
    const koru::CImageTile<koru::CImage8, 128>* mask = nullptr;  // may be null
    int32_t dx = 0;  // mask coordinates = target coordinates + (dx, dy)
    int32_t dy = 0;
    const koru::CImage8* texture = nullptr;  // read wrapped; the 1- and 32-bit discs ignore it
    uint32_t textureOp = 0;        // the tile-wise dabs hand these to their tile kernels
    uint32_t textureStrength = 0;  // 0..255
    uint32_t textureX = 0;
    uint32_t textureY = 0;
};

// The selection mask with the texture fields that go with a dab.
using TDabMaskTexture = TDabMaskRef;

// Radius from which the automatic forms draw in bands.
constexpr double kParallelDiscRadius = 256.0;

bool DrawDiscTiled8(const TDabParams8& params, koru::CImageTile<koru::CImage8, 128>& target, const TDisc& disc,
                    const TDabMaskRef& mask);
bool DrawDiscTiled16(const TDabParams16& params, koru::CImageTile<koru::CImage16, 128>& target, const TDisc& disc,
                     const TDabMaskRef& mask);
bool DrawDiscTiled32(const TDabParams32& params, koru::CImageTile<koru::CImage32, 128>& target, const TDisc& disc,
                     const TDabMaskRef& mask);
bool DrawDiscTiled1(const TDabParams8& params, koru::CImageTile<koru::CImage1, 128>& target, const TDisc& disc,
                    const TDabMaskRef& mask);

// The same in ClampThreadCount (8) row bands, each with its own context and profile table.
bool DrawDiscTiledParallel8(const TDabParams8& params, koru::CImageTile<koru::CImage8, 128>& target,
                            const TDisc& disc, const TDabMaskRef& mask);
bool DrawDiscTiledParallel16(const TDabParams16& params, koru::CImageTile<koru::CImage16, 128>& target,
                             const TDisc& disc, const TDabMaskRef& mask);
bool DrawDiscTiledParallel1(const TDabParams8& params, koru::CImageTile<koru::CImage1, 128>& target,
                            const TDisc& disc, const TDabMaskRef& mask);

// The parallel form from kParallelDiscRadius, else the serial form.
bool DrawDiscTiledAuto8(const TDabParams8& params, koru::CImageTile<koru::CImage8, 128>& target, const TDisc& disc,
                        const TDabMaskRef& mask);
bool DrawDiscTiledAuto16(const TDabParams16& params, koru::CImageTile<koru::CImage16, 128>& target,
                         const TDisc& disc, const TDabMaskRef& mask);
bool DrawDiscTiledAuto1(const TDabParams8& params, koru::CImageTile<koru::CImage1, 128>& target, const TDisc& disc,
                        const TDabMaskRef& mask);
