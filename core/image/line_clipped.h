#pragma once
// One-pixel lines and rectangle outlines blended into 32-bit images, clipped to the image.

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
