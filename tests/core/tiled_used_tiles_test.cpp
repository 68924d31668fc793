/*
 * Checks which tiles of a mask count as used, by making a few writes and counting around chosen
 * tiles, and then that the conditional pixel writers of plain images change a value just when
 * their condition holds.
 */
#include "core/tile/tiled_image.h"

#include <gtest/gtest.h>

using namespace koru;

namespace {

TEST(TiledUsedTiles, IsNotEmptyAndCountAround)
{
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(640, 384));  // 5 x 3 tiles
    EXPECT_FALSE(mask.IsNotEmpty());
    mask.SetTileValue(0, 0, 255);  // a uniform tile: not empty, yet no tile allocated
    EXPECT_TRUE(mask.IsNotEmpty());
    EXPECT_FALSE(mask.HasTiles());
    mask.SetPixel(4 * 128 + 3, 2 * 128 + 1, 9);
    mask.SetPixel(2 * 128, 128, 0);  // writes nothing new: stays empty
    struct Case {
        int col, row, reach, count;
    };
    // The used tiles are (0, 0) and (4, 2). Reach 1 around (3, 1) spans columns 2 to 4 and rows 0
    // to 2 and finds the second. A centre outside the grid still counts what its square overlaps,
    // and a negative reach counts nothing.
    const Case cases[] = {
        {0, 0, 0, 1}, {1, 1, 1, 1}, {2, 1, 2, 2}, {4, 2, 0, 1}, {3, 1, 1, 1}, {9, 9, 20, 2}, {-3, -3, 3, 1}, {-5, -5, 4, 0}, {2, 1, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask.CountUsedTilesAround(c.col, c.row, c.reach), c.count) << c.col << "," << c.row << "," << c.reach;
    // A tile of the default value counts as empty even when the default is not 0.
    mask.SetDefaultValue(255);
    EXPECT_EQ(mask.CountUsedTilesAround(0, 0, 0), 0);
}

TEST(PlainPixels, MinMaxAndBitSetters)
{
    CImage8 image(4, 1);
    image.Fill(100);
    image.SetPixelMax(0, 0, 50);
    image.SetPixelMax(1, 0, 150);
    image.SetPixelMin(2, 0, 50);
    image.SetPixelMin(3, 0, 150);
    image.SetPixelMax(4, 0, 255);  // outside
    uint8_t v[4];
    for (int x = 0; x < 4; ++x)
        image.GetPixel(&v[x], x, 0);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[1], 150);
    EXPECT_EQ(v[2], 50);
    EXPECT_EQ(v[3], 100);

    CImage1 bits(2, 1);
    bits.Fill(0);
    // The lowest bit of the last argument decides: 3 sets the pixel, 2 leaves it at 0.
    bits.SetBitIfSet(0, 0, 3);
    bits.SetBitIfSet(1, 0, 2);
    uint8_t b0 = 0, b1 = 0;
    bits.GetPixel(&b0, 0, 0);
    bits.GetPixel(&b1, 1, 0);
    EXPECT_EQ(b0, 1);
    EXPECT_EQ(b1, 0);
    bits.ClearBitIfClear(0, 0, 1);
    bits.GetPixel(&b0, 0, 0);
    EXPECT_EQ(b0, 1);
    bits.ClearBitIfClear(0, 0, 2);
    bits.GetPixel(&b0, 0, 0);
    EXPECT_EQ(b0, 0);
}

}  // namespace
