#include "brush/masked_move.h"

#include <algorithm>

void MoveMaskedPixels32(CBrush& /*engine*/, koru::CImageTile32& dst, const koru::CImageTile32& src,
                        const TRect& rect, const koru::CImageTile8& mask, int dx, int dy, int maskX, int maskY)
{
    // Rows of the rectangle cut to the destination; the mask and the source read 0 outside themselves.
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = int(std::min<int64_t>(int64_t(rect.x) + rect.w, dst.Width()));
    const int y1 = int(std::min<int64_t>(int64_t(rect.y) + rect.h, dst.Height()));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint8_t m = 0;
            mask.GetPixel(&m, x + maskX, y + maskY);
            if (m == 0)
                continue;
            uint32_t s = 0;
            src.GetPixel(&s, x + dx, y + dy);
            dst.BlendPixel(x, y, s, m);
        }
    }
}
