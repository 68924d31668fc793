/*
 * Draws nested one-pixel outlines and a soft horizontal line into a 32-bit image. The scaled frame
 * only works out its grown rectangle and leaves the nesting to DrawRectFrame.
 */
#include "ui/panels/layer_list_stand_ins.h"

#include "core/image/image.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"

namespace layer_stand_in {

void DrawRectFrame(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour, uint8_t opacity, int n)
{
    for (int i = 0; i < n; ++i)
        DrawRectOutline(image, x + i, y + i, w - 2 * i, h - 2 * i, colour, opacity);
}

void DrawFrameScaled(koru::CImage32& image, int x, int y, int w, int h, int inset, uint32_t colour,
                     uint8_t opacity)
{
    // One scale serves both uses: inset 2 at scale 2 moves each edge out by 4 pixels and draws 2
    // outlines.
    const int k = GetIntScale();
    const int d = inset * k;
    DrawRectFrame(image, x - d, y - d, w + 2 * d, h + 2 * d, colour, opacity, k);
}

void DrawDropLine(koru::CImage32& image, int x, int y, int w, uint32_t colour)
{
    struct TBand {
        int dy;
        uint8_t opacity;
    };
    // Each row is listed once, so no two opacities add up on the same pixels.
    static const TBand kBands[] = {{-2, 192}, {-1, 192}, {0, 192}, {1, 192}, {-3, 128}, {2, 128},
                                   {-4, 64},  {3, 64},   {-5, 48}, {4, 48}};
    for (const TBand& band : kBands)
        image.DrawHLine(x, x + w - 1, y + band.dy, colour, band.opacity);
}

}  // namespace layer_stand_in
