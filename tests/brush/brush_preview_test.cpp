/*
 * Renders brush previews into small images and reads single pixels where the outcome is known.
 * BuildPreviewStrokePoints lays out the curve and pressure, and the render functions draw that
 * stroke over a background that depends on the brush. The pressure peaks in the middle of the
 * curve, so the centre pixel stands for the stroke and pixels near the edge for the background.
 * The dark style is global, so the test that changes it switches it off again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_preview.h"
#include "brush/brush_engine.h"
#include "brush/script_globals.h"
#include "core/image/display_image.h"
#include "core/image/image.h"
#include "canvas/base/style_colors.h"

using namespace koru;

namespace {

// Starting from 0 gives a defined result even if GetPixel writes nothing. The top byte of the
// returned value is the alpha, which the tests extract with >> 24.
uint32_t Px(const CImage32& img, int x, int y)
{
    uint32_t p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

uint32_t Px(const CImageTile32& img, int x, int y)
{
    uint32_t p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

// The current radius is set explicitly, so that tests can tell whether a preview changed or
// restored it.
CBrushInfo Pen(double radius)
{
    CBrushInfo brush;
    brush.SetKindPen();
    brush.SetSimple(radius, false, false, 0.0);
    brush.curR = radius;
    return brush;
}

}  // namespace

TEST(BrushPreview, StrokePointsFollowTheCurve)
{
    CBrushInfo brush = Pen(40.0);
    CStrokeList list;
    BuildPreviewStrokePoints(100, 30, brush, list);
    // The list stores the address of the brush, so the brush must outlive it.
    EXPECT_EQ(list.brush, &brush);
    // The radius of 40 has been lowered to 15, half the image height of 30. This function changes
    // the brush it is given.
    EXPECT_DOUBLE_EQ(brush.curR, 15.0);
    // 64 steps make index 32 the exact middle and 16 and 48 the exact quarters. From x = 5 to 95 a
    // step is 90 / 64 = 1.40625, so point 32 lies at 5 + 45 = 50.
    ASSERT_EQ(list.Count(), 65);
    EXPECT_DOUBLE_EQ(list.PointAt(0).x, 5.0);
    EXPECT_DOUBLE_EQ(list.PointAt(64).x, 95.0);
    EXPECT_DOUBLE_EQ(list.PointAt(0).pressure, 0.0);
    EXPECT_DOUBLE_EQ(list.PointAt(64).pressure, 0.0);
    const TStrokePoint& mid = list.PointAt(32);
    EXPECT_DOUBLE_EQ(mid.x, 50.0);
    EXPECT_NEAR(mid.y, 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(mid.pressure, 1.0);
    EXPECT_DOUBLE_EQ(mid.speed, 0.5);
    // A quarter period up and three quarters down: min(25, 7) = 7 either side of the middle line.
    EXPECT_NEAR(list.PointAt(16).y, 8.0, 1e-9);
    // The middle line is y = 15, so the two extremes are 15 - 7 = 8 and 15 + 7 = 22.
    EXPECT_NEAR(list.PointAt(48).y, 22.0, 1e-9);
}

TEST(BrushPreview, PenStrokeIsRepeatableAndLeavesTheRadius)
{
    CBrushInfo brush = Pen(40.0);
    CImage32 target(200, 60);
    CImageTile32 first, second;
    EXPECT_EQ(RenderBrushPreviewStroke(&brush, target, first, 0), "");
    // Building the points lowers the radius, so the renderer has to put it back before returning.
    EXPECT_DOUBLE_EQ(brush.curR, 40.0);
    // The preview flag was the private engine's: another engine does not see it.
    EXPECT_FALSE(ScriptPreviewFlag(CBrush().ScriptEngineState()));
    ASSERT_EQ(first.Width(), 200);
    // The middle of the curve carries full pressure; the corners stay clear.
    EXPECT_EQ(Px(first, 100, 30) >> 24, 0xFFu);
    EXPECT_EQ(Px(first, 1, 1), 0u);
    EXPECT_EQ(Px(first, 198, 58), 0u);
    // A second run must match pixel for pixel, so no state left by the first run may influence it.
    RenderBrushPreviewStroke(&brush, target, second, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(Px(first, x, y), Px(second, x, y)) << x << "," << y;

    // No brush or no pixels: nothing drawn, no text.
    CImageTile32 untouched;
    // Remembered instead of assumed, because the width of a new tile image is not what is being
    // tested.
    const int width = untouched.Width();
    EXPECT_EQ(RenderBrushPreviewStroke(nullptr, target, untouched, 0), "");
    CImageView empty;
    empty.Resize(0, 10);
    // Confirms that the view really has no pixels, as the next call depends on it.
    ASSERT_EQ(empty.Width(), 0);
    EXPECT_EQ(RenderBrushPreviewStroke(&brush, empty, untouched, 0), "");
    EXPECT_EQ(untouched.Width(), width);
}

TEST(BrushPreview, StrokeColoursFollowTheTheme)
{
    struct Case {
        bool dark;
        int kind;
        uint32_t colour;
    };
    const Case cases[] = {{false, kBrushPen, 0xFF000000u}, {true, kBrushPen, 0xFFC0C0C0u}};
    for (const Case& c : cases) {
        // The style must be chosen before rendering, since the stroke colour is picked during the
        // call.
        setDarkStyle(c.dark);
        CBrushInfo brush = Pen(20.0);
        CImage32 target(200, 60);
        CImageTile32 result;
        RenderBrushPreviewStroke(&brush, target, result, 0);
        EXPECT_EQ(Px(result, 100, 30), c.colour) << c.dark;
    }
    setDarkStyle(false);
    // A fixed colour replaces the stroke colour.
    CBrushInfo brush = Pen(20.0);
    // uStrokeColorSpec takes effect only when the colour source is kColorSpec, so both are set.
    brush.BlockAt(0).uStrokeColor = kColorSpec;
    brush.BlockAt(0).uStrokeColorSpec = 0xFF3060A0u;
    CImage32 target(200, 60);
    CImageTile32 result;
    RenderBrushPreviewStroke(&brush, target, result, 0);
    EXPECT_EQ(Px(result, 100, 30), 0xFF3060A0u);
}

TEST(BrushPreview, BackgroundPerKind)
{
    struct Case {
        int kind;
        int colourSource;
        // The distance of four pixels separates the cells for blur and finger: x = 0 is white and
        // x = 4 already dark. A plain background gives the same value twice.
        uint32_t at0, at4;  // pixels (0, 0) and (4, 0)
    };
    const Case cases[] = {
        {kBrushPen, kColorFore, 0u, 0u},
        {kBrushEraser, kColorFore, 0xFFB0B0B0u, 0xFFB0B0B0u},
        {kBrushPen, kColorTransparent, 0xFFB0B0B0u, 0xFFB0B0B0u},
        {kBrushBlur, kColorFore, 0xFFFFFFFFu, 0xFF404040u},
        {kBrushFinger, kColorFore, 0xFFFFFFFFu, 0xFF404040u},
        {kBrushLiquify, kColorFore, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        CBrushInfo brush;
        brush.SetKind(c.kind);
        // SetKind refuses liquify, so the kind is also assigned directly.
        brush.kind = c.kind;
        brush.BlockAt(0).uStrokeColor = c.colourSource;
        CImage32 image(64, 64);
        PreviewBackground(brush, image);
        // The pen expects 0, meaning no background at all. The eraser and the transparent colour
        // need a grey one, as removing paint from an empty image would not show.
        EXPECT_EQ(Px(image, 0, 0), c.at0) << c.kind;
        EXPECT_EQ(Px(image, 4, 0), c.at4) << c.kind;
    }
    // Liquify's cells are eight times larger.
    CBrushInfo liquify;
    liquify.kind = kBrushLiquify;
    CImage32 image(64, 64);
    PreviewBackground(liquify, image);
    // A cell is 4 * 8 = 32 pixels wide, so the colour changes between x = 31 and x = 32.
    EXPECT_EQ(Px(image, 31, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 32, 0), 0xFFA0A0A0u);
    // A unified brush mixing on the layer: stripes by bit 1 of x.
    CBrushInfo unified;
    unified.SetKindUnified();
    unified.uDest = kDestLayer;
    unified.BlockAt(0).uStrokeMix = kMixSmudge;
    // The image still holds the liquify cells, so the new background must replace them completely.
    PreviewBackground(unified, image);
    // x & 2 is 0 for 0 and 1, 2 for 2 and 3, and 0 again for 4, which gives stripes two pixels
    // wide.
    EXPECT_EQ(Px(image, 0, 5), 0xFF808080u);
    EXPECT_EQ(Px(image, 2, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 3, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 4, 5), 0xFF808080u);
}

TEST(BrushPreview, ImageEntryPoints)
{
    CBrushInfo brush = Pen(20.0);
    CImage32 target(200, 60);
    EXPECT_EQ(PreviewStrokeToImage(brush, target, 0), "");
    EXPECT_EQ(Px(target, 100, 30), 0xFF000000u);
    EXPECT_EQ(Px(target, 1, 50), 0xFFFFFFFFu);  // the checkerboard away from the stroke
    EXPECT_EQ(Px(target, 9, 50), 0xFFE8E8E8u);

    CImage32 clean(200, 60);
    // An opaque fill first, so that the 0 at (1, 58) shows that the function clears the old
    // content.
    clean.Fill(0xFF123456u);
    PreviewToCleanImage(brush, clean, 0);
    EXPECT_EQ(Px(clean, 100, 30) >> 24, 0xFFu);
    EXPECT_EQ(Px(clean, 1, 58), 0u);

    CImage32 icon(120, 40);
    PreviewBrushIcon(brush, icon, 0);
    EXPECT_EQ(Px(icon, 60, 20) >> 24, 0xFFu);

    // A stroke layer outside 0..2 draws nothing.
    CImage32 layer(100, 30);
    // A known fill makes any write visible: layer 3 must leave every pixel as it is, and layer 0
    // must change at least one.
    layer.Fill(0xFF010203u);
    EXPECT_EQ(PreviewStrokeLayer(brush, 3, layer, 0), "");
    EXPECT_TRUE(layer.IsAll(0xFF010203u));
    EXPECT_EQ(PreviewStrokeLayer(brush, 0, layer, 0), "");
    EXPECT_FALSE(layer.IsAll(0xFF010203u));
}

TEST(BrushPreview, TipListCellsByTipType)
{
    CBrushInfo brush;
    brush.SetKindUnified();
    brush.SetRadius(50.0, true);
    // The lines below write to tips[0], so a brush without tips has to end the test here.
    ASSERT_FALSE(brush.BlockAt(0).tips.empty());
    brush.BlockAt(0).tips[0].uType = kTipCircle;
    CImage32 cell(64, 64);
    cell.Fill(0);
    PaintTipList(brush, cell, 0, 0, 0xFFFF0000u);
    // r = min(full radius, 64) / 2, at most 32: a disc of radius 0.8 r around the centre.
    EXPECT_EQ(Px(cell, 32, 32), 0xFFFF0000u);
    EXPECT_EQ(Px(cell, 0, 0), 0u);
    // The centre is (32, 32), so this pixel is 31 away. Even at the largest r the disc reaches
    // only 0.8 * 32 = 25.6.
    EXPECT_EQ(Px(cell, 32, 1), 0u);

    brush.BlockAt(0).tips[0].uType = kTipPath;
    // The square runs from 0 to 10 in its own coordinates. The centre must be filled and (0, 0)
    // clear, so the outline has to be moved into the cell and not drawn where the path puts it.
    brush.BlockAt(0).tips[0].SetSvg("M 0 0 L 10 0 L 10 10 L 0 10 Z");
    cell.Fill(0);
    PaintTipList(brush, cell, 0, 0, 0xFF00FF00u);
    EXPECT_EQ(Px(cell, 32, 32), 0xFF00FF00u);
    EXPECT_EQ(Px(cell, 0, 0), 0u);

    // A missing tip draws nothing.
    cell.Fill(0);
    // Index 5 has no tip; the cleared cell shows that not a single pixel was written.
    PaintTipList(brush, cell, 0, 5, 0xFF00FF00u);
    EXPECT_TRUE(cell.IsAll(0u));
}
