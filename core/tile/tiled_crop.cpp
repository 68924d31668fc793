/*
 * Crops a 32-bit tiled image by copying the part inside the image to a temporary one and then
 * taking over its contents.
 */
#include <algorithm>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"

namespace koru {

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::Crop(const TRect& rect)
{
    static_assert(std::is_same_v<TImage, CImage32>, "Crop is for 32-bit images");
    if (rect.w == m_width && rect.h == m_height)
        return true;
    const TRect part = TRect::Intersected(rect, TRect(0, 0, m_width, m_height));
    // A rectangle that misses the image leaves it 0 x 0.
    if (part.w <= 0 || part.h <= 0)
        return Resize(0, 0);
    CImageTile copy;
    // Failing here leaves this image unchanged.
    if (!copy.Resize(part.w, part.h))
        return false;
    TBlendContext32 ctx;
    ctx.op = kOpCopy;
    ctx.opacity = 255;
    BltRectTile32ToTile32(&ctx, copy, 0, 0, *this, part.x, part.y, part.w, part.h, nullptr);
    return CopyFrom(copy);
}

template bool CImageTile32::Crop(const TRect&);

}  // namespace koru
