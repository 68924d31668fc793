#pragma once
// Per-tile jobs that the layer code runs on the pool: the tone conversion of an 8-bit tile into a 1-bit one,
// and the displacement warp that fills a tile from a source image moved by per-pixel offsets.
//
// The layer builds the jobs in a vector it owns, one per 128 x 128 tile, and creates every destination tile
// before the run; each job writes only its own destination tile and reads sources that nobody writes while
// the jobs run. Nothing here owns a pointer or takes a lock. Each runner returns when every job is done.
//
// The tone conversion: core does not know the layer type. A job carries the layer as an opaque pointer and,
// beside it, the layer's row conversion, which the layer code sets when it builds the job. ConvertTileToBits
// walks the tile and calls the conversion once per tile row with the 128 source values of that row (the
// uniform value repeated when there is no source tile), so the per-pixel work stays in one plain loop of the
// layer's own.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"

namespace koru {

// ---- Tone tiles ----

// The layer's conversion of count (128) 8-bit values, those of image pixels (x .. x + count - 1, y), into
// as many bits of a 1-bit row: pixel k is bit (k & 7) of bits[k >> 3], and every byte of the row is written.
// param1 and param2 are the job's two parameters; layer is the job's layer pointer.
using TToneRowFunc = void (*)(const void* layer, const uint8_t* values, uint8_t* bits, int count, int x, int y,
                              int param1, int param2);

struct ToneTileJob {
    const void* layer = nullptr;       // handed to convertRow only
    CImageTile1* dst = nullptr;        // its tile (col, row) is written
    const CImage8* src = nullptr;      // 128 x 128 source tile, or null: every pixel is value
    uint8_t value = 0;                 // the source value where src is null
    int col = 0;
    int row = 0;
    int param1 = 0;
    int param2 = 0;
    TToneRowFunc convertRow = nullptr;  // set by the layer code
};

// Writes all 128 x 128 bits of dst's tile (col, row), row by row through convertRow, from src or from value
// when src is null. Nothing when dst or convertRow is null, the position lies outside dst's grid, dst's
// tile there is not allocated, or src is smaller than a tile.
void ConvertTileToBits(const void* layer, CImageTile1* dst, const CImage8* src, uint8_t value, int col, int row,
                       int param1, int param2, TToneRowFunc convertRow);

// The pool task of one ToneTileJob (param: its TParallelFuncParam).
void ToneTileTask(void* param);
// Runs every job on the pool, without progress.
void RunToneTileJobs(const std::vector<ToneTileJob>& jobs);

// ---- Warp tiles ----

// Sampling kinds of a warp job.
enum : int { kWarpNearest = 0, kWarpBilinear = 1, kWarpBicubic = 2 };

// One destination tile of the warp. A displacement pixel holds two signed 16.16 offsets: dx in bits 0..31,
// dy in bits 32..63. Tile pixel (j, i) takes the source at (col x 128 - originX + j + dx,
// row x 128 - originY + i + dy): nearest (the whole-pixel parts dx >> 16 and dy >> 16; 0 outside the
// source), bilinear (0 where the sampler refuses) or bicubic without wrap; any other kind writes 0. The
// 1-bit job reads the nearest bit whatever its kind.
template <class TImage>
struct WarpTileJob {
    const CImage64* displacement = nullptr;  // 128 x 128, or null: no displacement
    int col = 0;
    int row = 0;
    int originX = 0;
    int originY = 0;
    int kind = kWarpNearest;
    const CImageTile<TImage, 128>* source = nullptr;
    TImage* tile = nullptr;  // 128 x 128 destination; every pixel is written
};

// The pool tasks (param: the TParallelFuncParam of one job); a job with no source or no tile does nothing.
void WarpTileTask1(void* param);
void WarpTileTask8(void* param);
void WarpTileTask32(void* param);
// Run every job on the pool, without progress.
void RunWarpTileJobs1(const std::vector<WarpTileJob<CImage1>>& jobs);
void RunWarpTileJobs8(const std::vector<WarpTileJob<CImage8>>& jobs);
void RunWarpTileJobs32(const std::vector<WarpTileJob<CImage32>>& jobs);

}  // namespace koru
