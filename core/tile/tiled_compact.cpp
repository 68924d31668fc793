// Tile compaction: tiles whose pixels all became equal go back to uniform values.

#include <algorithm>
#include <type_traits>

#include "core/tile/tiled_image.h"

namespace koru {
namespace {

int64_t FloorDiv128(int64_t v)
{
    return v >= 0 ? v / 128 : -((-v + 127) / 128);
}

}  // namespace

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CompactTile(int col, int row)
{
    if (!InGrid(col, row))
        return false;
    const ptrdiff_t i = Index(col, row);
    TImage* tile = TileTable()[i];
    if (!tile)
        return false;
    Value v = 0;
    if constexpr (std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage64>) {
        constexpr int kAlphaShift = std::is_same_v<TImage, CImage32> ? 24 : 48;
        if (!tile->IsUniform(&v)) {
            tile->ClearTransparent();
            return false;
        }
        if ((v >> kAlphaShift) == 0)
            v = 0;
    } else {
        if (!tile->IsUniform(&v))
            return false;
    }
    DeleteTile(i);
    UniformTable()[i] = v;
    return true;
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::CompactTiles(const TRect& rect)
{
    if (rect.w <= 0 || rect.h <= 0 || m_tileCount == 0)
        return;
    const int64_t c0 = std::max<int64_t>(FloorDiv128(rect.x), 0);
    const int64_t c1 = std::min<int64_t>(FloorDiv128(int64_t(rect.x) + rect.w - 1), m_tilesX - 1);
    const int64_t r0 = std::max<int64_t>(FloorDiv128(rect.y), 0);
    const int64_t r1 = std::min<int64_t>(FloorDiv128(int64_t(rect.y) + rect.h - 1), m_tilesY - 1);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c)
            CompactTile(int(c), int(r));
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::CompactAllTiles()
{
    for (int row = 0; row < m_tilesY; ++row)
        for (int col = 0; col < m_tilesX; ++col)
            CompactTile(col, row);
}

#define INKTHISTLE_COMPACT_MEMBERS(T)                                        \
    template bool CImageTile<T, 128>::CompactTile(int, int);                 \
    template void CImageTile<T, 128>::CompactTiles(const TRect&);            \
    template void CImageTile<T, 128>::CompactAllTiles();

INKTHISTLE_COMPACT_MEMBERS(CImage1)
INKTHISTLE_COMPACT_MEMBERS(CImage8)
INKTHISTLE_COMPACT_MEMBERS(CImage16)
INKTHISTLE_COMPACT_MEMBERS(CImage32)
INKTHISTLE_COMPACT_MEMBERS(CImage64)

#undef INKTHISTLE_COMPACT_MEMBERS

}  // namespace koru
