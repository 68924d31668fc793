/*
 * Checks the generated round tips in 8 and 32 bits: image side, value at the centre, clear corners
 * and refusal of bad radii. Both makers fill an image given by the caller and report success.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brush/round_tip.h"

TEST(RoundTip, SideAndDisc)
{
    struct Case {
        double radius;
        int side;
    };
    // The side is 2 x radius + 2 with the fraction dropped: 1.2 gives int(4.4) = 4, and 0.1 still
    // gives 2.
    for (const Case c : {Case{1.5, 5}, Case{1.2, 4}, Case{0.1, 2}, Case{10.0, 22}}) {
        koru::CImage8 tip8;
        ASSERT_TRUE(MakeRoundTip8(tip8, c.radius, 200, true)) << c.radius;
        EXPECT_EQ(tip8.Width(), c.side) << c.radius;
        EXPECT_EQ(tip8.Height(), c.side) << c.radius;
        koru::CImage32 tip32;
        ASSERT_TRUE(MakeRoundTip32(tip32, c.radius, 0xFF336699u, 128, false)) << c.radius;
        EXPECT_EQ(tip32.Width(), c.side) << c.radius;
    }
    // Centre covered, corners clear.
    koru::CImage8 tip8;
    ASSERT_TRUE(MakeRoundTip8(tip8, 10.0, 200, true));
    uint8_t v = 0;
    tip8.GetPixel(&v, 11, 11);
    EXPECT_EQ(v, 200);
    tip8.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0);
    koru::CImage32 tip32;
    ASSERT_TRUE(MakeRoundTip32(tip32, 10.0, 0xFF336699u, 128, true));
    uint32_t c = 0;
    tip32.GetPixel(&c, 11, 11);
    EXPECT_EQ(c & 0xFFFFFFu, 0x336699u);
    EXPECT_NEAR(double(c >> 24), 128.0, 1.0);
    // The corner must be 0 as a whole, without the tip colour left under a zero alpha.
    tip32.GetPixel(&c, 21, 0);
    EXPECT_EQ(c, 0u);
}

TEST(RoundTip, BadRadiusLeavesImage)
{
    for (double r : {0.0, -1.0, std::nan(""), 1e30}) {
        koru::CImage8 tip8;
        // The 3 x 3 size is a marker: a refused radius must return before it resizes the image.
        tip8.Resize(3, 3);
        EXPECT_FALSE(MakeRoundTip8(tip8, r, 255, true)) << r;
        EXPECT_EQ(tip8.Width(), 3);
        koru::CImage32 tip32;
        EXPECT_FALSE(MakeRoundTip32(tip32, r, 0xFFFFFFFFu, 255, true)) << r;
    }
}
