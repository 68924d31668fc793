#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "tools/transform_tool.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

struct TransformState : CanvasFixture {
    const TRect content{20, 30, 50, 40};  // the source rectangle is its bounds grown by 1
    CTransformTool tool;
};

// The entry's copy of the kind's image has its display pyramid built: level 1 of the moving pixels.
template <class TTiled, class TPyramid>
void ExpectBuiltPyramid(const TTransformImage<TTiled, TPyramid>& copy, int w)
{
    ASSERT_TRUE(copy.IsPresent());
    ASSERT_TRUE(copy.pyramid);
    EXPECT_EQ(copy.pyramid->GetSource(), copy.moving.get());
    const auto* level1 = copy.pyramid->GetLevel(1);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->Width(), w);
    EXPECT_TRUE(level1->HasTiles());
}

}  // namespace

TEST_F(TransformState, EntriesHoldThePyramidsOfTheirKind)
{
    Build({{kLayer64bpp}, {kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp, 0, -1, "M"}}, 0);
    for (int i = 0; i < 4; ++i) {
        FillPattern(*Layer(i), i + 1, content);
        doc.GetLayers().SetSelected(i, true);
    }
    FillMaskPattern(*Layer(3), 5, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    EXPECT_TRUE(tool.IsActive());
    EXPECT_EQ(tool.GetSourceRect().w, 52);
    EXPECT_EQ(tool.FindEntry(99), -1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int e = tool.FindEntry(i);
        ASSERT_GE(e, 0);
        TTransformLayer& entry = tool.GetEntry(e);
        switch (Layer(i)->GetKind()) {
        case kLayer64bpp: ExpectBuiltPyramid(entry.image64, 26); break;
        case kLayer32bpp: ExpectBuiltPyramid(entry.image32, 26); break;
        case kLayer8bpp: ExpectBuiltPyramid(entry.image8, 26); break;
        default:
            ExpectBuiltPyramid(entry.image1, 26);
            ExpectBuiltPyramid(entry.mask, 26);
            EXPECT_EQ(entry.image1.pyramid->GetLevel(0), nullptr) << "8-bit levels over 1-bit pixels";
            break;
        }
    }
    tool.RestoreSources();
    tool.Reset();
}

TEST_F(TransformState, CornersFollowTheFreeStateWithTheUnroundedOffset)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    const TRect s = tool.GetSourceRect();
    ASSERT_EQ(s.x, 19);
    ASSERT_EQ(s.h, 42);

    tool.SyncCornersFromFree();
    const double plain[4][2] = {{19, 29}, {71, 29}, {71, 71}, {19, 71}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(tool.GetCorner(i)->x, plain[i][0]) << i;
        EXPECT_DOUBLE_EQ(tool.GetCorner(i)->y, plain[i][1]) << i;
    }

    // Scaled 2 x 0.5 about the centre (45, 50), turned a quarter, moved by (10.4, -3.25) unrounded.
    tool.SetScaleX(2.0);
    tool.SetScaleY(0.5);
    tool.SetAngle(kHalfPi);
    tool.SetOffsetX(10.4);
    tool.SetOffsetY(-3.25);
    tool.SyncCornersFromFree();
    const double turned[4][2] = {{65.9, -5.25}, {65.9, 98.75}, {44.9, 98.75}, {44.9, -5.25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(tool.GetCorner(i)->x, turned[i][0], 1e-9) << i;
        EXPECT_NEAR(tool.GetCorner(i)->y, turned[i][1], 1e-9) << i;
    }

    // The flip mirrors the content only.
    tool.SetFlipped(true);
    tool.SyncCornersFromFree();
    EXPECT_NEAR(tool.GetCorner(0)->x, 65.9, 1e-9);
    EXPECT_NEAR(tool.GetCorner(0)->y, -5.25, 1e-9);
    tool.RestoreSources();
    tool.Reset();
}
