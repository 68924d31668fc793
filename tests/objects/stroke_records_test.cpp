#include <gtest/gtest.h>

#include "objects/base/material.h"
#include "objects/base/move_tool.h"
#include "objects/base/vector_strokes.h"

TEST(VectorStrokeList, AppendKeepsACopyOfTheFinishedStroke)
{
    CStrokeList points;
    points.Add(TStrokePoint(1, 2, 0.5));
    points.Add(TStrokePoint(3, 4, 0.75));
    points.windowLength = 4;
    CBrushInfo brush;
    brush.R = 25;
    CDirtyGrid dirty(300, 200);
    dirty.MarkRect(TRect(130, 10, 5, 5));

    CVectorStrokeList list;
    EXPECT_FALSE(list.IsRendering());
    list.Append(points, brush, TRect(1, 2, 3, 3), dirty);
    points.Clear();
    brush.R = 1;
    ASSERT_EQ(list.Count(), 1);
    const TVectorStroke& s = list.At(0);
    EXPECT_EQ(s.points.Count(), 2);
    EXPECT_EQ(s.points.windowLength, 4);
    EXPECT_EQ(s.points.PointAt(1).x, 3.0);
    EXPECT_EQ(s.brush.R, 25.0);
    EXPECT_EQ(s.rect, TRect(1, 2, 3, 3));
    EXPECT_EQ(s.dirty.GetBounds(), TRect(130, 10, 5, 5));
    list.RemoveLast();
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
    TMaterialGeometry geometry;
    geometry.points.push_back(TPointD(1, 1));
    material.PrepareRender(geometry, TMaterialRenderParams());
    EXPECT_TRUE(geometry.points.empty());
    koru::CImageTile32 image;
    ASSERT_TRUE(image.Resize(64, 64));
    material.RenderTo(image, TMaterialRenderParams(), geometry, 0, -1);
    EXPECT_FALSE(image.HasTiles());
}
