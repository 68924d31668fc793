/*
 * Builds repeating pattern tiles and checks them against fixed numbers: the width and height for a
 * given kind and size, the colour at chosen points, and the direction vectors of the sayagata
 * lattice. The pixel checks ask for exact colours, so a probe must lie clear of antialiased edges,
 * where the two colours could mix. BuildWagaraPattern fills the tile passed in and returns false
 * for a kind it refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "filters/traditional_patterns.h"

using koru::CImageTile32;

namespace {

// Both colours are opaque, differ from each other and are not 0, so a probe can tell foreground,
// background and a transparent pixel apart.
constexpr uint32_t kFg = 0xFF102030u;
constexpr uint32_t kBg = 0xFFF0F0F0u;

uint32_t PatternAt(const CImageTile32& t, int x, int y)
{
    uint32_t c = 0;
    t.GetPixel(&c, x, y);
    return c;
}

}  // namespace

TEST(TraditionalPatterns, TileSizes)
{
    struct Case {
        int kind, size, w, h;
    };
    // Sizes with a factor of sqrt(3) lose their fraction: the height of 173 is 100 x 1.732 = 173.2
    // cut down, and the width of 346 is 346.4 cut down. At the odd size 37 a half is 18, and the
    // first Yagasuri height is six halves, 108 rather than 111.
    const Case cases[] = {
        {kPatternSeigaiha, 100, 200, 100},      {kPatternHishiSeigaiha, 100, 200, 100},
        {kPatternSippou, 100, 100, 100},        {kPatternSippou2, 100, 100, 100},
        {kPatternSankiKuzushi, 100, 200, 200},  {kPatternYagasuri, 100, 220, 300},
        {kPatternYagasuri2, 100, 220, 400},     {kPatternUroko, 100, 100, 173},
        {kPatternHoundsTooth, 100, 200, 200},   {kPatternPolkaDot, 100, 100, 100},
        {kPatternSuriBitta, 100, 100, 100},     {kPatternKikkou, 100, 172, 300},
        {kPatternCheckerBoard, 100, 200, 200},  {kPatternAsanoha, 100, 346, 200},
        {kPatternTatewaku, 100, 100, 250},      {kPatternHundouTsunagi, 100, 100, 100},
        {kPatternSayagata, 100, 217, 250},      {kPatternVerticalStripes, 100, 100, 100},
        {kPatternHorizontalStripes, 100, 100, 100},
        // Odd sizes: the halves and the rounding of the lattice.
        {kPatternYagasuri, 37, 78, 108},        {kPatternYagasuri2, 37, 78, 144},
        {kPatternSayagata, 37, 80, 92},         {kPatternSeigaiha, 37, 74, 37},
    };
    for (const Case& c : cases) {
        CImageTile32 tile;
        ASSERT_TRUE(BuildWagaraPattern(tile, c.kind, c.size, kFg, kBg, 50, false)) << c.kind;
        EXPECT_EQ(tile.Width(), c.w) << c.kind << " at " << c.size;
        EXPECT_EQ(tile.Height(), c.h) << c.kind << " at " << c.size;
    }
    CImageTile32 tile;
    // kPatternCount and -1 are refused by the return value, not by an assertion or a fallback
    // pattern.
    EXPECT_FALSE(BuildWagaraPattern(tile, kPatternCount, 100, kFg, kBg, 50, false));
    EXPECT_FALSE(BuildWagaraPattern(tile, -1, 100, kFg, kBg, 50, false));
}

TEST(TraditionalPatterns, PixelsAtFixedPoints)
{
    struct Probe {
        int x, y;
        bool fg;
    };
    struct Case {
        const char* name;
        int kind, size, density;
        // Give six probes in each row: missing ones would be zero-filled and silently test (0, 0)
        // for the background.
        Probe probes[6];
    };
    // Size 10 gives checker squares of 10 pixels in a 20 pixel tile, and stripes of 5 foreground
    // then 5 background pixels. The polka dot tile has dots on its corners too: (2, 2) is about
    // 2.8 from one and so drawn, while (107, 100) is 7 from the middle, outside the radius of 5.
    const Case cases[] = {
        {"checker", kPatternCheckerBoard, 10, 0, {{0, 0, true}, {10, 0, false}, {19, 19, true}, {9, 10, false}, {9, 9, true}, {0, 19, false}}},
        {"vertical", kPatternVerticalStripes, 10, 0, {{4, 0, true}, {5, 0, false}, {0, 9, true}, {9, 9, false}, {4, 9, true}, {5, 5, false}}},
        {"horizontal", kPatternHorizontalStripes, 10, 0, {{0, 4, true}, {0, 5, false}, {9, 0, true}, {9, 9, false}, {5, 4, true}, {5, 5, false}}},
        // Integer bars 21 x 3 at 1, 7, 13 and 19 even with antialiasing, as the size is a multiple of 8.
        {"sanki kuzushi", kPatternSankiKuzushi, 24, 0, {{1, 1, true}, {21, 3, true}, {22, 1, false}, {1, 4, false}, {1, 19, true}, {25, 1, true}}},
        // Odd size: rings centred on (0, 36) among others; its core is empty, its outer ring drawn.
        {"seigaiha", kPatternSeigaiha, 37, 0, {{0, 35, false}, {0, 2, true}, {1, 34, false}, {0, 3, true}, {2, 35, false}, {1, 2, true}}},
        // Density 0 draws at the density of 5: a dot of radius 5 at the middle of a 200 tile.
        {"polka dot", kPatternPolkaDot, 200, 0, {{100, 100, true}, {103, 100, true}, {107, 100, false}, {100, 93, false}, {2, 2, true}, {50, 50, false}}},
        {"hound's tooth", kPatternHoundsTooth, 10, 0, {{5, 15, true}, {15, 5, false}, {1, 11, true}, {18, 2, false}, {6, 1, true}, {18, 13, true}}},
    };
    for (const Case& c : cases) {
        CImageTile32 tile;
        ASSERT_TRUE(BuildWagaraPattern(tile, c.kind, c.size, kFg, kBg, c.density, false)) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(PatternAt(tile, p.x, p.y), p.fg ? kFg : kBg) << c.name << " at " << p.x << "," << p.y;
    }
    // Density 100 gives dots of radius a / 2, which meet at the tile's middle row.
    CImageTile32 dots;
    BuildWagaraPattern(dots, kPatternPolkaDot, 100, kFg, kBg, 100, false);
    // Both points lie inside the radius 50 dot centred on (50, 50): this one is about 35 from the
    // centre, the next 48.
    EXPECT_EQ(PatternAt(dots, 25, 25), kFg);
    EXPECT_EQ(PatternAt(dots, 2, 50), kFg);
    // A transparent ground leaves 0 wherever the pattern does not reach.
    CImageTile32 clear;
    BuildWagaraPattern(clear, kPatternCheckerBoard, 10, kFg, kBg, 0, true);
    // This is a background square, and it reads 0 although kBg was passed: the last argument
    // overrides the ground colour.
    EXPECT_EQ(PatternAt(clear, 10, 0), 0u);
    EXPECT_EQ(PatternAt(clear, 0, 0), kFg);
}

TEST(TraditionalPatterns, SayagataLattice)
{
    TPointD d[4];
    // The array needs room for four vectors. Each has the length passed in, 8, at 30 degrees to
    // the x axis: 6.93 across and 4 up or down, as 48 + 16 = 64.
    GetSayagataDirections(8.0, d);
    const double r3 = std::sqrt(3.0) / 2.0;
    EXPECT_NEAR(d[0].x, 8.0 * r3, 1e-12);
    EXPECT_NEAR(d[0].y, -4.0, 1e-12);
    EXPECT_NEAR(d[1].x, 8.0 * r3, 1e-12);
    EXPECT_NEAR(d[1].y, 4.0, 1e-12);
    // The second pair is the first reversed, in the same order, so direction k + 2 is the opposite
    // of k.
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(d[k + 2].x, -d[k].x, 1e-12);
        EXPECT_NEAR(d[k + 2].y, -d[k].y, 1e-12);
    }
}
