/*
 * Checks against tables of exact results how a dragged rectangle loses its negative sides and how
 * one is cut to whole pixels of a 300 x 200 canvas. Both functions change x, y, w and h in place.
 */
#include <gtest/gtest.h>

#include "tools/base/drag_rect.h"

TEST(DragRect, NormaliseSquareAndClip)
{
    struct Case {
        double x, y, w, h;
        bool square;
        double wx, wy, ww, wh;
    };
    // Squaring gives both sides the longer length and keeps their signs: 40 x -10 becomes 40 x
    // -40, which moves y to -40.
    const Case cases[] = {
        {50, 50, -20, 30, false, 30, 50, 20, 30},
        {0, 0, 40, -10, true, 0, -40, 40, 40},
        {0, 0, 0, 10, true, -10, 0, 10, 10},  // a side of 0 counts as negative
        {5, 5, -30, -10, true, -25, -25, 30, 30},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y, w = c.w, h = c.h;
        NormalizeDragRectSquare(x, y, w, h, c.square);
        EXPECT_EQ(x, c.wx);
        EXPECT_EQ(y, c.wy);
        EXPECT_EQ(w, c.ww);
        EXPECT_EQ(h, c.wh);
    }

    struct ClipCase {
        double x, y, w, h;
        bool ok;
        double wx, wy, ww, wh;
    };
    // Fractions drop toward zero: x -5.5 counts as -5, so a width of 20 ends at 15, and a width of
    // 0.5 leaves nothing. The huge values do not fit an int.
    const ClipCase clips[] = {
        {10.7, 20.2, 30.9, 40.5, true, 10, 20, 30, 40},
        {-5.5, -3, 20, 10, true, 0, 0, 15, 7},
        {290, 190, 50, 50, true, 290, 190, 10, 10},
        {100, 50, -30, -20, true, 70, 30, 30, 20},
        {400, 10, 10, 10, false, 0, 0, 0, 0},
        {10, 10, 0.5, 10, false, 0, 0, 0, 0},
        {-1e300, 0, 2e300, 50, true, 0, 0, 300, 50},
        {1e300, 0, 10, 50, false, 0, 0, 0, 0},
        {-1e12, 0, 1e13, 50, true, 0, 0, 300, 50},
    };
    for (const ClipCase& c : clips) {
        double x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(ClipRectToCanvas(300, 200, x, y, w, h), c.ok) << c.x << "," << c.y;
        if (c.ok) {
            EXPECT_EQ(x, c.wx);
            EXPECT_EQ(y, c.wy);
            EXPECT_EQ(w, c.ww);
            EXPECT_EQ(h, c.wh);
        }
    }
}
