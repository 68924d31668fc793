/*
 * Checks that GetPixelRef returns an address inside an allocated tile, and otherwise null with the
 * pixel's value written through its last argument.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

using namespace koru;

TEST(TiledPixelRef, PointsIntoAllocatedTilesAndGivesTheUniformValue)
{
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 200));
    img.SetPixel(130, 5, 0xFF123456);
    img.SetTileValue(0, 1, 0x80FFFFFF);
    uint32_t u = 1;
    const uint32_t* p = img.GetPixelRef(130, 5, &u);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0xFF123456u);
    EXPECT_EQ(p, img.GetTile(1, 0)->PixelAt(2, 5));
    // Row 150 falls in tile (0, 1), which has only its uniform value.
    EXPECT_EQ(img.GetPixelRef(10, 150, &u), nullptr);
    EXPECT_EQ(u, 0x80FFFFFFu);
    for (const auto& xy : {std::pair<int, int>{-1, 0}, {0, -1}, {300, 0}, {0, 200}}) {
        u = 1;
        EXPECT_EQ(img.GetPixelRef(xy.first, xy.second, &u), nullptr);
        EXPECT_EQ(u, 0u);
    }

    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(200, 10));
    bits.SetPixel(137, 2, 1);
    uint8_t b = 0;
    const uint8_t* byte = bits.GetPixelRef(137, 2, &b);
    ASSERT_NE(byte, nullptr);
    // 137 - 128 = 9 gives bit 1, counted from the low end, so the byte is 2.
    EXPECT_EQ(*byte, 1 << (9 % 8)) << "the byte holding pixel 9 of the tile row";
}
