#include <cstring>

#include "core/image/rect_ops.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// Pixels [sx, sx + n) of a plain row into [dx, dx + n) of a row buffer.
template <class TImage, class TValue>
void CopyRowPixels(const TImage& image, int sy, int sx, TValue* dst, int dx, int n)
{
    std::memcpy(dst + dx, image.RowAddress(sy) + sx, size_t(n) * sizeof(TValue));
}

void CopyRowPixels(const CImage1& image, int sy, int sx, uint8_t* dst, int dx, int n)
{
    const uint8_t* src = image.RowAddress(sy);
    for (int i = 0; i < n; ++i) {
        const int s = sx + i, d = dx + i;
        const uint8_t bit = uint8_t(1u << (d & 7));
        if ((src[s >> 3] >> (s & 7)) & 1)
            dst[d >> 3] |= bit;
        else
            dst[d >> 3] &= uint8_t(~bit);
    }
}

}  // namespace

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyImage(int x, int y, const TImage& image)
{
    TBlitRect r;
    if (!ClipBlit(r, image.Size(), Size(), 0, 0, image.Width(), image.Height(), x, y))
        return false;
    Value* buffer = RowBuffer(0);
    if (!buffer)
        return false;
    for (int j = 0; j < r.h; ++j) {
        const int dy = r.dstY + j;
        if (!GetRow(buffer, r.dstX, dy, r.w))
            continue;
        CopyRowPixels(image, r.srcY + j, r.srcX, buffer, r.dstX, r.w);
        SetRow(buffer, r.dstX, dy, r.w);
    }
    return true;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyTileAllocated(int col, int row, const CImageTile& src)
{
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

template bool CImageTile1::CopyImage(int, int, const CImage1&);
template bool CImageTile8::CopyImage(int, int, const CImage8&);
template bool CImageTile32::CopyImage(int, int, const CImage32&);
template bool CImageTile32::CopyTileAllocated(int, int, const CImageTile32&);

}  // namespace koru
