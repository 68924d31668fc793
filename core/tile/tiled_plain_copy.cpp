/*
 * Copies one tile position between 32-bit images so that the target ends up with its own pixel
 * tile there, even where the source has only a uniform value.
 */
#include <cstring>

#include "core/tile/tiled_image.h"

namespace koru {

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyTileAllocated(int col, int row, const CImageTile& src)
{
    // A position outside the grid has nothing to copy and counts as success.
    if (!InGrid(col, row))
        return true;
    const TImage* from = src.GetTile(col, row);
    const Value value = src.UniformValue(col, row);
    TImage* tile = TileAllocChecked(col, row);
    if (!tile)
        return false;
    if (from)
        std::memcpy(tile->Pixels(), from->Pixels(), kTileBytes);
    else
        tile->Fill(value);
    return true;
}

template bool CImageTile32::CopyTileAllocated(int, int, const CImageTile32&);

}  // namespace koru
