#pragma once
// Quarter turns of tiled images into a second image.

#include <algorithm>

#include "core/tile/tiled_image.h"

namespace koru {

// out becomes src turned a quarter to the right, (x, y) -> (H - 1 - y, x), or to the left, (x, y) ->
// (y, W - 1 - x). Tiles that read 0 are skipped and zero pixels create no tile. False when out cannot take
// the turned size.
template <class TTiles>
bool TurnQuarterInto(const TTiles& src, bool right, TTiles& out)
{
    using Value = typename TTiles::Value;
    const int w = src.Width(), h = src.Height();
    if (!out.Resize(h, w) || out.Width() != h || out.Height() != w)
        return false;
    for (int row = 0; row < src.TilesY(); ++row) {
        const int y0 = row * TTiles::kSide, y1 = std::min(y0 + TTiles::kSide, h);
        for (int col = 0; col < src.TilesX(); ++col) {
            if (!src.GetTile(col, row) && TTiles::Format::Reads(src.UniformValue(col, row)) == 0)
                continue;
            const int x0 = col * TTiles::kSide, x1 = std::min(x0 + TTiles::kSide, w);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    Value v = 0;
                    src.GetPixel(&v, x, y);
                    if (v == 0)
                        continue;
                    if (right)
                        out.SetPixel(h - 1 - y, x, v);
                    else
                        out.SetPixel(y, w - 1 - x, v);
                }
            }
        }
    }
    return true;
}

}  // namespace koru
