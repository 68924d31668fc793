/*
 * Copies between tiled images by running the tiled blit with the copy op at full opacity: a whole
 * 64-bit image to an offset, or one rectangle to the same place in another image.
 */
#include "core/tile/tiled_copy_at.h"

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"

namespace koru {

bool CopyTiledImageAt(CImageTile64& dst, int dx, int dy, const CImageTile64& src)
{
    TBlendContext64 ctx;
    ctx.Init(kOpCopy);
    ctx.opacity = TBlendContext64::kFullOpacity;
    return BltRectTile64ToTile64(&ctx, dst, dx, dy, src, 0, 0, src.Width(), src.Height(), nullptr);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyRectFrom(const CImageTile& src, const TRect& rect)
{
    TBlendContext<Value> ctx;
    ctx.Init(kOpCopy);
    ctx.opacity = TBlendContext<Value>::kFullOpacity;
    return BltRect(&ctx, rect.x, rect.y, src, rect.x, rect.y, rect.w, rect.h);
}

// Only the 16-bit version is instantiated here.
template bool CImageTile16::CopyRectFrom(const CImageTile16&, const TRect&);

}  // namespace koru
