/*
 * Checks copying into a tiled image, with CopyImage from a plain image and CopyTileAllocated from
 * another tiled one. The tests set up tiles or uniform values, copy, then read back pixels at and
 * around the copied area. Where allocation matters they look at the tile pointers too, since an
 * allocated tile of zeros reads the same as an empty one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

using namespace koru;

TEST(TiledPlainCopy, CopyImagePlacesAndClips)
{
    CImageTile32 tiles;
    tiles.Resize(300, 200);
    tiles.SetTileValue(1, 0, 0xFF0000FF);
    CImage32 image(5, 3);
    image.Fill(0x80808080);
    image.SetPixel(0, 0, 0);
    // The 5 x 3 image covers columns 126..130 and rows 1..3, so it straddles tiles (0, 0) and (1,
    // 0); column 131 must keep the uniform value.
    ASSERT_TRUE(tiles.CopyImage(126, 1, image));
    uint32_t v = 0;
    tiles.GetPixel(&v, 126, 1);
    EXPECT_EQ(v, 0u);  // the plain pixel replaces, transparent or not
    tiles.GetPixel(&v, 130, 3);
    EXPECT_EQ(v, 0x80808080u);
    tiles.GetPixel(&v, 131, 3);
    EXPECT_EQ(v, 0xFF0000FFu);
    EXPECT_EQ(tiles.Width(), 300);
    // Past every edge: only the overlap is written; nothing at all is refused.
    EXPECT_TRUE(tiles.CopyImage(-3, 198, image));
    // Only columns 0..1 and rows 198..199 overlap; this pixel comes from source (4, 1).
    tiles.GetPixel(&v, 1, 199);
    EXPECT_EQ(v, 0x80808080u);
    EXPECT_FALSE(tiles.CopyImage(300, 0, image));
    EXPECT_FALSE(tiles.CopyImage(-5, 0, image));
}

TEST(TiledPlainCopy, CopyImageOfZerosCreatesNoTile)
{
    CImageTile8 tiles;
    tiles.Resize(300, 200);
    CImage8 zeros(200, 150);
    zeros.Fill(0);
    ASSERT_TRUE(tiles.CopyImage(0, 0, zeros));
    EXPECT_FALSE(tiles.HasTiles());
    zeros.SetPixel(199, 149, 9);
    // The one non-zero pixel lands at (10 + 199, 20 + 149) = (209, 169), in tile (1, 1); tile (0,
    // 0) receives only zeros.
    ASSERT_TRUE(tiles.CopyImage(10, 20, zeros));
    uint8_t v = 0;
    tiles.GetPixel(&v, 209, 169);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(tiles.GetTile(0, 0), nullptr);
    EXPECT_NE(tiles.GetTile(1, 1), nullptr);
}

TEST(TiledPlainCopy, CopyImageOfBitsAtAnUnalignedPosition)
{
    CImageTile1 tiles;
    tiles.Resize(130, 10);
    tiles.SetTileValue(0, 0, 1);
    CImage1 bits(11, 2);
    bits.Fill(0);
    bits.SetPixel(0, 0, 1);
    bits.SetPixel(10, 1, 1);
    ASSERT_TRUE(tiles.CopyImage(120, 3, bits));
    const struct {
        int x, y;
        uint8_t bit;
    } cases[] = {{119, 3, 1}, {120, 3, 1}, {121, 3, 0}, {127, 3, 0}, {128, 3, 0}, {129, 4, 0}, {120, 5, 1}};
    for (const auto& c : cases) {
        // 7 is no valid bit, so a read that wrote nothing would show.
        uint8_t v = 7;
        tiles.GetPixel(&v, c.x, c.y);
        EXPECT_EQ(v, c.bit) << c.x << "," << c.y;
    }
    // The source's last column lands at x = 130, past the image, which keeps its size.
    EXPECT_EQ(tiles.Width(), 130);
}

TEST(TiledPlainCopy, CopyTileAllocated)
{
    CImageTile32 src, dst;
    src.Resize(300, 200);
    dst.Resize(300, 200);
    src.SetPixel(5, 5, 0xFF112233);
    src.SetTileValue(1, 0, 0x40000000);
    // The three source tiles are one with pixels, one uniform and one empty; each must end up
    // allocated here.
    ASSERT_TRUE(dst.CopyTileAllocated(0, 0, src));
    ASSERT_TRUE(dst.CopyTileAllocated(1, 0, src));
    ASSERT_TRUE(dst.CopyTileAllocated(2, 1, src));
    ASSERT_NE(dst.GetTile(0, 0), nullptr);
    ASSERT_NE(dst.GetTile(1, 0), nullptr);
    ASSERT_NE(dst.GetTile(2, 1), nullptr);
    uint32_t v = 0;
    dst.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0xFF112233u);
    dst.GetPixel(&v, 200, 100);
    EXPECT_EQ(v, 0x40000000u);
    dst.GetPixel(&v, 299, 199);
    EXPECT_EQ(v, 0u);
    // Outside this grid nothing happens; outside src's grid src's default value fills the tile.
    EXPECT_TRUE(dst.CopyTileAllocated(3, 0, src));
    CImageTile32 small;
    small.Resize(10, 10);
    small.SetDefaultValue(0x11111111);
    // A 10 x 10 image has only tile (0, 0), so (2, 0) lies outside its grid.
    ASSERT_TRUE(dst.CopyTileAllocated(2, 0, small));
    dst.GetPixel(&v, 260, 0);
    EXPECT_EQ(v, 0x11111111u);
}
