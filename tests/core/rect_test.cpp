/*
 * Checks the rectangle helpers on hand-worked numbers: clipping of blit, stretch, line and segment
 * areas, unions and intersections, grid alignment, fitting, rotation bounds and quad mapping. The
 * clip functions change their arguments in place and return whether anything is left, so each test
 * passes a copy or fresh values and looks at the coordinates after a true result. Far edges are
 * exclusive throughout the integer rectangles. Several cases sit at the ends of int, where a plain
 * sum of origin and size would wrap.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/image/rect.h"

namespace {

// Compares source origin, size and destination origin. It yields a bare bool, so callers stream
// the fields themselves to make a failure readable.
bool Same(const TBlitRect& a, const TBlitRect& b)
{
    return a.srcX == b.srcX && a.srcY == b.srcY && a.w == b.w && a.h == b.h && a.dstX == b.dstX && a.dstY == b.dstY;
}

// Argument order is source origin, size, destination origin, the same as Set; the tables below
// rely on it.
TBlitRect Blit(int sx, int sy, int w, int h, int dx, int dy)
{
    TBlitRect r;
    r.Set(sx, sy, w, h, dx, dy);
    return r;
}

}  // namespace

TEST(Rect, ClipBltAreaTable)
{
    struct Case {
        TSize src, dst;
        TBlitRect in;
        bool ok;
        TBlitRect out;
    };
    const Case cases[] = {
        // Negative source origin moves the destination right by the cut.
        {{10, 10}, {10, 10}, Blit(-3, 0, 10, 10, 0, 0), true, Blit(0, 0, 7, 10, 3, 0)},
        // Negative destination origin cuts the source.
        {{10, 10}, {10, 10}, Blit(0, 0, 10, 10, -4, -2), true, Blit(4, 2, 6, 8, 0, 0)},
        // Past the destination's right and bottom.
        {{20, 20}, {8, 6}, Blit(2, 3, 10, 10, 5, 4), true, Blit(2, 3, 3, 2, 5, 4)},
        // Past the source's right.
        {{10, 10}, {100, 100}, Blit(6, 0, 10, 10, 0, 0), true, Blit(6, 0, 4, 10, 0, 0)},
        // Ends exactly at the destination's left edge.
        {{10, 10}, {10, 10}, Blit(0, 0, 5, 5, -5, 0), false, {}},
        // srcX + w = 0 passes the first test but ends with nothing.
        {{10, 10}, {10, 10}, Blit(-5, 0, 5, 5, 0, 0), false, {}},
        // Source starts past its right edge.
        {{10, 10}, {10, 10}, Blit(10, 0, 5, 5, 0, 0), false, {}},
    };
    for (const Case& c : cases) {
        // Clipping works in place, so the table entry is copied and stays available for the
        // failure message.
        TBlitRect r = c.in;
        const bool ok = ClipBltArea(c.src, c.dst, r);
        EXPECT_EQ(ok, c.ok) << c.in.srcX << "," << c.in.dstX;
        // After a false result the rectangle's contents are unspecified as far as this test goes,
        // so they are not compared.
        if (c.ok) {
            EXPECT_TRUE(Same(r, c.out)) << r.srcX << " " << r.srcY << " " << r.w << " " << r.h << " " << r.dstX
                                        << " " << r.dstY;
        }
    }
}

TEST(Rect, ClipRectToSize)
{
    // The part left of and above zero is cut from the size as well: -5 + 10 leaves 5 in each
    // direction.
    TRect r(-5, -5, 10, 10);
    ASSERT_TRUE(ClipRectToSize({8, 8}, r));
    EXPECT_EQ(r, TRect(0, 0, 5, 5));
    r.Set(3, 4, 10, 10);
    ASSERT_TRUE(ClipRectToSize({8, 8}, r));
    EXPECT_EQ(r, TRect(3, 4, 5, 4));
    // Column 8 is the exclusive right edge of an 8-wide area, so a rectangle starting there has
    // nothing inside.
    r.Set(8, 0, 1, 1);
    EXPECT_FALSE(ClipRectToSize({8, 8}, r));
    r.Set(0, 0, 0, 5);
    EXPECT_FALSE(ClipRectToSize({8, 8}, r));
}

TEST(Rect, UniteIntersectInflate)
{
    TRect a;
    // An empty rectangle adds nothing to a union. Were the default one counted as a point at the
    // origin, the result would stretch back to (0, 0).
    a.Unite(TRect(3, 4, 1, 1));
    EXPECT_EQ(a, TRect(3, 4, 1, 1));
    TRect b(0, 0, 5, 5);
    b.Unite(TRect());
    EXPECT_EQ(b, TRect(0, 0, 5, 5));
    b.Unite(TRect(-2, 3, 1, 10));
    EXPECT_EQ(b, TRect(-2, 0, 7, 13));
    // An integer point covers one whole pixel, so x = 10 moves the right edge to 11 and the width
    // becomes 11 + 2 = 13.
    b.UnionPoint(10, -1);
    EXPECT_EQ(b, TRect(-2, -1, 13, 14));

    struct Case {
        TRect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 4, 4}, {4, 0, 4, 4}, {}},            // touching only
        {{0, 0, 4, 4}, {2, 1, 4, 4}, {2, 1, 2, 3}},  // overlap
        {{2, 1, 4, 4}, {0, 0, 4, 4}, {2, 1, 2, 3}},  // same, other order
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},  // contained
        {{0, 0, 3, 3}, {5, 5, 3, 3}, {}},            // apart
        {{-5, -5, 10, 10}, {-8, 0, 4, 2}, {-5, 0, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRect::Intersected(c.a, c.b), c.expected);

    TRect e;
    // Growing an empty rectangle must not make it cover pixels.
    e.Inflate(2, 2);
    EXPECT_TRUE(e.IsEmpty());
    TRect f(5, 5, 2, 2);
    // The amounts apply to each side, so the width grows by 2 x 1 and the height by 2 x 2.
    f.Inflate(1, 2);
    EXPECT_EQ(f, TRect(4, 3, 4, 6));
}

TEST(Rect, AlignOutwardAndCells)
{
    TRect r(5, -3, 10, 4);
    // The origin rounds down and the far edge up: x covers 5..15 and becomes 0..16, y covers -3..1
    // and becomes -8..8. Rounding -3 toward zero would lose the rows above the origin.
    r.AlignOutward(8);
    EXPECT_EQ(r, TRect(0, -8, 16, 16));
    TRect m(-16, 128, 128, 1);
    m.AlignOutward(128);
    EXPECT_EQ(m, TRect(-128, 128, 256, 128));
    TRect c(130, 0, 200, 128);
    // Columns 130..330 touch cells 1 and 2. The bottom edge 128 falls exactly on a cell border and
    // does not add another row.
    c.ToCells(128);
    EXPECT_EQ(c, TRect(1, 0, 2, 1));
    TRect empty;
    empty.AlignOutward(8);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Rect, FitAndRotatedBounds)
{
    // The first pair is the box, the second the content. The longer side fills the box, the other
    // keeps the ratio (256 x 500 / 1000 = 128), and the result sits at the origin, not centred.
    EXPECT_EQ(GetFitRect(256, 256, 1000, 500), TRect(0, 0, 256, 128));
    EXPECT_EQ(GetFitRect(256, 256, 500, 1000), TRect(0, 0, 128, 256));
    EXPECT_EQ(GetFitRect(100, 50, 100, 100), TRect(0, 0, 50, 50));
    // Without a height there is no ratio, so the whole box is returned.
    EXPECT_EQ(GetFitRect(100, 100, 7, 0), TRect(0, 0, 100, 100));

    double w, h;
    TRect(0, 0, 10, 20).GetRotatedBoundsSize(0.0, w, h);
    EXPECT_DOUBLE_EQ(w, 10.0);
    EXPECT_DOUBLE_EQ(h, 20.0);
    // A quarter turn swaps the sides. The cosine of the rounded angle is not exactly zero, hence
    // the tolerance.
    TRect(0, 0, 10, 20).GetRotatedBoundsSize(M_PI / 2, w, h);
    EXPECT_NEAR(w, 20.0, 1e-9);
    EXPECT_NEAR(h, 10.0, 1e-9);
    TRect(0, 0, 10, 10).GetRotatedBoundsSize(M_PI / 4, w, h);
    EXPECT_NEAR(w, 10.0 * std::sqrt(2.0), 1e-9);
}

TEST(Rect, SmallHelpers)
{
    int x = 10, y = 10, w = -4, h = 3;
    // A negative width means the rectangle extends left from x: 10 - 4 = 6 becomes the origin. The
    // positive height is left as it is.
    NormalizeRectSize(x, y, w, h);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(h, 3);
    // Sides that cannot be turned within int keep their end and lose the far part.
    struct Turn {
        int start, size, outStart, outSize;
    };
    // In the first row the end stays at 5, but the length 2^31 does not fit, so it shrinks to
    // INT_MAX. In the second the start would fall below INT_MIN; it stops there, and the distance
    // to the end -10 is INT_MAX - 9.
    const Turn turns[] = {
        {5, INT_MIN, 5 - INT_MAX, INT_MAX},
        {-10, INT_MIN, INT_MIN, INT_MAX - 9},
        {INT_MIN + 3, -5, INT_MIN, 3},
        {0, -1, -1, 1},
    };
    for (const Turn& t : turns) {
        x = y = t.start;
        w = h = t.size;
        NormalizeRect(x, y, w, h);
        EXPECT_EQ(x, t.outStart) << t.start << " " << t.size;
        EXPECT_EQ(w, t.outSize) << t.start << " " << t.size;
        EXPECT_EQ(y, t.outStart) << t.start << " " << t.size;
        EXPECT_EQ(h, t.outSize) << t.start << " " << t.size;
    }

    TRectD d;
    EXPECT_TRUE(d.IsEmpty());
    // Unlike the integer version, a single point has no extent. It must still count at the next
    // union although the width is zero: x then runs from 1.0 to 2.5, giving 1.5.
    d.UnionPoint(2.5, 3);
    EXPECT_EQ(d.x, 2.5);
    EXPECT_EQ(d.y, 3.0);
    EXPECT_EQ(d.w, 0.0);
    d.UnionPoint(1.0, 7.0);
    EXPECT_EQ(d.x, 1.0);
    EXPECT_EQ(d.w, 1.5);
    EXPECT_EQ(d.h, 4.0);

    EXPECT_EQ(GetPointAngle({1, 1}, {1, 1}), 0.0);
    // The angle is that of the direction from the second point to the first; coinciding points
    // give 0.
    EXPECT_DOUBLE_EQ(GetPointAngle({0, 1}, {0, 0}), M_PI / 2);

    const std::vector<TPointD> quad = {{0, 0}, {10, 0}, {12, 8}, {-2, 10}};
    TPointD p(1, 1);
    MapUnitSquareToQuad(p, quad);
    EXPECT_EQ(p, TPointD(12, 8));
    // The centre maps to the mean of the four corners, (20 / 4, 18 / 4), as bilinear mapping does.
    // A perspective mapping would give the crossing of the diagonals instead.
    p = TPointD(0.5, 0.5);
    MapUnitSquareToQuad(p, quad);
    EXPECT_DOUBLE_EQ(p.x, 5.0);
    EXPECT_DOUBLE_EQ(p.y, 4.5);
    p = TPointD(0.5, 0.5);
    // With fewer than four corners the point stays unchanged.
    MapUnitSquareToQuad(p, std::vector<TPointD>(3));
    EXPECT_EQ(p, TPointD(0.5, 0.5));
}

TEST(Rect, ClipStretchArea)
{
    // Twice the size, shifted left by 4 destination pixels: the source origin moves by 2.
    TStretchRect r;
    r.srcW = 10; r.srcH = 10;
    r.dstX = -4; r.dstY = 0; r.dstW = 20; r.dstH = 20;
    // The step is 10 / 20 = 0.5 source pixels per destination pixel, so cutting 4 columns moves
    // the source by 2. Of the remaining 16 columns, 12 fit.
    ASSERT_TRUE(ClipStretchArea({10, 10}, {12, 30}, r));
    EXPECT_DOUBLE_EQ(r.stepX, 0.5);
    EXPECT_DOUBLE_EQ(r.srcX, 2.0);
    EXPECT_DOUBLE_EQ(r.dstX, 0.0);
    EXPECT_DOUBLE_EQ(r.dstW, 12.0);
    EXPECT_DOUBLE_EQ(r.dstH, 20.0);

    TStretchRect off;
    off.srcW = 10; off.srcH = 10; off.dstX = 50; off.dstW = 10; off.dstH = 10;
    EXPECT_FALSE(ClipStretchArea({10, 10}, {20, 20}, off));
    TStretchRect zero;
    // The destination size stays zero, so no step can be formed and the area is refused.
    zero.srcW = 10; zero.srcH = 10;
    EXPECT_FALSE(ClipStretchArea({10, 10}, {20, 20}, zero));
}

TEST(Rect, ClipLineToRect)
{
    const TRect box(0, 0, 10, 10);
    bool swapped, xMajor;
    // x-major, reversed and past both sides.
    double x0 = 15, y0 = 5, x1 = -5, y1 = 3;
    // The ends are exchanged so that x increases. The line then rises 2 over 20 columns, so it is
    // at 3.5 where x = 0 and at 4.5 where x = 10.
    ASSERT_TRUE(ClipLineToRect(x0, y0, x1, y1, box, swapped, xMajor));
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(xMajor);
    EXPECT_DOUBLE_EQ(x0, 0.0);
    EXPECT_DOUBLE_EQ(y0, 3.5);
    EXPECT_DOUBLE_EQ(x1, 10.0);
    EXPECT_DOUBLE_EQ(y1, 4.5);
    // A steep line starting above, right of the box: rejected because both x exceed right.
    x0 = 12; y0 = -5; x1 = 13; y1 = 20;
    EXPECT_FALSE(ClipLineToRect(x0, y0, x1, y1, box, swapped, xMajor));
    // Crossing only the minor-axis boundary: the minor coordinate stays outside.
    x0 = 12; y0 = 2; x1 = 8; y1 = 9;
    // The line is steeper than wide, so it is clipped along y, and 2..9 is already inside. Callers
    // must still expect x values outside the box, such as 12 here.
    ASSERT_TRUE(ClipLineToRect(x0, y0, x1, y1, box, swapped, xMajor));
    EXPECT_FALSE(xMajor);
    EXPECT_DOUBLE_EQ(x0, 12.0);
}

TEST(Rect, ClipSegmentToRect)
{
    const TRect box(0, 0, 10, 10);
    // Both ends lie outside different sides, so comparing them with one side at a time cannot
    // reject it. Along the line x + y = -2, which misses the corner (0, 0).
    double x0 = -5, y0 = 3, x1 = 3, y1 = -5;  // passes outside the top-left corner
    EXPECT_FALSE(ClipSegmentToRect(x0, y0, x1, y1, box));
    x0 = 2; y0 = 2; x1 = 5; y1 = 7;  // inside
    EXPECT_TRUE(ClipSegmentToRect(x0, y0, x1, y1, box));
    EXPECT_EQ(x1, 5.0);
    x0 = -5; y0 = 5; x1 = 15; y1 = 5;  // through both sides
    ASSERT_TRUE(ClipSegmentToRect(x0, y0, x1, y1, box));
    EXPECT_DOUBLE_EQ(x0, 0.0);
    EXPECT_DOUBLE_EQ(x1, 10.0);
    EXPECT_DOUBLE_EQ(y0, 5.0);
    x0 = -5; y0 = -5; x1 = 5; y1 = 5;  // diagonal into the box
    ASSERT_TRUE(ClipSegmentToRect(x0, y0, x1, y1, box));
    EXPECT_DOUBLE_EQ(x0, 0.0);
    EXPECT_DOUBLE_EQ(y0, 0.0);
    x0 = 20; y0 = 1; x1 = 30; y1 = 2;  // wholly right
    EXPECT_FALSE(ClipSegmentToRect(x0, y0, x1, y1, box));
}

TEST(Rect, ClipsFarOffAreasWithoutWrapping)
{
    // The source starts at 5 and 7 after the cut, leaving 5 columns and 3 rows of the 10 x 10
    // source.
    TBlitRect r = Blit(0, 0, INT32_MAX, INT32_MAX, -5, -7);
    ASSERT_TRUE(ClipBltArea({10, 10}, {8, 8}, r));
    EXPECT_TRUE(Same(r, Blit(5, 7, 5, 3, 0, 0)));
    // Cutting the negative source origin would push the destination far beyond INT_MAX; the result
    // must be a refusal, not a wrapped position.
    r = Blit(INT32_MIN + 1, 0, 10, 10, INT32_MAX - 3, 0);
    EXPECT_FALSE(ClipBltArea({10, 10}, {8, 8}, r));
    // The far edges are INT_MIN + INT_MAX = -1, so the rectangle ends just before the area.
    TRect big(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_FALSE(ClipRectToSize({8, 8}, big));
    TRect wide(-100, 2, INT32_MAX, 3);
    ASSERT_TRUE(ClipRectToSize({8, 8}, wide));
    EXPECT_EQ(wide, TRect(0, 2, 8, 3));
}
