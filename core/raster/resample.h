#pragma once
// The parallel area form of the tiled stretch: one job per destination tile.
//
// The stretch operations themselves are members of the images (image.h, tiled_image.h, "Resampling").

#include "core/tile/tiled_image.h"

namespace koru {

// One destination tile of a parallel area stretch. The jobs live in a vector of the calling operation
// for the duration of the run; the tile belongs to the destination image, the source is only read.
template <class TImage>
struct StretchAreaTileJob {
    TImage* tile;
    int tileX, tileY;  // the tile's column and row times 128
    const CImageTile<TImage, 128>* source;
    int x, y, w, h;  // the clipped destination rectangle
    int stepX, stepY;  // 16.16
};

// Task functions for CParallelRunner: the parameter is the koru::TParallelFuncParam whose task is a
// StretchAreaTileJob of the format. Each writes the area samples of the pixels of its tile that lie in
// the job's rectangle, and nothing else.
void StretchAreaTileTask8(void* param);
void StretchAreaTileTask16(void* param);
void StretchAreaTileTask32(void* param);
void StretchAreaTileTask64(void* param);

}  // namespace koru
