// The pointer tool's state and its hit records, the frame-item geometry and the stroke list's selection.

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "objects/base/comic_frame_list.h"
#include "objects/base/material.h"
#include "objects/base/object_tool.h"
#include "objects/base/vector_strokes.h"

// The cases run one step past both ends of the valid range 0 to 7, so -1 (no handle) and 8 must
// answer false everywhere. Even indices are corners, 1 and 5 vertical edges, 3 and 7 horizontal
// ones.
TEST(ObjectTool, HandlePredicatesOverEveryIndex)
{
    struct Case {
        int index;
        bool corner, horizontal, vertical;
    };
    const Case cases[] = {
        {-1, false, false, false}, {0, true, false, false}, {1, false, false, true}, {2, true, false, false},
        {3, false, true, false},   {4, true, false, false}, {5, false, false, true}, {6, true, false, false},
        {7, false, true, false},   {8, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(IsCornerHandle(c.index), c.corner);
        EXPECT_EQ(IsHorizontalEdgeHandle(c.index), c.horizontal);
        EXPECT_EQ(IsVerticalEdgeHandle(c.index), c.vertical);
        TPathHit hit;
        hit.anchor = c.index;
        // Without the anchor-hit flag no handle is reported, whatever the index.
        EXPECT_FALSE(hit.IsCorner() || hit.IsHorizontalEdge() || hit.IsVerticalEdge());
        // With the flag set, the record must agree with the free functions for the same index, so
        // -1 and 8 still report nothing.
        hit.anchorHit = 1;
        EXPECT_EQ(hit.IsCorner(), c.corner);
        EXPECT_EQ(hit.IsHorizontalEdge(), c.horizontal);
        EXPECT_EQ(hit.IsVerticalEdge(), c.vertical);
        // This record has no hit flag to gate it: the handle index alone decides.
        TTransformGrab t;
        t.handle = c.index;
        EXPECT_EQ(t.IsHorizontalEdge(), c.horizontal);
        EXPECT_EQ(t.IsVerticalEdge(), c.vertical);
    }
}

TEST(ObjectTool, HitRecordsStartEmptyAndResetTheirDrag)
{
    TPathHit hit;
    EXPECT_EQ(hit.layer, -1);
    EXPECT_EQ(hit.object, -1);
    EXPECT_EQ(hit.frameHandle, -1);
    EXPECT_EQ(hit.insertSegment, -1);
    EXPECT_FALSE(hit.IsAnyDrag());
    // A single drag flag is enough to make IsAnyDrag true.
    hit.frameStretching = 1;
    EXPECT_TRUE(hit.IsAnyDrag());
    hit.savedOutline = {TPointD(1, 2)};
    hit.object = 3;
    hit.anchor = 5;
    hit.anchorHit = 1;
    hit.ResetDrag();
    EXPECT_FALSE(hit.IsAnyDrag());
    // Anchor 5 with anchorHit set would report a vertical edge, so false here shows that the reset
    // reaches the anchor state as well as the drag flag.
    EXPECT_FALSE(hit.IsVerticalEdge());
    EXPECT_EQ(hit.object, -1);
    EXPECT_TRUE(hit.savedOutline.empty());
    // The old name is the same record.
    static_assert(std::is_same<THandleHit, TPathHit>::value, "one record");

    TTransformGrab t;
    EXPECT_EQ(t.handle, -1);
    EXPECT_EQ(t.lastResult, -1);
    EXPECT_FALSE(t.IsAnyFlag());
    t.rotate = 1;
    EXPECT_TRUE(t.IsAnyFlag());
    t.ClearFlags();
    EXPECT_FALSE(t.IsAnyFlag());
    static_assert(std::is_same<TTransformHit, TTransformGrab>::value, "one record");
}

TEST(ObjectTool, FreshStateScrollOffsetAndReleasedBuffers)
{
    CObjectTool tool;
    EXPECT_FALSE(tool.IsMouseDown());
    EXPECT_EQ(tool.GetController(), nullptr);
    EXPECT_EQ(tool.pointerCanvas, TPointD());
    EXPECT_EQ(tool.movingLayers, 0);
    // Offsets add up rather than replace each other: 3 + 1.5 = 4.5 and -2 + 1 = -1.
    tool.AddScrollOffset(3, -2);
    tool.AddScrollOffset(1.5, 1);
    EXPECT_EQ(tool.autoScroll, TPointD(4.5, -1));
    // A press starts a fresh scroll offset.
    tool.OnPress(1, 10, 20, 0.5);
    EXPECT_EQ(tool.autoScroll, TPointD());
    EXPECT_EQ(tool.pressWindow, TPointD(10, 20));
    EXPECT_EQ(tool.pressPressure, 0.5);

    tool.indices = {1, 2, 3};
    tool.copiedStrokes.emplace_back();
    tool.copiedStrokes.back().points.Add(TStrokePoint(1, 2, 1));
    ASSERT_TRUE(tool.workImage.Resize(200, 200));
    // The image gets real content first, so that HasTiles turning false shows the release dropping
    // pixel storage along with the vectors.
    tool.workImage.SetPixel(5, 5, 0xFF000000u);
    tool.ReleaseBuffers();
    EXPECT_TRUE(tool.indices.empty());
    EXPECT_TRUE(tool.copiedStrokes.empty());
    EXPECT_FALSE(tool.workImage.HasTiles());

    // Assigning a frame description copies its point list.
    TComicFrameDesc a;
    a.points = {TPointD(1, 2), TPointD(3, 4)};
    tool.frameDesc = a;
    // Changing the source afterwards must not reach the tool's description, which would happen if
    // both shared one point list.
    a.points[0] = TPointD(9, 9);
    EXPECT_EQ(tool.frameDesc.points[0], TPointD(1, 2));
}

TEST(ObjectTool, FrameCornersHandlesCentroidAndHits)
{
    CComicFrameList list;
    list.Resize(400, 400);
    TComicFrameDesc rect;
    rect.x0 = 10, rect.y0 = 20, rect.x1 = 110, rect.y1 = 70;
    ASSERT_TRUE(list.AddFrame(rect, true, false));
    TComicFrameDesc poly;
    poly.points = {TPointD(50, 40), TPointD(200, 30), TPointD(210, 150), TPointD(60, 140), TPointD(40, 160)};
    ASSERT_TRUE(list.AddFrame(poly, false, false));

    const TComicFrame& r = *list.GetAt(0);
    TPointD h[8];
    r.GetHandlePoints(h);
    // Handles run clockwise from the top left with y growing downward. Edge handles are midpoints:
    // (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    const TPointD expected[8] = {{10, 20}, {60, 20}, {110, 20}, {110, 45}, {110, 70}, {60, 70}, {10, 70}, {10, 45}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(h[i], expected[i]) << i;
    EXPECT_EQ(r.GetCentroid(), TPointD(60, 45));
    // Both bottom corners share y = 70, so x would depend on how the tie is broken and is left
    // unchecked.
    EXPECT_EQ(r.GetLowestCorner().y, 70);

    const TComicFrame& p = *list.GetAt(1);
    // The centroid is the mean of the vertices, not of the area: x = 560 / 5 = 112 and y = 520 / 5
    // = 104.
    EXPECT_EQ(p.GetCentroid(), TPointD(112, 104));
    // The lowest of all the points.
    EXPECT_EQ(p.GetLowestCorner(), TPointD(40, 160));

    EXPECT_EQ(list.HitTest(20, 30), 0);
    EXPECT_EQ(list.HitTest(100, 60), 1);  // inside both: the upper one
    EXPECT_EQ(list.HitTest(300, 300), -1);
    // The right edge runs from (200, 30) to (210, 150) and is at about x = 200.4 for y = 35, so x
    // = 205 lies just beyond it.
    EXPECT_EQ(list.HitTest(205, 35), -1);  // inside the polygon's box, outside the polygon

    // A placed bitmap turned a quarter about its centre.
    koru::CImageTile32 image;
    ASSERT_TRUE(image.Resize(40, 20));
    TComicFrameDesc placed;
    // The scaled bitmap is 80 x 20, so corner 0 starts at (-40, -10) from the centre. The quarter
    // turn takes it to (10, -40), which gives (310, 260).
    placed.x = 300, placed.y = 300, placed.mulx = 2, placed.muly = 1, placed.rot = M_PI / 2;
    ASSERT_TRUE(list.AddBitmap(image, placed, false));
    TPointD c[4];
    list.GetAt(2)->GetCorners(c);
    EXPECT_NEAR(c[0].x, 310, 1e-9);
    EXPECT_NEAR(c[0].y, 260, 1e-9);
    EXPECT_NEAR(c[2].x, 290, 1e-9);
    EXPECT_NEAR(c[2].y, 340, 1e-9);
    // After the turn the box reaches 40 pixels up and down but only 10 sideways, so an offset of
    // 35 hits vertically and misses horizontally.
    EXPECT_EQ(list.HitTest(300, 335), 2);
    EXPECT_EQ(list.HitTest(335, 300), -1);
}

TEST(ObjectTool, StrokeSelectionBoundsAndMaterialOutline)
{
    CVectorStrokeList strokes;
    EXPECT_EQ(strokes.GetSelectedCount(), 0);
    EXPECT_TRUE(strokes.GetSelectedBounds().IsEmpty());
    // The strokes carry no points, so the selection bounds can come only from the rectangles
    // passed in.
    CStrokeList points;
    strokes.AddStroke(points, 0, CSymmetry(), TStrokeColor(), TRect(10, 10, 20, 20), CDirtyGrid());
    strokes.AddStroke(points, 0, CSymmetry(), TStrokeColor(), TRect(100, 50, 10, 10), CDirtyGrid());
    strokes.AddStroke(points, 0, CSymmetry(), TStrokeColor(), TRect(300, 300, 5, 5), CDirtyGrid());
    strokes.SetSelected(0, true);
    strokes.SetSelected(1, true);
    EXPECT_EQ(strokes.GetSelectedCount(), 2);
    // The union spans x from 10 to 110 and y from 10 to 60, stored as position and size. The
    // unselected third stroke at (300, 300) must not widen it.
    EXPECT_EQ(strokes.GetSelectedBounds(), TRect(10, 10, 100, 50));

    CMaterial material;
    material.SetPolygon({TPointD(1, 2), TPointD(5, 2), TPointD(3, 6)}, true, 1.0);
    EXPECT_TRUE(material.IsRound());
    TMaterialOutline outline;
    TMaterialTransform shifted;
    shifted.dx = 10, shifted.dy = -2;
    material.BuildOutline(outline, shifted);
    // Each point moves by (10, -2), and the first is repeated at the end to close the outline.
    EXPECT_EQ(outline.handles, (TPolygon{TPointD(11, 0), TPointD(15, 0), TPointD(13, 4), TPointD(11, 0)}));
    material.SetRect(4, 5, 10, 20);
    material.BuildOutline(outline, TMaterialTransform());
    // The same outline object is reused: exactly nine points means that a build replaces the
    // earlier four instead of appending to them.
    ASSERT_EQ(outline.handles.size(), 9u);
    // Point 4 is the corner opposite the origin corner: 4 + 10 = 14 and 5 + 20 = 25.
    EXPECT_EQ(outline.handles[4], TPointD(14, 25));
}
