/*
 * Checks what the controller passes to the overlay drawing: whether the current layer takes the
 * active tool, which symmetry applies and when the shift-line preview is held back.
 * MakeOverlayInput gathers the state of document, view and context into one input, and the drawing
 * functions append to a shared list that the tests read back. That list outlives a test, so it is
 * emptied before drawing and again in TearDown.
 */
#include <gtest/gtest.h>

#include "canvas/base/overlay_draw_list.h"
#include "tests/canvas/canvas_fixture.h"
#include "tools/base/snap.h"
#include "tools/base/symmetry.h"

namespace {

struct OverlayInputTest : CanvasFixture {
    void TearDown() override { ClearOverlayDrawList(); }
};

TEST_F(OverlayInputTest, LayerTestRefusesVectorShapesOnATurnedView)
{
    TToolState& tool = *doc.GetToolState();
    tool.SetFillRect();
    doc.Reset(kWidth, kHeight);
    EXPECT_FALSE(controller.IsCurrentLayerUsable());  // no layer

    Build({{kLayerVector}}, 0);
    EXPECT_TRUE(controller.IsCurrentLayerUsable());
    view.GetTransform().SetMirror(true);
    EXPECT_FALSE(controller.IsCurrentLayerUsable());
    tool.SetFillPolygon();
    EXPECT_TRUE(controller.IsCurrentLayerUsable());
    tool.SetFillRect();
    // The view is still mirrored, so this shows that a 32-bit layer takes the rectangle where the
    // vector layer refused it.
    Build({{kLayer32bpp}}, 0);
    EXPECT_TRUE(controller.IsCurrentLayerUsable());
}

// The controller's input maps copies on the canvas and converts them with the view.
TEST_F(OverlayInputTest, LineCopiesGoThroughTheView)
{
    Build({{kLayer32bpp}}, 0);
    doc.GetToolState()->SetBrush();
    context.paintContext.brushSymmetry.mode = CSymmetry::kMirror;
    context.paintContext.brushShapeMode = 1;
    controller.GetMoveTool().SetPressPos(TPointD(10, 20));
    controller.GetMoveTool().SetPointerPos(TPointD(50, 20));

    const TOverlayInput in = controller.MakeOverlayInput();
    EXPECT_EQ(in.symmetry, &context.paintContext.brushSymmetry);
    EXPECT_EQ(in.canvasWidth, kWidth);
    ClearOverlayDrawList();
    DrawLineOverlay(in);
    const std::vector<TOverlayLine> lines = GetOverlayDrawList().Snapshot().lines;
    // Index 2 is where the mirrored copy starts.
    ASSERT_EQ(lines.size(), 4u);
    // Ends are taken at pixel centres and then mirrored across the canvas width: x 10 becomes 10.5
    // and then kWidth - 10.5, while y 20 becomes 20.5. The view conversion comes after the
    // mirroring.
    const TPointD a = view.CanvasToWindow(TPointD(kWidth - 10.5, 20.5));
    const TPointD b = view.CanvasToWindow(TPointD(kWidth - 50.5, 20.5));
    EXPECT_EQ(lines[2].x1, TruncateOverlayCoord(a.x));
    EXPECT_EQ(lines[2].y1, TruncateOverlayCoord(a.y));
    EXPECT_EQ(lines[2].x2, TruncateOverlayCoord(b.x));
    EXPECT_EQ(lines[2].y2, TruncateOverlayCoord(b.y));

    // The brush symmetry must not reach the selection tool, so the pointer is null although the
    // mirror mode is still set.
    doc.GetToolState()->SetSelectRect();
    EXPECT_EQ(controller.MakeOverlayInput().symmetry, nullptr);
}

// A snap ruler being placed or adjusted takes the shift-line preview away.
TEST_F(OverlayInputTest, SnapRulerInEditModeHidesTheShiftLine)
{
    Build({{kLayer32bpp}}, 0);
    doc.GetToolState()->SetBrush();
    controller.GetMoveTool().SetPointerPos(TPointD(50, 20));
    CSnapRuler& ruler = context.snapRuler;
    ruler.kind = CSnapRuler::kParallel;
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        ruler.editing = editing;
        const TOverlayInput in = controller.MakeOverlayInput();
        EXPECT_EQ(in.snapRulerSetup, editing);
        // Without this, lines from the first pass would be counted in the second, where none are
        // expected.
        ClearOverlayDrawList();
        DrawShiftLineOverlay(in);
        EXPECT_EQ(GetOverlayItemCount() == 0, editing);
    }
    ruler.kind = CSnapRuler::kOff;
    ruler.editing = false;
}

}  // namespace
