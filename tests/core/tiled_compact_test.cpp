#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

constexpr uint64_t kCompactOpaque64 = 0xFFFF000000000000ull;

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

namespace {

// One compaction case: tile (1, 0) of a 300 x 130 image filled with fill, pixel (130, 5) then set to spot
// when given; only that tile is compacted (the rectangle lies inside it), its neighbours stay allocated.
struct TCompactCase {
    int bits;
    uint64_t fill;
    bool hasSpot;
    uint64_t spot;
    bool freed;
    uint64_t uniform;    // when freed
    uint64_t spotAfter;  // pixel (130, 5) afterwards
    uint64_t restAfter;  // pixel (200, 100) afterwards
};

template <class TT>
void RunCompactCase(const TCompactCase& c)
{
    using V = typename TT::Value;
    TT img;
    ASSERT_TRUE(img.Resize(300, 130));
    img.TileAllocChecked(1, 0)->Fill(V(c.fill));
    img.TileAllocChecked(0, 0)->Fill(V(c.fill));
    img.TileAllocChecked(2, 1)->Fill(V(c.fill));
    if (c.hasSpot)
        img.SetPixel(130, 5, V(c.spot));
    img.CompactTiles(TRect(129, 3, 60, 60));
    const std::string what = std::to_string(c.bits) + " bits, fill " + std::to_string(c.fill);
    EXPECT_EQ(img.GetTile(1, 0) == nullptr, c.freed) << what;
    EXPECT_NE(img.GetTile(0, 0), nullptr) << what;
    EXPECT_NE(img.GetTile(2, 1), nullptr) << what;
    if (c.freed) {
        EXPECT_EQ(uint64_t(img.UniformValue(1, 0)), c.uniform) << what;
    }
    V v;
    img.GetPixel(&v, 130, 5);
    EXPECT_EQ(uint64_t(v), c.spotAfter) << what;
    img.GetPixel(&v, 200, 100);
    EXPECT_EQ(uint64_t(v), c.restAfter) << what;
}

}  // namespace

TEST(TiledCompact, TableOverTheFiveFormats)
{
    const TCompactCase cases[] = {
        {1, 1, false, 0, true, 1, 1, 1},
        {1, 1, true, 0, false, 0, 0, 1},
        {8, 7, false, 0, true, 7, 7, 7},
        {8, 7, true, 0, false, 0, 0, 7},
        {16, 0xABCD, false, 0, true, 0xABCD, 0xABCD, 0xABCD},
        {16, 0xABCD, true, 0, false, 0, 0, 0xABCD},
        // Colours: a uniform transparent colour becomes 0, a translucent one stays itself; a tile that stays
        // has its transparent pixels set to 0 and keeps the others.
        {32, 0x00FF0000, false, 0, true, 0, 0, 0},
        {32, 0x80FF0000, false, 0, true, 0x80FF0000, 0x80FF0000, 0x80FF0000},
        {32, 0xFF102030, true, 0x00123456, false, 0, 0, 0xFF102030},
        {64, 0x0000FFFF00000000ull, false, 0, true, 0, 0, 0},
        {64, 0x0001FFFF00000000ull, false, 0, true, 0x0001FFFF00000000ull, 0x0001FFFF00000000ull,
         0x0001FFFF00000000ull},
        {64, 0xFFFF123456789ABCull, true, 0x0000111122223333ull, false, 0, 0, 0xFFFF123456789ABCull},
    };
    for (const TCompactCase& c : cases) {
        switch (c.bits) {
        case 1: RunCompactCase<CImageTile1>(c); break;
        case 8: RunCompactCase<CImageTile8>(c); break;
        case 16: RunCompactCase<CImageTile16>(c); break;
        case 32: RunCompactCase<CImageTile32>(c); break;
        default: RunCompactCase<CImageTile64>(c); break;
        }
    }
    // The whole-image form compacts every tile.
    CImageTile64 all;
    ASSERT_TRUE(all.Resize(300, 130));
    all.TileAllocChecked(0, 0)->Fill(0x0000FFFFFFFFFFFFull);
    all.TileAllocChecked(2, 1)->Fill(kCompactOpaque64);
    all.CompactAllTiles();
    EXPECT_EQ(CountTiles(all), 0);
    EXPECT_EQ(all.UniformValue(0, 0), 0u);
    EXPECT_EQ(all.UniformValue(2, 1), kCompactOpaque64);
}

TEST(TiledHousekeeping, UsedBoundsTileCopiesUniformTilesAndRowData)
{
    // Used bounds: whole tiles, the partial last column cut to the width; a non-zero uniform value counts.
    CImageTile64 map;
    ASSERT_TRUE(map.Resize(300, 300));
    EXPECT_TRUE(GetUsedTileBounds(map).IsEmpty());
    map.SetPixel(299, 140, kCompactOpaque64);
    EXPECT_EQ(GetUsedTileBounds(map), TRect(256, 128, 44, 128));
    map.SetTileUniform(0, 0, 1);
    EXPECT_EQ(GetUsedTileBounds(map), TRect(0, 0, 300, 256));
    // SetTileUniform frees the tile; positions outside the grid change nothing.
    map.SetTileUniform(2, 1, 5);
    EXPECT_EQ(map.GetTile(2, 1), nullptr);
    EXPECT_EQ(map.UniformValue(2, 1), 5u);
    map.SetTileUniform(3, 0, 7);
    map.SetTileUniform(-1, 0, 7);
    EXPECT_EQ(GetUsedTileBounds(map), TRect(0, 0, 300, 256));

    // Tile copies of a rectangle: allocated source tiles are copied, unallocated ones give their uniform
    // value; tiles the rectangle does not touch stay; nothing for an empty rectangle or another size.
    CImageTile16 src, dst, other;
    ASSERT_TRUE(src.Resize(300, 130));
    ASSERT_TRUE(dst.Resize(300, 130));
    ASSERT_TRUE(other.Resize(301, 130));
    src.SetPixel(10, 10, 4321);
    src.SetTileUniform(1, 0, 99);
    dst.SetPixel(140, 0, 1);
    dst.SetPixel(290, 0, 2);
    dst.CopyTilesFrom(src, TRect());
    dst.CopyTilesFrom(other, TRect(0, 0, 300, 130));
    EXPECT_EQ(CountTiles(dst), 2);
    dst.CopyTilesFrom(src, TRect(100, 50, 30, 1));
    uint16_t v;
    dst.GetPixel(&v, 10, 10);
    EXPECT_EQ(v, 4321);
    EXPECT_NE(dst.GetTile(0, 0), src.GetTile(0, 0)) << "a copy, not the source's tile";
    EXPECT_EQ(dst.GetTile(1, 0), nullptr);
    EXPECT_EQ(dst.UniformValue(1, 0), 99);
    dst.GetPixel(&v, 290, 0);
    EXPECT_EQ(v, 2);

    // Row data: a span that ends exactly at a tile border also looks at the next tile; a full-width span
    // looks at the whole tile row; rows outside give false.
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    mask.SetPixel(130, 5, 255);
    struct RowCase {
        int x, y, w;
        bool data;
    };
    const RowCase rows[] = {
        {0, 5, 128, true}, {0, 5, 127, false}, {0, 5, 300, true}, {0, 130, 300, false},
        {200, 5, 50, true}, {256, 5, 44, false}, {0, -1, 300, false}, {0, 200, 128, false},
        {-500, 5, 400, false}, {-50, 5, 500, true},
    };
    for (const RowCase& r : rows)
        EXPECT_EQ(mask.HasDataInRow(r.x, r.y, r.w), r.data) << r.x << "," << r.y << " " << r.w;
    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(300, 200));
    bits.SetTileUniform(2, 1, 1);
    EXPECT_TRUE(bits.HasDataInRow(0, 150, 300));
    EXPECT_TRUE(bits.HasDataInRow(250, 150, 6));
    EXPECT_FALSE(bits.HasDataInRow(0, 150, 255));
}
