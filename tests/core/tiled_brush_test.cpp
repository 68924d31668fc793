#include <gtest/gtest.h>

#include <cstdint>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

template <class TT>
typename TT::Value TiledBrushAt(const TT& img, int x, int y)
{
    typename TT::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

TEST(TiledBrushWrites, MaxPixelScaled16)
{
    CImageTile16 img;
    ASSERT_TRUE(img.Resize(129, 129));
    img.SetTileValue(0, 0, 30000);
    const struct {
        int x, y;
        uint16_t value, coverage, before, after;
        bool tile;  // tile (x / 128, y / 128) allocated afterwards
    } cases[] = {
        {5, 5, 65535, 40000, 30000, 40000, true},                           // raised above the uniform value
        {6, 5, 40000, 32768, 30000, 30000, true},                           // below the pixel: kept
        {128, 128, 50000, 65535, 0, 50000, true},                           // last pixel, its own tile
        {128, 5, 1000, 0, 0, 0, false},                                     // v = 0 leaves 0: no tile
        {-1, 5, 65535, 65535, 0, 0, false},                                 // outside
        {5, 129, 65535, 65535, 0, 0, false},
    };
    for (const auto& c : cases) {
        const bool inside = c.x >= 0 && c.y >= 0 && c.x < 129 && c.y < 129;
        if (inside) {
            ASSERT_EQ(TiledBrushAt(img, c.x, c.y), c.before) << c.x << "," << c.y;
        }
        img.MaxPixelScaled(c.x, c.y, c.value, c.coverage);
        EXPECT_EQ(TiledBrushAt(img, c.x, c.y), c.after) << c.x << "," << c.y;
        if (inside) {
            EXPECT_EQ(img.GetTile(c.x >> 7, c.y >> 7) != nullptr, c.tile) << c.x << "," << c.y;
        }
    }
    // A value at or below the uniform value creates no tile.
    CImageTile16 flat;
    ASSERT_TRUE(flat.Resize(64, 64));
    flat.SetTileValue(0, 0, 40000);
    flat.MaxPixelScaled(3, 3, 50000, 40000);  // R16 = 30518
    flat.MaxPixelScaled(3, 3, 40000, 65535);
    EXPECT_FALSE(flat.HasTiles());
    // A tile that cannot be created drops the write.
    FailTileAllocationsForTest(1);
    flat.MaxPixelScaled(3, 3, 65535, 65535);
    FailTileAllocationsForTest(0);
    EXPECT_EQ(TiledBrushAt(flat, 3, 3), 40000);
}

TEST(TiledBrushWrites, MaxAlphaBlendPixel64)
{
    const uint64_t white = ~0ull, red = 0xFFFF'FFFF'0000'0000ull, halfBlue = 0x8000'0000'0000'FFFFull;
    const struct {
        uint64_t uniform, colour;
        uint16_t coverage;
    } cases[] = {
        {0, halfBlue, 65535},          // onto transparent: the colour with its alpha
        {0, halfBlue, 20000},
        {white, red, 32768},           // opaque onto opaque: colour mixed in, alpha kept
        {0x4000'1000'2000'3000ull, halfBlue, 65535},  // alpha raised
        {0xC000'1000'2000'3000ull, halfBlue, 65535},  // colour mixed, alpha kept
    };
    for (const auto& c : cases) {
        CImageTile64 img;
        ASSERT_TRUE(img.Resize(129, 129));
        img.SetTileValue(1, 1, c.uniform);
        img.MaxAlphaBlendPixel(128, 128, c.colour, c.coverage);
        CImage64 one(1, 1);
        one.SetPixel(0, 0, c.uniform);
        one.MaxAlphaBlendPixel(0, 0, c.colour, c.coverage);
        uint64_t expected;
        one.GetPixel(&expected, 0, 0);
        EXPECT_EQ(TiledBrushAt(img, 128, 128), expected) << std::hex << c.uniform << " " << c.colour;
        // A colour below the uniform value still changes it (red into white): a tile is made.
        EXPECT_EQ(img.GetTile(1, 1) != nullptr, expected != c.uniform);
        EXPECT_EQ(img.GetTile(0, 0), nullptr);
    }
    // Nothing outside; coverage 0 onto an opaque uniform tile creates nothing.
    CImageTile64 img;
    ASSERT_TRUE(img.Resize(10, 10));
    img.SetTileValue(0, 0, white);
    img.MaxAlphaBlendPixel(10, 0, red, 65535);
    img.MaxAlphaBlendPixel(0, -1, red, 65535);
    img.MaxAlphaBlendPixel(2, 2, red, 0);
    EXPECT_FALSE(img.HasTiles());
}

}  // namespace
