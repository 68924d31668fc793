/*
 * Checks which brush kinds may paint at which colour depth, and that the polygon filler draws
 * areas but no bare lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brush/base/brush_kind.h"
#include "core/image/image.h"
#include "core/raster/poly_fill.h"

TEST(BrushKindAllowsDepth, KindsWithoutAMergeAreRefused)
{
    struct Case {
        int depth;
        std::vector<int> refused;
    };
    const Case cases[] = {
        {1, {2, 7, 8, 9, 12, 14, 15}},
        {8, {}},
        {16, {2, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}},
        {32, {}},
        {64, {4, 7, 11, 13, 16, 17, 18}},  // no row in the 64-bit merge; the script kind passes
    };
    // Runs through every kind, so a kind not listed must be accepted; a new kind below
    // kBrushKindCount is checked without a new row.
    for (const Case& c : cases)
        for (int kind = 0; kind < kBrushKindCount; ++kind) {
            const bool refused =
                std::find(c.refused.begin(), c.refused.end(), kind) != c.refused.end();
            EXPECT_EQ(BrushKindAllowsDepth(kind, c.depth), !refused) << "kind " << kind << " depth " << c.depth;
        }
}

TEST(FillPolylines32, TwoPointPolylinesDrawNothing)
{
    koru::CImage32 img;
    ASSERT_TRUE(img.Resize(16, 16));
    img.Fill(0);
    CPolyFill fill;
    fill.Init(false);
    EXPECT_TRUE(fill.FillPolylines32(img, {{{1, 1}, {10, 10}}, {{2, 8}, {12, 3}}}, 0xFF000000u, 255));
    uint32_t v = 1;
    bool any = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            img.GetPixel(&v, x, y);
            any |= v != 0;
        }
    EXPECT_FALSE(any);
    // The same filler is used again with a square, which shows that the empty image came from the
    // two-point shapes and not from the colour or setup.
    EXPECT_TRUE(fill.FillPolylines32(img, {{{1, 1}, {14, 1}, {14, 14}, {1, 14}}}, 0xFF000000u, 255));
    img.GetPixel(&v, 7, 7);
    EXPECT_EQ(v, 0xFF000000u);
}
