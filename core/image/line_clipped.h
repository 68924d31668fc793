#pragma once
// One-pixel lines, rectangle outlines and frames, and the colour swatches, blended into 32-bit images and
// clipped to the image.

#include <cstdint>

#include "core/image/image.h"

// The segment clipped to the image, one pixel per step along its major axis blended at the opacity
// (CImage32::BlendPixel), from the rounded start for trunc(end) - trunc(start) + 1 steps. False when
// nothing is left of it or a coordinate is not finite.
bool DrawLineClipped(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity);
// The segment in colour1, then beside it in colour2: one pixel lower when it runs mostly across, else one
// pixel to the right; an outline that shows on any background.
void DrawTwoToneLine(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour1,
                     uint32_t colour2, uint8_t opacity);
// The segment twice in one colour, the second copy beside it as DrawTwoToneLine places it.
void DrawDoubledLine(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity);
// The outline of (x, y, w, h): top and bottom rows in full, the sides between them; a width or height
// below 2 is drawn as 2. The opacity is what the panels call the pixel mode.
void DrawRectOutline(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour, uint8_t opacity);
// n nested outlines growing inward: ring i is the outline of (x + i, y + i, w - 2i, h - 2i), each blended by
// itself; rings that have shrunk below 2 pixels are drawn as 2. Nothing for n <= 0.
void DrawRectFrame(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour, uint8_t opacity, int n);

// The swatch of the transparent colour at UI scale s: with k = 4 for s >= 4, 2 for s >= 2, else 1, the
// rectangle inset by the margin is a white and 0xFFE0E0E0 checkerboard of 8k-pixel cells (white at the
// inset corner) with a grey 0xFF808080 frame k pixels thick; redFrame adds a red frame 2k pixels thick
// round the whole image.
void DrawTransparencySwatch(koru::CImage32& image, int margin, bool redFrame, double scale);
inline void DrawTransparencySwatchPlain(koru::CImage32& image, double scale)
{
    DrawTransparencySwatch(image, 0, false, scale);
}
// The whole image in the colour inside a black frame at opacity 128, k pixels thick (k as above).
void DrawSolidSwatch(koru::CImage32& image, uint32_t colour, double scale);
