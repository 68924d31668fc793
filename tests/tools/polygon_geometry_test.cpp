/*
 * Exercises polygon measures, outline builders, curve sampling and segment calculations on small
 * shapes whose results can be worked out by hand. The builders write into an output polygon,
 * replacing what it held, and degenerate input leaves it empty. With y growing downwards, an
 * increasing angle turns clockwise on the screen. Expected points are given in order, so the tests
 * also fix where an outline starts and which way it runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/base/polygon_geometry.h"

// 1 means convex, -1 concave and 0 undecidable, which covers fewer than three points and points on
// one line.
TEST(PolygonGeometry, Convexity)
{
    struct Case {
        TPolygon points;
        int want;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1},                  // the other way round
        {{{0, 0}, {10, 5}, {0, 10}, {3, 5}}, -1},                   // arrow
        {{{0, 0}, {5, 5}, {10, 10}}, 0},                            // collinear
        {{{0, 0}, {10, 0}}, 0},
        {{}, 0},
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},          // a straight vertex does not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonConvexity(c.points), c.want) << c.points.size();
}

TEST(PolygonGeometry, IntersectLines)
{
    struct Case {
        TSegment a, b;
        bool ok;
        TPointD at;
    };
    // The segments stand for endless lines: (3, 6) lies beyond the ends of both segments given for
    // it. Vertical lines appear on either side, since they have no finite slope to calculate with.
    const Case cases[] = {
        {TSegment({0, 3}, {10, 3}), TSegment({7, -1}, {7, 20}), true, {7, 3}},   // horizontal x vertical
        {TSegment({7, -1}, {7, 20}), TSegment({0, 3}, {10, 3}), true, {7, 3}},
        {TSegment({0, 3}, {10, 3}), TSegment({0, 5}, {1, 5}), false, {}},        // parallel horizontals
        {TSegment({2, 0}, {2, 1}), TSegment({4, 0}, {4, 9}), false, {}},         // parallel verticals
        {TSegment({0, 0}, {1, 1}), TSegment({0, 1}, {1, 2}), false, {}},         // parallel obliques
        {TSegment({0, 0}, {1, 1}), TSegment({0, 4}, {4, 4}), true, {4, 4}},      // oblique x horizontal
        {TSegment({0, 0}, {1, 2}), TSegment({3, 0}, {3, 1}), true, {3, 6}},      // oblique x vertical
        {TSegment({0, 0}, {2, 2}), TSegment({0, 2}, {2, 0}), true, {1, 1}},
        {TSegment({0, 5}, {10, 5}), TSegment({0, 0}, {2, 2}), true, {5, 5}},     // horizontal x oblique
    };
    for (const Case& c : cases) {
        TPointD p(-99, -99);
        EXPECT_EQ(c.a.IntersectLines(c.b, p), c.ok);
        // Parallel lines have no common point, so only the return value is checked for them.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(p.x, c.at.x);
            EXPECT_DOUBLE_EQ(p.y, c.at.y);
        }
    }
}

TEST(PolygonGeometry, CatmullRomResample)
{
    // Through its inner points: t = 0 gives p1, t = 1 gives p2.
    EXPECT_DOUBLE_EQ(CatmullRom1D(3, 5, 9, 2, 0.0), 5);
    EXPECT_DOUBLE_EQ(CatmullRom1D(3, 5, 9, 2, 1.0), 9);
    EXPECT_DOUBLE_EQ(CatmullRom1D(0, 1, 2, 3, 0.5), 1.5);  // evenly spaced points stay on the line

    TPolygon out;
    // A step of 0 asks for automatic spacing. Here 101 pixels give 20 samples, about one every 5,
    // and the end point follows once.
    CatmullRomResample({{0, 0}, {101, 0}}, out, 0.0);
    EXPECT_EQ(out.size(), 21u);
    EXPECT_EQ(out.front(), TPointD(0, 0));
    EXPECT_EQ(out.back(), TPointD(101, 0));

    CatmullRomResample({{0, 0}, {10, 0}}, out, 0.5);  // 10 / 0.5 + 1 samples, then the end
    EXPECT_EQ(out.size(), 22u);
    // Each sample must lie further on, so the added end point may not repeat the last sample.
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GT(out[i].x, out[i - 1].x);

    // The short-segment counts of the automatic spacing: 5 from 2 to 15 pixels, 1 below 2.
    CatmullRomResample({{0, 0}, {3, 0}}, out, 0.0);
    EXPECT_EQ(out.size(), 6u);
    CatmullRomResample({{0, 0}, {1, 0}}, out, 0.0);
    EXPECT_EQ(out.size(), 2u);

    // Single points, repeated points and absurd steps.
    CatmullRomResample({{5, 5}}, out, 0.0);
    EXPECT_TRUE(out.empty());
    // A span without length adds no samples, but the end point is still written.
    CatmullRomResample({{5, 5}, {5, 5}}, out, 0.0);
    EXPECT_EQ(out, (TPolygon{{5, 5}}));
    // 100 divided by this step would ask for far too many samples, so the count is held at the
    // maximum, plus the end point.
    CatmullRomResample({{0, 0}, {100, 0}}, out, 1e-300);
    EXPECT_EQ(out.size(), size_t(kCatmullRomMaxSamples) + 1);
    CatmullRomResample({{0, 0}, {1e308, 0}, {-1e308, 0}}, out, 1.0);  // no finite length: skipped
    EXPECT_EQ(out.size(), 1u);

    // Through every input point, with the turn carried on past the ends.
    const TPolygon path = {{0, 0}, {20, 10}, {40, 0}, {60, 10}};
    CatmullRomResample(path, out, 1.0);
    for (const TPointD& p : path) {
        bool found = false;
        for (const TPointD& q : out)
            found |= std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9;
        EXPECT_TRUE(found) << p.x;
    }
    // The point ahead of the path lies a quarter of the first span's length away. The path starts
    // at the origin, so hypot gives that distance directly: 22.36 / 4 = 5.59.
    const TPointD before = GetExtrapolatedPoint(path, -1);
    EXPECT_NEAR(std::hypot(before.x, before.y), std::hypot(20.0, 10.0) / 4.0, 1e-9);
    // Two points have no turn to continue, so an index past the end yields the last point; an
    // empty path yields the origin.
    EXPECT_EQ(GetExtrapolatedPoint({{1, 2}, {3, 4}}, 5), TPointD(3, 4));
    EXPECT_EQ(GetExtrapolatedPoint({}, 0), TPointD(0, 0));
}

TEST(PolygonGeometry, BuilderPointCounts)
{
    // Static, because only lambdas without captures convert to plain function pointers, and these
    // can still use a static variable.
    static const double nan = std::nan("");
    struct Case {
        const char* name;
        void (*build)(TPolygon&);
        size_t count;
    };
    // The circle's 157 points match its circumference, 1256.6 / 8, while the small and the large
    // ellipse come to 32 and 512. Round rectangles have 68 points at both ratios, 17 for each
    // corner. A ring is two rectangles of 4, and the open band has two points for each input
    // point.
    const Case cases[] = {
        {"40 x 20 ellipse", [](TPolygon& o) { MakeEllipsePolygon(o, 0, 0, 40, 20, 0); }, 32},
        {"2000 x 100 ellipse", [](TPolygon& o) { MakeEllipsePolygon(o, 0, 0, 2000, 100, 0.3); }, 512},
        {"400 x 400 ellipse", [](TPolygon& o) { MakeEllipsePolygon(o, 0, 0, 400, 400, 0); }, 157},
        {"round rect ratio 1", [](TPolygon& o) { MakeRoundRectPolygon(o, 0, 0, 40, 40, 1.0); }, 68},
        {"round rect ratio 0", [](TPolygon& o) { MakeRoundRectPolygon(o, 0, 0, 40, 30, 0.0); }, 68},
        {"rotated rect", [](TPolygon& o) { MakeRotatedRectPolygon(o, 5, 5, 4, 2, 1.0); }, 4},
        {"rect ring", [](TPolygon& o) { MakeRotatedRectRing(o, 5, 5, 4, 2, 0.0); }, 8},
        {"tapered", [](TPolygon& o) { MakeTaperedSegmentPolygon(o, 0, 0, 10, 0, 2, 1); }, 4},
        {"wedge", [](TPolygon& o) { MakeWedgePolygon(o, 0, 0, 10, 0, 2); }, 3},
        {"bulge", [](TPolygon& o) { MakeSegmentBulgePolygon(o, 0, 0, 10, 0, 2, 0.5, 0.2); }, 6},
        // Degenerate input gives nothing.
        {"zero ellipse", [](TPolygon& o) { MakeEllipsePolygon(o, 3, 4, 0, 0, 0); }, 0},
        {"nan ellipse", [](TPolygon& o) { MakeEllipsePolygon(o, 3, 4, nan, 10, 0); }, 0},
        {"infinite round rect", [](TPolygon& o) { MakeRoundRectPolygon(o, 0, 0, 1e308 * 10, 5, 1); }, 0},
        {"zero rect", [](TPolygon& o) { MakeRotatedRectPolygon(o, 0, 0, 0, 5, 0); }, 0},
        {"nan wedge", [](TPolygon& o) { MakeWedgePolygon(o, 0, 0, nan, 0, 2); }, 0},
        {"open band of one point", [](TPolygon& o) { OutlineOpenPolyline(o, {{1, 1}}, 4); }, 0},
        {"closed band of three points", [](TPolygon& o) { OutlineClosedPolyline(o, {{0, 0}, {1, 0}, {0, 0}}, 4); }, 0},
        {"open band", [](TPolygon& o) { OutlineOpenPolyline(o, {{0, 0}, {10, 0}, {10, 10}}, 4); }, 6},
    };
    for (const Case& c : cases) {
        // A builder that returned early without clearing would leave this point and count 1 where
        // 0 is expected.
        TPolygon out = {{9, 9}};  // cleared first
        c.build(out);
        EXPECT_EQ(out.size(), c.count) << c.name;
    }
}

TEST(PolygonGeometry, ShapesLieWhereTheyShould)
{
    TPolygon e;
    // The first point is at angle 0, where x is 10 + 40 / 2 = 30. With 32 points in all, number 8
    // is a quarter turn on.
    MakeEllipsePolygon(e, 10, 20, 40, 20, 0);
    EXPECT_DOUBLE_EQ(e[0].x, 30);
    EXPECT_DOUBLE_EQ(e[0].y, 20);
    EXPECT_NEAR(e[8].x, 10, 1e-9);  // a quarter on: y grows, so clockwise on the screen
    EXPECT_NEAR(e[8].y, 30, 1e-9);

    TPolygon r;
    // Ratio 1 on a square leaves no straight sides, only a circle of radius 20 around the centre.
    MakeRoundRectPolygon(r, 0, 0, 40, 40, 1.0);
    for (const TPointD& q : r)
        EXPECT_NEAR(std::hypot(q.x, q.y), 20.0, 1e-9);

    TPolygon rect;
    MakeRotatedRectPolygon(rect, 0, 0, 4, 2, std::acos(-1.0) / 2);
    EXPECT_NEAR(rect[0].x, 1, 1e-9);  // (-2, -1) turned by 90 degrees
    EXPECT_NEAR(rect[0].y, -2, 1e-9);

    TPolygon b;
    // A width of 0.2 around 0.05 would begin at -0.05. The bulge keeps its width and is shifted,
    // to run from 0 to 2 on this segment of length 10.
    MakeSegmentBulgePolygon(b, 0, 0, 10, 0, 2, 0.05, 0.2);  // moved inside: 0..0.2
    EXPECT_NEAR(b[1].x, 0, 1e-9);
    EXPECT_NEAR(b[1].y, 2, 1e-9);
    EXPECT_NEAR(b[2].x, 2, 1e-9);
}

TEST(PolygonGeometry, BandsLieInsideWhicheverWayTheFrameRuns)
{
    const TPolygon cw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TPolygon ccw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // An offset to a fixed side would push the band outwards for one of the two directions.
    for (const TPolygon& frame : {cw, ccw}) {
        TPolygonList rings;
        // With true the full width goes inwards and the second ring is the frame itself; with
        // false, as below, a width of 4 is split, 2 to each side.
        OutlineClosedPolygon(rings, frame, 2, true);
        ASSERT_EQ(rings.size(), 2u);
        for (const TPointD& q : rings[0]) {
            EXPECT_NEAR(std::min(q.x, 10 - q.x), 2, 1e-9);
            EXPECT_NEAR(std::min(q.y, 10 - q.y), 2, 1e-9);
        }
        EXPECT_EQ(rings[1], frame);
    }
    // Collinear middle points move by the offset.
    TPolygonList rings;
    OutlineClosedPolygon(rings, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, false);
    EXPECT_NEAR(rings[0][1].x, 5, 1e-9);
    EXPECT_NEAR(rings[0][1].y, 2, 1e-9);
    EXPECT_NEAR(rings[1][1].y, -2, 1e-9);
    // rings still holds the previous result, so too few points must empty both rings yet leave
    // them in the list.
    OutlineClosedPolygon(rings, {{0, 0}, {1, 1}}, 4, false);
    EXPECT_TRUE(rings[0].empty() && rings[1].empty());

    TPolygon band;
    // The band is a single outline: along one side at half the width, then back along the other.
    OutlineOpenPolyline(band, {{0, 0}, {10, 0}}, 4);
    const TPolygon want = {{0, 2}, {10, 2}, {10, -2}, {0, -2}};
    ASSERT_EQ(band.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(band[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(band[i].y, want[i].y, 1e-9);
    }
}

TEST(PolygonGeometry, MeasuresAndSegments)
{
    const TPolygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // -1 is clockwise on the screen and 1 counter-clockwise; two points enclose nothing and give
    // 0.
    EXPECT_EQ(PolygonOrientation(square), -1);
    EXPECT_EQ(PolygonOrientation({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), 1);
    EXPECT_EQ(PolygonOrientation({{0, 0}, {1, 1}}), 0);
    EXPECT_EQ(IsPointInConvexPolygon(square, 5, 5), 1);
    EXPECT_EQ(IsPointInConvexPolygon(square, 10, 5), 1);  // on an edge
    EXPECT_EQ(IsPointInConvexPolygon(square, 15, 5), -1);
    EXPECT_EQ(IsPointInConvexPolygon({{0, 0}, {1, 0}}, 0, 0), 0);
    double x = 1, y = 1;
    // x starts at 1 to show that the failed call resets it to 0.
    EXPECT_FALSE(PolygonCentroid({}, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(PolygonCentroid(square, x, y));
    EXPECT_EQ(x, 5);
    TPolygon grown;
    EXPECT_TRUE(OffsetPolygonAxisAligned(square, grown, 1, 2));
    // The result starts at the second input vertex: (10, 0) moves 1 outwards in x and 2 in y.
    EXPECT_EQ(grown, (TPolygon{{11, -2}, {11, 12}, {-1, 12}, {-1, -2}}));
    TPolygon closed = {{1, 2}, {3, 4}};
    ClosePolyline(closed);
    EXPECT_EQ(closed.back(), TPointD(1, 2));

    TSegment s(TPointD(0, 0), TPointD(10, 0));
    EXPECT_TRUE(s.ProjectsOnto(TPointD(5, 3)));
    EXPECT_TRUE(s.ProjectsOnto(TPointD(10, 3)));
    EXPECT_FALSE(s.ProjectsOnto(TPointD(11, 3)));
    double fx, fy;
    EXPECT_DOUBLE_EQ(s.DistanceToLine(TPointD(4, 3), fx, fy), 3);
    EXPECT_EQ(fx, 4);
    TSegment d(TPointD(0, 0), TPointD(2, 2));
    // The nearest point on the diagonal is (1, 1), one step away in both x and y.
    EXPECT_NEAR(d.DistanceToLine(TPointD(2, 0), fx, fy), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(fx, 1, 1e-12);
    TSegment p(TPointD(1, 1), TPointD(1, 1));
    // A segment of a single point defines no line, and the largest double is returned as its
    // distance.
    EXPECT_EQ(p.DistanceToLine(TPointD(5, 5), fx, fy), 1.7976931348623157e308);
    // For a segment running right, left is +y, which is down on the screen.
    s.OffsetLeft(2);
    EXPECT_NEAR(s.y1, 2, 1e-12);
    EXPECT_NEAR(s.y2, 2, 1e-12);
}

TEST(PolygonGeometry, SmoothCatmullRomSegmentsByLength)
{
    struct Case {
        TPolygon in;
        size_t count;  // samples of the spans, then the last point
    };
    const Case cases[] = {
        {{{0, 0}}, 0},
        {{{0, 0}, {100, 0}}, 20 + 1},           // about every 5 pixels
        {{{0, 0}, {20, 0}}, 10 + 1},            // every 2 pixels
        {{{0, 0}, {5, 0}, {5, 1}}, 5 + 1 + 1},  // 5 samples, then 1 for a span under 2 pixels
    };
    for (const Case& c : cases) {
        TPolygon out;
        SmoothCatmullRom(c.in, out);
        ASSERT_EQ(out.size(), c.count) << c.in.size();
        // A single point yields no output, so front and back are read only when there is some;
        // they must equal the input ends exactly.
        if (!out.empty()) {
            EXPECT_EQ(out.front(), c.in.front());
            EXPECT_EQ(out.back(), c.in.back());
        }
    }
}

// The drawing aids' names: ring two of an inside band is the polygon itself (even where the edges are
// slanted), GrowPolygon takes (polygon, gx, gy, out), Offset moves along (-dy, dx), IsWithin counts the ends.
TEST(PolygonGeometry, DrawingAidNames)
{
    // The second ring is compared without a tolerance, so it has to be a copy. Offsetting these
    // slanted edges by zero could already differ in the last digits.
    const TPolygon slanted = {{0.1, 0.3}, {10.7, 2.9}, {7.3, 11.1}, {1.9, 8.7}};
    TPolygonList rings;
    BuildOutlineBand(rings, slanted, 1.5, true);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[1], slanted);

    TPolygon grown;
    ASSERT_TRUE(GrowPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 1, grown));
    const TPolygon want = {{12, -1}, {12, 11}, {-2, 11}, {-2, -1}};
    ASSERT_EQ(grown.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(grown[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(grown[i].y, want[i].y, 1e-9) << i;
    }
    EXPECT_FALSE(GrowPolygon({}, 1, 1, grown));

    TSegment s(TPointD(0, 0), TPointD(10, 0));
    EXPECT_TRUE(s.IsWithin(TPointD(0, 5)));
    EXPECT_TRUE(s.IsWithin(TPointD(10, -3)));
    EXPECT_FALSE(s.IsWithin(TPointD(10.5, 0)));
    // This moves s itself, so the intersection below lies at y = 2.
    s.Offset(2);
    EXPECT_NEAR(s.y1, 2, 1e-12);
    EXPECT_NEAR(s.y2, 2, 1e-12);
    TPointD p;
    EXPECT_TRUE(s.IntersectLine(TSegment(TPointD(3, -1), TPointD(3, 5)), p));
    EXPECT_EQ(p, TPointD(3, 2));
    EXPECT_EQ(PointInConvexPolygon(slanted, 5, 5), 1);
    EXPECT_EQ(PointInConvexPolygon(slanted, -5, 5), -1);
}
