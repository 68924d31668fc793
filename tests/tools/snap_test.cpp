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

TEST(Snap, RulerDefaultsScaleAndOffset)
{
    CSnapRuler ruler;
    EXPECT_EQ(ruler.kind, CSnapRuler::kOff);
    EXPECT_EQ(ruler.centreX, 10);
    EXPECT_EQ(ruler.centreY, 10);
    EXPECT_DOUBLE_EQ(ruler.angle, 0.7853981633974483);
    EXPECT_FALSE(ruler.IsStraight());
    EXPECT_EQ(ruler.choiceLayer, -1);

    ruler.centreX = 15;
    ruler.centreY = 9;
    ruler.points = {TPointD(2, 4)};
    ruler.curvePath = {TPointD(2, 4), TPointD(3, 5)};
    ruler.vanishPoints[2] = TPointD(8, -6);
    ruler.Scale(0.5, 0.5);
    EXPECT_EQ(ruler.centreX, 7);
    EXPECT_EQ(ruler.centreY, 4);
    EXPECT_EQ(ruler.points[0], TPointD(1, 2));
    EXPECT_EQ(ruler.curvePath[1], TPointD(1.5, 2.5));
    EXPECT_EQ(ruler.vanishPoints[2], TPointD(4, -3));
    ruler.Offset(3, -1);
    EXPECT_EQ(ruler.centreX, 10);
    EXPECT_EQ(ruler.points[0], TPointD(4, 1));
    EXPECT_EQ(ruler.vanishPoints[0], TPointD(3, -1));

    for (int kind : {CSnapRuler::kParallel, CSnapRuler::kXY, CSnapRuler::k3D, CSnapRuler::kGrid}) {
        ruler.kind = kind;
        EXPECT_TRUE(ruler.IsStraight()) << kind;
    }
    ruler.kind = CSnapRuler::kCircle;
    EXPECT_TRUE(ruler.IsRound());
    EXPECT_FALSE(ruler.IsStraight());
    EXPECT_EQ(ruler.GridPosition(nullptr, 2.0, 100, 100, 72, TPointD(12.5, 7)), TPointD(12.5, 7));
}

TEST(Selection, RebuildOutlineRebuildsThePyramidOverTheEdit)
{
    CSelection selection;
    ASSERT_TRUE(selection.Resize(300, 300));
    for (int y = 130; y < 140; ++y)
        for (int x = 200; x < 210; ++x)
            selection.GetMask().SetPixel(x, y, 255);
    uint8_t v = 0;
    selection.GetPyramid().GetLevel(1)->GetPixel(&v, 102, 67);
    EXPECT_EQ(v, 0);
    // The rectangle covers part of the edit only: the tile it touches is rebuilt whole.
    EXPECT_TRUE(selection.RebuildOutline(TRect(201, 131, 2, 2)));
    selection.GetPyramid().GetLevel(1)->GetPixel(&v, 102, 67);
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(selection.RebuildOutline(TRect()));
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
    selection.SetState(CSelection::Shape);
    selection.Clear();
    EXPECT_FALSE(selection.GetMask().HasTiles());
    EXPECT_EQ(selection.GetState(), CSelection::None);
}
