// The pyramid of a stamping pattern: level sizes truncated without the display pyramid's even rounding, and
// each level reduced from the one above.

#include <gtest/gtest.h>

#include "render/base/mipmap.h"

using koru::CImageTile32;

TEST(PatternPyramid, LevelsAreTruncatedHalvesOfAtLeastOnePixel)
{
    CImageTile32 pattern;
    ASSERT_TRUE(pattern.Resize(37, 5));
    CMipmap32 pyramid;
    pyramid.SetSource(&pattern);
    ASSERT_TRUE(pyramid.ResizeForPattern());
    // Each size is the source size shifted right by the level and raised to at least 1. For 37 x
    // 5, level 3 gives 37 >> 3 = 4 and 5 >> 3 = 0, which becomes 1; at level 10 both sides have
    // reached that floor.
    const struct {
        int level, w, h;
    } cases[] = {{1, 18, 2}, {2, 9, 1}, {3, 4, 1}, {5, 1, 1}, {10, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(pyramid.GetLevel(c.level), nullptr);
        EXPECT_EQ(pyramid.GetLevel(c.level)->Width(), c.w);
        EXPECT_EQ(pyramid.GetLevel(c.level)->Height(), c.h);
    }
    // Without a source there is no size to halve, so the call has to report failure.
    CMipmap32 none;
    EXPECT_FALSE(none.ResizeForPattern());
}

TEST(PatternPyramid, ReduceFromAveragesBlocksAndFillsUniformQuarters)
{
    CImageTile32 above;
    ASSERT_TRUE(above.Resize(256, 128));
    above.SetPixel(0, 0, 0xFF000010u);
    above.SetPixel(1, 0, 0xFF000030u);
    above.SetPixel(0, 1, 0xFF000050u);
    above.SetPixel(1, 1, 0xFF000070u);
    // Tile (1, 0) covers x 128 to 255, which halves to x 64 to 127 of the level.
    above.SetTileUniform(1, 0, 0xFF123456u);
    CImageTile32 level;
    ASSERT_TRUE(level.Resize(128, 64));
    level.SetPixel(10, 40, 0xFFFFFFFFu);  // cleared by the reduction
    CMipmap32::ReduceFrom(level, above);
    uint32_t v = 0;
    level.GetPixel(&v, 0, 0);
    // The blue bytes average to (0x10 + 0x30 + 0x50 + 0x70) / 4 = 0x40, and the alpha stays at
    // 0xFF.
    EXPECT_EQ(v, 0xFF000040u);
    level.GetPixel(&v, 10, 40);
    EXPECT_EQ(v, 0u);
    for (const int x : {64, 100, 127}) {
        level.GetPixel(&v, x, 63);
        EXPECT_EQ(v, 0xFF123456u) << x;
    }
}
