/*
 * Checks the state and geometry that a CTransformTool holds by itself, with no image to transform.
 * Each test builds its own tool, sets values through the setters or writes through the pointers
 * from GetCorner and GetMeshPoint, then reads the result back, so the tests can run in any order.
 * The table tests reuse one tool for all rows, so a row has to set every value its result depends
 * on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/base/object_tool.h"
#include "tools/transform_tool.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

}  // namespace

TEST(TransformState, NewToolDefaultsAndModes)
{
    CTransformTool tool;
    EXPECT_FALSE(tool.IsActive());
    EXPECT_FALSE(tool.IsMoveStarted());
    EXPECT_TRUE(tool.IsFree());
    EXPECT_TRUE(tool.IsPerspective());
    EXPECT_TRUE(tool.IsFixCenter());
    EXPECT_FALSE(tool.IsLockMesh());
    EXPECT_FALSE(tool.IsSymmetricX());
    EXPECT_FALSE(tool.IsSymmetricY());
    EXPECT_TRUE(tool.GetPressOutline().empty());
    EXPECT_FALSE(tool.IsChanged());
    EXPECT_EQ(tool.GetMeshColumns(), 5);
    EXPECT_EQ(tool.GetMeshRows(), 5);
    EXPECT_EQ(tool.FindLayerEntry(0), -1);
    EXPECT_EQ(tool.GetLayerCount(), 0);

    // Mode 0 comes last because the checks after the loop need it: IsFree must still hold after
    // the ignored modes, and in mode 1 or 2 IsChanged would stay true whatever the flip.
    for (int mode : {1, 2, 0}) {
        tool.SetMode(mode);
        EXPECT_EQ(tool.GetMode(), mode);
        EXPECT_EQ(tool.IsFree(), mode == 0);
        EXPECT_EQ(tool.IsDistort(), mode == 1);
        EXPECT_EQ(tool.IsMesh(), mode == 2);
        EXPECT_EQ(tool.IsChanged(), mode != 0) << "a distort or mesh always counts as changed";
    }
    tool.SetMode(3);
    tool.SetMode(-1);
    EXPECT_TRUE(tool.IsFree()) << "unknown modes are ignored";

    // Flipping twice is no change.
    tool.SetFlipped(true);
    EXPECT_TRUE(tool.IsChanged());
    tool.SetFlipped(false);
    EXPECT_FALSE(tool.IsChanged());
}

TEST(TransformGeometry, AngleFoldsIntoZeroToTwoPi)
{
    struct Case {
        double in, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The range is closed at both ends: two pi stays, yet four pi gives 0. -13 takes three turns,
    // since two leave about -0.434 and the third gives 5.850. Values that are not finite become 0.
    const Case cases[] = {
        {0.0, 0.0},
        {-0.5, kTwoPi - 0.5},
        {7.0, 7.0 - kTwoPi},
        {-kTwoPi, kTwoPi},  // kept: minus two pi folds to two pi
        {kTwoPi, kTwoPi},
        {2 * kTwoPi, 0.0},
        {13.0, 13.0 - 2 * kTwoPi},
        {-13.0, -13.0 + 3 * kTwoPi},
        {kPi, kPi},
        {nan, 0.0},
        {inf, 0.0},
        {-inf, 0.0},
    };
    CTransformTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        tool.SetAngle(c.in);
        EXPECT_NEAR(tool.GetAngle(), c.want, 1e-12);
        // The bounds have no tolerance, so an angle that rounding pushes just past either end
        // fails here even if the line above accepts it.
        EXPECT_GE(tool.GetAngle(), 0.0);
        EXPECT_LE(tool.GetAngle(), kTwoPi);
    }
}

TEST(TransformGeometry, OffsetsSnapWithUnitScalesOrAFixedCentre)
{
    struct Case {
        bool fixCenter;
        double scaleX, scaleY, offset, want;
    };
    // Halves round up: -0.5 gives 0, not -1, and 2.5 gives 3, not the even 2. A fixed centre snaps
    // whatever the scales are, a mirroring -1 included.
    const Case cases[] = {
        {false, 1.5, 1.5, 10.4, 10.4},
        {false, 1.0, 1.0, 10.4, 10.0},
        {false, 1.0, 1.0, -0.5, 0.0},
        {false, 1.0, 1.0, 2.5, 3.0},
        {false, 1.0, 1.0, -1.6, -2.0},
        {false, 1.0, 1.5, 10.6, 10.6},  // both scales must be 1
        {true, 1.5, 1.5, 10.4, 10.0},
        {true, -1.0, 1.0, 10.6, 11.0},
    };
    CTransformTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        tool.SetFixCenter(c.fixCenter);
        tool.SetScaleX(c.scaleX);
        tool.SetScaleY(c.scaleY);
        tool.SetOffsetX(c.offset);
        tool.SetOffsetY(c.offset);
        EXPECT_EQ(tool.GetOffsetXSnapped(), c.want);
        EXPECT_EQ(tool.GetOffsetYSnapped(), c.want);
        EXPECT_EQ(tool.GetOffsetX(), c.offset) << "the stored offset stays as set";
    }
}

TEST(TransformGeometry, MeshPointsClampAndOtherIndicesAreTheCallersToKeep)
{
    CTransformTool tool;
    *tool.GetMeshPoint(0, 4) = TPointD{7, 8};
    *tool.GetMeshPoint(4, 0) = TPointD{1, 2};
    // Each index is clamped to 0..4 on its own, so (-1, 99) reads (0, 4) and (50, -3) reads (4,
    // 0).
    EXPECT_EQ(*tool.GetMeshPoint(-1, 99), TPointD(7, 8));
    EXPECT_EQ(*tool.GetMeshPoint(50, -3), TPointD(1, 2));
    // This compares addresses, not values: neighbouring points have storage of their own.
    EXPECT_NE(tool.GetMeshPoint(1, 1), tool.GetMeshPoint(1, 2));
    *tool.GetCorner(3) = TPointD{5, 6};
    EXPECT_EQ(tool.GetCorner(3)->x, 5);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(tool.GetCorner(4), "");
    EXPECT_DEBUG_DEATH(tool.GetCorner(-1), "");
    EXPECT_DEBUG_DEATH(tool.SetMeshSize(1, 5), "");
#ifndef NDEBUG
    // EXPECT_DEBUG_DEATH would still run the call under NDEBUG, so this lookup is compiled out
    // there instead.
    EXPECT_DEATH(tool.GetEntryLayerIndex(0), "");  // no records
#endif
}

TEST(TransformGeometry, RotationsTurnClockwiseOnScreen)
{
    CTransformTool tool;
    *tool.GetCorner(0) = TPointD{11, 20};
    // With y growing downward, the offset (1, 0) from the centre becomes (0, 1). The tolerance is
    // needed because the cosine of kPi / 2 is not exactly 0.
    tool.RotateCorners(10, 20, kPi / 2);
    EXPECT_NEAR(tool.GetCorner(0)->x, 10, 1e-12);  // right of the centre turns to below it
    EXPECT_NEAR(tool.GetCorner(0)->y, 21, 1e-12);
    *tool.GetMeshPoint(2, 2) = TPointD{10, 19};
    tool.RotateMesh(10, 20, kPi / 2);
    EXPECT_NEAR(tool.GetMeshPoint(2, 2)->x, 11, 1e-12);  // above turns to the right
    EXPECT_NEAR(tool.GetMeshPoint(2, 2)->y, 20, 1e-12);
}

TEST(TransformState, FramePointsRunClockwiseAndNothingIsHitYet)
{
    CTransformTool tool(nullptr);
    *tool.GetCorner(0) = TPointD{0, 0};
    *tool.GetCorner(1) = TPointD{100, 0};
    *tool.GetCorner(2) = TPointD{120, 60};
    *tool.GetCorner(3) = TPointD{0, 40};
    // Even indices 2k are corner k, odd ones the middle of the edge that follows: 3 lies between
    // (100, 0) and (120, 60), and 7 closes the loop from corner 3 to corner 0.
    const TPointD expected[8] = {{0, 0}, {50, 0}, {100, 0}, {110, 30}, {120, 60}, {60, 50}, {0, 40}, {0, 20}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tool.GetFramePoint(i).x, expected[i].x) << i;
        EXPECT_EQ(tool.GetFramePoint(i).y, expected[i].y) << i;
    }
    EXPECT_EQ(tool.GetFramePoint(9).x, 0);  // clamped to 7
    EXPECT_EQ(tool.GetFramePoint(9).y, 20);
    // Without a view nothing is hit and the last result stays.
    TTransformGrab hit;
    // The fields start away from their cleared values, so the checks below can tell a reset from a
    // field left alone.
    hit.handle = 3;
    hit.bodyMove = 1;
    hit.lastResult = 5;
    EXPECT_EQ(tool.HitTestTransformHandle(0, 0, hit, true), -1);
    EXPECT_EQ(hit.handle, -1);
    EXPECT_FALSE(hit.IsAnyFlag());
    EXPECT_EQ(hit.lastResult, 5);
    EXPECT_TRUE(tool.GetPressOutline().empty());
}
