// The commit of a pending liquify edit: the "Liquify Done" step, its layers, the backup and the reset; and
// the press step that commits only when another tool is current.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "canvas/tool_pointer_input.h"
#include "canvas_fixture.h"
#include "tests/canvas/doc_compare.h"

namespace {

// A displacement of (dx, dy) pixels in the map's 16.16 form.
uint64_t LiquifyOffset(double dx, double dy)
{
    const auto fixed = [](double v) { return uint64_t(uint32_t(int32_t(v * 65536.0))); };
    return fixed(dx) | (fixed(dy) << 32);
}

struct LiquifyCommitTest : CanvasFixture {
    koru::CImageTile64& Map() { return doc.GetStrokeBuffers().work64a; }

    // 512 x 512, every layer selected. Layer 0 (current) has pixels everywhere; layer 1 only right of tile column 1 (x
    // 300), layer 2 only above tile row 1 (y 50), layer 3 only at (450, 450).
    void BuildLayers()
    {
        Build({{kLayer32bpp}, {kLayer32bpp}, {kLayer32bpp}, {kLayer32bpp}}, 0, 512, 512);
        FillPattern(*Layer(0), 1);
        FillPattern(*Layer(1), 2, TRect(300, 200, 10, 10));
        FillPattern(*Layer(2), 3, TRect(200, 50, 10, 10));
        FillPattern(*Layer(3), 4, TRect(450, 450, 10, 10));
        for (int i = 0; i < 4; ++i) {
            Layer(i)->UpdateBoundsCache();
            doc.GetLayers().SetSelected(i, true);
        }
        doc.BackupCurrentLayer();
        doc.SetLiquifyPending(true);
    }
};

TEST_F(LiquifyCommitTest, StepCoversTheUsedTilesGrownByTheReach)
{
    BuildLayers();
    // One allocated tile (128, 128, 128, 128) with the largest offsets 3.5 in x and 0.25 in y.
    Map().SetPixel(140, 140, LiquifyOffset(-3.5, 0.125));
    Map().SetPixel(200, 250, LiquifyOffset(1.0, -0.25));
    // The layer changed under the map since the backup.
    FillPattern(*Layer(0), 9, TRect(150, 150, 20, 20));
    FillPattern(*Layer(0), 9, TRect(10, 10, 5, 5));

    controller.FinishLiquify();
    ASSERT_EQ(undo.GetStepCount(), 1);
    const TUndoRecord& step = undo.UndoSide(undo.GetPosition() - 1);
    EXPECT_EQ(step.caption, "Liquify Done");
    EXPECT_EQ(step.kind, kUndoLiquifyDone);
    // (128, 128, 128, 128) grown by 4 and 1 is (124, 127, 136, 130), aligned outward (0, 0, 384, 384): it
    // reaches layer 1 by the x reach and layer 2 by the y reach, not layer 3.
    EXPECT_EQ(step.rect, TRect(0, 0, 384, 384));
    EXPECT_EQ(step.intList, (std::vector<int>{0, 1, 2}));

    // The backup follows the layer over the used tiles only.
    EXPECT_EQ(TilePixel(doc.GetBackup32(), 155, 155), TilePixel(Layer(0)->GetTiles32(), 155, 155));
    EXPECT_NE(TilePixel(doc.GetBackup32(), 11, 11), TilePixel(Layer(0)->GetTiles32(), 11, 11));

    EXPECT_FALSE(Map().IsNotEmpty());
    EXPECT_FALSE(doc.GetStrokeBuffers().work64b.IsNotEmpty());
    EXPECT_FALSE(doc.IsLiquifyPending());

    // A second commit has nothing left to record.
    const TDocState after = Capture(doc);
    controller.FinishLiquify();
    EXPECT_EQ(undo.GetStepCount(), 1);
    EXPECT_TRUE(SameDocument(after, Capture(doc)));
}

TEST_F(LiquifyCommitTest, EmptyMapWithDirtyCellsIsResetWithoutAStep)
{
    BuildLayers();
    Layer(0)->GetDirtyGrid().MarkRect(TRect(0, 0, 200, 200));
    Layer(1)->GetDirtyGrid().MarkRect(TRect(0, 0, 200, 200));
    ASSERT_TRUE(Layer(0)->HasDirtyCells());
    controller.FinishLiquify();
    EXPECT_EQ(undo.GetStepCount(), 0);
    EXPECT_FALSE(doc.AnyLayerHasDirtyCells());

    // Neither map nor dirty cells: nothing at all.
    Layer(1)->GetDirtyGrid().MarkRect(TRect(0, 0, 200, 200));
    controller.FinishLiquify();
    EXPECT_TRUE(Layer(1)->HasDirtyCells()) << "only the current layer's grid starts a commit";
}

TEST_F(LiquifyCommitTest, PressCommitsOnlyWithAnotherTool)
{
    // The press road of the canvas controller.
    CToolPointerInput press(&controller);
    BuildLayers();
    Map().SetPixel(140, 140, LiquifyOffset(2.0, 2.0));
    context.toolState.SetLiquify();
    press.FinishLiquifyIfPending();
    EXPECT_EQ(undo.GetStepCount(), 0) << "a liquify press adds to the edit";
    EXPECT_TRUE(doc.IsLiquifyPending());
    EXPECT_TRUE(Map().IsNotEmpty());

    context.toolState.SetBrush();
    press.FinishLiquifyIfPending();
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 1).caption, "Liquify Done");
    EXPECT_FALSE(doc.IsLiquifyPending());

    // Without the flag a press commits nothing, whatever the map holds.
    Map().SetPixel(140, 140, LiquifyOffset(2.0, 2.0));
    press.FinishLiquifyIfPending();
    EXPECT_EQ(undo.GetStepCount(), 1);
    EXPECT_TRUE(Map().IsNotEmpty());
}

}  // namespace
