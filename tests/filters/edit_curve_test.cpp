/*
 * Checks an editable curve of control points in the unit square along the path its data takes:
 * points are set or edited, a polyline is rebuilt from them, and lookup tables of 256 or 65536
 * doubles are filled from that polyline. The polyline rasteriser, the nearest-vertex search and
 * the piecewise-linear slider map are also tested on their own. Each test builds its own objects,
 * but steps inside a test share one curve and one table vector, so their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "filters/base/edit_curve.h"

TEST(EditCurve, IdentityFlagFollowsThePoints)
{
    CEditCurve c;
    EXPECT_TRUE(c.IsIdentity());
    EXPECT_EQ(c.Polyline(), (TPolygon{TPointD(0, 0), TPointD(1, 1)}));
    c.SetPoints({{0.0, 0.0}, {0.5, 0.8}, {1.0, 1.0}});
    EXPECT_FALSE(c.IsIdentity());
    c.SetPoints({{0.0, 0.0}});  // fewer than two points reset
    EXPECT_TRUE(c.IsIdentity());
    // Inverting replaces y by 1 - y and keeps x, so (0, 0), (1, 1) becomes (0, 1), (1, 0). A
    // second call restores the diagonal, and the flag must come back with it.
    c.Invert();
    EXPECT_FALSE(c.IsIdentity());
    EXPECT_EQ(c.Points(), (std::vector<CEditCurve::TPoint>{{0.0, 1.0}, {1.0, 0.0}}));
    c.Invert();
    EXPECT_TRUE(c.IsIdentity());
}

TEST(EditCurve, PointsAreClampedIntoTheUnitSquare)
{
    CEditCurve c;
    // Each coordinate is clamped by itself: x -0.5 and 2.0 become 0 and 1, y 1.7 and -1.0 become 1
    // and 0.
    c.SetPoints({{-0.5, 1.7}, {2.0, -1.0}});
    EXPECT_EQ(c.Points(), (std::vector<CEditCurve::TPoint>{{0.0, 1.0}, {1.0, 0.0}}));
}

TEST(EditCurve, PointEditsRebuildTheCurve)
{
    CEditCurve c;
    // The last argument is the index the new point takes; 1 puts it between the two ends.
    c.InsertPoint(0.5, 0.8, 1);
    EXPECT_FALSE(c.IsIdentity());
    EXPECT_EQ(c.Points(), (std::vector<CEditCurve::TPoint>{{0, 0}, {0.5, 0.8}, {1, 1}}));
    EXPECT_TRUE(c.IsInnerPoint(1));
    EXPECT_FALSE(c.IsInnerPoint(0));
    EXPECT_FALSE(c.IsInnerPoint(2));
    // The spline runs through its control points.
    const TPolygon& line = c.Polyline();
    EXPECT_EQ(line.front(), TPointD(0, 0));
    EXPECT_EQ(line.back(), TPointD(1, 1));
    EXPECT_NE(std::find(line.begin(), line.end(), TPointD(0.5, 0.8)), line.end());
    std::vector<double> t;
    c.BuildTable65536(t);
    // 0.5 x 65535 = 32767.5 is cut to index 32767, half a step before the control point, hence the
    // tolerance of 1.
    EXPECT_NEAR(t[size_t(0.5 * 65535)], 0.8 * 65535, 1.0);
    c.MovePoint(0.5, 0.5, 1);
    c.BuildTable256(t);
    // The same vector held 65536 entries before, so the builder has to set the size itself.
    ASSERT_EQ(t.size(), 256u);
    EXPECT_NEAR(t[127], 127.5, 1.0);
    c.RemovePoint(1);
    EXPECT_TRUE(c.IsIdentity());
    int index = -1;
    // The nearest point is the end (1, 1), 0.1 away in x and 0.2 in y.
    EXPECT_DOUBLE_EQ(c.NearestPoint(0.9, 0.8, index), std::hypot(0.1, 0.2));
    EXPECT_EQ(index, 1);
    int segment = -1;
    // From the corner (0, 1) the closest spot on the diagonal is (0.5, 0.5), at distance
    // sqrt(0.5). The identity has a single segment, so its index is 0.
    EXPECT_NEAR(c.DistanceToPolyline(0.0, 1.0, segment), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(segment, 0);
}

TEST(EditCurve, CopiesAndMovesKeepTheirCurveWhenTheOtherChanges)
{
    CEditCurve a;
    a.InsertPoint(0.5, 0.8, 1);
    // Taken by value, so later edits of a cannot change what b is compared with.
    const TPolygon bent = a.Polyline();
    CEditCurve b = a;
    a.MovePoint(0.5, 0.2, 1);
    EXPECT_TRUE(b.Polyline() == bent);
    EXPECT_FALSE(a.Polyline() == bent);
    b.Reset();
    EXPECT_FALSE(a.Polyline() == b.Polyline());
    // A moved-from curve still has a polyline to read.
    static_assert(std::is_nothrow_move_constructible<CEditCurve>::value, "brushes move their curves");
    CEditCurve c = std::move(a);
    EXPECT_TRUE(a.Polyline() == c.Polyline());
    b = std::move(c);
    // After the move assignment the source is only required to have some polyline; which one is
    // left open.
    EXPECT_FALSE(c.Polyline().empty());
    EXPECT_TRUE(b.Polyline() == a.Polyline());
}

TEST(EditCurve, TablesHaveFlatEndsUnderTheUpperEnvelope)
{
    std::vector<double> t;
    // Entries up to the first point's x take its y truncated; the polyline's first value, 6,553.5, is
    // larger and wins at 13,107.
    CEditCurve c;
    c.SetPoints({{0.2, 0.1}, {1.0, 1.0}});
    c.BuildTable65536(t);
    ASSERT_EQ(t.size(), 65536u);
    EXPECT_EQ(t[0], 6553);
    EXPECT_EQ(t[13106], 6553);
    EXPECT_EQ(t[13107], 6553.5);
    EXPECT_EQ(t[65535], 65535);
    // The inverted identity falls from the top to 0.
    CEditCurve falling;
    falling.Invert();
    falling.BuildTable65536(t);
    EXPECT_EQ(t[0], 65535);
    EXPECT_NEAR(t[65535], 0, 1e-6);
    // The falling line gives 65535 - 32768 = 32767 here.
    EXPECT_NEAR(t[32768], 32767, 1.0);
    falling.BuildTable256(t);
    EXPECT_EQ(t[0], 255);
    EXPECT_NEAR(t[255], 0, 1e-6);
    // An overshoot above the top is cut to it.
    CEditCurve steep;
    steep.SetPoints({{0.0, 0.0}, {0.5, 1.0}, {0.55, 1.0}, {1.0, 0.0}});
    steep.BuildTable65536(t);
    for (double v : t)
        ASSERT_TRUE(v >= 0.0 && v <= 65535.0) << v;
}

TEST(EditCurve, IdentityTableIsTheIndex)
{
    std::vector<double> t;
    // The curve is a temporary that is gone after this statement; the table stands alone. The
    // identity entries are compared exactly, without a rounding tolerance.
    CEditCurve().BuildTable65536(t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[12345], 12345);
    EXPECT_EQ(t[65535], 65535);
}

TEST(EditCurve, PointsReadBackInTheGivenOrder)
{
    CEditCurve c;
    // The x values run backwards and 0.5 occurs twice, so sorting or merging the points would fail
    // the comparison.
    const std::vector<CEditCurve::TPoint> given = {{0.8, 0.2}, {0.1, 0.9}, {0.5, 0.5}, {0.5, 0.25}};
    c.SetPoints(given);
    EXPECT_EQ(c.Points(), given);
    EXPECT_FALSE(c.IsIdentity());
    // (1, 1), (0, 0) is not the identity: the order is part of the points.
    c.SetPoints({{1.0, 1.0}, {0.0, 0.0}});
    EXPECT_FALSE(c.IsIdentity());
    c.SetPoints({});
    EXPECT_EQ(c.Points(), (std::vector<CEditCurve::TPoint>{{0.0, 0.0}, {1.0, 1.0}}));
}

TEST(RasterizePolylineToTable, Cases)
{
    const double u = -1.0;  // untouched
    struct Case {
        const char* what;
        TPolygon line;
        bool keepMax;
        std::vector<double> expected;  // 6 entries, all starting at -1
    };
    // In the first case the start (0.5, 0) moves along slope 1 to (1, 0.5), and x = 2 and 3 get
    // 1.5 and 2.5. In the first keepMax case the line gives -3, -2, -1, 0, 1, 2, and only values
    // above the initial -1 are stored.
    const Case cases[] = {
        {"a fractional start moves to the next whole x", {TPointD(0.5, 0), TPointD(3.5, 3)}, false,
         {u, 0.5, 1.5, 2.5, u, u}},
        {"the end's whole x is written", {TPointD(1, 1), TPointD(3, 3)}, false, {u, 1, 2, 3, u, u}},
        {"x not increasing: nothing", {TPointD(4, 1), TPointD(2, 5)}, false, {u, u, u, u, u, u}},
        {"an end at n or beyond: nothing", {TPointD(4, 1), TPointD(6, 5)}, false, {u, u, u, u, u, u}},
        {"a negative end: nothing", {TPointD(-1, 1), TPointD(2, 5)}, false, {u, u, u, u, u, u}},
        {"no whole x after the moved start", {TPointD(1.2, 0), TPointD(1.8, 1)}, false, {u, u, u, u, u, u}},
        {"keepMax: only above the entry", {TPointD(0, -3), TPointD(5, 2)}, true, {u, u, u, 0, 1, 2}},
        {"keepMax: the upper envelope of two segments", {TPointD(0, 0), TPointD(2, 2), TPointD(2.5, 0),
                                                         TPointD(5, 5)}, true, {0, 1, 2, 1, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> t(6, u);
        RasterizePolylineToTable(c.line, t.data(), 6, c.keepMax);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(t[i], c.expected[i]) << i;
    }
}

TEST(NearestVertex, FirstOnATieAndZeroWithoutPoints)
{
    int index = -1;
    // Without points the result equals that of an exact hit on vertex 0, so callers must check for
    // an empty polygon before using the index.
    EXPECT_EQ(NearestVertex({}, 1, 1, index), 0.0);
    EXPECT_EQ(index, 0);
    // All three vertices lie at distance 1 from (1, 0); the first one wins.
    EXPECT_DOUBLE_EQ(NearestVertex({TPointD(0, 0), TPointD(2, 0), TPointD(1, 1)}, 1, 0, index), 1.0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(NearestVertex({TPointD(0, 0), TPointD(2, 0)}, 2, 0, index), 0.0);
    EXPECT_EQ(index, 1);
}

TEST(SliderMap, BothDirectionsPiecewiseLinearAndHeldAtTheEnds)
{
    CSliderMap gauss;
    // Each pair is a fraction of the slider's length and the value there.
    for (const auto& p : {std::pair{0.0, 0.5}, {0.4, 10.0}, {0.6, 50.0}, {0.85, 150.0}, {1.0, 500.0}})
        gauss.AddPoint(p.first, p.second);
    const CSliderMap empty;
    struct Case {
        const char* what;
        // Held by reference, so the maps must outlive the cases, and gauss may be cleared only
        // after the loop.
        const CSliderMap& map;
        bool toValue;
        double in;
        double expected;
    };
    // Position 100 of 200 is 0.5, half-way between 0.4 and 0.6, so the value is half-way from 10
    // to 50: 30. Backwards, value 50 sits at 0.6 x 200 = 120.
    const Case cases[] = {
        {"middle of the slider", gauss, true, 100, 30},
        {"start", gauss, true, 0, 0.5},
        {"end", gauss, true, 200, 500},
        {"past the end", gauss, true, 260, 500},
        {"before the start", gauss, true, -5, 0.5},
        {"value inside the first span", gauss, false, 4, 3.5 / 9.5 * 0.4 * 200},
        {"a pair's value", gauss, false, 50, 120},
        {"value past the last", gauss, false, 1000, 200},
        {"value below the first", gauss, false, 0.1, 0},
        {"empty map: the position", empty, true, 37, 37},
        {"empty map: the value", empty, false, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double got = c.toValue ? c.map.PosToValue(c.in, 200) : c.map.ValueToPos(c.in, 200);
        EXPECT_NEAR(got, c.expected, 1e-9);
    }
    // A position or value that is no number (a slider of maximum 0) holds at the start.
    EXPECT_EQ(gauss.PosToValue(0, 0), 0.5);
    EXPECT_EQ(gauss.ValueToPos(std::nan(""), 200), 0.0);
    // A cleared map acts like one that never had points and hands the position back.
    gauss.Clear();
    EXPECT_EQ(gauss.PosToValue(7, 200), 7);
}
