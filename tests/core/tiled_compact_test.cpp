#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

template <class TT>
int CountTiles(const TT& img)
{
    int n = 0;
    for (int i = 0; i < img.TileCount(); ++i)
        n += img.Tiles()[i] != nullptr;
    return n;
}

}  // namespace

TEST(TiledCompact, RectangleCompactsExactlyTheTilesItTouches)
{
    struct Case {
        TRect rect;
        int freed;  // of the 4 x 3 uniform tiles
    };
    const Case cases[] = {
        {TRect(10, 10, 5, 5), 1},       {TRect(0, 0, 128, 128), 1},    {TRect(127, 127, 2, 2), 4},
        {TRect(-50, -50, 100, 100), 1}, {TRect(300, 200, 500, 500), 4}, {TRect(0, 0, 0, 0), 0},
        {TRect(-500, 0, 10, 10), 0},    {TRect(0, 0, 1000, 1000), 12},
    };
    for (const Case& c : cases) {
        CImageTile8 img;
        ASSERT_TRUE(img.Resize(500, 300));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                img.TileAllocChecked(col, row)->Fill(uint8_t(col + 4 * row + 1));
        img.CompactTiles(c.rect);
        EXPECT_EQ(12 - CountTiles(img), c.freed) << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;
        uint8_t v;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                img.GetPixel(&v, col * 128 + 5, row * 128 + 5);
                EXPECT_EQ(v, col + 4 * row + 1) << "pixels keep their values";
            }
    }
}

TEST(TiledCompact, PerFormatRules)
{
    // 32 bits: a uniform transparent colour becomes 0; a tile that stays has its transparent pixels cleared.
    CImageTile32 c32;
    ASSERT_TRUE(c32.Resize(256, 128));
    c32.TileAllocChecked(0, 0)->Fill(0x00FF0000);
    c32.TileAllocChecked(1, 0)->Fill(0x80FF0000);
    c32.CompactTiles(0, 0, 256, 128);
    EXPECT_EQ(CountTiles(c32), 0);
    EXPECT_EQ(c32.UniformValue(0, 0), 0u);
    EXPECT_EQ(c32.UniformValue(1, 0), 0x80FF0000u);
    c32.SetPixel(3, 3, 0x00123456);
    c32.SetPixel(4, 3, 0xFF123456);
    c32.CompactTiles(TRect(0, 0, 1, 1));
    uint32_t p;
    c32.GetPixel(&p, 3, 3);
    EXPECT_EQ(p, 0u);
    c32.GetPixel(&p, 4, 3);
    EXPECT_EQ(p, 0xFF123456u);

    CImageTile64 c64;
    ASSERT_TRUE(c64.Resize(128, 128));
    c64.TileAllocChecked(0, 0)->Fill(0x0000FFFF00000000ull);
    c64.CompactTiles(0, 0, 1, 1);
    EXPECT_EQ(CountTiles(c64), 0);
    EXPECT_EQ(c64.UniformValue(0, 0), 0u);

    // 1 and 16 bits keep the value itself.
    CImageTile1 c1;
    ASSERT_TRUE(c1.Resize(200, 200));
    c1.TileAllocChecked(1, 1)->Fill(1);
    c1.TileAllocChecked(0, 0)->Fill(1);
    c1.SetPixel(0, 0, 0);
    c1.CompactAllTiles();
    EXPECT_EQ(CountTiles(c1), 1);
    EXPECT_EQ(c1.UniformValue(1, 1), 1);

    CImageTile16 c16;
    ASSERT_TRUE(c16.Resize(128, 128));
    c16.TileAllocChecked(0, 0)->Fill(0xABCD);
    EXPECT_TRUE(c16.CompactTile(0, 0));
    EXPECT_FALSE(c16.CompactTile(0, 0)) << "nothing left to free";
    EXPECT_FALSE(c16.CompactTile(5, 0));
    EXPECT_EQ(c16.UniformValue(0, 0), 0xABCD);

    // Optimize is the whole-image compaction.
    CImageTile32 o;
    ASSERT_TRUE(o.Resize(128, 128));
    o.TileAllocChecked(0, 0)->Fill(0x00ABCDEF);
    o.Optimize();
    EXPECT_EQ(CountTiles(o), 0);
    EXPECT_EQ(o.UniformValue(0, 0), 0u);
}
