/*
 * A table of polylines and query points drives NearestPointOnPolyline and checks the segment
 * index, the distance and the foot point it hands back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/raster/polyline_nearest.h"

TEST(NearestPointOnPolyline, Cases)
{
    // A square 0..10, open (three sides) or closed (the left side too).
    const std::vector<TPointD> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* what;
        std::vector<TPointD> points;
        bool closed;
        double x, y;
        int segment;
        double distance, fx, fy;
    };
    // From (1, 5) the open square has its top and bottom sides 5 away and its right side 9 away,
    // and the tie goes to segment 0. Closing it adds segment 3 from (0, 10) to (0, 0), which is
    // only 1 away.
    const Case cases[] = {
        {"above the top side", square, false, 4, -3, 0, 3, 4, 0},
        {"inside, nearest the right side", square, false, 8, 4, 1, 2, 10, 4},
        {"inside, left side only when closed", square, false, 1, 5, 0, 5, 1, 0},
        {"closed: the last point back to the first", square, true, 1, 5, 3, 1, 0, 5},
        // Equally far from the top and the right side: the first one found stays.
        {"a tie keeps the first", square, false, 7, 3, 0, 3, 7, 0},
        {"an end of the segment counts", square, false, 10, -2, 0, 2, 10, 0},
        {"no foot on any segment", {{0, 0}, {10, 0}}, false, -1, 5, -1, 0, 0, 0},
        {"a segment of length 0 has no foot", {{3, 3}, {3, 3}}, true, 3, 4, -1, 0, 0, 0},
        {"one point", {{3, 3}}, true, 3, 3, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that an expected -1 must have been written by the call.
        int segment = 99;
        double fx = 0, fy = 0;
        const double d = NearestPointOnPolyline(c.points, c.closed, c.x, c.y, segment, fx, fy);
        EXPECT_EQ(segment, c.segment) << c.what;
        EXPECT_DOUBLE_EQ(d, c.distance) << c.what;
        if (c.segment >= 0) {
            EXPECT_DOUBLE_EQ(fx, c.fx) << c.what;
            EXPECT_DOUBLE_EQ(fy, c.fy) << c.what;
        }
    }
}
