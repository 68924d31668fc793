#include <gtest/gtest.h>

#include <cmath>

#include "canvas/stroke_tool.h"
#include "tools/base/snap.h"

namespace {

CStrokeList Stroke(std::initializer_list<TPointD> points)
{
    CStrokeList list;
    for (const TPointD& p : points)
        list.Add(TStrokePoint(p.x, p.y, 1.0));
    return list;
}

}  // namespace

TEST(StrokeSnap, FlipTowards)
{
    const struct {
        double dx, dy, angle, expected;
    } cases[] = {{1, 0, 0, M_PI}, {-1, 0, 0, 0}, {0, 0, 0.5, 0.5}, {0, -3, M_PI / 2, M_PI / 2}, {0, 3, M_PI / 2, 1.5 * M_PI}};
    for (const auto& c : cases) {
        double a = c.angle;
        CStrokeTool::FlipTowards(c.dx, c.dy, a);
        EXPECT_DOUBLE_EQ(a, c.expected) << c.dx << "," << c.dy;
    }
}

// The XY ruler: a stroke that first moves mostly right becomes a line at the press height, in layer
// coordinates through the offset; unlocked points pass unchanged.
TEST(StrokeSnap, XYLocksTheAxisOfTheFirstMovement)
{
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kXY;
    CStrokeTool tool;
    tool.SetRuler(&ruler);
    tool.SetCoordinateOffset(100, 50);
    tool.SetStartPosition(TPointD(110, 70));  // canvas: (10, 20) in the layer
    EXPECT_EQ(tool.SnapPoint(TPointD(30, 40)), TPointD(30, 40));
    CStrokeList list = Stroke({{10, 20}, {20, 23}, {30, 26}});
    ASSERT_TRUE(tool.ChooseRulerDirection(list));
    EXPECT_EQ(ruler.axis, 0);
    for (const TStrokePoint& p : list.Points())
        EXPECT_EQ(p.y, 20.0);
    EXPECT_EQ(list.Points()[2].x, 30.0);
    // It keeps the height when it later turns down.
    EXPECT_EQ(tool.SnapPoint(TPointD(35, 90)), TPointD(35, 20));
    // A stroke mostly down locks x.
    CStrokeList down = Stroke({{10, 20}, {12, 60}});
    tool.ChooseRulerDirection(down);
    EXPECT_EQ(ruler.axis, 1);
    EXPECT_EQ(down.Points()[1].x, 10.0);
    CStrokeList empty;
    EXPECT_FALSE(tool.ChooseRulerDirection(empty));
}

// The parallel ruler at angle 0: a stroke moving mainly vertically locks perpendicular and draws a vertical
// line through the press position, each point keeping its distance from it on its own side.
TEST(StrokeSnap, ParallelRulerProjections)
{
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kParallel;
    ruler.angle = 0.0;
    CStrokeTool tool;
    tool.SetRuler(&ruler);
    tool.SetStartPosition(TPointD(50, 50));
    CStrokeList list = Stroke({{50, 50}, {52, 60}, {55, 90}});
    ASSERT_TRUE(tool.ChooseRulerDirection(list));
    EXPECT_EQ(ruler.perpendicular, 1);
    const TStrokePoint& end = list.Points()[2];
    EXPECT_NEAR(end.x, 50.0, 1e-9);
    EXPECT_NEAR(end.y, 50.0 + std::hypot(5.0, 40.0), 1e-9);
    const TPointD up = tool.SnapPoint(TPointD(48, 20));
    EXPECT_NEAR(up.x, 50.0, 1e-9);
    EXPECT_NEAR(up.y, 50.0 - std::hypot(2.0, 30.0), 1e-9);
    // Mostly along the angle: not perpendicular, a horizontal line.
    CStrokeList along = Stroke({{50, 50}, {80, 55}});
    tool.ChooseRulerDirection(along);
    EXPECT_EQ(ruler.perpendicular, 0);
    EXPECT_NEAR(along.Points()[1].y, 50.0, 1e-9);
    EXPECT_NEAR(along.Points()[1].x, 50.0 + std::hypot(30.0, 5.0), 1e-9);
}

// The radial ruler snaps from the first sample: the line passes through the centre and the press position.
TEST(StrokeSnap, RadialAndVanishingPointRays)
{
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kRadial;
    ruler.centreX = 0;
    ruler.centreY = 0;
    CStrokeTool tool;
    tool.SetRuler(&ruler);
    tool.SetStartPosition(TPointD(30, 40));
    const TPointD p = tool.SnapPoint(TPointD(100, 0));  // distance 100 from the centre
    EXPECT_NEAR(p.x, 60.0, 1e-9);
    EXPECT_NEAR(p.y, 80.0, 1e-9);
    ruler.kind = CSnapRuler::kVanish;
    ruler.vanishCount = 1;
    ruler.vanishPoints[0] = TPointD(30, 0);
    const TPointD v = tool.SnapPoint(TPointD(30, 100));
    EXPECT_NEAR(v.x, 30.0, 1e-9);
    EXPECT_NEAR(v.y, 100.0, 1e-9);
    // Rulers without snapping here leave the point.
    for (int kind : {CSnapRuler::kOff, CSnapRuler::kCircle, CSnapRuler::kCurve}) {
        ruler.kind = kind;
        EXPECT_EQ(tool.SnapPoint(TPointD(7, 8)), TPointD(7, 8));
        CStrokeList list = Stroke({{0, 0}, {5, 5}});
        EXPECT_FALSE(tool.ChooseRulerDirection(list));
    }
}
