/*
 * Checks how colour is picked up from under a brush: averages over a disc or a set of points, the
 * soft tip's value tables, and the running colour that a stroke carries along. Expected values are
 * worked out by hand or rebuilt from the same span list that the averages are described by. Disc
 * averages leave out pixels beyond the image, while point averages count them as transparent. The
 * pickup object keeps its state from call to call, so the order of steps in its test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brush/disc_pickup.h"
#include "brush/pickup_color.h"
#include "brush/tip_profile.h"

using namespace koru;

TEST(DiscPickup, SpanListRows)
{
    const std::vector<TDiscSpanPoint> one = MakeDiscSpanList(1);
    ASSERT_EQ(one.size(), 6u);
    int pixels = 0;
    // Points come in pairs, the first and last pixel of a row, both included, hence the + 1.
    // Radius 1 gives rows of 1, 3 and 1 pixels.
    for (size_t i = 0; i < one.size(); i += 2)
        pixels += one[i + 1].x - one[i].x + 1;
    EXPECT_EQ(pixels, 5);
    EXPECT_EQ(one[0].x, 0);
    EXPECT_EQ(one[2].x, -1);
    EXPECT_EQ(one[3].x, 1);
    // Radius 10 has 2 * 10 + 1 = 21 rows with two points each.
    EXPECT_EQ(MakeDiscSpanList(10).size(), 42u);
}

TEST(DiscPickup, AveragesOverTransparentAndPartlyOutsideDiscs)
{
    CImageTile<CImage32, 128> img;
    ASSERT_TRUE(img.Resize(300, 300));
    EXPECT_EQ(AverageInDisc32(img, 50, 50, 10), 0u) << "transparent";
    EXPECT_FALSE(img.HasTiles()) << "reading allocates nothing";

    img.SetTileValue(0, 0, 0xFFFF0000u);
    EXPECT_EQ(AverageInDisc32(img, 50, 50, 10), 0xFFFF0000u) << "uniform opaque red";

    // Columns from the centre on transparent: the alpha drops to the share of the left part, the colour
    // stays.
    for (int y = 0; y < 128; ++y)
        for (int x = 50; x < 128; ++x)
            img.SetPixel(x, y, 0);
    int left = 0, total = 0;
    const std::vector<TDiscSpanPoint> spans = MakeDiscSpanList(10);
    for (size_t i = 0; i < spans.size(); i += 2) {
        // The cleared columns start at offset 0, so a row starting at -n keeps the n pixels from
        // -n to -1.
        left += -spans[i].x;
        total += spans[i + 1].x - spans[i].x + 1;
    }
    const uint32_t part = AverageInDisc32(img, 50, 50, 10);
    EXPECT_EQ(part & 0x00FFFFFFu, 0xFF0000u);
    // With 21 rows symmetric about the centre column, left is (317 - 21) / 2 = 148, and the alpha
    // is 255 * 148 / 317 = 119 after truncation.
    EXPECT_EQ(part >> 24, uint32_t(255 * left / total));
    EXPECT_EQ(total, 317);

    // Partly outside: only the pixels inside count.
    EXPECT_EQ(AverageInDisc32(img, 0, 0, 5), 0xFFFF0000u);
    // A disc wholly outside and a disc of radius 0 both yield 0.
    EXPECT_EQ(AverageInDisc32(img, -20, -20, 5), 0u);
    EXPECT_EQ(AverageInDisc32(img, 10, 10, 0), 0u);

    CImageTile<CImage16, 128> mono;
    ASSERT_TRUE(mono.Resize(200, 200));
    EXPECT_FALSE(AnyInDisc16(mono, 100, 100, 30));
    // The pixel is 25 to the right of the centre, between the two radii tried next.
    mono.SetPixel(125, 100, 9);
    EXPECT_TRUE(AnyInDisc16(mono, 100, 100, 30));
    EXPECT_FALSE(AnyInDisc16(mono, 100, 100, 24));
    mono.SetTileValue(1, 1, 1000);  // (128..255, 128..255)
    EXPECT_EQ(AverageInDisc16(mono, 199, 199, 3), 1000u) << "partly outside on a uniform tile";

    CImageTile<CImage64, 128> deep;
    ASSERT_TRUE(deep.Resize(100, 100));
    deep.SetTileValue(0, 0, 0x8000FFFF00000000ull);
    EXPECT_EQ(AverageInDisc64(deep, 99, 0, 4), 0x8000FFFF00000000ull);
    EXPECT_TRUE(AnyInDisc64(deep, 0, 0, 1));
}

TEST(DiscPickup, PointAveragesCountOutsidePointsAsTransparent)
{
    CImageTile<CImage32, 128> img;
    ASSERT_TRUE(img.Resize(64, 64));
    img.SetTileValue(0, 0, 0xFF0000FFu);
    const std::vector<TPointD> in = {{1.5, 2.9}, {3.0, 4.0}};
    EXPECT_EQ(AverageAtPoints32(img, in), 0xFF0000FFu);
    const std::vector<TPointD> withNegative = {{1.5, 2.9}, {-0.5, 3.0}};
    // The outside point adds nothing but still counts in the divisor: 255 / 2 truncates to 127, or
    // 0x7F. The colour is weighted by alpha and stays pure.
    EXPECT_EQ(AverageAtPoints32(img, withNegative), 0x7F0000FFu) << "-0.5 truncates to 0 but lies outside";
    EXPECT_EQ(AverageAtPoints32(img, {}), 0u);

    CImageTile<CImage8, 128> grey;
    ASSERT_TRUE(grey.Resize(64, 64));
    grey.SetTileValue(0, 0, 200);
    // x = 70 is past the width of 64, so the result is (200 + 0) / 2 = 100.
    EXPECT_EQ(AverageAtPoints8(grey, {{1, 1}, {70, 1}}), 100);

    // Size 8 gives 17 x 17 = 289 points, row by row, from 4 below to 4 above the centre on both
    // axes, half a pixel apart.
    const std::vector<TPointD> grid = MakePickupGrid({10, 20}, 8);
    ASSERT_EQ(grid.size(), 289u);
    EXPECT_EQ(grid[0].x, 6);
    EXPECT_EQ(grid[0].y, 16);
    EXPECT_EQ(grid[16].x, 14);
    EXPECT_EQ(grid[288].y, 24);
}

TEST(TipProfile, ValuesAndTables)
{
    EXPECT_DOUBLE_EQ(SoftTipValue(0.0, 1.0), 1.0);
    EXPECT_NEAR(SoftTipValue(0.9, 1.0), std::exp(-0.81 / 0.1458) * 0.1 * 10, 1e-12);
    EXPECT_NEAR(SoftTipValue(0.9, 1.0), 0.00387, 1e-5);
    EXPECT_DOUBLE_EQ(SoftTipValue(1.0, 1.0), 0.0);
    // The power acts on u before the squaring: (0.5 * 0.5) squared is 0.0625.
    EXPECT_NEAR(SoftTipValue(0.5, 2.0), std::exp(-0.0625 / 0.1458), 1e-12);

    TTipProfile p;
    ASSERT_TRUE(p.Build(0.1, 255, 0, 1.0));
    EXPECT_EQ(p.tableSize, 21) << "r = 0.25: (0.25 + 5) x 4";
    EXPECT_EQ(p.table[0], 255u);
    EXPECT_EQ(p.table[1], 0u) << "e = 1: entry 1 is the edge";
    EXPECT_EQ(p.radius, 1.0);
    EXPECT_EQ(p.intRadiusSq, 1);

    // Tables are indexed by squared distance: entry i stands for u = sqrt(i / tableScale). Here
    // entry 10 of 40 has u squared = 0.25, and entry 40 is the rim. The size is (10 + 5) * 4 = 60,
    // and the entries past the rim are zero.
    ASSERT_TRUE(p.Build(10.0, 65535, 1, 1.0));
    EXPECT_EQ(p.tableScale, 40);
    EXPECT_EQ(p.tableSize, 60);
    EXPECT_EQ(p.table[0], 65535u);
    EXPECT_EQ(p.table[10], uint64_t(65535 * std::exp(0.25 / -0.22217778)));
    for (int i = 40; i < 60; ++i)
        EXPECT_EQ(p.table[i], 0u) << i;
    for (int i = 1; i < 60; ++i)
        EXPECT_LE(p.table[i], p.table[i - 1]);
    EXPECT_EQ(p.intRadiusSq, 100);

    ASSERT_TRUE(p.Build(4.0, 100, 7, 1.0));
    EXPECT_EQ(p.table[4], 50u) << "other shapes use u itself: sqrt(4 / 16)";
    EXPECT_EQ(p.table[16], 100u);

    EXPECT_EQ(MakeTipTable(std::nan(""), 255, 0, 1.0), nullptr);
    EXPECT_FALSE(p.Build(1e12, 255, 0, 1.0));
    // A failed build leaves no table behind, not even the one from the successful build before it.
    EXPECT_EQ(p.table, nullptr);
    p.Reset();
    EXPECT_EQ(p.intRadius, 1);
}

TEST(PickupColor, StartValuesMixAndPixels)
{
    TPickupColor pc;
    // An empty average keeps the stroke colour; an opaque one at factor 1 replaces it.
    pc.SetFromAverage32(0x00000000u, 0xFF102030u, 1.0, 1.0);
    EXPECT_EQ(pc.ToPixel32(), 0xFF102030u);
    pc.SetFromAverage32(0xFF80C0E0u, 0xFF102030u, 1.0, 0.5);
    // The amount becomes the alpha: 255 * 0.5 truncates to 0x7F, while the colour is kept
    // unscaled.
    EXPECT_EQ(pc.ToPixel32(), 0x7F80C0E0u);
    pc.SetFromAverage32(0xFF80C0E0u, 0xFF000000u, 0.5, 1.0);
    EXPECT_DOUBLE_EQ(pc.c0, 64.0);

    // Mix: opaque samples fully mixed in, then a quarter refilled toward the stroke colour.
    pc.SetFromAverage32(0, 0xFF000000u, 1.0, 1.0);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // White replaces the black fully, then a quarter goes back to black: 255 * 0.75 = 191.25. The
    // amount falls from 1 by 0.3.
    pc.Mix32(white, 1.0, 0.25, 0.3);
    EXPECT_DOUBLE_EQ(pc.c1, 191.25);
    EXPECT_DOUBLE_EQ(pc.amount, 0.7);
    const uint32_t clear[4] = {0, 0, 0, 0};
    pc.Mix32(clear, 1.0, 0.0, 5.0);
    EXPECT_DOUBLE_EQ(pc.c1, 191.25) << "transparent samples weigh nothing";
    // Taking 5 from 0.7 stops at 0 instead of going negative.
    EXPECT_DOUBLE_EQ(pc.amount, 0.0);

    pc.SetFromAverage64(0xFFFF000000000000ull, 0xFFFF00000000FFFFull, 1.0, 1.0);
    EXPECT_EQ(pc.ToPixel64(), 0xFFFF000000000000ull);

    // 8 bits: the inverted grey of the colour.
    pc.SetFromAverage8(0, 0xFF303030u, 0.0, 1.0);
    // 0x30 is 48, and 255 - 48 = 207. The average has factor 0, so the stroke colour alone counts.
    EXPECT_DOUBLE_EQ(pc.c0, 207.0);
    EXPECT_EQ(pc.stroke8[2], 207);
    const uint8_t s8[4] = {100, 100, 100, 100};
    pc.Mix8(s8, 0.5, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(pc.c0, 153.5);
    // The mix gives (207 + 100) / 2 = 153.5, and half the amount is left: 153.5 * 0.5 = 76.75,
    // truncated.
    EXPECT_EQ(pc.ToPixel8(), 76);
}
