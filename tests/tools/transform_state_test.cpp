#include <gtest/gtest.h>

#include "objects/base/object_tool.h"
#include "tools/transform_tool.h"

TEST(TransformState, NewToolIsInactiveFreeWithAFiveByFiveMesh)
{
    CTransformTool tool;
    EXPECT_FALSE(tool.IsActive());
    EXPECT_TRUE(tool.IsFree());
    EXPECT_FALSE(tool.IsDistort());
    EXPECT_FALSE(tool.IsMesh());
    EXPECT_FALSE(tool.IsPerspective());
    EXPECT_EQ(tool.GetMeshColumns(), 5);
    EXPECT_EQ(tool.GetMeshRows(), 5);
    EXPECT_EQ(tool.FindEntry(0), -1);
    EXPECT_EQ(tool.GetLayerCount(), 0);

    for (int mode : {1, 2, 0}) {
        tool.SetMode(mode);
        EXPECT_EQ(tool.GetMode(), mode);
        EXPECT_EQ(tool.IsFree(), mode == 0);
        EXPECT_EQ(tool.IsDistort(), mode == 1);
        EXPECT_EQ(tool.IsMesh(), mode == 2);
    }
    tool.SetMode(3);
    tool.SetMode(-1);
    EXPECT_TRUE(tool.IsFree()) << "unknown modes are ignored";
    tool.SetPerspective(true);
    EXPECT_TRUE(tool.IsPerspective());
}

TEST(TransformState, MeshPointsAndCornersClampTheirIndices)
{
    CTransformTool tool;
    *tool.GetMeshPoint(0, 4) = TPointD{7, 8};
    *tool.GetMeshPoint(4, 0) = TPointD{1, 2};
    EXPECT_EQ(tool.GetMeshPoint(-1, 99)->x, 7);
    EXPECT_EQ(tool.GetMeshPoint(-1, 99)->y, 8);
    EXPECT_EQ(tool.GetMeshPoint(50, -3)->x, 1);
    EXPECT_NE(tool.GetMeshPoint(1, 1), tool.GetMeshPoint(1, 2));
    *tool.GetCorner(3) = TPointD{5, 6};
    EXPECT_EQ(tool.GetCorner(10), tool.GetCorner(3));
    EXPECT_EQ(tool.GetCorner(-2), tool.GetCorner(0));
}

TEST(TransformState, FramePointsRunClockwiseAndNothingIsHitYet)
{
    CTransformTool tool(nullptr);
    EXPECT_FALSE(tool.IsMoveStarted());
    *tool.GetCorner(0) = TPointD{0, 0};
    *tool.GetCorner(1) = TPointD{100, 0};
    *tool.GetCorner(2) = TPointD{120, 60};
    *tool.GetCorner(3) = TPointD{0, 40};
    const TPointD expected[8] = {{0, 0}, {50, 0}, {100, 0}, {110, 30}, {120, 60}, {60, 50}, {0, 40}, {0, 20}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tool.GetFramePoint(i).x, expected[i].x) << i;
        EXPECT_EQ(tool.GetFramePoint(i).y, expected[i].y) << i;
    }
    EXPECT_EQ(tool.GetFramePoint(9).x, 0);  // clamped to 7
    EXPECT_EQ(tool.GetFramePoint(9).y, 20);
    TTransformHit hit;
    hit.handle = 3;
    hit.flags[1] = 1;
    hit.kind = 5;
    EXPECT_FALSE(tool.HitTest(0, 0, hit));
    EXPECT_EQ(hit.handle, -1);
    EXPECT_FALSE(hit.IsAnyFlag());
    EXPECT_EQ(hit.kind, 5);  // the kind is the hit test's own to write
    tool.SetMode(1);
    EXPECT_TRUE(tool.IsModeOne());
}
