// Flip, rotate, align and move of layers, and comic-frame items, through the tool controller.

#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "core/image/pixel_helpers.h"
#include "tools/transform_tool.h"
#include "doc_compare.h"

namespace {

// Every test rebuilds the document, runs commands through the controller, and reads the result
// back from the layers, the selection mask and the newest undo record.
struct LayerTransformTest : CanvasFixture {
    // The undo position counts the steps that can be undone, so the newest record sits at position
    // - 1. At least one step must exist: at position 0 this would ask for index -1.
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }

    // Reads the 32-bit tiles in layer coordinates, so the offset of the layer is not added. Use it
    // on 32-bit layers only.
    uint32_t Pixel32(int i, int x, int y) const
    {
        uint32_t v = 0;
        Layer(i)->GetTiles32().GetPixel(&v, x, y);
        return v;
    }
    uint8_t SelectionAt(int x, int y) const
    {
        uint8_t v = 0;
        doc.GetCurrentSelection()->GetMask().GetPixel(&v, x, y);
        return v;
    }
};

TEST_F(LayerTransformTest, FlipsOfALayerByTheSelection)
{
    // Pixel (10, 12) is red, (40, 12) blue. The whole selection covers columns 10..40 of row 12; the partial
    // one columns 10..39 but for 11, so that its flip shows.
    struct TFlipCase {
        bool horizontal;
        // The other values are the CSelection states, passed on to FillSelection as they are.
        int selState;  // -1: no selection
        int undoKind;
        const char* caption;
    };
    const TFlipCase cases[] = {
        {true, -1, 10, "Layer Mirror"},
        {false, -1, 10, "Layer Upside Down"},
        {true, CSelection::All, 4, "Layer Mirror"},
        // A rectangle flips the whole area as select all does; only a shape limits the flip.
        {true, CSelection::Rect, 4, "Layer Mirror"},
        {false, CSelection::Rect, 4, "Layer Upside Down"},
        {true, CSelection::Shape, 12, "Layer Mirror"},
        {false, CSelection::Shape, 12, "Layer Upside Down"},
    };
    for (const TFlipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.selState);
        // Each case starts from a fresh document, because the flip of the case before has moved
        // both the pixels and the selection.
        Build({{kLayer32bpp}}, 0);
        Layer(0)->GetTiles32().SetPixel(10, 12, 0xFFFF0000u);
        Layer(0)->GetTiles32().SetPixel(40, 12, 0xFF0000FFu);
        if (c.selState >= 0) {
            // 31 columns from 10 on end at column 40, so the rectangle just holds red at its left
            // end and blue at its right end.
            FillSelection(TRect(10, 12, 31, 1), 255, c.selState);
            if (c.selState == CSelection::Shape) {
                // Without column 40 the selected span is 10..39, and the hole at 11 makes the mask
                // lopsided. A symmetric mask would look the same whether or not it had been
                // flipped.
                doc.GetCurrentSelection()->GetMask().SetPixel(40, 12, 0);  // blue is not selected
                doc.GetCurrentSelection()->GetMask().SetPixel(11, 12, 0);
            }
        }
        EXPECT_EQ(c.horizontal ? controller.MirrorLayer() : controller.FlipLayerVertical(), 289);
        // The record kind tells the three paths apart: 10 without a selection, 4 for a whole or
        // rectangular one, 12 for a shape.
        EXPECT_EQ(Last().kind, c.undoKind);
        EXPECT_EQ(Last().caption, c.caption);
        // Without a selection the flip turns about the canvas, not the content: column x goes to
        // kWidth - 1 - x and row y to kHeight - 1 - y.
        if (c.selState < 0) {
            // The whole image.
            if (c.horizontal)
                EXPECT_EQ(Pixel32(0, kWidth - 1 - 10, 12), 0xFFFF0000u);
            else
                EXPECT_EQ(Pixel32(0, 10, kHeight - 1 - 12), 0xFFFF0000u);
        } else if (c.selState == CSelection::All || c.selState == CSelection::Rect) {
            // Inside the content rectangle 10..40: red and blue trade places.
            if (c.horizontal) {
                // In the span 10..40 column x goes to 10 + 40 - x, so 10 and 40 swap.
                EXPECT_EQ(Pixel32(0, 10, 12), 0xFF0000FFu);
                EXPECT_EQ(Pixel32(0, 40, 12), 0xFFFF0000u);
            } else {
                EXPECT_EQ(Pixel32(0, 10, 12), 0xFFFF0000u);  // a one-row area turns onto itself
            }
        } else if (c.horizontal) {
            // Only the selected pixels (10..39) turn, and the selection with them.
            EXPECT_EQ(Pixel32(0, 39, 12), 0xFFFF0000u);
            // Blue lies just past the selected span and must neither move nor be overwritten.
            EXPECT_EQ(Pixel32(0, 40, 12), 0xFF0000FFu);
            // In the span 10..39 column x goes to 49 - x. Red left column 10 for 39, and the empty
            // pixel of column 39 took its place.
            EXPECT_EQ(Pixel32(0, 10, 12), 0u);
            // The mask turns by the same rule: the hole at 11 goes to 49 - 11 = 38, and the
            // selected column 38 fills 11.
            EXPECT_EQ(SelectionAt(11, 12), 255);
            EXPECT_EQ(SelectionAt(38, 12), 0);
            EXPECT_EQ(SelectionAt(40, 12), 0);
        } else {
            // One row: an upside-down flip inside it changes nothing.
            EXPECT_EQ(Pixel32(0, 10, 12), 0xFFFF0000u);
        }
    }
}

TEST_F(LayerTransformTest, FlipsOfAFolderTurnEveryMemberWhole)
{
    // The two members carry the folder's number 1 as their last value; the layer at index 3 has
    // none and so lies outside. The folder, index 2, is current.
    Build({{kLayer32bpp, 2, 1}, {kLayer8bpp, 3, 1}, {kLayerFolder, 1}, {kLayer32bpp, 4}}, 2);
    Layer(0)->GetTiles32().SetPixel(0, 0, 0xFFFF0000u);
    Layer(1)->GetTiles8().SetPixel(0, 0, 99);
    Layer(3)->GetTiles32().SetPixel(0, 0, 0xFFFF0000u);
    // A folder answers with different values for the two flips, 2592 here and 2849 below, where a
    // single layer answers 289 for both.
    EXPECT_EQ(controller.MirrorLayer(), 2592);
    EXPECT_EQ(Last().kind, 13);
    EXPECT_EQ(Last().caption, "Folder Mirror");
    // Each member turns about the full canvas width, so a pixel in column 0 goes to the last
    // column even though it is the member's only content.
    EXPECT_EQ(Pixel32(0, kWidth - 1, 0), 0xFFFF0000u);
    uint8_t v = 0;
    Layer(1)->GetTiles8().GetPixel(&v, kWidth - 1, 0);
    EXPECT_EQ(v, 99);
    EXPECT_EQ(Pixel32(3, 0, 0), 0xFFFF0000u);  // outside the folder
    // This flip works on the already mirrored folder, so the pixel has gone through both turns and
    // ends in the opposite corner.
    EXPECT_EQ(controller.FlipLayerVertical(), 2849);
    EXPECT_EQ(Last().caption, "Folder Upside Down");
    EXPECT_EQ(Pixel32(0, kWidth - 1, kHeight - 1), 0xFFFF0000u);
}

TEST_F(LayerTransformTest, FlipsOfLayersWithoutAFlipRecordNothing)
{
    // These kinds answer 289 just as a flipped layer does, so the return value does not tell
    // whether anything was flipped; only the step count does.
    for (int kind : {kLayer16bpp, kLayerText, kLayerPen}) {
        SCOPED_TRACE(kind);
        Build({{kind}}, 0);
        EXPECT_EQ(controller.MirrorLayer(), 289);
        EXPECT_EQ(undo.GetStepCount(), 0);
    }
}

TEST_F(LayerTransformTest, RotateLayerRecordsTheLayerAndTurnsIt)
{
    Build({{kLayer32bpp}}, 0);
    // The block is deliberately not square: a quarter turn makes 20 x 4 into 4 x 20, which the
    // content size below shows. Its position is not checked.
    FillValue(*Layer(0), 0xFF00FF00u, TRect(10, 10, 20, 4));
    EXPECT_EQ(controller.RotateLayer(90.0, false, nullptr), 2336);
    EXPECT_EQ(Last().kind, 10);
    EXPECT_EQ(Last().caption, "Rotate Layer");
    const TRect content = Layer(0)->GetContentRect();
    EXPECT_EQ(content.w, 4);
    EXPECT_EQ(content.h, 20);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LayerTransformTest, AlignLayerByGridCell)
{
    // Positions count a 3 x 3 grid row by row: 0 is top left, 2 top right, 4 the centre, 7 bottom
    // middle, 8 bottom right. Values outside 0..8, here 9 and -1, act as 0.
    struct TAlignCase {
        int position;
        // The expected layer offset, not the place of the content. For the centre, x is (1000 -
        // 100) / 2 - 10 = 440 and y is (1000 - 50) / 2 - 10 = 465.
        int ofsx, ofsy;
    };
    // A 100 x 50 content at (10, 10) on a 1,000 x 1,000 canvas.
    const TAlignCase cases[] = {
        {0, -10, -10}, {4, 440, 465}, {8, 890, 940}, {2, 890, -10}, {7, 440, 940}, {9, -10, -10}, {-1, -10, -10},
    };
    for (const TAlignCase& c : cases) {
        SCOPED_TRACE(c.position);
        Build({{kLayer8bpp}}, 0, 1000, 1000);
        FillValue(*Layer(0), 255, TRect(10, 10, 100, 50));
        controller.AlignLayer(c.position);
        EXPECT_EQ(Last().kind, 30);
        EXPECT_EQ(Last().caption, "Align Layer");
        const TRect onCanvas = Layer(0)->GetContentRect();
        // The content rectangle is in layer coordinates, so the offset is added to get the canvas
        // place. Comparing the sum keeps the test right however the move is split between pixels
        // and offset.
        EXPECT_EQ(onCanvas.x + Layer(0)->GetOffsetX(), c.ofsx + 10);
        EXPECT_EQ(onCanvas.y + Layer(0)->GetOffsetY(), c.ofsy + 10);
        // Already there: no step.
        const int steps = undo.GetStepCount();
        controller.AlignLayer(c.position);
        EXPECT_EQ(undo.GetStepCount(), steps);
    }
}

TEST_F(LayerTransformTest, AlignFolderMovesItsContentsAsOneMove)
{
    Build({{kLayer32bpp, 2, 1}, {kLayerFolder, 1}}, 1);
    FillValue(*Layer(0), 0xFF000000u, TRect(20, 30, 10, 10));
    // Position 0 has to bring the content from (20, 30) to the canvas corner. The folder has no
    // pixels of its own, so the bounds of its contents decide the distance.
    controller.AlignLayer(0);
    // The same kind and caption as a move of several layers, even with a single member; one
    // aligned layer gives kind 30.
    EXPECT_EQ(Last().kind, 31);
    EXPECT_EQ(Last().caption, "Move Layers");
    TRect r;
    doc.GetFolderContentBoundsAt(r, 1, true);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
}

TEST_F(LayerTransformTest, MoveCommitsTheRoundedDelta)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF000000u, TRect(20, 30, 10, 10));
    // Halves round up: 2.5 becomes 3 and -0.5 becomes 0, so (20, 30) goes to (23, 30). Truncating
    // would give x 22, and rounding halves away from zero would give y 29.
    controller.SetMovePreview(TPointD(2.5, -0.5), true);
    EXPECT_EQ(controller.FinishMove(false), 291);
    EXPECT_EQ(Last().kind, 30);
    EXPECT_EQ(Last().caption, "Move Layer");
    const TRect r = Layer(0)->GetContentRect();
    EXPECT_EQ(r.x + Layer(0)->GetOffsetX(), 23);
    EXPECT_EQ(r.y + Layer(0)->GetOffsetY(), 30);
    // The commit has to use up the pending delta, or the layer would be shown, and later
    // committed, moved twice.
    EXPECT_EQ(Layer(0)->GetMoveDeltaX(), 0);

    // Nothing to move, and a locked layer.
    const int steps = undo.GetStepCount();
    // With no delta pending the answer is 256; for the locked layer below it is 0. The one step
    // check further down covers both calls.
    EXPECT_EQ(controller.MoveLayers(false), 256);
    Layer(0)->SetLocked(true);
    controller.SetMovePreview(TPointD(4, 0), true);
    EXPECT_EQ(controller.MoveLayers(false), 0);
    EXPECT_EQ(undo.GetStepCount(), steps);
    // The refused move also drops its delta, so the locked layer does not stay shown out of place.
    EXPECT_EQ(Layer(0)->GetMoveDeltaX(), 0);
}

TEST_F(LayerTransformTest, MoveOfSeveralLayersIsOneStep)
{
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}}, 1);
    // Layer 2 stays unselected and has the same content, so it serves as the control at the end.
    doc.SelectLayers({0, 1});
    FillValue(*Layer(0), 0xFF000000u, TRect(20, 30, 10, 10));
    FillValue(*Layer(1), 9, TRect(20, 30, 10, 10));
    FillValue(*Layer(2), 0xFF000000u, TRect(20, 30, 10, 10));
    // Nudges add up in the pending move, here to (5, 2), and only FinishMove records them, as one
    // step. Hence the expected place (25, 32).
    controller.NudgeTargets(5, 0);
    controller.NudgeTargets(0, 2);
    EXPECT_TRUE(controller.GetMoveTool().IsMovePending());
    EXPECT_EQ(controller.FinishMove(false), 291);
    EXPECT_EQ(Last().kind, 31);
    EXPECT_EQ(Last().caption, "Move Layers");
    for (int i : {0, 1}) {
        const TRect r = Layer(i)->GetContentRect();
        EXPECT_EQ(r.x + Layer(i)->GetOffsetX(), 25);
        EXPECT_EQ(r.y + Layer(i)->GetOffsetY(), 32);
    }
    EXPECT_EQ(Layer(2)->GetContentRect().x + Layer(2)->GetOffsetX(), 20);
}

TEST_F(LayerTransformTest, FrameItems)
{
    Build({{kLayerVector}, {kLayer8bpp}}, 0);
    // A vector layer takes no frame item: the call answers false and leaves no step.
    EXPECT_FALSE(controller.AddKomaMaterial(0, 0, 50, 50, 2, true));
    EXPECT_EQ(undo.GetStepCount(), 0);

    doc.SetCurrentLayer(1);
    context.paintContext.SetForeColor(0xFFFF0000u);
    // The third and fourth arguments are a size, not a corner: the desc ends at x 10 + 50 = 60 and
    // y 20 + 60 = 80.
    ASSERT_TRUE(controller.AddKomaMaterial(10, 20, 50, 60, 3, true));
    EXPECT_EQ(Last().kind, 39);
    EXPECT_EQ(Last().caption, "Add Material (Koma)");
    CComicFrameList& frames = Layer(1)->GetFrameList();
    ASSERT_EQ(frames.GetCount(), 1);
    const uint32_t red = 0xFFFF0000u;
    const uint32_t luma = koru::GetLuma32(&red);
    const TComicFrameDesc& d = frames.GetAt(0)->desc;
    EXPECT_EQ(d.x1, 60);
    EXPECT_EQ(d.y1, 80);
    EXPECT_EQ(d.fw, 3);
    EXPECT_EQ(d.colour, 0xFF000000u | luma << 16 | luma << 8 | luma);  // grey on an 8-bit layer
    // A second item with x1 = 5, which tells it apart from the first (x1 = 60) in the order checks
    // below.
    ASSERT_TRUE(controller.AddKomaMaterial(0, 0, 5, 5, 1, false));

    // Current is the top item: raising records nothing, lowering moves it.
    const int steps = undo.GetStepCount();
    controller.RaiseFrame("Upper");
    EXPECT_EQ(undo.GetStepCount(), steps);
    // The current item swaps places with the one below and stays current, so the current index
    // falls from 1 to 0. The caption passed in becomes that of the step.
    controller.LowerFrame("Lower");
    EXPECT_EQ(Last().kind, 42);
    EXPECT_EQ(Last().caption, "Lower");
    EXPECT_EQ(frames.GetCurrentIndex(), 0);
    EXPECT_EQ(frames.GetAt(0)->desc.x1, 5);
    // The item is at the bottom now, so lowering it again records nothing; the one step counted is
    // that of the first call.
    controller.LowerFrame("Lower");
    EXPECT_EQ(undo.GetStepCount(), steps + 1);

    // Removes the current item, the lowered one with x1 = 5, and leaves the first.
    controller.DeleteMaterial();
    EXPECT_EQ(Last().kind, 40);
    EXPECT_EQ(Last().caption, "Delete Material");
    ASSERT_EQ(frames.GetCount(), 1);
    EXPECT_EQ(frames.GetAt(0)->desc.x1, 60);
}

TEST_F(LayerTransformTest, RasterizeMaterialPlacesTheFramesAtMinusTheOffset)
{
    // The frame image holds an opaque pixel at canvas (5, 5); the layer lies at (-128, 0), so canvas
    // (5, 5) is layer pixel (133, 5).
    struct TRasterCase {
        int kind;
        bool merged;
    };
    const TRasterCase cases[] = {{kLayer32bpp, true}, {kLayer8bpp, true}, {kLayer1bpp, true},
                                 {kLayer64bpp, true}, {kLayer16bpp, false}};
    for (const TRasterCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Build({{c.kind}}, 0);
        CLayer& layer = *Layer(0);
        // Canvas = layer + offset, so a canvas point is found in the layer by subtracting: 5 -
        // (-128) = 133.
        layer.SetOffset(-128, 0);
        CComicFrameList& frames = layer.GetFrameList();
        TComicFrameDesc offCanvas;  // its border lies outside the frame image
        offCanvas.SetRect(-300, -300, -200, -200, 1);
        ASSERT_TRUE(frames.AddFrame(offCanvas, true, false));
        frames.Resize(kWidth, kHeight);
        ASSERT_TRUE(frames.Redraw());
        // Set by hand after Resize and Redraw, so that the merge has exactly one known pixel to
        // place.
        frames.GetImage().SetPixel(5, 5, 0xFF000000u);
        const int steps = undo.GetStepCount();
        controller.RasterizeMaterial("Merge Material");
        // A 16-bit layer is refused: no step, and the frames are kept. The other kinds give up
        // their frames to the pixels.
        if (!c.merged) {
            EXPECT_EQ(undo.GetStepCount(), steps);
            EXPECT_TRUE(frames.HasFrames());
            continue;
        }
        EXPECT_EQ(Last().kind, 10);
        EXPECT_EQ(Last().caption, "Merge Material");
        EXPECT_FALSE(frames.HasFrames());
        const TRect content = layer.GetContentRect();
        // A 1 x 1 content proves both the place and that nothing else of the frame image was
        // merged.
        EXPECT_EQ(content, TRect(133, 5, 1, 1));
    }
}

}  // namespace

namespace {

struct TLayerTransformRoundTrip {
    const char* name;
    std::vector<TCanvasLayerSpec> stack;
    int current;
    // Plain function pointers, so the lambdas of the table cannot capture and get the fixture or
    // the controller as an argument. prepare may be null; its changes come before the command and
    // must survive the undo.
    void (*prepare)(LayerTransformTest&);
    void (*run)(CToolController&);
};

// Undo gives back the document from before the command, redo the one after it, byte for byte.
TEST_F(LayerTransformTest, UndoThenRedoGivesBackTheDocument)
{
    const TLayerTransformRoundTrip cases[] = {
        {"mirror whole", {{kLayer64bpp}}, 0, nullptr, [](CToolController& c) { c.MirrorLayer(); }},
        {"upside down in whole selection", {{kLayer8bpp}}, 0, [](LayerTransformTest& t) {
             t.FillSelection(TRect(20, 10, 90, 70), 255, CSelection::All);
         }, [](CToolController& c) { c.FlipLayerVertical(); }},
        {"mirror partial selection", {{kLayer32bpp}}, 0, [](LayerTransformTest& t) {
             t.FillSelection(TRect(20, 10, 90, 70), 255, CSelection::Shape);
             // A hole near one corner makes the mask lopsided, so an undo that restored the pixels
             // but not the selection would show.
             t.doc.GetCurrentSelection()->GetMask().SetPixel(21, 11, 0);
         }, [](CToolController& c) { c.MirrorLayer(); }},
        {"folder mirror", {{kLayer32bpp, 2, 1}, {kLayer1bpp, 3, 1}, {kLayerFolder, 1}}, 2, nullptr,
         [](CToolController& c) { c.MirrorLayer(); }},
        {"rotate", {{kLayer32bpp}}, 0, nullptr, [](CToolController& c) { c.RotateLayer(30.0, true, nullptr); }},
        {"align", {{kLayer8bpp}}, 0, nullptr, [](CToolController& c) { c.AlignLayer(8); }},
        {"move", {{kLayer32bpp}}, 0, nullptr, [](CToolController& c) {
             c.SetMovePreview(TPointD(7, -3), true);
             c.FinishMove(false);
         }},
        {"move several", {{kLayer32bpp}, {kLayer8bpp}}, 1, [](LayerTransformTest& t) { t.doc.SelectLayers({0}); },
         [](CToolController& c) {
             c.SetMovePreview(TPointD(-4, 9), true);
             c.FinishMove(false);
         }},
        {"rasterize frames", {{kLayer32bpp}}, 0, [](LayerTransformTest& t) {
             CComicFrameList& frames = t.Layer(0)->GetFrameList();
             frames.AddFrame(TComicFrameDesc(), true, false);
             frames.Resize(kWidth, kHeight);
             frames.Redraw();
             // The pattern covers x 10..159 and y 5..104, so this pixel lands where the layer was
             // empty and undo has to empty it again.
             frames.GetImage().SetPixel(250, 190, 0xFF0000FFu);
         }, [](CToolController& c) { c.RasterizeMaterial("Merge Material"); }},
    };
    for (const TLayerTransformRoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.stack, c.current);
        // The seed differs per layer, so contents restored to the wrong layer would be noticed.
        // Folders have no pixels to fill and are passed over.
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            if (Layer(i)->IsPixelLayer())
                FillPattern(*Layer(i), i + 1, TRect(10, 5, 150, 100));
        if (c.prepare)
            c.prepare(*this);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.run(controller); });
    }
}

TEST_F(LayerTransformTest, NudgeWithASelectionFloatsItsContents)
{
    CTransformTool tool;
    controller.SetTransformTool(&tool);
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF000000u, TRect(20, 30, 10, 10));
    FillSelection(TRect(20, 30, 10, 10), 255);
    // With a selection the nudge starts the transform tool on the selected contents instead of a
    // pending move of the layer, as the IsMovePending check below confirms.
    controller.NudgeTargets(3, 0);
    EXPECT_TRUE(tool.IsActive());
    // Forgets the calls made by the first nudge, so the counts below belong to the second alone.
    view.Reset();
    // Each nudge shows the contents at their new place: the cached tiles are dropped and all is redrawn.
    controller.NudgeTargets(0, -2);
    EXPECT_TRUE(tool.IsMoveStarted());
    // The two nudges add up to (3, -2).
    EXPECT_EQ(tool.GetOffsetX(), 3.0);
    EXPECT_EQ(tool.GetOffsetY(), -2.0);
    EXPECT_FALSE(controller.GetMoveTool().IsMovePending());
    EXPECT_EQ(view.renderCacheInvalidations, 1);
    ASSERT_FALSE(view.repaints.empty());
    // An empty rectangle here stands for a redraw of everything, not of nothing.
    EXPECT_TRUE(view.repaints.back().IsEmpty());
    // Ends the floating edit while the tool, a local of this test, still exists.
    tool.End();
}

}  // namespace
