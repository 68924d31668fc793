#pragma once
// Mirror, flip and turns of plain images (the small previews of objects), for every format with GetPixel and
// SetPixel. The turns work through a scratch copy; on allocation failure the image is left as it was.

#include <algorithm>
#include <utility>

#include "core/image/image.h"
#include "core/util/progress.h"

namespace koru {

// Reverses each row of the rectangle in place (clipped to the image).
template <class TImage>
void MirrorRect(TImage& image, int x, int y, int w, int h, TProgressFunc progress = nullptr)
{
    const int x0 = std::max(x, 0), x1 = std::min(x + w, image.Width());
    const int y0 = std::max(y, 0), y1 = std::min(y + h, image.Height());
    for (int row = y0; row < y1; ++row) {
        for (int a = x0, b = x1 - 1; a < b; ++a, --b) {
            typename TImage::Pixel pa{}, pb{};
            image.GetPixel(&pa, a, row);
            image.GetPixel(&pb, b, row);
            image.SetPixel(a, row, pb);
            image.SetPixel(b, row, pa);
        }
        ReportProgressCount(progress, row - y0, y1 - y0);
    }
}

// Reverses each column of the rectangle in place (clipped to the image).
template <class TImage>
void FlipRectVertical(TImage& image, int x, int y, int w, int h, TProgressFunc progress = nullptr)
{
    const int x0 = std::max(x, 0), x1 = std::min(x + w, image.Width());
    const int y0 = std::max(y, 0), y1 = std::min(y + h, image.Height());
    for (int a = y0, b = y1 - 1; a < b; ++a, --b) {
        for (int col = x0; col < x1; ++col) {
            typename TImage::Pixel pa{}, pb{};
            image.GetPixel(&pa, col, a);
            image.GetPixel(&pb, col, b);
            image.SetPixel(col, a, pb);
            image.SetPixel(col, b, pa);
        }
        ReportProgressCount(progress, a - y0, (y1 - y0) / 2);
    }
}

// turn 0: 180 degrees; 1: a quarter counterclockwise, (x, y) -> (y, W - 1 - x); 2: a quarter clockwise,
// (x, y) -> (H - 1 - y, x).
template <class TImage>
bool TurnImageFrom(TImage& image, int turn, TProgressFunc progress = nullptr)
{
    const TImage src(image);
    const int w = src.Width(), h = src.Height();
    if (src.Width() != image.Width())
        return false;
    if (turn != 0 && !image.Resize(h, w))
        return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            typename TImage::Pixel p{};
            src.GetPixel(&p, x, y);
            if (turn == 0)
                image.SetPixel(w - 1 - x, h - 1 - y, p);
            else if (turn == 1)
                image.SetPixel(y, w - 1 - x, p);
            else
                image.SetPixel(h - 1 - y, x, p);
        }
        ReportProgressCount(progress, y, h);
    }
    return true;
}
template <class TImage>
bool Rotate180From(TImage& image, TProgressFunc progress = nullptr)
{
    return TurnImageFrom(image, 0, progress);
}
template <class TImage>
bool RotateLeftFrom(TImage& image, TProgressFunc progress = nullptr)
{
    return TurnImageFrom(image, 1, progress);
}
template <class TImage>
bool RotateRightFrom(TImage& image, TProgressFunc progress = nullptr)
{
    return TurnImageFrom(image, 2, progress);
}

}  // namespace koru
