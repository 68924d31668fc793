/*
 * Checks that an SVG path becomes an 8-bit or 32-bit brush tip image. Each test parses a path
 * through one helper, renders it at a radius, then reads back the size and single pixels. Paths
 * without area and unusable radii must be refused.
 */
#include <gtest/gtest.h>

#include "brush/base/tip_path.h"
#include "brush/path_tip.h"

namespace {

TTipPath PathOf(const char* svg, int rule = kPathRuleEvenOdd)
{
    TTipPath p;
    p.SetPath(svg);
    p.rule = rule;
    return p;
}

// Two nested squares turning the same way: a hole under even-odd, filled under non-zero.
const char* const kNested = "M0 0 L40 0 L40 40 L0 40 Z M10 10 L30 10 L30 30 L10 30 Z";

}  // namespace

TEST(PathTip, SizeFromAspectAndFill)
{
    const TTipPath wide = PathOf("M0 0 L10 0 L10 5 L0 5 Z");
    ASSERT_TRUE(wide.parsed);
    koru::CImage8 tip8;
    ASSERT_TRUE(MakePathTip8(tip8, wide, 4.5, 180, true));
    // Height is 2 x 4.5 + 2 = 11, and the 10:5 aspect of the path doubles that to a width of 22.
    EXPECT_EQ(tip8.Height(), 11);
    EXPECT_EQ(tip8.Width(), 22);
    uint8_t v = 0;
    tip8.GetPixel(&v, 11, 5);
    EXPECT_EQ(v, 180);

    koru::CImage32 tip32;
    ASSERT_TRUE(MakePathTip32(tip32, wide, 4.5, 0xFF204060u, false));
    EXPECT_EQ(tip32.Width(), 22);
    uint32_t c = 0;
    tip32.GetPixel(&c, 11, 5);
    EXPECT_EQ(c, 0xFF204060u);
}

TEST(PathTip, FillRuleDecidesTheHole)
{
    struct Case {
        int rule;
        uint8_t centre;
    };
    for (const Case c : {Case{kPathRuleEvenOdd, 0}, Case{kPathRuleNonZero, 255}}) {
        koru::CImage8 tip;
        ASSERT_TRUE(MakePathTip8(tip, PathOf(kNested, c.rule), 20.0, 255, true));
        ASSERT_EQ(tip.Width(), 42);
        // Starts at 1, which neither case expects, so a read that stores nothing fails both.
        uint8_t v = 1;
        tip.GetPixel(&v, 21, 21);
        EXPECT_EQ(v, c.centre) << c.rule;
        // Row 4 lies between the outer and inner squares, so both rules fill it.
        tip.GetPixel(&v, 21, 4);
        EXPECT_EQ(v, 255) << c.rule;
    }
}

TEST(PathTip, FlatOrMissingPathGivesNoTip)
{
    for (const char* svg : {"M0 0 L10 0", "M0 0 L0 10", "M3 3 L3 3", ""}) {
        koru::CImage8 tip8;
        // A size set beforehand shows that a refused call leaves the image as it was.
        tip8.Resize(2, 2);
        EXPECT_FALSE(MakePathTip8(tip8, PathOf(svg), 5.0, 255, true)) << svg;
        EXPECT_EQ(tip8.Width(), 2) << svg;
        koru::CImage32 tip32;
        EXPECT_FALSE(MakePathTip32(tip32, PathOf(svg), 5.0, 0xFFFFFFFFu, true)) << svg;
    }
    const TTipPath square = PathOf("M0 0 L10 0 L10 10 L0 10 Z");
    koru::CImage8 tip8;
    for (double r : {0.0, -2.0, 1e12})
        EXPECT_FALSE(MakePathTip8(tip8, square, r, 255, true)) << r;
}
