/*
 * Drives undo and redo of stroke steps: a canvas state is captured, pixels or a selection mask are
 * changed, a step is pushed, and the document is compared with the captures after one undo and one
 * redo. The single-layer and selection tests share a helper that pushes after drawing, so the old
 * content must come from a copy taken earlier. The several-layer test pushes first and reads the
 * layers as they stand.
 */
#include <gtest/gtest.h>

#include <string>

#include "canvas_fixture.h"
#include "core/image/dirty_grid.h"
#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "tools/base/selection.h"

namespace {

// The stroke tool records its step at pen up, after drawing, from the document's pre-stroke copies.
struct StrokeUndo : CanvasFixture {
    // Tiles are 128 pixels wide: x runs from 100 to 159 and crosses 128, while y runs from 40 to
    // 69 and stays in row 0.
    const TRect stroke{100, 40, 60, 30};  // touches tiles (0, 0) and (1, 0)

    // before: the state the copies hold; draw, then push: undo gives before, redo the drawn state.
    template <class FDraw, class FPush>
    void Check(const std::string& caption, const FDraw& draw, const FPush& push, int kind)
    {
        const TDocState before = Capture(doc);
        draw();
        const TDocState after = Capture(doc);
        push();
        // Guards the index below, which would be -1 with no steps. A failure here returns from
        // Check only, so the caller's loop goes on.
        ASSERT_GT(undo.GetStepCount(), 0);
        const TUndoRecord& r = undo.UndoSide(undo.GetPosition() - 1);
        EXPECT_EQ(r.caption, caption);
        EXPECT_EQ(r.kind, kind);
        EXPECT_TRUE(r.IsValid());
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
        controller.Redo();
        EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
        EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 1).caption, caption);
    }
};

}  // namespace

TEST_F(StrokeUndo, BrushStepsOfEveryFormatRecordTheDirtyTilesOfThePreStrokeCopy)
{
    const struct {
        int kind;
        TUndoKind recorded;
    } cases[] = {{kLayer64bpp, kUndoPixels64}, {kLayer32bpp, kUndoPixels32}, {kLayer8bpp, kUndoPixels8},
                 {kLayer1bpp, kUndoPixels1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this, a step left from the previous format would satisfy the step count check
        // even if this push recorded nothing.
        undo.Clear();
        Build({{c.kind}}, 0);
        FillPattern(*Layer(0), 2);
        // Must sit between the two fills: the copy then holds pattern 2, while the layer gets
        // pattern 9 inside the stroke.
        doc.BackupCurrentLayer();
        CDirtyGrid grid(kWidth, kHeight);
        grid.MarkRect(stroke.x, stroke.y, stroke.w, stroke.h);
        Check(
            "Brush", [&] { FillPattern(*Layer(0), 9, stroke); },
            [&] {
                switch (c.kind) {
                case kLayer64bpp: undo.PushTiles64bpp(doc.GetBackup64(), grid, 0, "Brush"); break;
                case kLayer32bpp: undo.PushTiles32bpp(doc.GetBackup32(), grid, 0, "Brush"); break;
                case kLayer8bpp: undo.PushTiles8bpp(doc.GetBackup8(), grid, 0, "Brush"); break;
                default: undo.PushTiles1bpp(doc.GetBackup1(), grid, 0, "Brush"); break;
                }
            },
            c.recorded);
    }
}

TEST_F(StrokeUndo, SelectionPenStepsRestoreTheMask)
{
    for (const char* caption : {"SelectPen", "SelectErase"}) {
        SCOPED_TRACE(caption);
        undo.Clear();
        Build({{kLayer32bpp}}, 0);
        FillSelection(TRect(0, 0, 120, 80), 200);
        CSelection& selection = *doc.GetCurrentSelection();
        koru::CImageTile8 copy;
        ASSERT_TRUE(copy.CopyFrom(selection.GetMask()));
        const int state = selection.GetState();
        // The base mask ends at x = 120, so the stroke covers columns 100 to 119 inside it and 120
        // to 159 beyond it.
        Check(
            caption,
            [&] { FillSelection(stroke, std::string(caption) == "SelectPen" ? 255 : 0, state); },
            [&] { undo.PushSelection(copy, stroke, doc.GetCurrentSelectionIndex(), state, caption); },
            kUndoSelection);
    }
}

TEST_F(StrokeUndo, SeveralLayerStepRecordsTheLayersBeforeTheStroke)
{
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer64bpp}}, 0);
    for (int i = 0; i < 3; ++i)
        FillPattern(*Layer(i), i + 1);
    // The erase-through stroke swaps the pre-stroke tiles in for the capture, which a capture before the
    // drawing stands for here.
    const TDocState before = Capture(doc);
    // Layer 1 is neither listed nor drawn on, so the comparisons also show that undo and redo
    // leave it alone.
    undo.PushLayersTiles(&doc, {0, 2}, stroke, false, "Brushes");
    FillValue(*Layer(0), 0, stroke);
    FillValue(*Layer(2), 0, stroke);
    const TDocState after = Capture(doc);
    EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 1).caption, "Brushes");
    controller.Undo();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    controller.Redo();
    EXPECT_TRUE(SameDocument(after, Capture(doc)));
}
