// Single-pixel writes of the brush onto 16- and 64-bit tiled images.

#include <type_traits>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/tile/tiled_image.h"

namespace koru {

// The scaled value replaces the stored pixel only where it is at least as large, so repeated dabs
// never darken or add up. 64-bit images go to MaxAlphaBlendPixel, which does its own bounds check.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::MaxPixelScaled(int x, int y, Value value, uint16_t coverage)
{
    static_assert(std::is_same_v<TImage, CImage16> || std::is_same_v<TImage, CImage64>,
                  "MaxPixelScaled is for 16- and 64-bit images");
    if constexpr (std::is_same_v<TImage, CImage64>) {
        MaxAlphaBlendPixel(x, y, value, coverage);
    } else {
        // A negative coordinate turns into a huge unsigned number, so one comparison per axis
        // rejects both sides.
        if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
            return;
        // Widened before multiplying, because 65535 * 65535 does not fit the int that two uint16_t
        // operands promote to.
        const uint16_t v = uint16_t(R16(uint64_t(value) * coverage));
        const int col = x >> kShift, row = y >> kShift;
        TImage* tile = TileTable()[Index(col, row)];
        if (!tile) {
            // A tile without pixels holds one value throughout, so a v no larger than it changes
            // nothing and no tile is allocated.
            if (v <= UniformTable()[Index(col, row)])
                return;
            tile = TileAlloc(col, row);
            if (!tile)
                return;
        }
        uint16_t* p = tile->PixelAtUnchecked(x & (kSide - 1), y & (kSide - 1));
        if (v >= *p)
            *p = v;
    }
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::MaxAlphaBlendPixel(int x, int y, Value colour, uint16_t coverage)
{
    static_assert(std::is_same_v<TImage, CImage64>, "MaxAlphaBlendPixel is for 64-bit images");
    if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
        return;
    // As CImage64::MaxAlphaBlendPixel, on the pixel itself (tiles are plain images).
    const uint16_t a = uint16_t(R16((colour >> 48) * coverage));
    const int col = x >> kShift, row = y >> kShift;
    TImage* tile = TileTable()[Index(col, row)];
    if (!tile) {
        // The blend is tried on a copy of the uniform value first; a tile is allocated only if the
        // result differs, and the blend then runs again on the real pixel.
        uint64_t u = UniformTable()[Index(col, row)];
        BlendPixelMaxAlpha64(&u, colour, a);
        if (u == UniformTable()[Index(col, row)])
            return;
        tile = TileAlloc(col, row);
        if (!tile)
            return;
    }
    BlendPixelMaxAlpha64(tile->PixelAtUnchecked(x & (kSide - 1), y & (kSide - 1)), colour, a);
}

template void CImageTile16::MaxPixelScaled(int, int, uint16_t, uint16_t);
template void CImageTile64::MaxPixelScaled(int, int, uint64_t, uint16_t);
template void CImageTile64::MaxAlphaBlendPixel(int, int, uint64_t, uint16_t);

}  // namespace koru
