#include <gtest/gtest.h>

#include <cmath>

#include "core/util/display_scale.h"
#include "ui/panels/color_swatch_grid.h"
#include "ui_application.h"

namespace {

uint32_t PixelOf(const koru::CImage32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

struct GridFixture {
    CColorSwatchGrid grid;
    GridFixture(int mode, int w, int h, double scale = 1.0)
    {
        UiTestApplication();
        grid.setMode(mode);
        grid.resize(w, h, scale);
    }
};

}  // namespace

TEST(ColorSwatchGrid, LaysOutBarAndWheelAndRefusesANarrowPanel)
{
    struct Case {
        int mode, w, h;
        double scale;
        TRect square, hue;
        int ring, thickness;
    };
    const Case cases[] = {
        {0, 200, 100, 1.0, {0, 0, 176, 100}, {180, 0, 20, 100}, 0, 0},
        {0, 300, 150, 2.0, {0, 0, 256, 150}, {260, 0, 40, 150}, 0, 0},
        // m = 160, t = 18, k = trunc(62 / 1.43 x 2) = 86
        {1, 200, 160, 1.0, {37, 37, 86, 86}, {}, 160, 18},
        // m = 300, t = 30, k = trunc(120 / 1.43 x 2) = 167
        {1, 400, 300, 1.0, {67, 67, 167, 167}, {}, 300, 30},
        // too narrow for the square: nothing laid out, in both layouts
        {0, 24, 100, 1.0, {}, {}, 0, 0},
        {1, 34, 100, 1.5, {}, {}, 0, 0},
        // one pixel of square is enough
        {0, 25, 40, 1.0, {0, 0, 1, 40}, {5, 0, 20, 40}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.w << "x" << c.h);
        GridFixture f(c.mode, c.w, c.h, c.scale);
        EXPECT_EQ(f.grid.view().Width(), c.w);
        EXPECT_EQ(f.grid.view().Height(), c.h);
        EXPECT_EQ(f.grid.squareRect(), c.square);
        if (c.square.w)
            EXPECT_EQ(f.grid.square().Width(), c.square.w);
        if (c.mode == 0)
            EXPECT_EQ(f.grid.hueRect(), c.hue);
        EXPECT_EQ(f.grid.ringSize(), c.ring);
        EXPECT_EQ(f.grid.ringThickness(), c.thickness);
        // Before any colour is set a layout resets: hue 0 and the black bottom-left pixel.
        EXPECT_EQ(f.grid.hueRow(), 0);
        EXPECT_EQ(f.grid.posX(), 0);
        EXPECT_EQ(f.grid.posY(), c.square.h ? c.square.h - 1 : 0);
        f.grid.render(0xFF303030u);  // never draws outside the view
        f.grid.mousePress(c.w / 2, c.h / 2);
        f.grid.mouseRelease();
    }
}

TEST(ColorSwatchGrid, RingHitsLieStrictlyBetweenItsBounds)
{
    struct Case {
        int w, h, dx;
        bool hue;
    };
    // 200 x 160: m / 2 = 80, t = 18, a hit for 63 < d < 81; 400 x 300: 150 and 30, a hit for 121 < d < 151.
    const Case cases[] = {
        {200, 160, 81, false}, {200, 160, 80, true}, {200, 160, 64, true}, {200, 160, 63, false},
        {400, 300, 151, false}, {400, 300, 150, true}, {400, 300, 122, true}, {400, 300, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " d=" << c.dx);
        GridFixture f(1, c.w, c.h);
        const int half = f.grid.ringSize() / 2;
        f.grid.mousePress(half + c.dx, half);
        EXPECT_EQ(f.grid.isDraggingHue(), c.hue);
        EXPECT_FALSE(f.grid.isDraggingSquare());
        f.grid.mouseRelease();
        EXPECT_FALSE(f.grid.isDragging());
    }
    GridFixture f(1, 200, 160);
    f.grid.mousePress(80, 80);
    EXPECT_TRUE(f.grid.isDraggingSquare());
    EXPECT_FALSE(f.grid.isDraggingHue());
}

TEST(ColorSwatchGrid, RingRunsClockwiseFromRedAtTheRight)
{
    GridFixture f(1, 200, 160);
    const koru::CImage32& ring = f.grid.ringImage();
    const int half = 80;
    EXPECT_EQ(PixelOf(ring, 80 + 72, half) & 0xFFFFFFu, 0xFF0000u);   // 0 degrees
    EXPECT_EQ(PixelOf(ring, half, 80 + 72) & 0xFFFFFFu, 0x7FFF00u);   // 90 degrees, below the centre
    EXPECT_EQ(PixelOf(ring, half, 80 - 72) & 0xFFFFFFu, 0x7F00FFu);   // 270 degrees, above it
    EXPECT_EQ(PixelOf(ring, 80 + 72, half) >> 24, 255u);
    EXPECT_EQ(PixelOf(ring, half, half), 0u);                          // the hole
    f.grid.render(0xFF202020u);
    // The view keeps its opaque alpha where the ring is blended in.
    EXPECT_EQ(PixelOf(f.grid.view(), 80 + 72, half - 20) >> 24, 255u);
}

TEST(ColorSwatchGrid, SquareCornersAndEdges)
{
    UiTestApplication();
    koru::CImage32 square(10, 5);
    BuildSatValSquare(square, 0xFFFF0000u);
    struct Case {
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, 0xFFFFFFFFu},  // white
        {9, 0, 0xFFFF0000u},  // the hue
        {0, 4, 0xFF000000u},  // the bottom row is black
        {9, 4, 0xFF000000u},
        {0, 2, 0xFF808080u},  // trunc(2 / 4 x 255) = 127 toward black
        {9, 2, 0xFF800000u},
        {5, 0, 0xFFFF8080u},  // (255 x 5) / 10 = 127 toward the hue
        {8, 0, 0xFFFF3333u},  // (255 x 8) / 10 = 204: the right end is reached only by the last column
        {5, 4, 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(square, c.x, c.y), c.colour) << c.x << "," << c.y;

    koru::CImage32 one(1, 1);
    BuildSatValSquare(one, 0xFF00FF00u);
    EXPECT_EQ(PixelOf(one, 0, 0), 0xFFFFFFFFu);
}

TEST(ColorSwatchGrid, SetColorFindsTheBestPixelInBothLayouts)
{
    struct Case {
        int mode;
        uint32_t colour;
        int hueRow, posX, posY;
        double angle;
    };
    // Bar 200 x 300: square 176 x 300. A grey occurs exactly in the left column, found first on row H - 3;
    // pure blue (hue 240) is the top-right pixel of hue row 300 - 200 = 100.
    const Case cases[] = {
        {0, 0xFF808080u, 297, 0, 149, 0.0},
        {0, 0xFF0000FFu, 100, 175, 0, 0.0},
        {0, 0x00808080u, 297, 0, 149, 0.0},
        // Wheel: a grey selects angle 0 (red) and the left column.
        {1, 0xFF808080u, 0, 0, -1, 0.0},
        {1, 0xFF0000FFu, 0, -1, 0, 240.0 / 360.0 * 6.283185307179586},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << std::hex << c.colour);
        GridFixture f(c.mode, 200, 300);
        f.grid.setColor(c.colour);
        EXPECT_TRUE(f.grid.isUserSet());
        EXPECT_EQ(f.grid.color(), c.colour);  // stored unchanged, alpha included
        if (c.mode == 0)
            EXPECT_EQ(f.grid.hueRow(), c.hueRow);
        else
            EXPECT_NEAR(f.grid.hueAngle(), c.angle, 1e-6);
        if (c.posX >= 0)
            EXPECT_EQ(f.grid.posX(), c.posX);
        if (c.posY >= 0)
            EXPECT_EQ(f.grid.posY(), c.posY);
        // The found pixel shows the colour closely.
        const uint32_t shown = PixelOf(f.grid.square(), f.grid.posX(), f.grid.posY());
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((shown >> shift) & 0xFF), int((c.colour >> shift) & 0xFF), 6);
        // Only a press or a move replaces the stored colour, with the pixel under the marker.
        const int x = f.grid.posX(), y = f.grid.posY();
        f.grid.mouseMove(5, 5);
        EXPECT_EQ(f.grid.posX(), x);
        EXPECT_EQ(f.grid.posY(), y);
        EXPECT_EQ(f.grid.color(), shown | 0xFF000000u);
    }
}

TEST(ColorSwatchGrid, DragsClampToTheSquareAndTheBar)
{
    GridFixture f(0, 200, 100);
    f.grid.mousePress(50, 40);
    EXPECT_TRUE(f.grid.isDraggingSquare());
    EXPECT_EQ(f.grid.posX(), 50);
    EXPECT_EQ(f.grid.color(), PixelOf(f.grid.square(), 50, 40));
    f.grid.mouseMove(-30, 500);
    EXPECT_EQ(f.grid.posX(), 0);
    EXPECT_EQ(f.grid.posY(), 99);
    EXPECT_EQ(f.grid.color(), 0xFF000000u);
    f.grid.mouseRelease();

    f.grid.mousePress(190, 10);
    EXPECT_TRUE(f.grid.isDraggingHue());
    EXPECT_EQ(f.grid.hueRow(), 10);
    f.grid.mouseMove(190, 400);
    EXPECT_EQ(f.grid.hueRow(), 99);
    f.grid.mouseMove(190, -5);
    EXPECT_EQ(f.grid.hueRow(), 0);
    f.grid.mouseRelease();

    // A press in the gap between square and bar starts no drag.
    f.grid.mousePress(178, 10);
    EXPECT_FALSE(f.grid.isDragging());
    EXPECT_EQ(f.grid.posX(), 0);
}

TEST(ColorSwatchGrid, AResizeKeepsAUserColourAndMarkerInRange)
{
    GridFixture f(0, 200, 100);
    f.grid.mousePress(150, 20);
    f.grid.mouseRelease();
    f.grid.resize(100, 50, 1.0);
    EXPECT_TRUE(f.grid.isUserSet());
    EXPECT_EQ(f.grid.posX(), 75);  // clamped to the new square of 76 x 50
    EXPECT_EQ(f.grid.posY(), 20);
    f.grid.setMode(5);
    EXPECT_EQ(f.grid.mode(), 1);
    f.grid.resize(100, 50, 1.0);
    EXPECT_LT(f.grid.posX(), f.grid.squareRect().w);
    EXPECT_LT(f.grid.posY(), f.grid.squareRect().h);
}
