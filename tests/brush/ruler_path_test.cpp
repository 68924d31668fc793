#include <gtest/gtest.h>

#include <cmath>

#include "brush/brush_engine.h"
#include "tools/base/snap.h"

TEST(RulerPath, CirclePathPointCounts)
{
    CBrush engine;
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCircle;
    ruler.centreX = 110;
    ruler.centreY = 60;
    const struct {
        double x, y;
        size_t count;
    } cases[] = {{11, 10, 12}, {10.5, 10, 70}, {10, 10, 10}, {60, 10, 628}};
    for (const auto& c : cases) {
        engine.BuildRulerPath(&ruler, c.x, c.y, 100, 50);
        EXPECT_EQ(engine.rulerPath.size(), c.count) << c.x;
        EXPECT_EQ(engine.rulerIndex, -1);
        EXPECT_TRUE(engine.IsRulerPathClosed(&ruler));
    }
    // The centre on the pen-down point: every point at the centre.
    engine.BuildRulerPath(&ruler, 10, 10, 100, 50);
    for (const TPointD& p : engine.rulerPath)
        EXPECT_EQ(p, TPointD(10, 10));
    // Other rulers, or none, give no path and pass the point through.
    ruler.kind = CSnapRuler::kParallel;
    engine.BuildRulerPath(&ruler, 10, 10, 0, 0);
    EXPECT_TRUE(engine.rulerPath.empty());
    EXPECT_FALSE(engine.IsRulerPathClosed(&ruler));
    EXPECT_FALSE(engine.IsRulerPathClosed(nullptr));
    const TStrokePoint n(5, 6, 0.3);
    const std::vector<TStrokePoint> out = engine.FollowRulerPath(&ruler, n, TStrokePoint());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 5.0);
}

TEST(RulerPath, WalkSteppingAroundAClosedCircle)
{
    CBrush engine;
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCircle;
    ruler.centreX = 0;
    ruler.centreY = 0;
    engine.BuildRulerPath(&ruler, 10, 0, 0, 0);  // 125 points from angle 0
    const int n = int(engine.rulerPath.size());
    ASSERT_EQ(n, 125);
    // First call: the nearest point; then one step per call, across the seam without a jump.
    TPointD p = engine.NearestOnPath(10, 0, true);
    EXPECT_EQ(engine.rulerIndex, 0);
    p = engine.NearestOnPath(10, -3, true);
    EXPECT_EQ(engine.rulerIndex, n - 1);
    EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9);

    // Following: the pen a quarter turn further gives the run of points up to the nearest one, the
    // inputs blended from the previous point's.
    engine.rulerIndex = 0;
    TStrokePoint previous(10, 0, 0.2);
    TStrokePoint pen(0, 12, 1.0);
    pen.time = 77;
    const std::vector<TStrokePoint> run = engine.FollowRulerPath(&ruler, pen, previous);
    ASSERT_GT(run.size(), 20u);
    EXPECT_NEAR(run.back().x, 0.0, 0.3);
    EXPECT_NEAR(run.back().y, 10.0, 0.01);
    EXPECT_NEAR(run.back().pressure, 1.0, 1e-12);
    EXPECT_NEAR(run.front().pressure, 0.2 + 0.8 / double(run.size()), 1e-12);
    EXPECT_EQ(run.front().time, 77u);
    EXPECT_EQ(engine.rulerIndex, 31);  // (0, 10) lies at 31.25 point spacings

}

TEST(RulerPath, CurvePathAndItsEnds)
{
    CBrush engine;
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCurve;
    ruler.points = {{0, 0}, {50, 0}, {100, 0}};
    engine.BuildRulerPath(&ruler, 0, 0, 0, 0);
    ASSERT_GT(engine.rulerPath.size(), 150u);
    EXPECT_FALSE(engine.IsRulerPathClosed(&ruler));
    // An open path holds at its ends.
    engine.rulerIndex = int(engine.rulerPath.size()) - 1;
    engine.NearestOnPath(500, 0, false);
    EXPECT_EQ(engine.rulerIndex, int(engine.rulerPath.size()) - 1);
    engine.rulerIndex = 0;
    engine.NearestOnPath(-50, 0, false);
    EXPECT_EQ(engine.rulerIndex, 0);
    // A pen beyond the end appends exactly one point, with its own pressure.
    engine.rulerIndex = int(engine.rulerPath.size()) - 1;
    TStrokePoint away(300, 0, 0.5);
    const std::vector<TStrokePoint> one = engine.FollowRulerPath(&ruler, away, TStrokePoint(0, 0, 0.1));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].pressure, 0.5);
    EXPECT_EQ(engine.rulerIndex, int(engine.rulerPath.size()) - 1);
    // Ends less than a pixel apart close it.
    ruler.points = {{0, 0}, {50, 50}, {100, 0}, {50, -50}, {0.5, 0}};
    engine.BuildRulerPath(&ruler, 0, 0, 0, 0);
    EXPECT_TRUE(engine.IsRulerPathClosed(&ruler));
    // One point is no curve.
    ruler.points = {{3, 3}};
    engine.BuildRulerPath(&ruler, 0, 0, 0, 0);
    EXPECT_TRUE(engine.rulerPath.empty());
}
