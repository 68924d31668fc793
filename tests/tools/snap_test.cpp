#include <gtest/gtest.h>

#include "tools/base/selection.h"
#include "tools/base/snap.h"

TEST(Snap, ScaleTruncatesTheCentreAndOffsetMovesEveryPoint)
{
    TSnap snap;
    snap.x = 15;
    snap.y = 9;
    snap.points = {TPointD(1.0, 3.0)};
    snap.vanishPoints[3] = TPointD(-2.0, 4.0);
    snap.Scale(0.5, 0.5);
    EXPECT_EQ(snap.x, 7);
    EXPECT_EQ(snap.y, 4);
    EXPECT_EQ(snap.points[0], TPointD(0.5, 1.5));
    EXPECT_EQ(snap.vanishPoints[3], TPointD(-1.0, 2.0));
    snap.Offset(-10, 2);
    EXPECT_EQ(snap.x, -3);
    EXPECT_EQ(snap.y, 6);
    EXPECT_EQ(snap.points[0], TPointD(-9.5, 3.5));
    EXPECT_EQ(snap.vanishPoints[0], TPointD(-10.0, 2.0));
}

TEST(Selection, ResizeEmptiesAndFitsThePreview)
{
    CSelection selection;
    selection.GetMask().Resize(10, 10);
    selection.GetMask().SetPixel(1, 1, 255);
    ASSERT_TRUE(selection.Resize(200, 100));
    EXPECT_FALSE(selection.GetMask().HasTiles());
    EXPECT_EQ(selection.GetPyramid().GetLevel(1)->Width(), 100);
    EXPECT_EQ(selection.GetThumbnail().Width(), 50);
    EXPECT_EQ(selection.GetThumbnail().Height(), 25);
    uint8_t v = 1;
    selection.GetThumbnail().GetPixel(&v, 49, 24);
    EXPECT_EQ(v, 0);
    selection.GetMask().SetPixel(3, 3, 9);
    selection.SetState(CSelection::kStatePartial);
    selection.Clear();
    EXPECT_FALSE(selection.GetMask().HasTiles());
    EXPECT_EQ(selection.GetState(), CSelection::kStateNone);
}
