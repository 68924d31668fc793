/*
 * Checks how a disc becomes a pixel rectangle, how that is clipped to a canvas, and how many
 * sub-samples of an edge pixel fall inside. Discs with non-finite, non-positive or huge values
 * must give empty bounds before any sampling could start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/raster/disc_geometry.h"

TEST(DiscGeometry, BoundsAndDiscsThatDrawNothing)
{
    struct Case {
        TDisc disc;
        TRect bounds;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Bounds round outwards: 10.5 - 3 = 7.5 goes down to 7 and 13.5 up to 14, so the width is 7.
    // With centre 10 both edges are whole and the width is 6.
    const Case cases[] = {
        {{10.5, 20.5, 3.0}, TRect(7, 17, 7, 7)},
        {{10.0, 20.0, 3.0}, TRect(7, 17, 6, 6)},
        {{0.5, 0.5, 0.3}, TRect(0, 0, 1, 1)},
        {{-0.5, 0.25, 0.3}, TRect(-1, -1, 1, 2)},
        {{5.0, 5.0, 0.0}, TRect()},
        {{5.0, 5.0, -2.0}, TRect()},
        {{5.0, 5.0, nan}, TRect()},
        {{nan, 5.0, 2.0}, TRect()},
        {{5.0, inf, 2.0}, TRect()},
        {{5.0, 5.0, inf}, TRect()},
        {{5.0, 5.0, 3e6}, TRect()},   // far past any canvas
        {{-1e9, 5.0, 2.0}, TRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiscBounds(c.disc), c.bounds) << c.disc.x << " " << c.disc.y << " " << c.disc.radius;
        TRect clipped;
        // Testing the left edge is enough for this table, since its one non-empty disc with a
        // negative left edge lies wholly outside.
        EXPECT_EQ(ClipDiscBounds(c.disc, 100, 100, &clipped), c.bounds.w > 0 && c.bounds.x >= 0);
    }
    TRect clipped;
    ASSERT_TRUE(ClipDiscBounds({1.0, 98.0, 4.0}, 100, 100, &clipped));
    EXPECT_EQ(clipped, TRect(0, 94, 5, 6));
    EXPECT_FALSE(ClipDiscBounds({-10.0, 50.0, 4.0}, 100, 100, &clipped)) << "wholly outside";
}

TEST(DiscGeometry, SampleCountsAndEdgeCoverage)
{
    EXPECT_EQ(TDiscGrid(25, 5, 1).samples, 125);
    EXPECT_EQ(TDiscGrid(16, 4, 1).samples, 64);
    EXPECT_EQ(TDiscGrid(5, 1, 1).samples, 25);
    EXPECT_EQ(TDiscGrid(0, -3, 0).samples, 1) << "values below 1 count as 1";
    EXPECT_EQ(TDiscGrid(1000, 1, 1).n, kMaxDiscGrid);

    // A pixel straddling a vertical edge through the centre column: half its samples hit.
    const TDiscGrid g(4, 1, 1);
    const TDiscFixed f({0.0, 0.0, 100.0}, g.n);
    EXPECT_EQ(DiscSubCoverage(g, -2, 0, f.rnSq), 255);
    EXPECT_EQ(DiscSubCoverage(g, 398, 0, f.rnSq), 127) << "columns 398, 399 hit, 400, 401 miss";
    EXPECT_EQ(DiscSubCoverage(g, 400, 0, f.rnSq), 0);
    EXPECT_EQ(DiscCorners8(f, 0, 0), 4);
    // In eighths of a pixel the radius is 800: corners at x = 796 are inside, those at 804
    // outside.
    EXPECT_EQ(DiscCornersInside(796, -4, 8, f.r8sq), 2);
}
