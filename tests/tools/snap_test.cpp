/*
 * Checks the rulers and grids that pull a point to a position, and the selection's derived images.
 * Points pass through a step, a grid or a ruler, and the expected results are worked out from
 * zoom, resolution and canvas size. Other tests carry a ruler into a TSnap and back, or edit its
 * curve and look at both the live and the saved copy. The selection tests show that mask edits
 * reach the pyramid only on a rebuild.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas/base/grid_settings.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"

TEST(Snap, ScaleTruncatesTheCentreAndOffsetMovesEveryPoint)
{
    TSnap snap;
    snap.x = 15;
    snap.y = 9;
    snap.points = {TPointD(1.0, 3.0)};
    snap.vanishPoints[3] = TPointD(-2.0, 4.0);
    // The centre is held in whole numbers, so 7.5 becomes 7 and 4.5 becomes 4, while the points
    // keep their fractions.
    snap.Scale(0.5, 0.5);
    EXPECT_EQ(snap.x, 7);
    EXPECT_EQ(snap.y, 4);
    EXPECT_EQ(snap.points[0], TPointD(0.5, 1.5));
    EXPECT_EQ(snap.vanishPoints[3], TPointD(-1.0, 2.0));
    snap.Offset(-10, 2);
    EXPECT_EQ(snap.x, -3);
    EXPECT_EQ(snap.y, 6);
    EXPECT_EQ(snap.points[0], TPointD(-9.5, 3.5));
    // This vanishing point was never set, yet it moves from (0, 0): scaling and offset run over
    // the slots whether or not they are in use.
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
    // Without a grid the position comes back as it was given, fractions included.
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
    // One level 1 pixel stands for 2 by 2 mask pixels, so (102, 67) covers x 204 to 205 and y 134
    // to 135, inside the block just written. It still reads 0, as SetPixel touches the mask alone.
    selection.GetPyramid().GetLevel(1)->GetPixel(&v, 102, 67);
    EXPECT_EQ(v, 0);
    // The rectangle covers part of the edit only: the tile it touches is rebuilt whole.
    EXPECT_TRUE(selection.RebuildOutline(TRect(201, 131, 2, 2)));
    selection.GetPyramid().GetLevel(1)->GetPixel(&v, 102, 67);
    EXPECT_EQ(v, 255);
    // An empty rectangle is accepted and counts as success.
    EXPECT_TRUE(selection.RebuildOutline(TRect()));
}

TEST(Selection, ResizeEmptiesAndFitsThePreview)
{
    CSelection selection;
    selection.GetMask().Resize(10, 10);
    selection.GetMask().SetPixel(1, 1, 255);
    ASSERT_TRUE(selection.Resize(200, 100));
    EXPECT_FALSE(selection.GetMask().HasTiles());
    // Level 1 is half of 200, and the thumbnail is a quarter of the mask both ways, 50 by 25.
    EXPECT_EQ(selection.GetPyramid().GetLevel(1)->Width(), 100);
    EXPECT_EQ(selection.GetThumbnail().Width(), 50);
    EXPECT_EQ(selection.GetThumbnail().Height(), 25);
    // Starts at 1 so that a read which leaves it alone is not taken for an empty pixel. The pixel
    // read is the last one of the thumbnail.
    uint8_t v = 1;
    selection.GetThumbnail().GetPixel(&v, 49, 24);
    EXPECT_EQ(v, 0);
    selection.GetMask().SetPixel(3, 3, 9);
    selection.SetState(CSelection::Shape);
    selection.Clear();
    EXPECT_FALSE(selection.GetMask().HasTiles());
    EXPECT_EQ(selection.GetState(), CSelection::None);
}

TEST(Snap, SavedRulersByKind)
{
    struct Case {
        int kind;
        int savedType;  // -1: never saved, the target stays
    };
    const Case cases[] = {
        {CSnapRuler::kParallel, TSnap::kParallel}, {CSnapRuler::kRadial, TSnap::kRadial},
        {CSnapRuler::kCircle, TSnap::kCircle},     {CSnapRuler::kCurve, TSnap::kCurve},
        {CSnapRuler::kVanish, TSnap::kVanish},     {CSnapRuler::kXY, -1},
        {CSnapRuler::k3D, -1},                     {CSnapRuler::kGrid, -1},
        {CSnapRuler::kOff, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CSnapRuler ruler;
        ruler.kind = c.kind;
        ruler.angle = 1.25;
        ruler.centreX = 40;
        ruler.centreY = 50;
        ruler.points = {TPointD(1, 2), TPointD(3, 4), TPointD(5, 7)};
        ruler.ellipse = true;
        ruler.vanishPoints[1] = TPointD(9, 8);
        ruler.vanishCount = 2;
        TSnap snap;
        // A marker that none of the saved types uses. Kinds that are not saved must leave it
        // standing.
        snap.type = 99;
        ruler.SaveToSnap(snap);
        EXPECT_EQ(snap.type, c.savedType < 0 ? 99 : c.savedType);
        if (c.savedType < 0)
            continue;
        CSnapRuler loaded;
        loaded.editing = true;
        loaded.LoadFromSnap(snap);
        EXPECT_FALSE(loaded.editing);
        EXPECT_EQ(loaded.kind, c.kind);
        // Only the fields belonging to the kind are compared; the default branch is reached by the
        // vanishing ruler alone, since unsaved kinds have left the loop.
        switch (c.kind) {
        case CSnapRuler::kParallel: EXPECT_DOUBLE_EQ(loaded.angle, 1.25); break;
        case CSnapRuler::kRadial:
        case CSnapRuler::kCircle:
            EXPECT_EQ(loaded.centreX, 40);
            EXPECT_EQ(loaded.centreY, 50);
            break;
        case CSnapRuler::kCurve:
            EXPECT_EQ(loaded.points, ruler.points);
            // Loading fills the saved points along with the live ones, so RestoreCurve has a curve
            // to return to right after a load.
            EXPECT_EQ(loaded.savedPoints, ruler.points);
            EXPECT_TRUE(loaded.ellipse);
            break;
        default:
            EXPECT_EQ(loaded.vanishPoints[1], TPointD(9, 8));
            EXPECT_EQ(loaded.vanishCount, 2);
            break;
        }
    }
    // A saved type outside 0..4 leaves the ruler as it was.
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCircle;
    TSnap bad;
    bad.type = 5;
    ruler.LoadFromSnap(bad);
    EXPECT_EQ(ruler.kind, CSnapRuler::kCircle);
}

TEST(Snap, CurveFlipsRestoreAndEllipse)
{
    CSnapRuler ruler;
    ruler.points = {TPointD(0, 0), TPointD(10, 4), TPointD(4, 10)};
    ruler.FlipCurveHorizontal();
    // The flip mirrors within the curve's own bounds: x runs from 0 to 10, so each x becomes 10 -
    // x and 4 turns into 6. The saved points follow at once, so a later restore keeps the flip.
    const std::vector<TPointD> flipped = {TPointD(10, 0), TPointD(0, 4), TPointD(6, 10)};
    EXPECT_EQ(ruler.points, flipped);
    EXPECT_EQ(ruler.savedPoints, flipped);
    ruler.FlipCurveVertical();
    EXPECT_EQ(ruler.points[0], TPointD(10, 10));
    ruler.points = {TPointD(3, 3)};
    ruler.FlipCurveHorizontal();
    EXPECT_EQ(ruler.points[0], TPointD(3, 3)) << "one point stays";

    ruler.MakeEllipse(100, 100, 50, 20);
    // 64 segments need 65 points, as the last repeats the first to close the shape. It starts at
    // (100, 100 + 20), and point 16 is a quarter turn on, at x 100 + 50.
    ASSERT_EQ(ruler.points.size(), 65u);
    EXPECT_EQ(ruler.points.front(), TPointD(100, 120));
    EXPECT_EQ(ruler.points.back(), TPointD(100, 120));
    EXPECT_NEAR(ruler.points[16].x, 150, 1e-9);
    EXPECT_TRUE(ruler.ellipse);
    // The live curve is wiped to show that MakeEllipse had stored its points as the saved ones.
    // The flag is not stored with them until FinishEllipse, so restoring here brings back 65
    // points without it.
    ruler.points.clear();
    ruler.ellipse = false;
    ruler.RestoreCurve();
    EXPECT_EQ(ruler.points.size(), 65u);
    EXPECT_FALSE(ruler.ellipse) << "the saved flag is set by FinishEllipse";
    ruler.editing = ruler.moveAllDrag = true;
    ruler.FinishEllipse();
    EXPECT_FALSE(ruler.editing || ruler.moveAllDrag);
    EXPECT_TRUE(ruler.savedEllipse);

    // The drags and their predicates.
    EXPECT_FALSE(ruler.IsEditing());
    // A single scale drag, whichever handle it is on, is enough to count as editing.
    ruler.scaleDrags[2] = true;
    EXPECT_TRUE(ruler.IsBeingEdited());
    ruler.EndScaleDrag();
    ruler.rotateDrag = true;
    ruler.rotateAngle = 0.5;
    ruler.EndRotateDrag();
    EXPECT_FALSE(ruler.IsEditing());
    // Ending the drag also returns the angle to 0, so the next one does not begin with the old
    // rotation.
    EXPECT_EQ(ruler.rotateAngle, 0.0);
    ruler.handleIndices[3] = 2;
    ruler.ClearHandleIndices();
    EXPECT_EQ(ruler.handleIndices[3], -1);
    for (int kind = 0; kind <= 8; ++kind) {
        ruler.kind = kind;
        EXPECT_EQ(ruler.HasSettings(), kind != 0 && kind != 2 && kind != 8) << kind;
    }
}

TEST(Snap, StepsGridsAndPoints)
{
    struct StepCase {
        double value, step, want;
    };
    // An exact half goes down: 12.5 lies between 10 and 15 and gives 10. The multiple is rounded
    // to a whole pixel at the end, so 118.11 becomes 118.
    const StepCase steps[] = {
        {12.4, 5, 10}, {12.6, 5, 15}, {12.5, 5, 10}, {0, 5, 0}, {118.2, 118.11, 118},
        // Below 0 by floor division: the nearest multiple still.
        {-12.4, 5, -10}, {-12.6, 5, -15}, {-1, 5, 0},
        // A step without a multiple rounds the value alone.
        {12.6, 0.0001, 13}, {-0.6, 0, -1},
    };
    for (const StepCase& c : steps)
        EXPECT_DOUBLE_EQ(SnapToStep(c.value, c.step), c.want) << c.value << " by " << c.step;

    TGridSettings grid;
    grid.SetCmGrid(1, 1);
    // 1 cm at 300 dpi is 118.11 pixels; shown at 100 screen pixels or more it snaps by 11.811.
    EXPECT_EQ(SnapToGrid(&grid, 0.5, 1000, 1000, 300, 130, 100), TPointD(118, 118));
    // At zoom 1 a centimetre takes 118 screen pixels, so the finer step applies: 130 is nearest to
    // 11 * 11.811 = 129.9 and 100 to 8 * 11.811 = 94.5, rounded to 130 and 94. At zoom 0.5 it
    // takes 59, and the whole centimetre is the step.
    EXPECT_EQ(SnapToGrid(&grid, 1.0, 1000, 1000, 300, 130, 100), TPointD(130, 94));
    grid.SetPixelGrid(20, 30);
    grid.SetSub(2);
    // The subdivision halves the cells to 10 by 15 pixels, so 26 goes to 30 on both axes.
    EXPECT_EQ(SnapToGrid(&grid, 1.0, 1000, 1000, 300, 26, 26), TPointD(30, 30));
    grid.SetMmGrid(10, 10);
    // 10 mm at 254 dpi are exactly 100 pixels.
    EXPECT_EQ(SnapToGrid(&grid, 1.0, 1000, 1000, 254, 140, 10), TPointD(100, 0));
    grid.SetDivisionGrid(4, 2);
    // Four columns over 1000 pixels are 250 wide and two rows over 600 are 300 high. The y of 200
    // is past the middle of its row and goes down to 300.
    EXPECT_EQ(SnapToGrid(&grid, 1.0, 1000, 600, 72, 300, 200), TPointD(250, 300));

    // The grid ruler follows the grid position nearest its start.
    CSnapRuler gridRuler;
    EXPECT_EQ(gridRuler.GridPosition(&grid, 1.0, 1000, 600, 72, TPointD(300, 200)), TPointD(250, 300));

    CSnapRuler ruler;
    // Without snapping to a grid, the point is rounded to whole pixels with halves going up, so
    // -3.5 becomes -3. SnapToStep sends halves the other way.
    EXPECT_EQ(ruler.SnapPoint(&grid, 1.0, 1000, 600, 72, 12.5, -3.5), TPointD(13, -3));
    SetFirstInt(ruler, 1);
    EXPECT_EQ(ruler.pointSnapMode, 1);
    EXPECT_EQ(ruler.SnapPoint(&grid, 1.0, 1000, 600, 72, 300, 200), TPointD(250, 300));
    grid.visible = false;
    // Mode 1 follows the grid only while it is visible. Mode 2 below still snaps with the grid
    // hidden, by 100 pixels, which is 1 cm at 254 dpi.
    EXPECT_EQ(ruler.SnapPoint(&grid, 1.0, 1000, 600, 72, 300, 200), TPointD(300, 200));
    SetFirstInt(ruler, 2);
    EXPECT_EQ(ruler.SnapPoint(&grid, 1.0, 1000, 600, 254, 140, 60), TPointD(100, 100));

    // The nearest point: unchanged without a ruler, the curve's nearest point on a curve.
    ruler.kind = CSnapRuler::kOff;
    EXPECT_EQ(ruler.NearestPoint(TPointD(3, 4)), TPointD(3, 4));
    ruler.kind = CSnapRuler::kCurve;
    ruler.curvePath = {TPointD(0, 0), TPointD(10, 0), TPointD(20, 5)};
    // The answer is one of the stored path points, not a spot between them: (12, 1) on the second
    // segment would be closer to (11, 3) than (10, 0) is.
    EXPECT_EQ(ruler.NearestPoint(TPointD(11, 3)), TPointD(10, 0));
}

TEST(Snap, VanishingRulerWhoseLinesDoNotMeetResets)
{
    struct Case {
        TPointD p[4];
        int count;
        int kept;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 10}, {0, 10}, {10, 0}}, 4, 4},      // they cross at (5, 5)
        {{{0, 0}, {10, 10}, {0, 5}, {10, 15}}, 4, 0},      // parallel
        {{{0, 0}, {0, 10}, {5, 0}, {5, 20}}, 4, 0},        // both vertical
        {{{0, 0}, {10, 10}, {0, 5}, {10, 15}}, 3, 3},      // not all placed yet
    };
    for (const Case& c : cases) {
        CSnapRuler ruler;
        ruler.kind = CSnapRuler::kVanish;
        // All four points are copied whatever the count, so the last case differs from the
        // parallel one in its count alone.
        std::copy(c.p, c.p + 4, ruler.vanishPoints);
        ruler.vanishCount = c.count;
        // Reset tests whether the line through the first two points meets the line through the
        // other two, and sets the count to 0 if not. With fewer than four points placed there is
        // no second line to test, so the count stays.
        ruler.Reset();
        EXPECT_EQ(ruler.vanishCount, c.kept) << c.p[2].x << "," << c.p[2].y;
    }
}
