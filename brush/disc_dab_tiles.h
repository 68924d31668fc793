#pragma once
// The tile-wise disc dab: classifies the 128 x 128 tiles under a disc, turns wholly covered tiles into
// uniform tiles where the painter allows it, and draws every other tile with the per-tile kernel
// (dab_tile.h), as parallel jobs from kParallelDiscTiles queued tiles (each job creating its own tile).
// One template over the 16-, 64- and 8-bit work images.

#include <cstdint>

#include "brush/dab_tile.h"
#include "brush/disc_tiled.h"
#include "core/raster/disc_geometry.h"
#include "core/tile/tiled_image.h"

// The painter records of the disc rasterisers.
using TDiscPainter8 = TDabParams8;
using TDiscPainter16 = TDabParams16;
using TDiscPainter64 = TDabParams64;

// Queued tiles from which the tile jobs run on the parallel-for.
constexpr int kParallelDiscTiles = 16;

// What one tile-wise dab did; for diagnostics.
struct TDiscDabStats {
    uint8_t parallel = 1;        // the dab may run its tiles in parallel
    int32_t skipped = 0;         // cells the disc misses
    int32_t queued = 0;          // cells handed to the kernel
    int32_t filled = 0;          // cells made uniform without a tile
    int32_t tileCount = 0;       // cells of the disc's rectangle
    uint64_t threadCount = 0;    // workers of a parallel run; 0 when serial
    uint64_t tableMs = 0;        // soft-table build
    uint64_t classifyMs = 0;
    uint64_t drawMs = 0;
};

// One tile of a tile-wise dab: the kernel's record with the painter and the tile, or (tile null) the
// target and cell whose tile the job creates itself, so that a dab's fresh tiles are filled on the
// workers too. A tile that cannot be created is not drawn.
template <class TImage, class TPainter>
struct TDiscTileJobOf {
    const TPainter* painter = nullptr;
    TImage* tile = nullptr;
    koru::CImageTile<TImage, 128>* target = nullptr;
    int32_t col = 0;
    int32_t row = 0;
    TDabTile dab;

    void Run() const;
};

using TDiscTileJob16 = TDiscTileJobOf<koru::CImage16, TDiscPainter16>;
using TDiscTileJob64 = TDiscTileJobOf<koru::CImage64, TDiscPainter64>;
using TDiscTileJob8 = TDiscTileJobOf<koru::CImage8, TDiscPainter8>;

// False when the radius is not positive (or the disc cannot draw) or its rectangle misses the image.
// The mask is looked up by the target's own tile grid (its offset is not used); stats may be null.
bool DrawDiscDabTiles16(const TDiscPainter16& painter, koru::CImageTile<koru::CImage16, 128>& target,
                        const TDisc& disc, const TDabMaskTexture& mask, TDiscDabStats* stats);
bool DrawDiscDabTiles64(const TDiscPainter64& painter, koru::CImageTile<koru::CImage64, 128>& target,
                        const TDisc& disc, const TDabMaskTexture& mask, TDiscDabStats* stats);
bool DrawDiscDabTiles8(const TDiscPainter8& painter, koru::CImageTile<koru::CImage8, 128>& target,
                       const TDisc& disc, const TDabMaskTexture& mask, TDiscDabStats* stats);
