#pragma once
// Whole-image copies between 64-bit tiled images at an offset.

#include "core/tile/tiled_image.h"

namespace koru {

// The whole of src copied into dst with its top-left corner at (dx, dy) (op 0, full opacity), clipped to
// dst. False when nothing of src lands in dst.
bool CopyTiledImageAt(CImageTile64& dst, int dx, int dy, const CImageTile64& src);

}  // namespace koru
