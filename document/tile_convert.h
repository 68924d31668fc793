#pragma once
// Pixel-format conversion of whole tiled images, tile by tile (layer conversions and depth reductions).

#include <algorithm>
#include <type_traits>

#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

namespace tile_convert {

using koru::CImage1;
using koru::CImageTile;

constexpr int kSide = 128;

template <class TImage>
constexpr bool kIsBits = std::is_same_v<TImage, CImage1>;

// Pixel k of a tile row; bits read as 0 or 1.
template <class TImage>
inline auto ReadPixel(const typename CImageTile<TImage>::Value* row, int k)
{
    if constexpr (kIsBits<TImage>)
        return uint8_t((row[k >> 3] >> (k & 7)) & 1);
    else
        return row[k];
}

// One tile row through conv, pixel by pixel; a 1-bit row is packed eight pixels a byte.
template <class TSrc, class TDst, class TConv>
void ConvertTileRow(const typename CImageTile<TSrc>::Value* src, typename CImageTile<TDst>::Value* dst, const TConv& conv)
{
    if constexpr (kIsBits<TDst>) {
        for (int k = 0; k < kSide; k += 8) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                byte |= uint8_t((conv(ReadPixel<TSrc>(src, k + b)) & 1) << b);
            dst[k >> 3] = byte;
        }
    } else {
        for (int k = 0; k < kSide; ++k)
            dst[k] = conv(ReadPixel<TSrc>(src, k));
    }
}

// dst becomes src's size and holds conv of every pixel of src: a tile of src through conv row by row, an
// unallocated tile as conv of its uniform value. Progress after each tile row. False, dst cleared, when
// memory runs out; src is not changed.
template <class TSrc, class TDst, class TConv>
bool ConvertTiles(const CImageTile<TSrc>& src, CImageTile<TDst>& dst, const TConv& conv,
                  TProgressFunc progress = nullptr)
{
    if (src.Width() < 1 || src.Height() < 1) {
        dst.FreeTiles();  // a source without a size gives a target without a grid
        return true;
    }
    if (!dst.Resize(src.Width(), src.Height()))
        return false;
    const int h = src.Height();
    for (int row = 0; row < src.TilesY(); ++row) {
        for (int col = 0; col < src.TilesX(); ++col) {
            const TSrc* tile = src.GetTile(col, row);
            if (!tile) {
                const auto value = conv(CImageTile<TSrc>::Format::Reads(src.UniformValue(col, row)));
                if (value != 0)
                    dst.SetTileValue(col, row, value);
                continue;
            }
            TDst* out = dst.TileAllocChecked(col, row);
            if (!out) {
                dst.Clear();
                return false;
            }
            for (int i = 0; i < kSide; ++i)
                ConvertTileRow<TSrc, TDst>(tile->RowAddress(i), out->RowAddress(i), conv);
        }
        ReportProgressStep(progress, std::min(h, (row + 1) * kSide), h);
    }
    return true;
}

}  // namespace tile_convert
