#include <gtest/gtest.h>

#include <vector>

#include "filters/base/edit_curve.h"

TEST(EditCurve, IdentityFlagFollowsThePoints)
{
    CEditCurve c;
    EXPECT_TRUE(c.IsIdentity());
    c.SetPoints({{0.0, 0.0}, {0.5, 0.8}, {1.0, 1.0}});
    EXPECT_FALSE(c.IsIdentity());
    c.SetPoints({{0.0, 0.0}});  // fewer than two points reset
    EXPECT_TRUE(c.IsIdentity());
    c.Invert();
    EXPECT_FALSE(c.IsIdentity());
    EXPECT_EQ(c.Points(), (std::vector<CEditCurve::TPoint>{{0.0, 1.0}, {1.0, 0.0}}));
    c.Invert();
    EXPECT_TRUE(c.IsIdentity());
}

TEST(EditCurve, PointsAreClampedIntoTheUnitSquare)
{
    CEditCurve c;
    c.SetPoints({{-0.5, 1.7}, {2.0, -1.0}});
    EXPECT_EQ(c.Points(), (std::vector<CEditCurve::TPoint>{{0.0, 1.0}, {1.0, 0.0}}));
}

TEST(EditCurve, TableHasFlatEndsAndStaysMonotoneBetweenRisingPoints)
{
    CEditCurve c;
    c.SetPoints({{0.25, 0.1}, {0.5, 0.15}, {0.6, 0.9}, {0.75, 0.95}});
    std::vector<double> t;
    c.BuildTable65536(t);
    ASSERT_EQ(t.size(), 65536u);
    const int firstX = int(0.25 * 65535), lastX = int(0.75 * 65535);
    EXPECT_EQ(t[0], int(0.1 * 65535));
    EXPECT_EQ(t[firstX], int(0.1 * 65535));
    EXPECT_EQ(t[lastX], int(0.95 * 65535));
    EXPECT_EQ(t[65535], int(0.95 * 65535));
    // A sharp rise between gentle ones: no dip below a point and no overshoot above the next (the
    // truncated flat ends may sit a fraction below the curve beside them).
    for (int i = 1; i < 65536; ++i)
        ASSERT_GE(t[i], t[i - 1] - 1.0) << i;
    EXPECT_NEAR(t[int(0.5 * 65535)], 0.15 * 65535, 2.0);
    EXPECT_NEAR(t[int(0.6 * 65535)], 0.9 * 65535, 2.0);
}

TEST(EditCurve, EvaluatedPointsFollowEdits)
{
    CEditCurve c;
    ASSERT_EQ(c.Evaluated().size(), size_t(CEditCurve::kEvaluatedCount));
    EXPECT_DOUBLE_EQ(c.Evaluated()[128].second, 128.0 / 255.0);
    c.Invert();
    EXPECT_DOUBLE_EQ(c.Evaluated().front().second, 1.0);
    EXPECT_DOUBLE_EQ(c.Evaluated().back().second, 0.0);
}

TEST(EditCurve, IdentityTableIsTheIndex)
{
    std::vector<double> t;
    CEditCurve().BuildTable65536(t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[12345], 12345);
    EXPECT_EQ(t[65535], 65535);
}

TEST(EditCurve, PointsReadBackInTheGivenOrder)
{
    CEditCurve c;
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
