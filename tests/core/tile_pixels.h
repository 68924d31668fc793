#pragma once
// Every pixel of an 8-bit tiled image, row by row, for whole-image comparisons in tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tile/tiled_image.h"

inline std::vector<uint8_t> TilePixels8(const koru::CImageTile8& m)
{
    std::vector<uint8_t> v(size_t(m.Width()) * m.Height());
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x)
            m.GetPixel(&v[size_t(y) * m.Width() + x], x, y);
    return v;
}
