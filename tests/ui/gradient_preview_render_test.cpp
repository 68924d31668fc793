// The gradient previews: two-colour amounts per type and spread, the table renderer, and the tool bar
// preview that keeps the custom fill's tables current.

#include <gtest/gtest.h>

#include <cstring>

#include "brush/base/paint_context.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"
#include "tools/gradient_shape.h"
#include "ui/dialogs/gradient/gradient_preview_render.h"

namespace {

// Renders small gradients into 32-bit images and checks single pixels against amounts or table
// entries worked out by hand. Two paths are covered: one mixes two colours directly from a
// gradient shape, the other looks each pixel up in a 65,536-entry table built from a gradient's
// stops. The last test goes through the tool bar preview, which picks between these by the paint
// context's settings and refreshes the tables stored there. Images are filled with a known value
// before the renderers run directly, so a pixel left alone can be told from one that was drawn.
uint32_t PreviewPixel(const koru::CImage32& image, int x, int y = 0)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

// For a radial shape the first point is the centre and the distance to the second is the radius.
// Anti-aliasing is set apart from the points and is off unless a test asks for it.
TGradientShape PreviewShape(double x0, double y0, double x1, double y1, int type, int spread, bool aa = false)
{
    TGradientShape s;
    s.Set(x0, y0, x1, y1, type, spread);
    s.aa = aa;
    return s;
}

// Black to white along the parameter, opaque.
CGradient PreviewRamp()
{
    // The two linear stops sit at the ends of the range, so a table entry's grey level grows
    // evenly with its index.
    CGradient g;
    g.SetName(QStringLiteral("ramp"), kGradientLinear, kGradientPad);
    g.AddStop(0xFF000000u, 1.0, kStopCurveLinear, 0.0);
    g.AddStop(0xFFFFFFFFu, 1.0, kStopCurveLinear, 1.0);
    return g;
}

}  // namespace

TEST(GradientPreviewRender, TwoColourAmountsOfEachTypeAndSpread)
{
    // Black to white in mode 0: the blue channel is the 8-bit amount (within the mix's rounding).
    struct Case {
        // The expected amount is the blue channel at column x. Past the end at 256, column 300 is
        // 44 into the next period: repeat gives 44 and reflect gives 255 - 44 = 211. Radial pad at
        // 50 of 100 gives 0.25 of 255, about 63, while repeat and reflect follow the plain
        // distance, so 150 lands near the middle.
        int type, spread, x, amount;
    } cases[] = {
        {kGradientLinear, kGradientPad, 0, 0},       {kGradientLinear, kGradientPad, 128, 128},
        {kGradientLinear, kGradientPad, 300, 255},   {kGradientLinear, kGradientRepeat, 300, 44},
        {kGradientLinear, kGradientReflect, 300, 211},
        // Radial about (0, 0) with radius 100: pad falls off with the squared distance.
        {kGradientRadial, kGradientPad, 50, 63},     {kGradientRadial, kGradientPad, 71, 128},
        {kGradientRadial, kGradientPad, 120, 255},   {kGradientRadial, kGradientRepeat, 150, 126},
        {kGradientRadial, kGradientReflect, 150, 129},
    };
    for (const Case& c : cases) {
        koru::CImage32 image(400, 1);
        image.Fill(0);
        // A length of 256 makes a linear column number equal its amount; radial cases use the
        // radius of 100.
        const double end = c.type == kGradientLinear ? 256 : 100;
        ASSERT_TRUE(RenderTwoColorGradient(image, TRect(0, 0, 400, 1), PreviewShape(0, 0, end, 0, c.type, c.spread),
                                           0xFF000000u, 0xFFFFFFFFu, 0));
        const uint32_t p = PreviewPixel(image, c.x);
        // An amount of 0 is black, which differs from the cleared image only in its alpha, so this
        // check proves the pixel was drawn.
        EXPECT_EQ(p >> 24, 255u) << c.type << " " << c.spread << " " << c.x;
        EXPECT_NEAR(int(p & 0xFF), c.amount, 1) << c.type << " " << c.spread << " " << c.x;
    }
}

TEST(GradientPreviewRender, FadeModesShowTheCheckerboardWhereTransparent)
{
    struct Case {
        // Mode 1 fades from opaque to clear and mode 2 the other way: at column 128 the alphas are
        // 255 - 128 = 127 and 128.
        int mode, x;
        uint32_t alpha;
    } cases[] = {{1, 0, 255}, {1, 128, 127}, {1, 300, 0}, {2, 0, 0}, {2, 128, 128}, {2, 300, 255}};
    for (const Case& c : cases) {
        koru::CImage32 image(400, 1);
        image.Fill(0);
        ASSERT_TRUE(RenderTwoColorGradient(image, TRect(0, 0, 400, 1),
                                           PreviewShape(0, 0, 256, 0, kGradientLinear, kGradientPad), 0xFFFF0000u,
                                           0xFFFFFFFFu, c.mode));
        const uint32_t p = PreviewPixel(image, c.x);
        EXPECT_NEAR(int(p >> 24), int(c.alpha), 1) << c.mode << " " << c.x;
        // The whole pixel is compared, since a drawn but fully transparent red or white would
        // still leave colour bits behind.
        if (c.alpha == 0)
            EXPECT_EQ(p, 0u) << "a skipped pixel keeps what was there";
    }
}

TEST(GradientPreviewRender, FarPixelsOfAShortDragDoNotWrap)
{
    // 40,000 x 65,536 passes 32 bits: the pad must stay at the end colour.
    koru::CImage32 image(40001, 1);
    image.Fill(0);
    // Only the last column is drawn. Its product is 2,621,440,000, above the signed 32-bit limit
    // of 2,147,483,647.
    ASSERT_TRUE(RenderTwoColorGradient(image, TRect(40000, 0, 1, 1),
                                       PreviewShape(0, 0, 1, 0, kGradientLinear, kGradientPad), 0xFF000000u,
                                       0xFFFFFFFFu, 0));
    EXPECT_EQ(PreviewPixel(image, 40000), 0xFFFFFFFFu);
}

TEST(GradientPreviewRender, DegenerateAndConicShapesDrawNothing)
{
    CGradientLut lut(255);
    ASSERT_TRUE(PreviewRamp().BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu));
    koru::CImage32 image(8, 8);
    image.Fill(0x12345678u);
    // Both ends coincide, so there is no direction or length to measure along; both renderers
    // report false.
    const TGradientShape point = PreviewShape(3, 3, 3, 3, kGradientLinear, kGradientPad);
    EXPECT_FALSE(RenderTwoColorGradient(image, TRect(0, 0, 8, 8), point, 0xFF000000u, 0xFFFFFFFFu, 0));
    EXPECT_FALSE(RenderGradientFromLut(image, TRect(0, 0, 8, 8), point, lut));
    // A conic shape differs from the degenerate one: the two-colour renderer returns true yet
    // leaves every pixel as it was.
    EXPECT_TRUE(RenderTwoColorGradient(image, TRect(0, 0, 8, 8),
                                       PreviewShape(0, 0, 5, 5, kGradientConic, kGradientPad), 0xFF000000u,
                                       0xFFFFFFFFu, 0));
    EXPECT_TRUE(image.IsAll(0x12345678u));
    CGradientLut empty(255);
    EXPECT_FALSE(RenderGradientFromLut(image, TRect(0, 0, 8, 8),
                                       PreviewShape(0, 0, 5, 0, kGradientLinear, kGradientPad), empty));
}

TEST(GradientPreviewRender, TableColoursPerTypeAndSpread)
{
    CGradientLut lut(255);
    ASSERT_TRUE(PreviewRamp().BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu));
    const uint32_t* t = lut.Entries32();
    struct Case {
        // The index is the fraction along the shape times 65535, cut to a whole number: 50 of 100
        // gives 32767. Radial pad uses the plain distance here, not its square as the two-colour
        // renderer does. The conic point lies a quarter turn from the axis, giving 16383.
        int type, spread, x, y, index;
    } cases[] = {
        {kGradientLinear, kGradientPad, 0, 0, 0},          {kGradientLinear, kGradientPad, 50, 0, 32767},
        {kGradientLinear, kGradientPad, 150, 0, 65535},    {kGradientLinear, kGradientRepeat, 150, 0, 32766},
        {kGradientLinear, kGradientReflect, 150, 0, 65535 - 32766},
        {kGradientRadial, kGradientPad, 0, 50, 32767},    {kGradientConic, kGradientPad, 0, 50, 16383},
    };
    for (const Case& c : cases) {
        koru::CImage32 image(200, 60);
        image.Fill(0);
        ASSERT_TRUE(RenderGradientFromLut(image, TRect(0, 0, 200, 60), PreviewShape(0, 0, 100, 0, c.type, c.spread),
                                          lut));
        EXPECT_EQ(PreviewPixel(image, c.x, c.y), t[c.index]) << c.type << " " << c.spread << " " << c.x;
    }
    // A transparent gradient leaves the checkerboard under it.
    CGradient clear = PreviewRamp();
    clear.stops[0].opacity = clear.stops[1].opacity = 0.0;
    // This rebuilds the same table object that t points into, so t must not be used from here on.
    ASSERT_TRUE(clear.BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu));
    // The checker's cell size follows the display scale; at 1 the cells are 4 pixels wide and
    // high, which the probes at 0 and 4 rely on.
    SetDisplayScale(1);
    koru::CImage32 image(16, 8), checker(16, 8);
    FillGradientChecker(image);
    FillGradientChecker(checker);
    ASSERT_TRUE(RenderGradientFromLut(image, TRect(0, 0, 16, 8),
                                      PreviewShape(0, 0, 16, 0, kGradientLinear, kGradientPad, true), lut));
    EXPECT_TRUE(image.Equals(checker));
    EXPECT_EQ(PreviewPixel(checker, 0), kGradCheckerLight);
    EXPECT_EQ(PreviewPixel(checker, 4), kGradCheckerDark);
    EXPECT_EQ(PreviewPixel(checker, 4, 4), kGradCheckerLight);
}

TEST(GradientPreviewRender, ToolBarPreviewRebuildsTheCustomTables)
{
    SetDisplayScale(1);
    CPaintContext paint;
    paint.SetForeColor(0xFF000000u);
    paint.SetBackColor(0xFFFFFFFFu);
    CGradient g = PreviewRamp();
    g.SetType(kGradientRadial);
    g.SetSpread(kGradientReflect);
    g.SetAA(false);
    // The value 3 selects the custom gradient as the source; 0, used further down, selects the
    // two-colour one.
    paint.gradientColors = 3;
    koru::CImage32 image(100, 20);
    DrawGradientToolPreview(image, paint, g);
    EXPECT_EQ(paint.gradientCustomType, kGradientRadial);
    EXPECT_EQ(paint.gradientCustomSpread, kGradientReflect);
    EXPECT_FALSE(paint.gradientCustomAA);
    // Both tables are the gradient's own, built with the paint context's colours.
    const auto sameTables = [&paint](const CGradient& gradient) {
        // The 8-bit table has 4 bytes per entry and the 16-bit one 8, hence the two compare sizes.
        // The emptiness checks come first so that memcmp never reads a table that was not built.
        // The context is captured by reference, so each call sees the tables as the latest paint
        // left them.
        CGradientLut t8(255), t16(65535);
        if (!gradient.BuildLut(t8, paint.ForeColor(), paint.BackColor()) ||
            !gradient.BuildLut64(t16, paint.ForeColor(), paint.BackColor()) || paint.GradientLut().IsEmpty() ||
            paint.GradientLut64().IsEmpty())
            return false;
        return std::memcmp(t8.Entries32(), paint.GradientLut().Entries32(), 65536 * 4) == 0 &&
               std::memcmp(t16.Entries64(), paint.GradientLut64().Entries64(), 65536 * 8) == 0;
    };
    EXPECT_TRUE(sameTables(g));
    // The radial centre (0.2 W, 0.2 H) is the ramp's black.
    EXPECT_EQ(PreviewPixel(image, 20, 4), 0xFF000000u);
    // An edit shows in the tables at the next paint.
    g.stops[1].colour = 0xFFFF0000u;
    DrawGradientToolPreview(image, paint, g);
    EXPECT_TRUE(sameTables(g));
    // The shift binds before the mask, so this reads the last entry's red; the next line checks
    // that its blue has gone.
    EXPECT_GT(paint.GradientLut().Entries32()[65535] >> 16 & 0xFF, 0xF0u);
    EXPECT_LT(paint.GradientLut().Entries32()[65535] & 0xFF, 0x10u);

    // Two-colour source, linear pad: foreground at the left edge, background at the right.
    paint.gradientColors = 0;
    paint.gradientShape = 0;
    paint.gradientSpread = 0;
    DrawGradientToolPreview(image, paint, g);
    EXPECT_EQ(PreviewPixel(image, 0, 10), 0xFF000000u);
    // Column 99 of 100 is 0.99 of the way, so the last pixel stops just short of white.
    EXPECT_NEAR(int(PreviewPixel(image, 99, 10) & 0xFF), 253, 1);

    // One pixel wide with repeat: the points coincide and only the checkerboard is drawn.
    paint.gradientSpread = 1;
    koru::CImage32 thin(1, 8);
    DrawGradientToolPreview(thin, paint, g);
    EXPECT_EQ(PreviewPixel(thin, 0, 0), kGradCheckerLight);
    EXPECT_EQ(PreviewPixel(thin, 0, 4), kGradCheckerDark);
}
