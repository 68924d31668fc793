#pragma once
// Helpers of the script drawing primitives (script_draw.cpp) that stand on their own.

#include <algorithm>
#include <cstdint>

#include "core/tile/tiled_image.h"

// The bounding box of points added one by one: any is false until the first, then [x0, x1] x [y0, y1]
// by std::min and std::max.
struct TPointBounds {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;

    void Add(double x, double y)
    {
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// Rows of the disc of radius r about (cx, cy) set to value: half width sqrt(r^2 - dy^2) per integer row,
// from max(0, trunc(cx - half)) to min(width, trunc(cx + half)). Nothing for r <= 0 or non-finite input.
void FillDiscTile1(uint8_t value, koru::CImageTile1& image, double cx, double cy, double r);
// Op 0 at full opacity from a rectangle of src to (dx, dy) of dst (one image in both roles allowed).
bool BltTile32Copy(koru::CImageTile32& dst, int dx, int dy, const koru::CImageTile32& src, int sx, int sy, int w,
                   int h);
// The same onto an 8-bit image, as the 32-to-8 copy span gives.
bool BltTile32ToTile8Copy(koru::CImageTile8& dst, int dx, int dy, const koru::CImageTile32& src, int sx, int sy, int w,
                          int h);
