#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/raster/line_aa.h"

using koru::CImage32;

namespace {

int AlphaSum(const CImage32& image, int column)
{
    int sum = 0;
    for (int y = 0; y < image.Height(); ++y)
        sum += int(*image.PixelAt(column, y) >> 24);
    return sum;
}

}  // namespace

// Every step across the line shares the opacity between the two pixels it covers; whole positions put all of
// it on one pixel.
TEST(DrawLineAA32, CoverageSharedAcrossTheLine)
{
    struct Case {
        double y;
        int top, bottom;  // alpha of rows 5 and 6
    } cases[] = {{5.0, 255, 0}, {5.25, 191, 64}, {5.5, 128, 128}, {5.75, 64, 191}};
    for (const Case& c : cases) {
        CImage32 image(16, 12);
        image.Fill(0);
        ASSERT_TRUE(DrawLineAA32(image, 2, c.y, 12, c.y, 0xFF000000u, 255));
        for (int x = 2; x <= 12; ++x) {
            EXPECT_EQ(int(*image.PixelAt(x, 5) >> 24), c.top) << c.y << " at " << x;
            EXPECT_EQ(int(*image.PixelAt(x, 6) >> 24), c.bottom) << c.y << " at " << x;
        }
        EXPECT_EQ(*image.PixelAt(1, 5), 0u);
        EXPECT_EQ(*image.PixelAt(13, 5), 0u);
    }
    // A steep diagonal keeps one opacity's worth per row.
    CImage32 image(16, 16);
    image.Fill(0);
    DrawLineAA32(image, 3, 1, 6.5, 14, 0xFF000000u, 200);
    for (int y = 1; y <= 14; ++y) {
        int sum = 0;
        for (int x = 0; x < 16; ++x)
            sum += int(*image.PixelAt(x, y) >> 24);
        EXPECT_NEAR(sum, 200, 2) << y;
    }
}

// Lines far outside or through the image are clipped, never written out of bounds; non-finite ends draw
// nothing.
TEST(DrawLineAA32, ClippedAndBadInput)
{
    CImage32 image(10, 10);
    image.Fill(0);
    EXPECT_FALSE(DrawLineAA32(image, -1e12, 50, 1e12, 50, 0xFF000000u, 255));
    EXPECT_TRUE(image.IsAll(0));
    EXPECT_TRUE(DrawLineAA32(image, -1e12, 4, 1e12, 4, 0xFF000000u, 255));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(AlphaSum(image, x), 255) << x;
    CImage32 other(10, 10);
    other.Fill(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(DrawLineAA32(other, nan, 0, 5, 5, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineAA32(other, 0, 0, std::numeric_limits<double>::infinity(), 5, 0xFF000000u, 255));
    EXPECT_TRUE(other.IsAll(0));
}
