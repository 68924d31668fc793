#pragma once
// The two passes of the edge antialiasing of region masks (CImageTile8::AntialiasEdge): along rows and
// along columns of rect they find the stair steps of mask and write their ramps into ramps, an 8-bit
// image of the mask's size. False when a tile of ramps could not be had.

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

namespace koru {

bool AntialiasEdgeRows(const TRect& rect, const CImageTile8& mask, CImageTile8& ramps);
bool AntialiasEdgeColumns(const TRect& rect, const CImageTile8& mask, CImageTile8& ramps);

}  // namespace koru
