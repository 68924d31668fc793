// The tiled fill and the allocation of every tile: the rectangle is clipped, a fill with 0 allocates
// nothing, only the tiles the rectangle touches are made, and allocating all tiles keeps every pixel.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

namespace {

uint32_t TiledFillAt(const koru::CImageTile32& img, int x, int y)
{
    const koru::CImage32* tile = img.GetTile(x >> 7, y >> 7);
    return tile ? tile->RowAddress(y & 127)[x & 127] : img.UniformValue(x >> 7, y >> 7);
}

TEST(TiledFillHelpers, FillRectClipsAndAllocatesOnlyWhatItTouches)
{
    struct Case {
        int x, y, w, h;
        uint32_t colour;
        bool result;
        int tiles;             // allocated afterwards
        int inX, inY;          // a pixel that must hold the colour (-1: none)
        int outX, outY;        // a pixel that must stay 0
    };
    const Case cases[] = {
        {300, 10, 20, 20, 0xFF112233u, false, 0, -1, -1, 0, 0},       // wholly outside
        {-10, -10, 5, 5, 0xFF112233u, false, 0, -1, -1, 0, 0},
        {0, 0, 300, 200, 0u, true, 0, -1, -1, 10, 10},                 // 0 over empty tiles
        {0, 0, 64, 64, 0xFF112233u, true, 1, 63, 63, 64, 0},
        {250, 120, 100, 100, 0xFF445566u, true, 2, 255, 159, 249, 120}, // partly outside: tiles (1,0), (1,1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        koru::CImageTile32 img;
        ASSERT_TRUE(img.Resize(256, 160));
        EXPECT_EQ(img.FillRect(c.x, c.y, c.w, c.h, c.colour), c.result);
        int tiles = 0;
        for (int i = 0; i < img.TileCount(); ++i)
            tiles += img.Tiles()[i] != nullptr;
        EXPECT_EQ(tiles, c.tiles);
        if (c.inX >= 0) {
            EXPECT_EQ(TiledFillAt(img, c.inX, c.inY), c.colour);
        }
        EXPECT_EQ(TiledFillAt(img, c.outX, c.outY), 0u);
    }
}

TEST(TiledFillHelpers, AllocateAllTilesKeepsEveryPixel)
{
    koru::CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 140));  // 3 x 2 tiles, the last ones partial
    img.SetTileValue(1, 0, 0x80FF0000u);
    img.SetTileValue(2, 1, 0xFF00FF00u);
    img.SetPixel(5, 5, 0xFF0000FFu);
    const koru::CImage32* kept = img.GetTile(0, 0);
    img.AllocateAllTiles();
    for (int i = 0; i < img.TileCount(); ++i)
        ASSERT_NE(img.Tiles()[i], nullptr) << i;
    EXPECT_EQ(img.GetTile(0, 0), kept) << "an allocated tile stays as it is";
    EXPECT_EQ(TiledFillAt(img, 5, 5), 0xFF0000FFu);
    EXPECT_EQ(TiledFillAt(img, 6, 5), 0u);
    EXPECT_EQ(TiledFillAt(img, 130, 127), 0x80FF0000u);
    EXPECT_EQ(TiledFillAt(img, 299, 139), 0xFF00FF00u);
    EXPECT_EQ(TiledFillAt(img, 0, 139), 0u);

    koru::CImageTile32 empty;  // as constructed: 0 x 0, no grid, no row buffers, default 0
    empty.AllocateAllTiles();
    EXPECT_EQ(empty.TileCount(), 0);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_EQ(empty.RowBufferCount(), 0);
    EXPECT_EQ(empty.DefaultValue(), 0u);
}

}  // namespace
