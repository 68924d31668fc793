/*
 * Checks small helpers that share no state: the gradient axis, list selection, a material's name,
 * the row test of a tiled image, the move tool test and the one-field setters. The axis maps a
 * point to its position along a line. The row test works on whole tile rows, so one tile decides
 * for up to 128 rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "canvas/base/tool_state.h"
#include "document/ptr_list.h"
#include "objects/base/material.h"
#include "tools/base/gradient_axis.h"
#include "tools/record_setters.h"

TEST(SmallOperations, GradientAxis)
{
    TGradientAxis axis;
    // Equal ends give no direction, so Set returns false, yet it still stores the end point and a
    // length of 0.
    EXPECT_FALSE(axis.Set(10, 10, 10, 10));
    EXPECT_EQ(axis.x2, 10.0);
    EXPECT_EQ(axis.length, 0.0);

    struct Case {
        double x1, y1, x2, y2;
        double px, py, t;
    };
    // The parameter is the point projected on the axis, 0 at the start and 1 at the end, so
    // distance to the side does not count. It is not clamped: for the last case (60 * 30 + 80 *
    // 40) / 2500 = 2.
    const Case cases[] = {
        {0, 0, 100, 0, 100, 37, 1.0}, {0, 0, 100, 0, 25, -9, 0.25}, {0, 0, 0, 50, 0, 50, 1.0},
        {0, 0, 0, 50, 30, 25, 0.5},   {10, 20, 40, 60, 10, 20, 0.0}, {10, 20, 40, 60, 40, 60, 1.0},
        {10, 20, 40, 60, 70, 100, 2.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(axis.Set(c.x1, c.y1, c.x2, c.y2));
        EXPECT_NEAR(axis.ParameterAt(c.px, c.py), c.t, 1e-12) << c.x2 << "," << c.y2 << " at " << c.px;
    }
    ASSERT_TRUE(axis.Set(0, 0, 100, 0));
    // The coefficient a is the x extent over the squared length, 100 / 10000.
    EXPECT_NEAR(axis.a, 0.01, 1e-15);
    EXPECT_NEAR(axis.b, 0.0, 1e-15);
    EXPECT_NEAR(axis.c, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(axis.squaredLength, 10000.0);
    EXPECT_DOUBLE_EQ(axis.inverseLength, 0.01);
}

TEST(SmallOperations, ListSelectionRowTestAndSetters)
{
    // SelectOnly: one item selected and current; an index outside the list changes nothing.
    CSelectableList<CMaterial> list;
    int index = -1;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(list.AppendNew(index), nullptr);
    list.SetSelected(0, true);
    list.SelectOnly(1);
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{1});
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    for (int bad : {3, -1}) {
        list.SelectOnly(bad);
        EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{1});
    }

    // The material keeps its name, also when given its own.
    CMaterial* material = list.GetAt(0);
    material->SetName(QStringLiteral("Frame 1"));
    // The argument is the very string being replaced, so SetName must not lose it while assigning.
    material->SetName(material->Params().name);
    EXPECT_EQ(material->Params().name, QStringLiteral("Frame 1"));

    // A tile row has content when a tile of it is allocated or differs from the default value.
    koru::CImageTile8 image;
    ASSERT_TRUE(image.Resize(300, 300));
    struct RowCase {
        int y;
        bool content;
    };
    for (int y : {-1, 0, 150, 299, 300})
        EXPECT_FALSE(image.RowHasContent(y)) << y;
    // Tile (2, 1) gives content to rows 128 to 255. The single pixel in row 290 allocates a tile
    // in the next tile row, so 256 counts too, though that row itself is blank.
    image.SetTileValue(2, 1, 9);
    image.SetPixel(5, 290, 1);
    const RowCase rows[] = {{127, false}, {128, true}, {255, true}, {256, true}, {299, true}, {300, false}};
    for (const RowCase& r : rows)
        EXPECT_EQ(image.RowHasContent(r.y), r.content) << r.y;
    image.SetDefaultValue(9);
    image.Clear();  // every tile at the default value
    EXPECT_FALSE(image.RowHasContent(130)) << "the default value is no content";
    // Content is measured against the default, now 9, so even a tile of 0 counts.
    image.SetTileValue(1, 1, 0);
    EXPECT_TRUE(image.RowHasContent(130));

    // The move tools and the one-field setters.
    TToolState tool;
    for (int kind = 0; kind <= 9; ++kind) {
        tool.kind = kind;
        EXPECT_EQ(tool.IsMoveKind(), kind == TToolState::kMove) << kind;
    }
    TGridSettings grid;
    SetFirstInt(grid, TGridSettings::kUnitMm);
    EXPECT_EQ(grid.unit, TGridSettings::kUnitMm);
    CAnimation animation(nullptr);
    SetByte8(animation, 0x100);  // cut to one byte: 0
    EXPECT_FALSE(animation.IsEnabled());
    SetByte8(animation, 1);
    EXPECT_TRUE(animation.IsEnabled());
}
