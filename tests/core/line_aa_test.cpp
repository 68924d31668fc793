#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/raster/line_aa.h"

using koru::CImage32;

namespace {

int Alpha(const CImage32& image, int x, int y) { return int(*image.PixelAt(x, y) >> 24); }

int AlphaSum(const CImage32& image)
{
    int sum = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            sum += Alpha(image, x, y);
    return sum;
}

CImage32 Blank(int w, int h)
{
    CImage32 image(w, h);
    image.Fill(0);
    return image;
}

}  // namespace

// Pixels of small lines on a transparent image: both major axes, an opacity ramp, ends taken as whole pixels
// and a line half outside.
TEST(DrawLineAA, PixelTable)
{
    struct Pixel {
        int x, y, alpha;
    };
    struct Case {
        const char* name;
        double x0, y0;
        int a0;
        double x1, y1;
        int a1;
        std::vector<Pixel> pixels;  // every other pixel stays 0
    } cases[] = {
        // x-major, slope 1/4: the fraction's top byte is 64, 128, 192 at x = 1..3.
        {"x-major", 0, 0, 255, 4, 1, 255,
         {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 0, 127}, {2, 1, 128}, {3, 0, 63}, {3, 1, 192}, {4, 1, 255}}},
        // y-major, the same with the axes exchanged; the ends given backwards.
        {"y-major", 1, 4, 255, 0, 0, 255,
         {{0, 0, 255}, {0, 1, 191}, {1, 1, 64}, {0, 2, 127}, {1, 2, 128}, {0, 3, 63}, {1, 3, 192}, {1, 4, 255}}},
        // The opacity runs 0, 63, 127, 191, 255 (16.16 steps of 63.75); the fractions of the ends are dropped.
        {"ramp", 1.9, 2.7, 0, 5, 2, 255, {{2, 2, 63}, {3, 2, 127}, {4, 2, 191}, {5, 2, 255}}},
        // Opacity swaps with the ends.
        {"ramp reversed", 5, 2, 255, 1, 2, 0, {{2, 2, 63}, {3, 2, 127}, {4, 2, 191}, {5, 2, 255}}},
        // Half outside on the left: clipped to x = 0, the minor coordinate carried from there.
        {"half outside", -4, 3, 255, 3, 3, 255, {{0, 3, 255}, {1, 3, 255}, {2, 3, 255}, {3, 3, 255}}},
    };
    for (const Case& c : cases) {
        CImage32 image = Blank(7, 6);
        ASSERT_TRUE(image.DrawLineAA(c.x0, c.y0, uint8_t(c.a0), c.x1, c.y1, uint8_t(c.a1), 0xFF102030u)) << c.name;
        int expectedSum = 0;
        for (const Pixel& p : c.pixels) {
            EXPECT_EQ(Alpha(image, p.x, p.y), p.alpha) << c.name << " at " << p.x << "," << p.y;
            if (p.alpha > 0)
                EXPECT_EQ(*image.PixelAt(p.x, p.y) & 0xFFFFFFu, 0x102030u) << c.name;
            expectedSum += p.alpha;
        }
        EXPECT_EQ(AlphaSum(image), expectedSum) << c.name << ": pixels outside the table";
    }
}

// The wide line adds the copy below an x-major line and right of a y-major one.
TEST(DrawLineAA, WideLineShiftsAcrossTheMajorAxis)
{
    CImage32 flat = Blank(8, 8);
    ASSERT_TRUE(flat.DrawLineAAWide(1, 3, 6, 3, 0xFFFF0000u, 255));
    CImage32 tall = Blank(8, 8);
    ASSERT_TRUE(tall.DrawLineAAWide(3, 1, 3, 6, 0xFFFF0000u, 255));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Alpha(flat, i, 3), 255);
        EXPECT_EQ(Alpha(flat, i, 4), 255);
        EXPECT_EQ(Alpha(tall, 3, i), 255);
        EXPECT_EQ(Alpha(tall, 4, i), 255);
    }
    EXPECT_EQ(AlphaSum(flat), 12 * 255);
    EXPECT_EQ(AlphaSum(tall), 12 * 255);
    // A diagonal counts as y-major.
    CImage32 diagonal = Blank(8, 8);
    diagonal.DrawLineAAWide(0, 0, 5, 5, 0xFFFF0000u, 255);
    EXPECT_EQ(Alpha(diagonal, 1, 0), 255);
    EXPECT_EQ(Alpha(diagonal, 0, 1), 0);
}

// The overlays' constant-opacity form: far-away and non-finite ends, opacity 0, and a line through the image
// blended once per column.
TEST(DrawLineAA32, ClippedAndBadInput)
{
    CImage32 image = Blank(10, 10);
    EXPECT_FALSE(DrawLineAA32(image, -1e12, 50, 1e12, 50, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineAA32(image, 0, 4, 9, 4, 0xFF000000u, 0));
    EXPECT_TRUE(image.IsAll(0));
    EXPECT_TRUE(DrawLineAA32(image, -1e12, 4.6, 1e12, 4.6, 0xFF000000u, 200));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Alpha(image, x, 4), 200) << x;
    EXPECT_EQ(AlphaSum(image), 10 * 200);
    CImage32 other = Blank(10, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(DrawLineAA32(other, nan, 0, 5, 5, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineAA32(other, 0, 0, std::numeric_limits<double>::infinity(), 5, 0xFF000000u, 255));
    std::vector<TPointD> points = {{1, 1}, {8, 1}, {8, 8}};
    DrawPolylineAA32(other, points, 0xFF000000u, 255);
    EXPECT_EQ(Alpha(other, 4, 1), 255);
    EXPECT_EQ(Alpha(other, 8, 5), 255);
    EXPECT_EQ(Alpha(other, 4, 4), 0);
}
