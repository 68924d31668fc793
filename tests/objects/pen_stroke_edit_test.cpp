#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/base/pen_strokes.h"

namespace {

CPenStrokes& PenEditFill(CPenStrokes& list, const std::vector<std::vector<TPointD>>& strokes, double radius = 10)
{
    for (const std::vector<TPointD>& pts : strokes)
        list.Strokes().push_back(TPenStroke::FromPoints(pts, radius));
    return list;
}

std::vector<int> PenEditSelection(const CPenStrokes& list)
{
    std::vector<int> out;
    for (const TPenStroke& s : list.Strokes())
        out.push_back(s.selected ? 1 : 0);
    return out;
}

void PenEditSelect(CPenStrokes& list, const std::vector<int>& on)
{
    for (size_t i = 0; i < on.size(); ++i)
        list.SetSelected(int(i), on[i] != 0);
}

}  // namespace

TEST(PenStrokeEdit, HitTestsAndSelectionInWindowPixels)
{
    CPenStrokes list;
    // 0: one segment without inner points; 1: drawn later across it; 2: no points.
    PenEditFill(list, {{{0, 0}, {100, 0}}, {{50, 0}, {50, 20}}, {}});
    struct Hit {
        double x, y, zoom;
        int expected;
    } hits[] = {
        {50, 3, 1, 1},     // both reach: the topmost wins
        {20, 6.9, 1, 0},   // the segment between the points
        {20, 7, 1, -1},    // exactly 7 window pixels is outside
        {20, 3.5, 2, -1},  // 3.5 canvas pixels at zoom 2 are 7 window pixels
        {20, 3.4, 2, 0},
        {-3, 3, 1, 0},     // near the end point
        {-5, 5, 1, -1},    // beyond the end: no perpendicular foot on the segment
        {105, 0, 1, 0},
        {108, 0, 1, -1},
        {20, 3, 0, -1},    // no zoom, no hit
    };
    for (const Hit& c : hits)
        EXPECT_EQ(list.HitTestStroke(c.x, c.y, c.zoom), c.expected) << c.x << "," << c.y << " zoom " << c.zoom;

    CPenStrokes sel;
    PenEditFill(sel, {{{10, 10}, {20, 10}}, {{100, 100}, {110, 100}}, {{200, 10}, {300, 10}}});
    struct Select {
        std::vector<int> before;
        int x, y, w, h, mode;
        std::vector<int> after;
    } cases[] = {
        {{0, 1, 1}, 5, 5, 20, 10, 0, {1, 0, 0}},      // replace
        {{0, 1, 0}, 25, 15, -20, -10, 1, {1, 1, 0}},  // negative sides, add
        {{1, 1, 1}, 95, 95, 10, 10, 2, {1, 0, 1}},    // remove
        {{1, 0, 1}, 105, 98, 0, 0, 0, {0, 1, 0}},     // a click takes the nearest stroke, replacing
        {{1, 0, 0}, 250, 12, 0, 0, 1, {1, 0, 1}},
        // Crossing a stroke between its points catches nothing: the nearest is selected even when removing.
        {{0, 0, 1}, 240, 0, 20, 20, 2, {0, 0, 1}},
    };
    for (const Select& c : cases) {
        PenEditSelect(sel, c.before);
        sel.SelectInRect(c.x, c.y, c.w, c.h, c.mode);
        EXPECT_EQ(PenEditSelection(sel), c.after) << c.x << "," << c.y << " " << c.w << "x" << c.h << " mode " << c.mode;
    }

    // The box is the integer point bounds grown by 5; handles hit like strokes; right and bottom are outside.
    PenEditSelect(sel, {1, 0, 0});
    EXPECT_EQ(sel.GetSelectionBox(), TRect(5, 5, 21, 11));
    EXPECT_EQ(sel.GetSelectedIndices(), std::vector<int>{0});
    EXPECT_EQ(CPenStrokes::SelectionHandle(sel.GetSelectionBox(), 6), TPointD(15.5, 16));
    EXPECT_EQ(sel.HitTestSelectionHandle(26, 22.9, 1), 7);
    EXPECT_EQ(sel.HitTestSelectionHandle(26, 22.9, 2), -1);
    EXPECT_EQ(sel.HitTestSelectionHandle(15, 5, 1), 1);
    EXPECT_TRUE(sel.SelectionBoxContains(25.9, 15.5));
    EXPECT_FALSE(sel.SelectionBoxContains(26, 15));
    sel.DeselectAll();
    EXPECT_EQ(sel.GetSelectionBox(), TRect());
    EXPECT_EQ(sel.HitTestSelectionHandle(3, 0, 1), 0) << "without a selection every handle is at the origin";
    EXPECT_EQ(list.FindNearestStroke(50, 1000), 1);
    CPenStrokes empty;
    PenEditFill(empty, {{}, {}});
    EXPECT_EQ(empty.FindNearestStroke(5, 5), 0);
    empty.SelectInRect(0, 0, 10, 10, 0);
    EXPECT_EQ(PenEditSelection(empty), (std::vector<int>{1, 0}));
}

TEST(PenStrokeEdit, HandleScalingFromTheSavedCopy)
{
    const TRect box(10, 10, 20, 20);
    struct Case {
        int handle;
        double x, y;
        std::vector<TPointD> expected;
    } cases[] = {
        {7, 50, 50, {{10, 10}, {30, 30}, {50, 50}}},
        {0, 30, 30, {{30, 30}, {30, 30}, {30, 30}}},   // dragged onto the far corner: collapses
        {1, 999, 0, {{10, 0}, {20, 15}, {30, 30}}},    // top edge only
        {4, 0, 999, {{10, 10}, {5, 20}, {0, 30}}},     // right edge past the left one: mirrored
        {5, 20, 40, {{20, 10}, {25, 25}, {30, 40}}},
        {3, 0, 0, {{0, 10}, {15, 20}, {30, 30}}},
    };
    for (const Case& c : cases) {
        CPenStrokes list;
        PenEditFill(list, {{{10, 10}, {20, 20}, {30, 30}}, {{12, 12}}});
        list.SetSelected(0, true);
        const std::vector<TPenStroke> saved = list.Strokes();
        for (TPenStroke& s : list.Strokes())
            s.dirty = false;
        list.ScaleSelectedByHandle(saved, box, c.handle, c.x, c.y);
        EXPECT_EQ(list.At(0).Positions(), c.expected) << "handle " << c.handle;
        EXPECT_EQ(list.At(0).brushInfo.GetRadius(), 10.0) << "the width stays";
        EXPECT_EQ(list.At(1).Positions(), std::vector<TPointD>{TPointD(12, 12)}) << "unselected stays";
        EXPECT_FALSE(list.At(1).dirty);
    }
    // A saved copy of another count, an empty box or a bad handle change nothing.
    CPenStrokes list;
    PenEditFill(list, {{{10, 10}, {30, 30}}});
    list.SetSelected(0, true);
    const std::vector<TPenStroke> saved = list.Strokes();
    list.ScaleSelectedByHandle({}, box, 7, 50, 50);
    list.ScaleSelectedByHandle(saved, TRect(10, 10, 0, 20), 7, 50, 50);
    list.ScaleSelectedByHandle(saved, box, 8, 50, 50);
    EXPECT_EQ(list.At(0).Positions(), (std::vector<TPointD>{{10, 10}, {30, 30}}));
}

TEST(PenStrokeEdit, CanvasTurnResampleTransformAndQuadMapping)
{
    struct Turn {
        int kind;
        TPointD a, b;
    } turns[] = {
        {0, {50, 0}, {45, 10}}, {1, {0, 100}, {5, 90}}, {2, {100, 0}, {90, 5}},
        {3, {0, 50}, {10, 45}}, {4, {100, 50}, {90, 45}}, {5, {0, 0}, {10, 5}},
    };
    for (const Turn& t : turns) {
        CPenStrokes list;
        PenEditFill(list, {{{0, 0}, {10, 5}}});
        list.RotateWithCanvas(t.kind, 100, 50);  // a 100 x 50 canvas
        EXPECT_EQ(list.At(0).Positions(), (std::vector<TPointD>{t.a, t.b})) << "kind " << t.kind;
    }

    CPenStrokes list;
    PenEditFill(list, {{{4, 10}, {8, 20}}, {{1, 1}}});
    list.Resample(2.0, 0.5, true);
    EXPECT_EQ(list.At(0).Positions(), (std::vector<TPointD>{{8, 5}, {16, 10}}));
    EXPECT_EQ(list.At(0).brushInfo.GetRadius(), 12.5);
    EXPECT_EQ(list.At(0).brushInfo.R, 12.5);
    list.Resample(1.0, 1.0, false);
    list.Resample(1e-9, 1e-9, false);
    EXPECT_EQ(list.At(0).brushInfo.GetRadius(), 12.5);
    list.Resample(1e9, 1e9, true);
    EXPECT_EQ(list.At(1).brushInfo.GetRadius(), 2000.0);

    // Mirrored and doubled in x about the centre; the width by the mean absolute scale.
    CPenStrokes affine;
    PenEditFill(affine, {{{10, 0}, {20, 0}}, {{0, 0}}});
    affine.SetSelected(0, true);
    TStrokeTransform t;
    t.cx = 10;
    t.sx = -2;
    t.ty = 3;
    affine.TransformAffine(t, false);
    EXPECT_EQ(affine.At(0).Positions(), (std::vector<TPointD>{{10, 3}, {-10, 3}}));
    EXPECT_EQ(affine.At(0).brushInfo.GetRadius(), 15.0);
    EXPECT_EQ(affine.At(1).Positions(), std::vector<TPointD>{TPointD(0, 0)});
    // A near-zero scale keeps the radius in the brush's range.
    t = TStrokeTransform();
    t.sx = t.sy = 1e-12;
    affine.TransformAffine(t, true);
    EXPECT_EQ(affine.At(1).brushInfo.GetRadius(), 0.1);
    TStrokeTransform turn;
    turn.angle = M_PI / 2;
    const TPointD q = CPenStrokes::TransformPoint(TPointD(1, 0), turn);
    EXPECT_NEAR(q.x, 0.0, 1e-12);
    EXPECT_NEAR(q.y, 1.0, 1e-12);

    CPenStrokes quad;
    PenEditFill(quad, {{{0, 0}, {100, 50}, {50, 25}, {100, 0}}});
    const TPointD corners[4] = {{10, 10}, {50, 0}, {60, 40}, {0, 30}};
    quad.MapToQuad(TRect(0, 0, 100, 50), corners, false);
    EXPECT_EQ(quad.At(0).Positions()[0], TPointD(0, 0)) << "nothing selected and not all";
    quad.MapToQuad(TRect(0, 0, 0, 50), corners, true);
    EXPECT_EQ(quad.At(0).Positions()[0], TPointD(0, 0)) << "an empty source maps nothing";
    quad.MapToQuad(TRect(0, 0, 100, 50), corners, true);
    EXPECT_EQ(quad.At(0).Positions(), (std::vector<TPointD>{{10, 10}, {60, 40}, {30, 20}, {50, 0}}));
    EXPECT_EQ(quad.At(0).brushInfo.GetRadius(), 10.0);

    // Moves: listed or selected strokes only, zero moves and bad indices ignored.
    CPenStrokes moves;
    PenEditFill(moves, {{{1, 1}}, {{2, 2}}, {{3, 3}}});
    for (TPenStroke& s : moves.Strokes())
        s.dirty = false;
    moves.MoveStroke(1, 0, 0);
    moves.MoveStroke(7, 1, 1);
    moves.MoveStrokes({0, 2}, 1, -1);
    moves.SetSelected(1, true);
    moves.MoveSelected(0.5, 0);
    EXPECT_EQ(moves.At(0).Positions()[0], TPointD(2, 0));
    EXPECT_EQ(moves.At(1).Positions()[0], TPointD(2.5, 2));
    EXPECT_EQ(moves.At(2).Positions()[0], TPointD(4, 2));
}
