#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "tools/base/bezier_path.h"

namespace {

struct TSeg {
    double x[4];
    double y[4];
    int subpath;
};

void ExpectSegments(const CBezierPath& path, const std::vector<TSeg>& want, const std::string& text)
{
    ASSERT_EQ(path.SegmentCount(), int(want.size())) << text;
    for (int i = 0; i < path.SegmentCount(); ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(path.SegmentX(i)->p[k], want[size_t(i)].x[k]) << text << " segment " << i << " x" << k;
            EXPECT_DOUBLE_EQ(path.SegmentY(i)->p[k], want[size_t(i)].y[k]) << text << " segment " << i << " y" << k;
        }
        EXPECT_EQ(path.IsSubpathStart(i), want[size_t(i)].subpath == 1) << text << " segment " << i;
    }
}

}  // namespace

TEST(BezierPath, ParsesSvgPathData)
{
    struct Case {
        const char* text;
        std::vector<TSeg> segments;
        TPointD current;
    };
    const Case cases[] = {
        {"M 0 0 L 10 0 L 10 10 Z",
         {{{0, 0, 10, 10}, {0, 0, 0, 0}, 1}, {{10, 10, 10, 10}, {0, 0, 10, 10}, 0}, {{10, 10, 0, 0}, {10, 10, 0, 0}, 0}},
         {0, 0}},
        {"m 10 10 l 5 0 l 0 5",
         {{{10, 10, 15, 15}, {10, 10, 10, 10}, 1}, {{15, 15, 15, 15}, {10, 10, 15, 15}, 0}},
         {15, 15}},
        // Further pairs after a move move again.
        {"M 0 0 10 10", {}, {10, 10}},
        // Commas, letters attached to numbers, signs as separators.
        {"M0,0C0,10,10,10,10,0", {{{0, 0, 10, 10}, {0, 10, 10, 0}, 1}}, {10, 0}},
        {"M1-2L-3.5-.5", {{{1, 1, -3.5, -3.5}, {-2, -2, -0.5, -0.5}, 1}}, {-3.5, -0.5}},
        {"M 0 0 L +4 +5", {{{0, 0, 4, 4}, {0, 0, 5, 5}, 1}}, {4, 5}},
        // Horizontal and vertical lines, absolute and relative.
        {"M 1 2 H 5 v 3 h -2 V 0",
         {{{1, 1, 5, 5}, {2, 2, 2, 2}, 1}, {{5, 5, 5, 5}, {2, 2, 5, 5}, 0},
          {{5, 5, 3, 3}, {5, 5, 5, 5}, 0}, {{3, 3, 3, 3}, {5, 5, 0, 0}, 0}},
         {3, 0}},
        // A quadratic keeps both control points at its own.
        {"M 0 0 Q 5 10 10 0", {{{0, 5, 5, 10}, {0, 10, 10, 0}, 1}}, {10, 0}},
        {"M 2 2 q 3 8 8 0", {{{2, 5, 5, 10}, {2, 10, 10, 2}, 1}}, {10, 2}},
        // Smooth cubic after a line: the line's second control point is its end, so the reflection is the
        // current point.
        {"M 0 0 L 10 0 S 20 10 20 0",
         {{{0, 0, 10, 10}, {0, 0, 0, 0}, 1}, {{10, 10, 20, 20}, {0, 0, 10, 0}, 0}},
         {20, 0}},
        // Smooth cubic after a cubic: 2c - p2 = (2 * 10 - 8, 2 * 0 - 5).
        {"M 0 0 C 2 5 8 5 10 0 S 18 -5 20 0",
         {{{0, 2, 8, 10}, {0, 5, 5, 0}, 1}, {{10, 12, 18, 20}, {0, -5, -5, 0}, 0}},
         {20, 0}},
        // Relative smooth cubic: the same curve.
        {"M 0 0 c 2 5 8 5 10 0 s 8 -5 10 0",
         {{{0, 2, 8, 10}, {0, 5, 5, 0}, 1}, {{10, 12, 18, 20}, {0, -5, -5, 0}, 0}},
         {20, 0}},
        // Smooth quadratic after a quadratic: control (2 * 10 - 5, 2 * 0 - 10) for both control points.
        {"M 0 0 Q 5 10 10 0 T 20 0",
         {{{0, 5, 5, 10}, {0, 10, 10, 0}, 1}, {{10, 15, 15, 20}, {0, -10, -10, 0}, 0}},
         {20, 0}},
        {"M 0 0 Q 5 10 10 0 t 10 0",
         {{{0, 5, 5, 10}, {0, 10, 10, 0}, 1}, {{10, 15, 15, 20}, {0, -10, -10, 0}, 0}},
         {20, 0}},
        // Smooth curves without a segment start at the current point.
        {"M 3 4 S 5 6 7 8", {{{3, 3, 5, 7}, {4, 4, 6, 8}, 1}}, {7, 8}},
        {"M 3 4 T 7 8", {{{3, 3, 3, 7}, {4, 4, 4, 8}, 1}}, {7, 8}},
        // Repeated numbers repeat the command; numbers of an incomplete set wait for the next command.
        {"M 0 0 L 1 1 2 2", {{{0, 0, 1, 1}, {0, 0, 1, 1}, 1}, {{1, 1, 2, 2}, {1, 1, 2, 2}, 0}}, {2, 2}},
        {"M 0 0 L 1 1 2 L 3", {{{0, 0, 1, 1}, {0, 0, 1, 1}, 1}, {{1, 1, 2, 2}, {1, 1, 3, 3}, 0}}, {2, 3}},
        {"5 6 M", {}, {0, 0}},
        {"5 6 M 7", {}, {5, 6}},
        // A close returns to the subpath start; a second move starts a second subpath.
        {"M 0 0 L 4 0 z M 10 10 L 12 10",
         {{{0, 0, 4, 4}, {0, 0, 0, 0}, 1}, {{4, 4, 0, 0}, {0, 0, 0, 0}, 0}, {{10, 10, 12, 12}, {10, 10, 10, 10}, 1}},
         {12, 10}},
        {"M 5 5 m 1 1 l 1 0", {{{6, 6, 7, 7}, {6, 6, 6, 6}, 1}}, {7, 6}},
    };
    for (const Case& c : cases) {
        CBezierPath path;
        ASSERT_TRUE(path.ParseSvgPath(c.text)) << c.text;
        ExpectSegments(path, c.segments, c.text);
        EXPECT_EQ(path.CurrentPoint(), c.current) << c.text;
    }
}

TEST(BezierPath, TextThatDoesNotParse)
{
    struct Case {
        std::string text;
        int segmentsKept;
    };
    const Case cases[] = {
        {"", 0},
        {"  , + ,", 0},
        {"M 0 0 X 5 5", 0},
        {"M 0 0 L 5 5 A 1 1 0 0 0 2 2", 1},  // arcs are not read
        {"M 0 0 L 1e5 0", 0},                 // no exponents: "e" is a command letter
        {"M 0 0 L 1.2.3 0", 0},
        {"M 0 0 L 5 5 L -", 1},
        {"M 0 0 L . 2", 0},
        {"M 0 0 L 1 1 L 1" + std::string(400, '0') + " 0", 1},  // out of range
    };
    for (const Case& c : cases) {
        CBezierPath path;
        EXPECT_FALSE(path.ParseSvgPath(c.text)) << c.text;
        EXPECT_EQ(path.SegmentCount(), c.segmentsKept) << c.text;
    }
    // A new parse starts from an empty path.
    CBezierPath path;
    ASSERT_TRUE(path.ParseSvgPath("M 0 0 L 1 1"));
    EXPECT_FALSE(path.ParseSvgPath("Y"));
    EXPECT_EQ(path.SegmentCount(), 0);
}

TEST(BezierPath, FlattensStraightAndCurvedSegments)
{
    CBezierPath square;
    ASSERT_TRUE(square.ParseSvgPath("M 0 0 L 10 0 L 10 10 Z"));
    TPolygon points;
    square.ToPolygon(points);
    EXPECT_EQ(points, (TPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));

    // About one point per pixel of length after the start, at least 10, never the end point.
    CBezierPath curve;
    curve.CurveTo(0, 20, 40, 20, 40, 0);  // about 50 pixels long
    TPolygon line;
    curve.FlattenSegment(0, line);
    const double length = BezierLengthEstimate(*curve.SegmentX(0), *curve.SegmentY(0), 5);
    ASSERT_GT(length, 45.0);
    ASSERT_LT(length, 55.0);
    EXPECT_GE(int(line.size()) - 1, int(length) - 1);
    EXPECT_LE(int(line.size()) - 1, int(length));
    EXPECT_EQ(line.front(), TPointD(0, 0));
    EXPECT_NE(line.back(), TPointD(40, 0));

    CBezierPath small;
    small.CurveTo(0, 2, 4, 2, 4, 0);
    line.clear();
    small.FlattenSegment(0, line);
    EXPECT_EQ(line.size(), 11u);

    // A curve of astronomic length stops at the cap instead of exhausting memory.
    CBezierPath huge;
    huge.CurveTo(0, 1e300, 1e300, 1e300, 1e300, 0);
    line.clear();
    huge.FlattenSegment(0, line);
    EXPECT_LE(line.size(), size_t(kBezierMaxFlattenSteps) + 1);
    EXPECT_GE(line.size(), size_t(kBezierMaxFlattenSteps) - 1);

    // A curve with no length takes the fewest steps; a whole path stops at its point budget.
    CBezierPath overflow;
    overflow.CurveTo(0, std::nan(""), 1, 1, 2, 0);
    line.clear();
    overflow.FlattenSegment(0, line);
    EXPECT_EQ(line.size(), 11u);
    for (int i = 0; i < 20; ++i)
        huge.CurveTo(0, 1e300, 1e300, 1e300, 1e300, 0);
    line.clear();
    huge.ToPolygon(line);
    EXPECT_EQ(line.size(), kBezierMaxPathPoints);

    // An index outside the path appends nothing.
    line.clear();
    small.FlattenSegment(1, line);
    small.FlattenSegment(-1, line);
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(small.SegmentX(1), nullptr);
}

TEST(BezierPath, PolylinesPerSubpathAndBounds)
{
    CBezierPath path;
    EXPECT_TRUE(path.GetBounds().IsEmpty());
    ASSERT_TRUE(path.ParseSvgPath("M 0 0 L 4 0 L 4 4 Z M 10 -2 L 12 -2 L 12 1 Z"));
    EXPECT_TRUE(path.HasSeveralSubpaths());
    TPolygonList lines;
    lines.resize(3);
    path.ToPolylines(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (TPolygon{{0, 0}, {4, 0}, {4, 4}, {0, 0}}));
    EXPECT_EQ(lines[1], (TPolygon{{10, -2}, {12, -2}, {12, 1}, {10, -2}}));
    const TRectD b = path.GetBounds();
    EXPECT_DOUBLE_EQ(b.x, 0);
    EXPECT_DOUBLE_EQ(b.y, -2);
    EXPECT_DOUBLE_EQ(b.w, 12);
    EXPECT_DOUBLE_EQ(b.h, 6);

    path.Clear();
    EXPECT_EQ(path.SegmentCount(), 0);
    EXPECT_FALSE(path.HasSeveralSubpaths());
    EXPECT_EQ(path.CurrentPoint(), TPointD(0, 0));
}

TEST(BezierPath, FitIntoCentresAndScalesUniformly)
{
    CBezierPath arrow;
    ASSERT_TRUE(arrow.ParseSvgPath("M 0 0 L 10 5 L 0 10 L 3 5 Z"));
    arrow.FitInto(0, 0, 1, 1);
    TRectD b = arrow.GetBounds();
    EXPECT_NEAR(b.x, -0.5, 1e-12);
    EXPECT_NEAR(b.y, -0.5, 1e-12);
    EXPECT_NEAR(b.w, 1.0, 1e-12);
    EXPECT_NEAR(b.h, 1.0, 1e-12);

    // The smaller ratio wins: 20 x 5 into 10 x 10 scales by 0.5.
    CBezierPath wide;
    ASSERT_TRUE(wide.ParseSvgPath("M 0 0 H 20 V 5 H 0 Z"));
    wide.FitInto(100, 50, 10, 10);
    b = wide.GetBounds();
    EXPECT_NEAR(b.x, 95, 1e-12);
    EXPECT_NEAR(b.y, 48.75, 1e-12);
    EXPECT_NEAR(b.w, 10, 1e-12);
    EXPECT_NEAR(b.h, 2.5, 1e-12);

    // Bounds without area: unchanged.
    CBezierPath flat;
    ASSERT_TRUE(flat.ParseSvgPath("M 0 3 H 8"));
    flat.FitInto(0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(flat.SegmentX(0)->p[3], 8);
    EXPECT_DOUBLE_EQ(flat.SegmentY(0)->p[0], 3);
    CBezierPath empty;
    empty.FitInto(0, 0, 1, 1);
    EXPECT_EQ(empty.SegmentCount(), 0);
}

TEST(BezierPath, FillsSubpathsByTheWindingRule)
{
    // Two nested squares drawn the same way round: a hole by even-odd, solid by non-zero.
    CBezierPath path;
    ASSERT_TRUE(path.ParseSvgPath("M 2 2 H 18 V 18 H 2 Z M 6 6 H 14 V 14 H 6 Z"));
    for (int rule : {0, 1}) {
        koru::CImage32 image(20, 20);
        image.Fill(0);
        ASSERT_TRUE(FillBezierPath32(image, path, rule, 0xFF102030u, 255, false));
        uint32_t in = 0, hole = 0, out = 0;
        image.GetPixel(&in, 3, 10);
        image.GetPixel(&hole, 10, 10);
        image.GetPixel(&out, 19, 10);
        EXPECT_EQ(in, 0xFF102030u) << rule;
        EXPECT_EQ(hole, rule == 1 ? 0xFF102030u : 0u) << rule;
        EXPECT_EQ(out, 0u) << rule;

        koru::CImage8 mask(20, 20);
        mask.Fill(0);
        ASSERT_TRUE(FillBezierPath8(mask, path, rule, 200, 255, true));
        uint8_t v = 0;
        mask.GetPixel(&v, 10, 10);
        EXPECT_EQ(v, rule == 1 ? 200 : 0) << rule;
        mask.GetPixel(&v, 3, 3);
        EXPECT_EQ(v, 200) << rule;
    }
    koru::CImage32 image(4, 4);
    EXPECT_FALSE(FillBezierPath32(image, CBezierPath(), 0, 0xFFFFFFFFu, 255, false));
}

TEST(BezierPath, RotateAndCentreOnOrigin)
{
    CBezierPath path;
    path.MoveTo(2, 0);
    path.LineTo(2, 4);
    path.Rotate(std::acos(-1.0) / 2);  // a quarter turn: (x, y) -> (-y, x)
    const double wantX[4] = {0, 0, -4, -4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(path.SegmentX(0)->p[k], wantX[k], 1e-12) << k;
        EXPECT_NEAR(path.SegmentY(0)->p[k], 2, 1e-12) << k;
    }

    // The mean of the four values per segment goes to the origin.
    CBezierPath line;
    line.MoveTo(10, 20);
    line.CurveTo(12, 20, 14, 24, 16, 24);
    line.CentreOnOrigin();
    EXPECT_DOUBLE_EQ(line.SegmentX(0)->p[0], -3);  // mean x 13
    EXPECT_DOUBLE_EQ(line.SegmentY(0)->p[3], 2);   // mean y 22

    CBezierPath empty;
    empty.Rotate(1.0);
    empty.CentreOnOrigin();
    EXPECT_EQ(empty.SegmentCount(), 0);
}

TEST(BezierPath, RoundedPolygon)
{
    const TPolygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Ratio 0: the polygon itself, as straight segments closing on the first vertex.
    CBezierPath flat;
    flat.SetRoundedPolygon(square, 0.0);
    ASSERT_EQ(flat.SegmentCount(), 4);
    TPolygon points;
    flat.ToPolygon(points);
    EXPECT_EQ(points, (TPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_FALSE(flat.HasSeveralSubpaths());
    EXPECT_TRUE(flat.IsSubpathStart(0));

    // Ratio 1: handles 0.35 x the edge length along the line between the neighbours. For the edge
    // (0, 0) -> (10, 0) the tangent at (0, 0) points along (10, 0) - (0, 10), the one at (10, 0) along
    // (10, 10) - (0, 0).
    CBezierPath round;
    round.SetRoundedPolygon(square, 1.0);
    ASSERT_EQ(round.SegmentCount(), 4);
    const double h = 3.5 / std::sqrt(2.0);
    EXPECT_NEAR(round.SegmentX(0)->p[1], h, 1e-12);
    EXPECT_NEAR(round.SegmentY(0)->p[1], -h, 1e-12);
    EXPECT_NEAR(round.SegmentX(0)->p[2], 10 - h, 1e-12);
    EXPECT_NEAR(round.SegmentY(0)->p[2], -h, 1e-12);
    EXPECT_DOUBLE_EQ(round.SegmentX(3)->p[3], 0);
    EXPECT_DOUBLE_EQ(round.SegmentY(3)->p[3], 0);

    // A repeated vertex gives an edge of no length: zero handles, no division by zero.
    CBezierPath repeated;
    repeated.SetRoundedPolygon({{0, 0}, {0, 0}, {5, 5}}, 1.0);
    ASSERT_EQ(repeated.SegmentCount(), 3);
    EXPECT_DOUBLE_EQ(repeated.SegmentX(0)->p[1], 0);
    EXPECT_DOUBLE_EQ(repeated.SegmentX(0)->p[2], 0);

    // Fewer than three points leave the path as it was.
    CBezierPath kept;
    kept.LineTo(1, 1);
    kept.SetRoundedPolygon({{0, 0}, {1, 0}}, 1.0);
    EXPECT_EQ(kept.SegmentCount(), 1);
}

TEST(BezierPath, HugeCoordinatesFlattenWithinTheStepCap)
{
    // Script coordinates beyond the int range: the step count stays a double until it is capped.
    const double big[] = {3e9, 1e18, 1e308, std::numeric_limits<double>::infinity()};
    for (double v : big) {
        CBezierPath path;
        path.CurveTo(0, v, v, v, v, 0);
        TPolygon line;
        path.FlattenSegment(0, line);
        EXPECT_LE(line.size(), size_t(kBezierMaxFlattenSteps) + 1) << v;
        EXPECT_GE(line.size(), 11u) << v;
    }
}
