/*
 * Draws one-pixel lines and builds outlines, frames and swatches from them. Frames are nested
 * outlines, an outline is four lines, and each line is clipped on its own before its pixels are
 * blended. Shapes partly outside the image therefore need no checks by the caller, and since
 * pixels are blended, drawing order matters and overlaps blend twice.
 */
#include "core/image/line_clipped.h"

#include <cmath>

#include "core/image/rect.h"

bool DrawLineClipped(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity)
{
    // A NaN or infinity could otherwise reach the conversions to int below, where the result is
    // undefined.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    bool swapped = false, xMajor = true;
    if (!ClipLineToRect(x0, y0, x1, y1, TRect(0, 0, image.Width(), image.Height()), swapped, xMajor))
        return false;
    // a runs along the major axis and b along the minor one, so one loop serves both directions.
    const double a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
    const double b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
    // A single-point segment would otherwise divide by zero.
    const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
    int major = int(std::trunc(a0 + 0.5));
    const int64_t count = int64_t(std::trunc(a1)) - int64_t(std::trunc(a0)) + 1;
    double minor = b0;
    for (int64_t i = 0; i < count; ++i, ++major, minor += slope) {
        // Rounds to the nearest pixel: (0,0)-(4,2) has slope 0.5 and takes rows 0, 1, 1, 2, 2.
        const int m = int(std::trunc(minor + 0.5));
        if (xMajor)
            image.BlendPixel(major, m, colour, opacity);
        else
            image.BlendPixel(m, major, colour, opacity);
    }
    return true;
}

void DrawRectOutline(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour, uint8_t opacity)
{
    const int xr = x + (w >= 2 ? w - 1 : 1);
    const int yb = y + (h >= 2 ? h - 1 : 1);
    DrawLineClipped(image, x, y, xr, y, colour, opacity);
    DrawLineClipped(image, x, yb, xr, yb, colour, opacity);
    // The sides leave out the corner rows, so from a height of 3 a translucent corner is blended
    // only once.
    DrawLineClipped(image, x, y + 1, x, yb - 1, colour, opacity);
    DrawLineClipped(image, xr, y + 1, xr, yb - 1, colour, opacity);
}

void DrawRectFrame(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour, uint8_t opacity, int n)
{
    // With w = 5 and n = 3 the widths are 5, 3 and 1; the last is drawn as 2 and overlaps ring 1's
    // right column.
    for (int i = 0; i < n; ++i)
        DrawRectOutline(image, x + i, y + i, w - 2 * i, h - 2 * i, colour, opacity);
}

namespace {

int SwatchFrameWidth(double scale)
{
    return scale >= 4.0 ? 4 : scale >= 2.0 ? 2 : 1;
}

}  // namespace

void DrawTransparencySwatch(koru::CImage32& image, int margin, bool redFrame, double scale)
{
    const int k = SwatchFrameWidth(scale);
    const int w = image.Width() - 2 * margin, h = image.Height() - 2 * margin;
    // The checkerboard's cell size is its period of two squares.
    if (w > 0 && h > 0) {
        image.FillCheckerboardRect(margin, margin, w, h, 0xFFFFFFFFu, 0xFFE0E0E0u, 16 * k, margin, margin);
        DrawRectFrame(image, margin, margin, w, h, 0xFF808080u, 255, k);
    }
    // Drawn last, so it goes over the grey frame where the margin is below 2k.
    if (redFrame)
        DrawRectFrame(image, 0, 0, image.Width(), image.Height(), 0xFFFF0000u, 255, 2 * k);
}

void DrawSolidSwatch(koru::CImage32& image, uint32_t colour, double scale)
{
    // The fill must come first, as the half-opaque frame blends with it.
    image.Fill(colour);
    DrawRectFrame(image, 0, 0, image.Width(), image.Height(), 0xFF000000u, 128, SwatchFrameWidth(scale));
}

void koru::CImage32::DrawBorder(uint32_t colour, uint8_t mode)
{
    // The mode is passed on as the opacity.
    DrawRectOutline(*this, 0, 0, Width(), Height(), colour, mode);
}

void DrawTwoToneLine(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour1,
                     uint32_t colour2, uint8_t opacity)
{
    DrawLineClipped(image, x0, y0, x1, y1, colour1, opacity);
    // An exact diagonal counts as steep: (0,0)-(5,5) gets its second line at (1,0)-(6,5).
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
        DrawLineClipped(image, x0, y0 + 1, x1, y1 + 1, colour2, opacity);
    else
        DrawLineClipped(image, x0 + 1, y0, x1 + 1, y1, colour2, opacity);
}

void DrawDoubledLine(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity)
{
    DrawTwoToneLine(image, x0, y0, x1, y1, colour, colour, opacity);
}
