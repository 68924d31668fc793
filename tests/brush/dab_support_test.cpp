/*
 * Checks the helpers that work around a stroke's dabs: the quad a roller lays between positions,
 * the choice of tip frame and of reduced tip size, the recolouring of a tip image, the preview
 * background and the question whether a brush erases. Each test sets up its brush, block or
 * position list on the stack, calls the helper and compares the result with expected values.
 * Several tests carry one object or a global setting through successive calls, so their steps
 * depend on the order in which they stand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_style.h"
#include "brush/base/tip_image.h"
#include "brush/dab_support.h"
#include "core/image/image.h"
#include "core/raster/quad.h"
#include "core/util/display_scale.h"
#include "core/util/random.h"
#include "canvas/base/style_colors.h"

using namespace koru;

namespace {

uint32_t DabSupportPx(const CImage32& img, int x, int y)
{
    // Starting from 0 gives a defined result even if GetPixel leaves p unwritten.
    uint32_t p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

CImage32 Filled(int w, int h, uint32_t colour)
{
    CImage32 img(w, h);
    img.Fill(colour);
    return img;
}

}  // namespace

// The vector recent is the memory between calls: each call adds a position, and a quad comes out
// only once three are held, because the far end is turned by the direction of the following
// segment. The first two calls must therefore fail and leave the quad empty.
TEST(RollerQuad, SpansTheSegmentAndTurnsToTheNext)
{
    std::vector<TPointD> recent;
    TQuad quad;
    double ratio = -1;
    EXPECT_FALSE(RollerQuad(recent, 0, 0, 2, quad, ratio));
    EXPECT_FALSE(RollerQuad(recent, 10, 0, 2, quad, ratio));
    EXPECT_EQ(quad.count, 0);
    ASSERT_TRUE(RollerQuad(recent, 10, 10, 2, quad, ratio));
    // The value matches the segment length 10 divided by the full width 2 x 2.
    EXPECT_DOUBLE_EQ(ratio, 2.5);
    ASSERT_EQ(quad.count, 4);
    // p0 + s, p1 + u, p1 - u, p0 - s with s = (0, -2) from p0-p1 along +x and u = (2, 0) from p1-p2 along +y.
    const double expected[4][2] = {{0, -2}, {12, 0}, {8, 0}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(quad.vertices[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(quad.vertices[i].y, expected[i][1]) << i;
    }
    // A fourth position drops the oldest: the quad now spans (10, 0) - (10, 10).
    TQuad next;
    ASSERT_TRUE(RollerQuad(recent, 20, 10, 2, next, ratio));
    EXPECT_EQ(recent.size(), 3u);
    // The positions held are now (10, 0), (10, 10) and (20, 10). The first segment runs along +y,
    // so s = (2, 0) and p0 + s = (12, 0).
    EXPECT_DOUBLE_EQ(next.vertices[0].x, 12);
    EXPECT_DOUBLE_EQ(next.vertices[0].y, 0);
    // A repeated position has no direction: no quad, and no NaN vertices.
    TQuad none;
    EXPECT_FALSE(RollerQuad(recent, 20, 10, 2, none, ratio));
    EXPECT_EQ(none.count, 0);
}

TEST(PickRollerFrame, HoldsRepeatsOrShuffles)
{
    TTipImageSet set;
    for (int i = 0; i < 3; ++i)
        set.LoadSlot(Filled(4, 4, 0xFF000000u), i, 100 + i);
    CBrushInfo brush;
    brush.SetKind(kBrushRoller);
    // The block holds a plain pointer to the set, so the set has to outlive the calls below.
    brush.BlockAt(0).tipImages = &set;
    // The value is wider than 32 bits on purpose: the random order is seeded with its low half,
    // 0x23456789.
    const int64_t start = 0x123456789ll;

    struct Case {
        int repeat, random, n, last, tag;
    };
    // Without repeat the index is the smaller of n and last, then taken modulo the 3 frames: n = 1
    // gives tag 101, while n = 7 stops at 5 and gives 102. With repeat, last plays no part.
    const Case cases[] = {
        {0, 0, 1, 5, 101}, {0, 0, 7, 5, 102},  // held at frame 5 (5 mod 3)
        {1, 0, 7, 5, 101},                     // repeating: 7 mod 3
    };
    for (const Case& c : cases) {
        brush.options.value[4] = c.repeat;
        brush.options.value[5] = c.random;
        const TTipImage* frame = PickRollerFrame(c.n, c.last, brush, start);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->tag, c.tag) << c.n << " repeat " << c.repeat;
    }
    // Random order: the hashed index, the same within a stroke; held at the hashed last frame.
    brush.options.value[4] = 1;
    brush.options.value[5] = 1;
    for (int n = 0; n < 6; ++n) {
        const int want = 100 + int(HashInt64(n, uint32_t(start & 0xFFFFFFFF)) % 3);
        EXPECT_EQ(PickRollerFrame(n, 99, brush, start)->tag, want) << n;
    }
    brush.options.value[4] = 0;
    // Holding comes before hashing: n = 9 is first cut to 4, and the hash of 4 picks the frame.
    EXPECT_EQ(PickRollerFrame(9, 4, brush, start)->tag, 100 + int(HashInt64(4, uint32_t(start)) % 3));
    brush.BlockAt(0).tipImages = nullptr;
    EXPECT_EQ(PickRollerFrame(0, 4, brush, start), nullptr);
}

TEST(PickTipLevel, ChoosesTheReducedLevelBySize)
{
    TTipImageSet set;
    set.LoadSlot(Filled(100, 100, 0xFF000000u), 0, 0);
    TUnifiedBrushParams block;
    block.tipImages = &set;
    struct Case {
        double size;
        bool levels;
        int height;
    };
    // The level chosen is the smallest one still at least as high as the requested size. From 100
    // the heights halve, so 51 needs 100, 50 fits exactly, and 20 takes 25 because the next level
    // would be too small. The height never drops below 1, and with levels off the full image is
    // used whatever the size.
    const Case cases[] = {{300, true, 100}, {51, true, 100}, {50, true, 50}, {20, true, 25},
                          {20, false, 100}, {0.01, true, 1}};
    for (const Case& c : cases) {
        const CImage32* image = PickTipLevel32(0, block, c.size, c.levels);
        const CImage8* mask = PickTipLevel8(0, block, c.size, c.levels);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(image->Height(), c.height) << c.size;
        EXPECT_EQ(mask->Height(), c.height) << c.size;
    }
    block.tipImages = nullptr;
    EXPECT_EQ(PickTipLevel32(0, block, 20, true), nullptr);
}

TEST(TintAndHueShift32, TintsByLightnessAndTurnsOnlyColouredPixels)
{
    CBrushInfo brush;
    brush.SetKind(kBrushRoller);
    TStrokeStyle style;
    style.color = 0xFF0000FFu;
    style.backColor = 0xFFFFFF00u;
    CImage32 image(3, 1);
    image.SetPixel(0, 0, 0x80000000u);  // black: the foreground, alpha kept
    image.SetPixel(1, 0, 0xFFFFFFFFu);  // white: the background
    image.SetPixel(2, 0, 0xFF808080u);  // l = 128: a mix
    brush.options.value[0] = 1;
    TintAndHueShift32(image, 0, brush, style, 0);
    // Lightness is the weight of the background colour and 255 minus it that of the foreground.
    // The alpha 0x80 comes from the image, not from the style's colour.
    EXPECT_EQ(DabSupportPx(image, 0, 0), 0x800000FFu);
    EXPECT_EQ(DabSupportPx(image, 1, 0), 0xFFFFFF00u);
    // Blue channel: (127 x 255 + 128 x 0 + 1 + ((127 x 255 + 1) >> 8)) >> 8 = 127.
    EXPECT_EQ(DabSupportPx(image, 2, 0), 0xFF80807Fu);

    // Half a turn of hue: red becomes cyan; grey stays.
    brush.options.value[0] = 0;
    // The option counts in hundredths of a turn, so 50 is 180 degrees. Grey has no saturation, so
    // a turn of hue can't change it.
    brush.options.value[1] = 50;
    CImage32 colours(2, 1);
    colours.SetPixel(0, 0, 0xFFFF0000u);
    colours.SetPixel(1, 0, 0xFF404040u);
    TintAndHueShift32(colours, 3, brush, style, 77);
    EXPECT_EQ(DabSupportPx(colours, 0, 0), 0xFF00FFFFu);
    EXPECT_EQ(DabSupportPx(colours, 1, 0), 0xFF404040u);
    // Other kinds take the tint but never the hue shift.
    brush.SetKind(kBrushUnified);
    // With the tint off, red staying red can only mean that the hue step was skipped.
    brush.options.value[0] = 0;
    brush.options.value[1] = 50;
    // The earlier call changed the image in place to cyan, so the red has to be set again.
    colours.SetPixel(0, 0, 0xFFFF0000u);
    TintAndHueShift32(colours, 3, brush, style, 77);
    EXPECT_EQ(DabSupportPx(colours, 0, 0), 0xFFFF0000u);
}

TEST(PreviewBackdrop, CheckerboardByThemeAndScaleUnderTheStroke)
{
    CBrushInfo brush;
    brush.SetKindPen();
    struct Case {
        bool dark;
        double scale;
        int cell;
        uint32_t a, b;
    };
    const Case cases[] = {{false, 1.0, 8, 0xFFFFFFFFu, 0xFFE8E8E8u},
                          {true, 1.0, 8, 0xFF585858u, 0xFF404040u},
                          {false, 2.0, 16, 0xFFFFFFFFu, 0xFFE8E8E8u}};
    for (const Case& c : cases) {
        setDarkStyle(c.dark);
        SetDisplayScale(c.scale);
        CImage32 image(64, 64);
        PreviewBackdrop(brush, image, nullptr);
        // The cell side is 8 times the display scale. Row 33 lies in an even row of cells at both
        // sizes (33 / 8 = 4, 33 / 16 = 2), so the first cell has colour a. The two reads are the
        // last pixel of that cell and the first of its neighbour.
        EXPECT_EQ(DabSupportPx(image, c.cell - 1, 33), c.a) << c.cell;
        EXPECT_EQ(DabSupportPx(image, c.cell, 33), c.b) << c.cell;
    }
    // Theme and scale are global, so they must be put back before the checks below, which count on
    // light cells of 8 pixels. The loop uses EXPECT, which doesn't leave the test on failure, so
    // this point is still reached.
    setDarkStyle(false);
    SetDisplayScale(1.0);

    // The stroke goes over the checkerboard, then the swatch of a fixed colour over both.
    CImageTile32 stroke;
    ASSERT_TRUE(stroke.Resize(64, 64));
    stroke.SetPixel(30, 30, 0xFF112233u);
    stroke.SetPixel(5, 5, 0xFF112233u);
    brush.BlockAt(0).uStrokeColor = kColorSpec;
    brush.BlockAt(0).uStrokeColorSpec = 0xFF00FF00u;
    CImage32 image(64, 64);
    PreviewBackdrop(brush, image, &stroke);
    // The stroke pixel at (30, 30) shows, while the one at (5, 5) is hidden by the swatch. The
    // swatch ends at 17; (18, 18) falls in cell (2, 2), which is white.
    EXPECT_EQ(DabSupportPx(image, 30, 30), 0xFF112233u);
    EXPECT_EQ(DabSupportPx(image, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(DabSupportPx(image, 17, 17), 0xFF00FF00u);
    EXPECT_EQ(DabSupportPx(image, 18, 18), 0xFFFFFFFFu);
}

TEST(BrushErases, ByKindFlagOrTransparentColour)
{
    struct Case {
        int kind;
        bool uEraser;
        int colour;
        bool erases;
    };
    // A transparent stroke colour makes a pen erase but not a unified brush, which goes by its own
    // uEraser flag. The eraser kind erases even with the foreground colour.
    const Case cases[] = {{kBrushEraser, false, kColorFore, true},      {kBrushPen, false, kColorFore, false},
                          {kBrushPen, false, kColorTransparent, true},  {kBrushUnified, true, kColorFore, true},
                          {kBrushUnified, false, kColorTransparent, false}};
    for (const Case& c : cases) {
        CBrushInfo brush;
        brush.SetKind(c.kind);
        brush.kind = c.kind;
        brush.uEraser = c.uEraser;
        brush.BlockAt(0).uStrokeColor = c.colour;
        EXPECT_EQ(BrushErases(brush), c.erases) << c.kind;
    }
}
