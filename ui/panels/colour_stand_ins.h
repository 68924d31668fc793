#pragma once
// Temporary local stand-ins for the frame and swatch helpers that are being added elsewhere;
// each follows the interface of the helper it stands for and goes once that helper is in.

#include <cstdint>

#include "core/image/image.h"
#include "core/image/line_clipped.h"

inline void StandInDrawRectFrame(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour,
                                 uint8_t opacity, int n)
{
    for (int i = 0; i < n; ++i)
        DrawRectOutline(image, x + i, y + i, w - 2 * i, h - 2 * i, colour, opacity);
}

inline void StandInDrawTransparencySwatch(koru::CImage32& image, int margin, bool redFrame, double scale)
{
    const int k = scale >= 4.0 ? 4 : scale >= 2.0 ? 2 : 1;
    const int w = image.Width() - 2 * margin, h = image.Height() - 2 * margin;
    image.FillCheckerboardRect(margin, margin, w, h, 0xFFFFFFFFu, 0xFFE0E0E0u, 8 * k, margin, margin);
    StandInDrawRectFrame(image, margin, margin, w, h, 0xFF808080u, 255, k);
    if (redFrame)
        StandInDrawRectFrame(image, 0, 0, image.Width(), image.Height(), 0xFFFF0000u, 255, 2 * k);
}
