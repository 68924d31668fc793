#include <gtest/gtest.h>

#include <cmath>

#include "tools/base/polygon_geometry.h"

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
    CatmullRomResample({{0, 0}, {101, 0}}, out, 0.0);
    EXPECT_EQ(out.size(), 21u);
    EXPECT_EQ(out.front(), TPointD(0, 0));
    EXPECT_EQ(out.back(), TPointD(101, 0));

    CatmullRomResample({{0, 0}, {10, 0}}, out, 0.5);  // 10 / 0.5 + 1 samples, then the end
    EXPECT_EQ(out.size(), 22u);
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
    CatmullRomResample({{5, 5}, {5, 5}}, out, 0.0);
    EXPECT_EQ(out, (TPolygon{{5, 5}}));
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
    const TPointD before = GetExtrapolatedPoint(path, -1);
    EXPECT_NEAR(std::hypot(before.x, before.y), std::hypot(20.0, 10.0) / 4.0, 1e-9);
    EXPECT_EQ(GetExtrapolatedPoint({{1, 2}, {3, 4}}, 5), TPointD(3, 4));
    EXPECT_EQ(GetExtrapolatedPoint({}, 0), TPointD(0, 0));
}
