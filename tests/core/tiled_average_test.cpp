#include <gtest/gtest.h>

#include "core/tile/tiled_average.h"

using namespace koru;

// 300 x 200 images; the tile border at x = 128 falls inside some sampled squares.

TEST(TiledAverage, SinglePixelReadsTileUniformAndOutside)
{
    CImageTile8 image;
    ASSERT_TRUE(image.Resize(300, 200));
    image.SetTileUniform(1, 0, 77);
    image.SetPixel(5, 6, 200);
    EXPECT_EQ(GetTiledPixelAveraged8(image, 5, 6, 0), 200);
    EXPECT_EQ(GetTiledPixelAveraged8(image, 130, 10, 0), 77);
    EXPECT_EQ(GetTiledPixelAveraged8(image, -1, 6, 0), 0);
    EXPECT_EQ(GetTiledPixelAveraged8(image, 300, 6, 0), 0);
}

TEST(TiledAverage, MonoFormatsAverageOverTheSquareWithOutsideAsZero)
{
    // Every pixel 100 (16 bit: 1000) except a uniform tile of 40 (400) at x 128..255, y 0..127, and one
    // allocated pixel of 250 (2500) at (20, 20).
    CImageTile8 image;
    CImageTile16 mask;
    ASSERT_TRUE(image.Resize(300, 200));
    ASSERT_TRUE(mask.Resize(300, 200));
    image.FillUniform(100);
    image.SetTileUniform(1, 0, 40);
    image.SetPixel(20, 20, 250);
    mask.FillUniform(1000);
    mask.SetTileUniform(1, 0, 400);
    mask.SetPixel(20, 20, 2500);
    struct Case {
        int x, y, r, sum, samples;  // sum in 8-bit units; the 16-bit image holds ten times as much
    } const cases[] = {
        {10, 10, 2, 25 * 100, 25},            // inside one uniform tile
        {20, 20, 1, 8 * 100 + 250, 9},        // an allocated tile
        {0, 0, 2, 9 * 100, 25},               // 16 of 25 samples outside
        {127, 10, 1, 6 * 100 + 3 * 40, 9},    // across the tile border
        {299, 199, 1, 4 * 100, 9},            // bottom-right corner
        {-5, -5, 2, 0, 25},                   // wholly outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        EXPECT_EQ(GetTiledPixelAveraged8(image, c.x, c.y, c.r), c.sum / c.samples);
        EXPECT_EQ(GetTiledPixelAveraged16(mask, c.x, c.y, c.r), 10 * c.sum / c.samples);
    }
}

TEST(TiledAverage, OneBitSetWhenAtLeastHalfTheSamplesAre)
{
    CImageTile1 image;
    ASSERT_TRUE(image.Resize(300, 200));
    // A 3 x 3 square around (50, 50): set 5 of 9, then 4 of 9.
    const int set[][2] = {{49, 49}, {50, 49}, {51, 49}, {49, 50}, {50, 50}};
    for (const auto& p : set)
        image.SetPixel(p[0], p[1], 1);
    EXPECT_EQ(GetTiledPixelAveraged1(image, 50, 50, 0), 1);
    EXPECT_EQ(GetTiledPixelAveraged1(image, 50, 50, 1), 1);
    image.SetPixel(50, 50, 0);
    EXPECT_EQ(GetTiledPixelAveraged1(image, 50, 50, 1), 0);
    // At the corner 4 of 9 samples are inside: all set is still not half.
    image.FillUniform8(1);
    EXPECT_EQ(GetTiledPixelAveraged1(image, 0, 0, 1), 0);
    EXPECT_EQ(GetTiledPixelAveraged1(image, 1, 1, 1), 1);
}

TEST(TiledAverage, ColourFormatsWeightColourByAlpha)
{
    CImageTile32 image;
    CImageTile64 deep;
    ASSERT_TRUE(image.Resize(300, 200));
    ASSERT_TRUE(deep.Resize(300, 200));
    // (10, 10) opaque red 200 / green 100 / blue 50, (11, 10) half-transparent blue 255, rest transparent.
    image.SetPixel(10, 10, 0xFFC86432u);
    image.SetPixel(11, 10, 0x800000FFu);
    const uint32_t avg = GetTiledPixelAveraged32(image, 10, 10, 1);
    const uint32_t a = 0xFF + 0x80;
    EXPECT_EQ(avg >> 24, a / 9);
    EXPECT_EQ((avg >> 16) & 0xFF, 200 * 0xFF / a);
    EXPECT_EQ((avg >> 8) & 0xFF, 100 * 0xFF / a);
    EXPECT_EQ(avg & 0xFF, (50 * 0xFF + 255 * 0x80) / a);
    EXPECT_EQ(GetTiledPixelAveraged32(image, 100, 100, 2), 0u);  // transparent: every channel 0
    EXPECT_EQ(GetTiledPixelAveraged32(image, 11, 10, 0), 0x800000FFu);

    // The same on 16-bit channels.
    deep.SetPixel(10, 10, 0xFFFFC80064003200ull);
    deep.SetPixel(11, 10, 0x800000000000FFFFull);
    const uint64_t d = GetTiledPixelAveraged64(deep, 10, 10, 1);
    const uint64_t da = 0xFFFF + 0x8000;
    EXPECT_EQ(d >> 48, da / 9);
    EXPECT_EQ((d >> 32) & 0xFFFF, 0xC800 * 0xFFFFull / da);
    EXPECT_EQ((d >> 16) & 0xFFFF, 0x6400 * 0xFFFFull / da);
    EXPECT_EQ(d & 0xFFFF, (0x3200 * 0xFFFFull + 0xFFFFull * 0x8000) / da);
}
