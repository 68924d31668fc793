/*
 * Checks that positions outside a tiled image fold back into it on both axes, for 16-bit bilinear
 * and 1-bit nearest reads, and that an empty image yields 0.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

int TiledWrapSampleFx(int pixel, int fraction)
{
    return pixel * 65536 + fraction;
}

}  // namespace

TEST(TiledWrapSample, SixteenBitBilinearWrapsEveryNeighbour)
{
    // Columns 0 and 3 of a 4 x 2 image differ; the wrapped neighbours of the edges are each other.
    CImageTile16 img;
    ASSERT_TRUE(img.Resize(4, 2));
    for (int y = 0; y < 2; ++y) {
        img.SetPixel(0, y, 1000);
        img.SetPixel(3, y, 60000);
    }
    uint16_t v = 0, inside = 0;
    img.SampleBilinear(TiledWrapSampleFx(3, 0x8000), TiledWrapSampleFx(0, 0), &inside);
    // Columns 3 and 0 mix at weights 127 and 128 of 255, giving 30384, against 29882 when the
    // right neighbour counts as 0.
    img.SampleBilinearWrap(TiledWrapSampleFx(3, 0x8000), TiledWrapSampleFx(0, 0), &v);
    EXPECT_GT(v, inside) << "the right edge blends with column 0, not with 0 outside";
    uint16_t left = 0;
    img.SampleBilinearWrap(TiledWrapSampleFx(-1, 0x8000), TiledWrapSampleFx(0, 0), &left);
    EXPECT_EQ(left, v) << "x = -1 is column 3";
    uint16_t far = 0;
    img.SampleBilinearWrap(TiledWrapSampleFx(3 + 4 * 1000, 0x8000), TiledWrapSampleFx(-2, 0), &far);
    EXPECT_EQ(far, v) << "whole periods away";
    uint16_t exact = 0;
    img.SampleBilinearWrap(TiledWrapSampleFx(-4, 0), TiledWrapSampleFx(1, 0), &exact);
    EXPECT_EQ(exact, 1000);
    img.SampleBilinearWrap(TiledWrapSampleFx(7, 0), TiledWrapSampleFx(3, 0), &exact);
    EXPECT_EQ(exact, 60000);

    CImageTile16 empty;
    // exact still holds 60000 here, so the 0 has to be written by the call.
    empty.SampleBilinearWrap(TiledWrapSampleFx(1, 0), TiledWrapSampleFx(1, 0), &exact);
    EXPECT_EQ(exact, 0);
}

TEST(TiledWrapSample, OneBitNearestWraps)
{
    CImageTile1 img;
    ASSERT_TRUE(img.Resize(130, 3));  // two tile columns
    img.SetPixel(129, 2, 1);
    img.SetPixel(0, 0, 1);
    struct Case {
        int x, y;
        uint8_t bit;
    };
    // Each coordinate is reduced modulo 130 or 3 to a remainder that is not negative: -131 + 260 =
    // 129 and 5 - 3 = 2, so that case reads the set corner pixel.
    const Case cases[] = {
        {129, 2, 1}, {-1, -1, 1}, {-131, 5, 1}, {130, 3, 1}, {260, 0, 1}, {128, 2, 0}, {-130, -3, 1}, {1, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t v = 9;
        // The fraction 0xFFFF must be dropped towards the lower column: -1 plus it is just under
        // 0, yet still column -1.
        img.SampleNearestWrap(TiledWrapSampleFx(c.x, 0xFFFF), TiledWrapSampleFx(c.y, 0x10), &v);
        EXPECT_EQ(v, c.bit) << c.x << "," << c.y;
    }
    CImageTile1 empty;
    uint8_t v = 9;
    empty.SampleNearestWrap(0, 0, &v);
    EXPECT_EQ(v, 0);
}
