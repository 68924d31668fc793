/*
 * Draws the panels' scaled frame and drop line by blending into the given image.
 */
#include "ui/panels/panel_drawing.h"

#include "core/image/image.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"

void DrawFrameScaled(koru::CImage32& image, int x, int y, int w, int h, int inset, uint32_t colour,
                     uint8_t opacity)
{
    // The scale sets both the distance and the thickness: inset -1 at scale 2 moves the outer edge
    // in by 2 pixels and draws 2 outlines.
    const int k = GetIntScale();
    const int c = inset * k;
    DrawRectFrame(image, x - c, y - c, w + 2 * c, h + 2 * c, colour, opacity, k);
}

void DrawDropLine(koru::CImage32& image, int x, int y, int w, uint32_t colour)
{
    image.BlendRect(x, y - 2, w, 4, colour, 192);
    // The pairs are uneven because the solid part covers y - 2 to y + 1, so its middle lies
    // between two rows.
    static const struct {
        int above, below;
        uint8_t opacity;
    } kBands[] = {{3, 2, 128}, {4, 3, 64}, {5, 4, 48}};
    for (const auto& band : kBands) {
        image.BlendRect(x, y - band.above, w, 1, colour, band.opacity);
        image.BlendRect(x, y + band.below, w, 1, colour, band.opacity);
    }
}
