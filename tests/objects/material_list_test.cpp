// The object list of a vector layer: insert position, selection by indices, the selected centre and the
// numbering counter.

#include <gtest/gtest.h>

#include <vector>

#include "objects/base/material_list.h"

namespace {

// Appends n rectangles by inserting at the current count, so object i has index i and starts at x
// = 10 * i.
void MaterialListFill(CMaterialList& list, int n)
{
    for (int i = 0; i < n; ++i)
        list.InsertNew(list.GetCount())->SetRect(10 * i, 0, 10, 10);
}

TEST(MaterialList, InsertPositionAndSelectIndices)
{
    struct TInsertCase {
        int count;
        int current;
        std::vector<int> selected;
        int expected;
    };
    // The expected place is one above the highest selected index, whatever the current index is:
    // {1, 7} with current 4 gives 8. An empty list gives 0.
    const TInsertCase cases[] = {
        {0, 0, {}, 0},
        {9, 4, {1, 7}, 8},
        {9, 4, {4}, 5},
        {9, 8, {8}, 9},
    };
    for (const TInsertCase& c : cases) {
        SCOPED_TRACE(c.expected);
        CMaterialList list;
        MaterialListFill(list, c.count);
        if (c.count > 0) {
            list.SetCurrentIndex(c.current);
            // Cleared after the current index is set, so that just the listed flags count.
            list.ClearSelection();
            for (int i : c.selected)
                list.SetSelected(i, true);
        }
        EXPECT_EQ(list.GetInsertPosition(), c.expected);
    }

    CMaterialList list;
    MaterialListFill(list, 5);
    list.SetCurrentIndex(2);
    // 99 and -1 lie outside the five objects and must be skipped without an error.
    list.SelectIndices({1, 3, 99, -1});
    EXPECT_EQ(list.GetSelectedIndices(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetCurrentIndex(), 1);  // the current one was not listed: the topmost selected then
    // No indices: every flag cleared, then the current object selected again.
    list.SelectIndices({});
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{1});
}

TEST(MaterialList, SelectedCentreTextBitmapsAndNumbers)
{
    CMaterialList list;
    MaterialListFill(list, 2);
    list.SelectIndices({0, 1});
    // Starting at -1 shows that both outputs are written as 0 even when nothing is counted.
    double x = -1, y = -1;
    // Rectangles are not point-based: nothing counted.
    EXPECT_EQ(list.GetSelectedMaterialsCenter(x, y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    list.InsertNew(2)->SetPolygon({TPointD(0, 0), TPointD(40, 0), TPointD(40, 20)}, false, 1.0);
    list.InsertNew(3)->SetLine({TPointD(100, 100), TPointD(120, 100)}, false, 1.0, 2);
    // The rectangle at index 0 is selected too but adds nothing, so the mean is taken over two
    // centres, not three.
    list.SelectIndices({0, 2, 3});
    ASSERT_EQ(list.GetSelectedMaterialsCenter(x, y), 2);
    const TPointD a = list.GetAt(2)->GetCenter(), b = list.GetAt(3)->GetCenter();
    EXPECT_DOUBLE_EQ(x, (a.x + b.x) / 2);
    EXPECT_DOUBLE_EQ(y, (a.y + b.y) / 2);

    EXPECT_FALSE(list.HasTextBitmapMaterial());
    // No bitmap is set here; the text kind alone makes the query true.
    list.InsertNew(4)->Params().kind = CMaterial::kKindText;
    EXPECT_TRUE(list.HasTextBitmapMaterial());

    EXPECT_EQ(list.NextMaterialNumber(), 1);
    EXPECT_EQ(list.NextMaterialNumber(), 2);
    // The counter holds the last number given out, so setting 40 makes the next one 41.
    list.SetMaterialNumber(40);
    EXPECT_EQ(list.NextMaterialNumber(), 41);
}

}  // namespace
