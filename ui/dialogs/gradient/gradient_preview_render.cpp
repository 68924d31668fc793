/*
 * Draws gradients into small preview images, either through a prepared colour table or by mixing
 * two colours directly. Both renderers follow one path: derive the axis from the shape, clip the
 * rectangle to the image, then turn each row into table indices or amounts and blend the colours
 * over what is already there. Callers therefore fill the checkerboard first. The tool preview
 * picks the shape and the renderer from the paint context and, for source 3, writes the gradient's
 * settings and tables back into it.
 */
#include "ui/dialogs/gradient/gradient_preview_render.h"

#include <vector>

#include "brush/base/paint_context.h"
#include "core/blend/blend_kernels.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"
#include "tools/gradient_shape.h"

namespace {

// The part of rect inside the image.
TRect PreviewClip(const koru::CImage32& image, const TRect& rect)
{
    return TRect::Intersected(rect, TRect(0, 0, image.Width(), image.Height()));
}

}  // namespace

void FillGradientChecker(koru::CImage32& image)
{
    // The size is the period: squares of half of it.
    image.FillCheckerboard(kGradCheckerLight, kGradCheckerDark, ScaleByDpiStep(8));
}

bool RenderGradientFromLut(koru::CImage32& image, const TRect& rect, const TGradientShape& shape,
                           const CGradientLut& table)
{
    TGradientAxis axis;
    if (!shape.PrepareGeometry(axis))
        return false;
    const uint32_t* colours = table.Entries32();
    if (!colours)
        return false;
    // Clipping limits only which pixels are written. The axis comes from the shape's own points,
    // so a cut rectangle does not shift the colours.
    const TRect r = PreviewClip(image, rect);
    if (r.w <= 0 || r.h <= 0)
        return true;
    // Table indices of the pixel corners: this row and the next (antialiasing reads both).
    std::vector<int> top(size_t(r.w) + 1), bottom(size_t(r.w) + 1);
    // The upper corners of the first row are computed before the loop. A row of r.w pixels has r.w
    // + 1 corners, so 3 pixels need 4 values, and both vectors are sized for that.
    if (shape.aa)
        shape.EvaluateRow(axis, r.x, r.y, r.w + 1, top.data());
    for (int y = r.y; y < r.Bottom(); ++y) {
        uint32_t* row = image.PixelAddress(r.x, y);
        if (!row)
            continue;
        if (shape.aa) {
            shape.EvaluateRow(axis, r.x, y + 1, r.w + 1, bottom.data());
            for (int i = 0; i < r.w; ++i) {
                const uint32_t c =
                    shape.SampleAA32At(axis, colours, r.x + i, y, top[i], top[i + 1], bottom[i], bottom[i + 1]);
                row[i] = BlendPixelPaint32(row[i], c, 255);
            }
            // The lower corners of this row are the upper corners of the next. Swapping them means
            // one new corner row per pixel row instead of two.
            top.swap(bottom);
        } else {
            shape.EvaluateRow(axis, r.x, y, r.w, top.data());
            for (int i = 0; i < r.w; ++i)
                row[i] = BlendPixelPaint32(row[i], colours[top[i]], 255);
        }
    }
    return true;
}

bool RenderTwoColorGradient(koru::CImage32& image, const TRect& rect, const TGradientShape& shape, uint32_t fore,
                            uint32_t back, int mode)
{
    TGradientAxis axis;
    // The axis is tested before the type, so coinciding points give false even for a type that
    // would draw nothing.
    if (!shape.PrepareGeometry(axis))
        return false;
    if (shape.type != kGradientLinear && shape.type != kGradientRadial)
        return true;
    const TRect r = PreviewClip(image, rect);
    if (r.w <= 0 || r.h <= 0)
        return true;
    // Mode 0's colour for each amount: the background mixed into the foreground, keeping its alpha.
    uint32_t mixed[256];
    // Blending each of the 256 possible amounts once turns the pixel loop into a lookup. Amount 0
    // gives the foreground, 255 the background colour.
    for (int v = 0; v < 256; ++v) {
        uint32_t c = fore;
        BlendPixelAlphaLocked32(&c, &back, uint8_t(v));
        mixed[v] = c;
    }
    const TGradientLinearFixed linear(axis);
    const CGradientRadialFixed radial(axis, 255);
    std::vector<int> amounts(size_t(r.w));
    for (int y = r.y; y < r.Bottom(); ++y) {
        uint32_t* row = image.PixelAddress(r.x, y);
        if (!row)
            continue;
        if (shape.type == kGradientRadial)
            radial.AmountsRow(r.x, y, r.w, shape.spread, amounts.data());
        else
            GradientLinearAmounts8(linear.ValueAt(r.x, y), linear.A, r.w, shape.spread, amounts.data());
        if (mode == 0) {
            for (int i = 0; i < r.w; ++i)
                row[i] = BlendPixelPaint32(row[i], mixed[amounts[i]], 255);
            continue;
        }
        for (int i = 0; i < r.w; ++i) {
            // Here v is the transparency of the foreground. An amount of 64 gives opacity 191 in
            // mode 1; in mode 2 v becomes 191 and the opacity 64. At 255 the pixel would be fully
            // transparent and is left as it is.
            const int v = mode == 2 ? 255 - amounts[i] : amounts[i];
            if (v < 255)
                row[i] = BlendPixelPaint32(row[i], fore, uint8_t(255 - v));
        }
    }
    return true;
}

void DrawGradientToolPreview(koru::CImage32& image, CPaintContext& paint, const CGradient& gradient)
{
    FillGradientChecker(image);
    const int w = image.Width(), h = image.Height();
    const int source = paint.gradientColors;
    int type = paint.gradientShape;
    int spread = paint.gradientSpread;
    // The gradient's own type and spread replace the tool's settings, and the context's custom
    // values are renewed before any drawing.
    if (source == 3) {
        type = gradient.GetType();
        spread = gradient.GetSpread();
        paint.gradientCustomType = type;
        paint.gradientCustomSpread = spread;
        paint.gradientCustomAA = gradient.GetAA();
    }
    TGradientShape shape;
    // In a 100 x 40 box a non-linear shape runs from (20, 8) to (60, 32). A padded linear one
    // spans the full width, while other linear spreads run from 20 to 80 so that the outer fifths
    // show what the spread does beyond the end points.
    if (type != kGradientLinear)
        shape.Set(int(0.2 * w), int(0.2 * h), int(0.6 * w), int(0.8 * h), type, spread);
    else if (spread == kGradientPad)
        shape.Set(0, int(0.5 * h), w, int(0.5 * h), type, spread);
    else
        shape.Set(int(0.2 * w), int(0.5 * h), int(0.8 * w), int(0.5 * h), type, spread);
    shape.aa = true;
    const TRect all(0, 0, w, h);
    // Alpha is forced to 255, so the preview's colours are opaque whatever alpha the paint colours
    // carry.
    const uint32_t fore = paint.ForeColor() | 0xFF000000u, back = paint.BackColor() | 0xFF000000u;
    if (source == 3) {
        // The 32-bit table must be built before the renderer reads it. The 64-bit table is not
        // used for this drawing; it is rebuilt so that both tables describe the same gradient and
        // colours.
        gradient.BuildLut(paint.GradientLut(), fore, back);
        shape.aa = gradient.GetAA();
        RenderGradientFromLut(image, all, shape, paint.GradientLut());
        gradient.BuildLut64(paint.GradientLut64(), fore, back);
        return;
    }
    // Sources other than 3 are passed on as the mode, with antialiasing left on in the shape.
    RenderTwoColorGradient(image, all, shape, fore, back, source);
}
