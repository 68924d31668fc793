/*
 * Copies pen strokes and materials and checks that each result stands on its own. The stroke test
 * passes a point list, brush, colour, symmetry and dirty grid through AddStroke into a list's
 * record, spoils the caller's points and brush, then copies that record and destroys the source of
 * the copies. The other tests read back a move tool's stored positions, render a material without
 * content, and copy one material over another of a different kind. Pointers between the parts of
 * one object matter most here, since a plain memberwise copy would leave them aimed at the source.
 */
#include <gtest/gtest.h>

#include <memory>

#include "objects/base/material.h"
#include "objects/base/object_tool.h"
#include "objects/base/vector_strokes.h"

TEST(PenStrokeList, AddedStrokeIsAnOwnCopyThatSurvivesItsSource)
{
    CStrokeList points;
    CBrushInfo brush;
    brush.R = 25;
    points.brush = &brush;
    points.Add(TStrokePoint(1, 2, 0.5));
    points.Add(TStrokePoint(3, 4, 0.75));
    points.windowLength = 4;
    CDirtyGrid dirty(300, 200);
    dirty.MarkRect(TRect(130, 10, 5, 5));
    TStrokeColor colour;
    colour.color = 0xFF112233u;
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;

    CVectorStrokeList list;
    EXPECT_FALSE(list.IsRendering());
    list.AddStroke(points, 7, mirror, colour, TRect(1, 2, 3, 3), dirty, 0x123456789ll);
    // Emptying the caller's list and shrinking its brush means that the 2 points and the radius of
    // 25 expected below can only come from the record's own copies.
    points.Clear();
    brush.R = 1;
    ASSERT_EQ(list.Count(), 1);
    const TVectorStroke& s = list.At(0);
    EXPECT_TRUE(s.dirty);
    EXPECT_FALSE(s.selected);
    EXPECT_EQ(s.points.Count(), 2);
    EXPECT_EQ(s.points.windowLength, 4);
    EXPECT_EQ(s.points.PointAt(1).x, 3.0);
    EXPECT_EQ(s.points.brush, &s.brushInfo);
    EXPECT_EQ(s.brushInfo.R, 25.0);
    EXPECT_EQ(s.dabKind, 7);
    EXPECT_EQ(s.symmetry.mode, CSymmetry::kMirror);
    EXPECT_EQ(s.colour.color, 0xFF112233u);
    EXPECT_EQ(s.bounds, TRect(1, 2, 3, 3));
    EXPECT_EQ(s.tiles.GetBounds(), TRect(130, 10, 5, 5));
    EXPECT_EQ(s.seed, 0x123456789ll);

    // A copy points its list and samples at its own parts, so it outlives its source.
    auto source = std::make_unique<TPenStroke>(s);
    source->samples.resize(3);
    // Each sample points at its own record's parts, as in a finished stroke, so a copy that kept
    // these pointers unchanged would refer to the source.
    for (TDabSample& d : source->samples) {
        d.strokeList = &source->points;
        d.style = &source->colour;
    }
    TPenStroke copy(*source);
    TPenStroke assigned;
    assigned = *source;
    // The source goes before the checks, so both copy construction and copy assignment must have
    // redirected the pointers by now.
    source.reset();
    for (const TPenStroke* c : {&copy, &assigned}) {
        EXPECT_EQ(c->points.brush, &c->brushInfo);
        EXPECT_EQ(c->points.brush->R, 25.0);
        EXPECT_EQ(c->seed, 0x123456789ll);
        ASSERT_EQ(c->samples.size(), 3u);
        for (const TDabSample& d : c->samples) {
            EXPECT_EQ(d.strokeList, &c->points);
            EXPECT_EQ(d.style, &c->colour);
        }
    }
    list.RemoveLast();
    // The list held one stroke, so this second call meets an empty list and must leave the count
    // at 0.
    list.RemoveLast();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ObjectServices, MoveToolPositionsAndAnEmptyMaterialRender)
{
    CMoveTool tool;
    EXPECT_FALSE(tool.IsMouseDown());
    tool.SetPressPos(TPointD(5, 6));
    tool.SetPointerPos(TPointD(7, 8));
    tool.SetMode(2);
    EXPECT_EQ(tool.GetPressPos(), TPointD(5, 6));
    EXPECT_EQ(tool.GetPointerPos(), TPointD(7, 8));
    EXPECT_EQ(tool.GetMode(), 2);

    CMaterial material;
    TMaterialOutline outline;
    // A leftover point shows that BuildOutline empties the outline it is given, even when the
    // material has nothing to add.
    outline.fill.push_back(TPointD(1, 1));
    material.BuildOutline(outline, TMaterialTransform());
    EXPECT_TRUE(outline.fill.empty());
    EXPECT_TRUE(outline.handles.empty());
    koru::CImageTile32 image;
    ASSERT_TRUE(image.Resize(64, 64));
    material.Render(image, TMaterialRenderParams(), outline, 0, -1);
    EXPECT_FALSE(image.HasTiles());
}

TEST(ObjectServices, MaterialCopyKeepsBitmapStageAndText)
{
    CMaterial src;
    koru::CImageTile8 image;
    ASSERT_TRUE(image.Resize(3, 2));
    // This is the last pixel of the 3 x 2 image, so it also checks the copy's width and row order.
    image.SetPixel(2, 1, 77);
    ASSERT_TRUE(src.SetBitmap8(image, CMaterial::kKindImage));
    src.SetPosition(4, 5);
    CMaterial copy;
    copy.CopyFrom(src, nullptr);
    EXPECT_EQ(copy.GetKind(), CMaterial::kKindImage);
    EXPECT_EQ(copy.GetBitmapDepth(), 8);
    EXPECT_EQ(copy.GetRect(), TRect(4, 5, 3, 2));
    uint8_t v = 0;
    copy.GetBitmap8().GetPixel(&v, 2, 1);
    EXPECT_EQ(v, 77);

    CMaterial stage;
    stage.MakeStage3D();
    int index = -1;
    stage.Get3DObjects().AppendNew3DObject(index)->SetBox(1, 2, 3);
    stage.Get3DRenderer().distance = 50;
    // The target still holds the 8-bit image from the first copy, so this also checks a change of
    // kind.
    copy.CopyFrom(stage, nullptr);
    ASSERT_EQ(copy.Get3DObjects().GetCount(), 1);
    EXPECT_EQ(copy.Get3DObjects().GetAt(0)->faces.Count(), 6);
    EXPECT_EQ(copy.Get3DRenderer().distance, 50);
    EXPECT_EQ(copy.Get3DRenderer().GetObjectList(), &copy.Get3DObjects()) << "bound to its own list";

    // A text not yet rendered keeps its depth; sides outside 1..65,536 make no bitmap.
    CMaterial text;
    text.SetTextKind(QString());
    text.GetText().lines = QStringList{QStringLiteral("a")};
    copy.CopyFrom(text, nullptr);
    EXPECT_EQ(copy.GetText().lines, text.GetText().lines);
    EXPECT_EQ(copy.GetBitmapDepth(), 32);
    EXPECT_FALSE(copy.NewBitmap(32, 65537, 1, CMaterial::kKindImage));
    // A 4 x 4 bitmap is well within the size limits, so it is the depth of 16 that is refused.
    EXPECT_FALSE(copy.NewBitmap(16, 4, 4, CMaterial::kKindImage));
    EXPECT_TRUE(copy.NewBitmap(1, 65536, 1, CMaterial::kKindImage));
    EXPECT_EQ(copy.GetBitmapWidth(), 65536);

    // The position moves the box of the kinds that have one.
    CMaterial poly;
    poly.SetPolygon({{1, 1}}, false, 1.0);
    poly.SetPosition(9, 9);
    EXPECT_EQ(poly.GetRect(), TRect());
    CMaterial frame;
    // Negative sides are turned round: 10 - 4 = 6 and 10 - 6 = 4 become the corner, with a size of
    // 4 x 6.
    frame.SetFrameRect(10, 10, -4, -6, 2);
    EXPECT_EQ(frame.GetRect(), TRect(6, 4, 4, 6));
}
