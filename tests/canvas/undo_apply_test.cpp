/*
 * Checks that the undo controller takes a document back to the state before a command and forward
 * to the state after it. A test pushes a record into the undo manager, changes the document the
 * way the command would, then calls Undo and Redo and compares document snapshots and the returned
 * refresh masks. Most pushes store the old state and so must run before the change; the tests of
 * added layers and frames push afterwards. Document, history, controller and view come from the
 * fixture, and the history is cleared between cases so that a step never meets a document it was
 * not recorded for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/base/app_services.h"
#include "canvas_fixture.h"
#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "tools/base/selection.h"

namespace {

// Gives the tests a common check of one step. The test object itself is what the step table's
// functions receive, which is how they reach the document, the history and the layer helpers.
struct UndoApplyTest : CanvasFixture {
    // Runs push, then change; undo must give the state before, redo the state after, both with mask.
    void RoundTrip(const std::function<void()>& push, const std::function<void()>& change, int mask)
    {
        // Taken ahead of the push, so a push that alters the document, as the layer add tests do
        // on purpose, counts as part of the step.
        const TDocState before = Capture(doc);
        push();
        change();
        const TDocState after = Capture(doc);
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
        EXPECT_EQ(controller.Redo(), mask);
        EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
        // The second undo shows that the redo left the record usable. The check ends in the state
        // before the change with one step left to redo, and some callers go on with Redo from
        // there.
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after the second undo";
    }
};

// Each layer format has its own push method, so each gets its own step. The same rectangle is used
// for all four.
TEST_F(UndoApplyTest, PixelStepsOfEveryFormatRestoreTheirRectangle)
{
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp}, {kLayer64bpp}}, 0);
    for (int i = 0; i < 4; ++i)
        FillPattern(*Layer(i), i + 1);
    const TRect rect(100, 50, 90, 70);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CLayer& layer = *Layer(i);
        RoundTrip(
            [&] {
                switch (layer.GetKind()) {
                case kLayer32bpp:
                    undo.PushRect32bpp(layer.GetTiles32(), rect, i, "Pen");
                    break;
                case kLayer8bpp:
                    undo.PushRect8bpp(layer.GetTiles8(), rect, i, "Pen");
                    break;
                case kLayer1bpp:
                    undo.PushRect1bpp(layer.GetTiles1(), rect, i, "Pen");
                    break;
                default:
                    undo.PushRect64bpp(layer.GetTiles64(), rect, i, "Pen");
                    break;
                }
            },
            [&] { FillPattern(layer, 40 + i, rect); }, 0x0011);
        // Only the aligned rectangle is repainted, at the layer offset, without a whole-view refresh.
        view.Reset();
        // Works because RoundTrip ended with an undo and so left this step to be redone.
        controller.Redo();
        EXPECT_EQ(view.renderCacheInvalidations, 0);
        ASSERT_FALSE(view.repaints.empty());
        // The rectangle covers x 100 to 189, and the repaint must be widened to x 0 to 255.
        EXPECT_EQ(view.repaints.back().x, 0);
        EXPECT_EQ(view.repaints.back().w, 256);
        controller.Undo();
    }
}

// One step of a kind: the stack it starts from, the push, then the change the command makes.
struct TStepCase {
    const char* name;
    // The layers from bottom to top; a spec gives the kind and may add an id, the id of a parent
    // folder and a mask.
    std::vector<TCanvasLayerSpec> stack;
    int current;
    // Runs before RoundTrip takes its first snapshot, so what it sets up belongs to the state that
    // undo must reach.
    std::function<void(UndoApplyTest&)> prepare;  // may be null
    std::function<void(UndoApplyTest&)> push;
    std::function<void(UndoApplyTest&)> change;
    // The value that Undo and Redo must both return for this step.
    int mask;
};

TEST_F(UndoApplyTest, EveryStepKindUndoesToTheStateBeforeAndRedoesToTheStateAfter)
{
    const std::vector<TCanvasLayerSpec> three = {{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}};
    const TRect rect(20, 30, 140, 90);
    const std::vector<TStepCase> cases = {
        {"dpi", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushDpi(600, 350, "Resolution"); },
         [](UndoApplyTest& t) { t.doc.SetDpi(350); }, 0x0200},
        {"background", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushBackground(&t.doc, "Change Background Color"); },
         [](UndoApplyTest& t) {
             // Colour and checker flag change together, and the single background step has to
             // bring back both.
             t.doc.SetBgColor(0xFF102030);
             t.doc.SetCheckerBg(false);
         },
         0x0220},
        {"mask pixels", {{kLayer32bpp, 0, -1, "M"}}, 0, nullptr,
         [&](UndoApplyTest& t) { t.undo.PushRectMask(t.Layer(0)->GetMask()->GetImage(), rect, 0, "Mask"); },
         [&](UndoApplyTest& t) { FillMaskPattern(*t.Layer(0), 9, rect); }, 0x0011},
        {"one layer", three, 1, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayer(t.Layer(1), 1, "Text"); },
         [](UndoApplyTest& t) {
             // Changes pixels, opacity and mask at once: the step must restore the whole layer,
             // which includes dropping the mask created here.
             FillPattern(*t.Layer(1), 17);
             t.Layer(1)->SetOpacity(40);
             t.Layer(1)->GetOrCreateMask(1);
         },
         0x08A0},
        {"layer flip", three, 2, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerFlip(t.Layer(2), 2, t.doc.GetCurrentSelection(), "Flip"); },
         [](UndoApplyTest& t) {
             // The new pattern is no mirror image of the old one, so undo can only pass by giving
             // back stored content; flipping the layer a second time would fail.
             FillPattern(*t.Layer(2), 18);
             t.FillSelection(TRect(5, 5, 30, 30), 255, t.doc.GetCurrentSelection()->GetState());
         },
         0x08A0},
        {"folder", {{kLayer32bpp, 1, 3}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}, {kLayer32bpp, 4}}, 2, nullptr,
         [](UndoApplyTest& t) { t.undo.PushFolder(&t.doc, 0, 2, "Folder"); },
         [](UndoApplyTest& t) {
             // The folder with id 3 stands at index 2, above its two children. The push covers
             // indices 0 to 2, and the layer with id 4 stays outside the step.
             FillPattern(*t.Layer(0), 5);
             FillPattern(*t.Layer(1), 6);
             t.Layer(2)->SetName(QStringLiteral("renamed"));
         },
         0x0AA0},
        {"layers with the selection", three, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayers(&t.doc, {0, 2}, true, "Clear (Many)"); },
         [](UndoApplyTest& t) {
             // Layers 0 and 2 are the recorded ones. The selection changes too, which the true
             // flag of the push has to cover.
             FillValue(*t.Layer(0), 0);
             FillPattern(*t.Layer(2), 3);
             t.FillSelection(TRect(0, 0, 50, 50), 128);
         },
         0x0AA0},
        {"layer tiles", three, 0, nullptr,
         [&](UndoApplyTest& t) { t.undo.PushLayersTiles(&t.doc, {0, 1}, rect, false, "Clear (Many R)"); },
         [&](UndoApplyTest& t) {
             // Both fills keep to the recorded rectangle, as the step holds only the tiles of that
             // area.
             FillValue(*t.Layer(0), 0, rect);
             FillPattern(*t.Layer(1), 8, rect);
         },
         0x0AA0},
        {"layer moved in the list", {{kLayer32bpp, 1}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}}, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerInsert(&t.doc, 1, 0, "Layer (Insert)"); },
         [](UndoApplyTest& t) {
             // Items and flags are parallel lists and must be moved alike, or a flag would end up
             // with another layer. The ids 1, 2, 3 become 2, 1, 3, so Layer(1) below is the layer
             // with id 1, which now joins folder 3.
             t.doc.GetLayers().GetItems().Move(1, 0);
             t.doc.GetLayers().GetFlags().Move(1, 0);
             t.Layer(1)->SetParentId(3);
         },
         0x0820},
        {"layers reordered", {{kLayer32bpp, 1}, {kLayer8bpp, 2}, {kLayer1bpp, 3}, {kLayerFolder, 4}}, 1, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerInserts(&t.doc, "Layer (Inserts)"); },
         [](UndoApplyTest& t) {
             t.doc.GetLayers().GetItems().MoveIndicesTo(4, {0, 1});
             // Indices are read after the move: Layer(2) and Layer(3) are the layers that stand
             // there once the list has been rearranged.
             t.Layer(2)->SetParentId(4);
             t.Layer(3)->SetParentId(4);
             t.doc.SetCurrentLayer(2);
         },
         0x0820},
        {"mask added", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayerMask(0, "Layer Mask"); },
         [](UndoApplyTest& t) { t.doc.AddCurrentMask(); }, 0x08A0},
        {"mask removed", {{kLayer32bpp, 0, -1, "M"}}, 0,
         [](UndoApplyTest& t) {
             // The mask is made the target before the snapshot, so undoing the removal has to
             // bring back this setting together with the mask's pixels.
             t.Layer(0)->Props().maskTarget = 1;
             FillMaskPattern(*t.Layer(0), 4);
         },
         [](UndoApplyTest& t) { t.undo.PushRemoveMask(t.Layer(0), 0, "Remove Mask"); },
         [](UndoApplyTest& t) { t.Layer(0)->RemoveMask(); }, 0x08A0},
        {"merge down", three, 2, nullptr,
         [](UndoApplyTest& t) { t.undo.PushMergeDown(t.Layer(2), 2, t.Layer(1), 1, false, "Merge Down"); },
         [](UndoApplyTest& t) { ASSERT_TRUE(t.doc.MergeDown(2)); }, 0x0820},
        {"properties", three, 1, nullptr,
         [](UndoApplyTest& t) {
             // The edge effect goes to the push as separate kind, width and strength values next
             // to the layer's properties, all read before the change.
             const CLayerEdgeEffect& e = t.Layer(1)->GetEdgeEffect();
             t.undo.PushLayerProps(1, t.Layer(1)->GetProps(), {e.GetKind(), e.GetWidth(), e.GetStrength()},
                                   "Opacity");
         },
         [](UndoApplyTest& t) {
             // Three different properties change in one step, so restoring just the opacity named
             // by the label would not be enough.
             t.Layer(1)->SetOpacity(30);
             t.Layer(1)->SetClipping(true);
             t.Layer(1)->SetName(QStringLiteral("n"));
         },
         0x0AA0},
        {"properties of several layers", three, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayersProps(&t.doc, {0, 2}, "Opacity2"); },
         [](UndoApplyTest& t) {
             // A different property changes on each of the two layers, so the step must keep a
             // full set of properties per layer.
             t.Layer(0)->SetOpacity(1);
             t.Layer(2)->SetLocked(true);
         },
         0x0AA0},
        {"mask enable", {{kLayer32bpp, 0, -1, "M"}}, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerMaskEnable(t.Layer(0), 0, "Enable LM"); },
         [](UndoApplyTest& t) { t.Layer(0)->GetMask()->SetEnabled(false); }, 0x0AA0},
        {"visibility", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayerVisible(&t.doc, "Layer Visible"); },
         [](UndoApplyTest& t) {
             t.Layer(0)->SetVisible(false);
             t.Layer(2)->SetVisible(false);
         },
         0x0AA0},
        {"layer deleted", three, 2, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayerDelete(t.Layer(2), 2, "Layer (Delete)"); },
         [](UndoApplyTest& t) { ASSERT_TRUE(t.doc.DeleteLayer(2)); }, 0x08A0},
        {"pen strokes moved", {{kLayerPen}}, 0,
         [](UndoApplyTest& t) {
             // Two strokes, of which only the second is listed in the step; the first must stay
             // where it is.
             t.Layer(0)->GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{1, 2}, {3, 4}}, 2.0));
             t.Layer(0)->GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{5, 6}}, 1.0));
         },
         [](UndoApplyTest& t) { t.undo.PushMaterialState(0, 10, -4, {1}, "Move"); },
         [](UndoApplyTest& t) {
             // The push was given a distance and a stroke index, so the change has to move by
             // exactly that distance: (5, 6) becomes (15, 2), and undo takes (10, -4) off again.
             TStrokePoint& p = t.Layer(0)->GetPenStrokes().Strokes()[1].points.Points()[0];
             p.x += 10;
             p.y -= 4;
         },
         0x0011},
    };
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the next Build, because the old steps describe the previous case's layer
        // stack.
        undo.Clear();
        Build(c.stack, c.current);
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            if (Layer(i)->IsPixelLayer())
                FillPattern(*Layer(i), i + 1);
        if (c.prepare)
            c.prepare(*this);
        RoundTrip([&] { c.push(*this); }, [&] { c.change(*this); }, c.mask);
    }
}

// A global, because the busy hook is a plain function and cannot carry a reference to the test.
int g_busyCalls = 0;
// Ignores its argument, so the begin and the end of a busy state count as one call each.
void CountBusy(bool)
{
    ++g_busyCalls;
}

TEST_F(UndoApplyTest, CanvasTurnsRunTheirInverseInsideTheBusyState)
{
    struct Case {
        int code;
        // A pointer to member, so that the table can name the forward turn belonging to each code.
        // It is called with a null progress function.
        bool (CDocument::*turn)(TProgressFunc);
    };
    // The code is what the step records. Undo must run the inverse turn, which for code 0 is a
    // left turn and for the half turn and the mirrors is the same turn again.
    const Case cases[] = {{0, &CDocument::RotateCanvasRight}, {1, &CDocument::RotateCanvasLeft},
                          {2, &CDocument::RotateCanvas180},   {3, &CDocument::MirrorCanvas},
                          {4, &CDocument::FlipCanvasVertical}};
    SetBusyHook(CountBusy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        undo.Clear();
        // The canvas is not square, so a quarter turn changes its size, and the undo must swap
        // width and height back.
        Build({{kLayer32bpp}, {kLayer8bpp}}, 1, 200, 130);
        // The content lies off centre, so a turn in the wrong direction cannot give the same
        // picture by chance.
        FillPattern(*Layer(0), 1, TRect(10, 20, 60, 30));
        FillPattern(*Layer(1), 2, TRect(100, 5, 40, 70));
        // Reset after the build, so the count holds only what RoundTrip causes. The forward turn
        // calls the document directly and adds nothing, which leaves the controller's three turns.
        g_busyCalls = 0;
        RoundTrip([&] { undo.PushCanvasRotate(c.code, "Rotate"); }, [&] { ASSERT_TRUE((doc.*c.turn)(nullptr)); },
                  0x00A1);
        EXPECT_EQ(g_busyCalls, 6);  // begin and end around each of the three turns
        EXPECT_EQ(GetBusyDepth(), 0);
    }
    // The hook outlives this test unless it is taken out, and would go on counting in later ones.
    SetBusyHook(nullptr);
}

TEST_F(UndoApplyTest, SelectionStates)
{
    Build({{kLayer32bpp}}, 0);
    CSelection& selection = *doc.GetCurrentSelection();
    const TRect whole(0, 0, kWidth, kHeight);

    // "Select (All)" from an empty selection: undo clears it, redo brings the whole selection back.
    RoundTrip([&] { undo.PushSelection(selection.GetMask(), whole, 0, selection.GetState(), "Select (All)"); },
              [&] {
                  // Mask values and selection state are stored apart, so a change of the selection
                  // has to set both.
                  selection.GetMask().FillUniform8(255);
                  selection.SetState(CSelection::All);
              },
              0x0100);

    // Undo back to a whole selection leaves every value 255 with no tile allocated.
    undo.Clear();
    selection.GetMask().FillUniform8(255);
    selection.SetState(CSelection::All);
    undo.PushSelection(selection.GetMask(), whole, 0, selection.GetState(), "Select");
    // Puts zeros into part of the whole selection, so the undo must replace real tiles by the
    // uniform value.
    FillSelection(TRect(3, 3, 20, 20), 0, CSelection::Shape);
    EXPECT_EQ(controller.Undo(), 0x0100);
    EXPECT_EQ(selection.GetState(), CSelection::All);
    EXPECT_FALSE(selection.GetMask().HasTiles());
    uint8_t v = 0;
    // The point (5, 5) lies inside the area just filled with 0, so reading 255 proves that the
    // undo reached it.
    selection.GetMask().GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 255);

    // A partial rectangle: only it comes back; the selection backup follows.
    undo.Clear();
    selection.Clear();
    FillSelection(TRect(10, 10, 50, 50), 200, CSelection::Shape);
    // Contains both shapes, x and y 10 to 59 and 30 to 69. Only this rectangle is recorded, so a
    // change beyond it would not come back.
    const TRect r(0, 0, 100, 100);
    RoundTrip([&] { undo.PushSelection(selection.GetMask(), r, 0, selection.GetState(), "Select"); },
              [&] { FillSelection(TRect(30, 30, 40, 40), 90, CSelection::Shape); }, 0x0100);
    koru::CImageTile8& backup = doc.GetSelectionBackup();
    backup.GetPixel(&v, 15, 15);
    // RoundTrip ended with an undo, so the backup must hold the first shape's 200 at (15, 15).
    EXPECT_EQ(v, 200);
}

TEST_F(UndoApplyTest, LayerAddAndDeleteSetTheCurrentLayer)
{
    // Undo of the add of the only layer leaves no layer and no current layer; redo brings it back current.
    Build({}, 0);
    RoundTrip(
        [&] {
            // The add belongs to the push here, since the index to record is known only once the
            // layer exists. That leaves the change function empty.
            int index = -1;
            ASSERT_NE(doc.AddLayer32bpp(index, false, false), nullptr);
            // The second argument is the layer that was current before the add; -1 says that there
            // was none.
            undo.PushLayerAdd(index, -1, "Layer Add (32bpp)");
        },
        [] {}, 0x08A0);
    EXPECT_EQ(doc.GetLayerCount(), 0);
    EXPECT_EQ(doc.GetCurrentLayer(), nullptr);

    // An add above layer 1: undo makes the recorded previous layer current.
    undo.Clear();
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp}}, 1);
    RoundTrip(
        [&] {
            int index = -1;
            ASSERT_NE(doc.AddLayer8bpp(index, false, 0), nullptr);
            FillPattern(*Layer(index), 3);
            undo.PushLayerAdd(index, 1, "Layer Add (8bpp)");
        },
        [] {}, 0x08A0);

    // Redo of the delete of layer 0 asks for index -1, which is clamped to 0.
    undo.Clear();
    Build({{kLayer32bpp}, {kLayer8bpp}}, 0);
    // Recorded while the layer is still in the list, as the push takes it from the document.
    undo.PushLayerDelete(Layer(0), 0, "Layer (Delete)");
    ASSERT_TRUE(doc.DeleteLayer(0));
    EXPECT_EQ(controller.Undo(), 0x08A0);
    EXPECT_EQ(doc.GetLayerCount(), 2);
    EXPECT_EQ(Layer(0)->GetId(), 1);
    EXPECT_EQ(controller.Redo(), 0x08A0);
    EXPECT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    // The layers were built without explicit ids and got 1 and 2 in order, so the id left after
    // the redo shows that the bottom layer was the one removed.
    EXPECT_EQ(Layer(0)->GetId(), 2);
}

// The step creates a layer and changes the parents of others, so undo has to remove the folder as
// well as put the parents back.
TEST_F(UndoApplyTest, CombineInFolder)
{
    Build({{kLayer32bpp, 1}, {kLayer8bpp, 2}, {kLayer32bpp, 3}}, 2);
    FillPattern(*Layer(0), 1);
    FillPattern(*Layer(1), 2);
    const TDocState before = Capture(doc);
    // Pushed before the folder exists: the record describes the plain three-layer list.
    undo.PushCombineInFolder(&doc, "Combine In Folder");
    // The command: a folder (id 9) above layers 1 and 2, which join it.
    CLayer* folder = doc.GetLayers().InsertNewLayer(3);
    ASSERT_NE(folder, nullptr);
    // The inserted layer becomes a folder only through this call; id and name are set afterwards
    // and must survive the redo too.
    folder->Create(kLayerFolder, kWidth, kHeight, &doc);
    folder->SetId(9);
    folder->SetName(QStringLiteral("Folder"));
    // These are list indices, not ids: the layers with ids 2 and 3 join the folder, and the one
    // with id 1 stays outside.
    Layer(1)->SetParentId(9);
    Layer(2)->SetParentId(9);
    doc.SetCurrentLayer(3);
    const TDocState after = Capture(doc);

    EXPECT_EQ(controller.Undo(), 0x0AA0);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    EXPECT_EQ(doc.FindLayerById(9), nullptr);
    // Redo makes the folder anew at index 0, then every layer goes back into the captured order.
    EXPECT_EQ(controller.Redo(), 0x0AA0);
    EXPECT_TRUE(SameDocument(after, Capture(doc)));
    EXPECT_EQ(Layer(3)->GetId(), 9);
    EXPECT_TRUE(Layer(3)->IsFolder());
    EXPECT_EQ(controller.Undo(), 0x0AA0);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

TEST_F(UndoApplyTest, WholeDocumentUndoCentresOnlyWhenTheSizeChanged)
{
    Build({{kLayer32bpp}, {kLayer8bpp}}, 1);
    FillPattern(*Layer(0), 1);
    FillPattern(*Layer(1), 2);
    RoundTrip([&] { undo.PushDocument(&doc, "Trimming", nullptr); },
              [&] { ASSERT_TRUE(doc.CropCanvas(TRect(10, 20, 150, 100), true, nullptr)); }, 0x0AA0);
    // The crop changes the canvas size, so each of RoundTrip's three turns, undo, redo and undo,
    // centres the view once.
    EXPECT_EQ(view.centerCount, 3);

    undo.Clear();
    // Sets the centre count back, so that the zero below speaks for the second step alone.
    view.Reset();
    RoundTrip([&] { undo.PushDocument(&doc, "Merge All", nullptr); }, [&] { ASSERT_TRUE(doc.DeleteLayer(0)); },
              0x0AA0);
    EXPECT_EQ(view.centerCount, 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(UndoApplyTest, PenStrokeUndoDropsTheLastStrokeAndRedoAppendsItsCopy)
{
    Build({{kLayerPen}}, 0);
    // This reference is used across undo and redo, so it relies on both changing the layer's
    // stroke list in place and not replacing the layer.
    std::vector<TPenStroke>& strokes = Layer(0)->GetPenStrokes().Strokes();
    strokes.push_back(TPenStroke::FromPoints({{1, 1}}, 1.0));
    const TRect rect(0, 0, 60, 60);
    RoundTrip([&] { undo.PushPenStroke(Layer(0)->GetTiles32(), rect, 0, "Pen"); },
              [&] {
                  FillPattern(*Layer(0), 5, rect);
                  strokes.push_back(TPenStroke::FromPoints({{2, 3}, {4, 5}}, 3.0));
              },
              0x0011);
    EXPECT_EQ(strokes.size(), 1u);
    controller.Redo();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[1].brushInfo.curR, 3.0);
    EXPECT_EQ(strokes[1].Positions(), (std::vector<TPointD>{{2, 3}, {4, 5}}));
    // A stroke's points refer to the brush data in the same stroke. A plain copy would still point
    // into the stroke it was copied from, so the redo has to reset this pointer.
    EXPECT_EQ(strokes[1].points.brush, &strokes[1].brushInfo);
}

TEST_F(UndoApplyTest, HistoryEndsAndRingWrap)
{
    Build({{kLayer32bpp}}, 0);
    // Empty history: nothing applied, the stroke work images untouched.
    doc.GetStrokeBuffers().coverage8.Resize(kWidth, kHeight);
    // Writing one pixel gives the image a tile, so HasTiles tells below whether an undo cleared
    // it.
    doc.GetStrokeBuffers().coverage8.SetPixel(3, 3, 9);
    EXPECT_EQ(controller.Undo(), 0);
    EXPECT_EQ(controller.Redo(), 0);
    EXPECT_TRUE(doc.GetStrokeBuffers().coverage8.HasTiles());
    EXPECT_EQ(view.repaints.size(), 0u);

    // Every step undone: undo gives 0 but clears the stroke work images; redo applies the oldest step.
    undo.PushDpi(600, 300, "Resolution");
    // PushDpi takes the old and the new value and does not change the document, so the test sets
    // the new value itself.
    doc.SetDpi(300);
    undo.PushDpi(300, 200, "Resolution");
    doc.SetDpi(200);
    EXPECT_EQ(controller.Undo(), 0x0200);
    EXPECT_EQ(controller.Undo(), 0x0200);
    EXPECT_EQ(doc.GetDpi(), 600);
    doc.GetStrokeBuffers().coverage8.SetPixel(3, 3, 9);
    // Differs from the empty history above: steps exist but all are undone. There is nothing to
    // apply, yet the work images are cleared.
    EXPECT_EQ(controller.Undo(), 0);
    EXPECT_FALSE(doc.GetStrokeBuffers().coverage8.HasTiles());
    EXPECT_EQ(controller.Redo(), 0x0200);
    EXPECT_EQ(doc.GetDpi(), 300);

    // 128 steps wrap the ring to position 0: undo reads slot 127, and redo after it slot 127 again.
    undo.Clear();
    doc.SetDpi(1);
    // Step i goes from i to i + 1 and lands in slot i - 1. The last one, 128 to 129, fills slot
    // 127 and brings the position back to 0.
    for (int i = 1; i <= CUndoManager::kSlots; ++i) {
        undo.PushDpi(i, i + 1, "Resolution");
        doc.SetDpi(i + 1);
    }
    ASSERT_EQ(undo.GetPosition(), 0);
    EXPECT_EQ(controller.Undo(), 0x0200);
    EXPECT_EQ(doc.GetDpi(), 128);
    // The redo side of a dpi step keeps the new value in its index field.
    EXPECT_EQ(undo.RedoSide(127).index, 129);
    EXPECT_EQ(controller.Redo(), 0x0200);
    EXPECT_EQ(doc.GetDpi(), 129);
    EXPECT_EQ(controller.GetPendingRefresh(), 0x0200);
    // Taking the pending refresh returns the mask and empties it, so the next query gives 0.
    EXPECT_EQ(controller.TakePendingRefresh(), 0x0200);
    EXPECT_EQ(controller.GetPendingRefresh(), 0);
}

// No change follows the pushes: the test looks only at the cursor and the collected refresh mask.
TEST_F(UndoApplyTest, PendingRefreshMergesAndTheCursorComesBack)
{
    Build({{kLayer32bpp}}, 0);
    undo.PushBackground(&doc, "Change Background Color");
    undo.PushDpi(600, 72, "Resolution");
    // The two variables serve only as distinct addresses that can stand for cursor handles.
    int saved = 0, wait = 0;
    SetCursorHandle(&saved);
    SetWaitCursor(&wait);
    controller.Undo();
    controller.Undo();
    // The call returns the handle that was set until now, so getting the first one shows that the
    // undos put the cursor back.
    EXPECT_EQ(SetCursorHandle(&saved), &saved);
    SetWaitCursor(nullptr);
    // The masks of steps not yet refreshed are merged with a bitwise or, which here gives 0x0220.
    EXPECT_EQ(controller.TakePendingRefresh(), 0x0200 | 0x0220);
}

// A record that does not fit is passed over without touching the document, but it still uses up
// its step, so the history can be walked to both ends.
TEST_F(UndoApplyTest, StaleRecordsAreSkipped)
{
    Build({{kLayer32bpp, 1}, {kLayer8bpp, 2}, {kLayerVector, 3}}, 0);
    FillPattern(*Layer(0), 1);
    FillPattern(*Layer(1), 2);
    const TRect rect(0, 0, 50, 50);
    // Steps whose index, list or mask no longer fits the document they are applied to.
    undo.PushRect32bpp(Layer(0)->GetTiles32(), rect, 7, "Pen");
    // Layer 1 has no mask, and the image given is empty as well.
    undo.PushRectMask(koru::CImageTile16(), rect, 1, "Mask");
    undo.PushSelection(doc.GetCurrentSelection()->GetMask(), rect, 5, 0, "Select");
    undo.PushLayersProps(&doc, {0, 1}, "Opacity2");
    // The slot before the position holds the record just pushed, which is how the test alters it.
    // This holds as long as the ring has not wrapped.
    undo.UndoSide(undo.GetPosition() - 1).intList = {9, 1};
    undo.PushLayerVisible(&doc, "Layer Visible");
    // Forty entries for three layers: those that have a layer are applied, and the surplus must
    // not be.
    undo.UndoSide(undo.GetPosition() - 1).intList.assign(40, 1);
    undo.PushLayerInsert(&doc, 8, 0, "Layer (Insert)");
    undo.PushLayerInserts(&doc, "Layer (Inserts)");
    // Id 1 occurs twice and id 2 is missing, so the list is no valid order of the three layers.
    undo.UndoSide(undo.GetPosition() - 1).idList = {1, 1, 3};
    // Layer 2 is the vector layer, but no object was added to it, so index 4 finds nothing.
    undo.PushShape(2, 4, "Add (Rect)");
    undo.PushMaterialOrder(Layer(0), 0, 3, 5, "Order");
    undo.PushMaterialEdit(Layer(0), 0, "Move Material");
    undo.UndoSide(undo.GetPosition() - 1).value1 = 6;
    undo.PushLayerAdd(9, 0, "Layer Add (32bpp)");
    undo.PushLayers(&doc, {0}, false, "Clear (Many)");
    // Index 5 does not exist among the three layers, while the record holds content for one layer
    // only.
    undo.UndoSide(undo.GetPosition() - 1).intList = {0, 5};
    undo.PushLayerMaskEnable(Layer(1), 1, "Enable LM");
    undo.PushFolder(&doc, 0, 1, "Folder");
    undo.UndoSide(undo.GetPosition() - 1).index = 2;
    undo.UndoSide(undo.GetPosition() - 1).kind = 11;  // never recorded

    // Visibility gets its valid entries, the layer properties their valid index; the rest changes nothing.
    const TDocState before = Capture(doc);
    // These two values differ from the snapshot on purpose. Undoing the altered visibility and
    // property steps must restore them through the entries that are still valid.
    Layer(0)->SetVisible(false);
    Layer(1)->SetOpacity(3);
    int steps = 0;
    while (undo.CanUndo()) {
        controller.Undo();
        ++steps;
    }
    // One step for each of the 14 pushes, which shows that a skipped record does not stop the
    // loop.
    EXPECT_EQ(steps, 14);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    while (undo.CanRedo())
        controller.Redo();
    // The redo of a stale layer add or insert must not leave an extra layer or lose one.
    EXPECT_EQ(doc.GetLayerCount(), 3);
}

TEST_F(UndoApplyTest, RecordShortOfMemoryRestoresNothing)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1);
    const TRect rect(0, 0, 128, 128);
    // Snapshot allocations fail from here until the call with 0. The push still takes its place in
    // the history, but its undo side is marked invalid.
    FailSnapshotAllocationsForTest(100);
    undo.PushRect32bpp(Layer(0)->GetTiles32(), rect, 0, "Pen");
    FailSnapshotAllocationsForTest(0);
    ASSERT_FALSE(undo.UndoSide(0).IsValid());
    FillPattern(*Layer(0), 2, rect);
    const TDocState changed = Capture(doc);
    EXPECT_EQ(controller.Undo(), 0);
    EXPECT_TRUE(SameDocument(changed, Capture(doc)));
    // The step can still be redone and returns its usual mask. Since nothing was undone, the
    // document stays as changed.
    EXPECT_EQ(controller.Redo(), 0x0011);
    EXPECT_TRUE(SameDocument(changed, Capture(doc)));
}

// The pushes are given a distance, so the changes must move the layers by exactly that much for
// undo and redo to meet the snapshots.
TEST_F(UndoApplyTest, LayerMovesGoBackByTheirDistance)
{
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayerText}, {kLayerVector}}, 0);
    FillPattern(*Layer(0), 1, TRect(40, 40, 100, 60));
    FillPattern(*Layer(1), 2, TRect(10, 10, 50, 50));
    Layer(2)->GetText().SetTextOffset(12, 34);
    RoundTrip([&] { undo.PushLayerMove(Layer(0), 0, 30, -20, "Move Layer"); }, [&] { Layer(0)->MoveBy(30, -20); },
              0x0021);
    undo.Clear();
    // Index 9 has no layer, and index 3 is the vector layer, which the change leaves alone. Both
    // stand in the list to show that the step still comes out right.
    RoundTrip([&] { undo.PushLayersMove({0, 1, 2, 3, 9}, -15, 25, "Move Layers"); },
              [&] {
                  for (int i = 0; i < 3; ++i)
                      Layer(i)->MoveBy(-15, 25);
              },
              0x00A1);
    // The offset went from 12 to -3 and has to be back at 12 after the last undo.
    EXPECT_EQ(Layer(2)->GetText().tofsx, 12);
}

TEST_F(UndoApplyTest, VectorObjects)
{
    Build({{kLayer32bpp}, {kLayerVector}}, 1);
    CLayer& layer = *Layer(1);
    // Inserts an object at the given index and names it, so that the checks below can tell the
    // objects apart by name.
    const auto add = [&](int at, const char* name) {
        CMaterial* m = doc.AddMaterialToLayer(&layer, at);
        m->Params().kind = 1;
        m->Params().name = QString::fromLatin1(name);
    };
    add(0, "a");
    add(1, "b");

    // An edit of object 1.
    RoundTrip([&] { undo.PushVector(*layer.GetObjectList().GetAt(1), 1, 1, "Anchor (Add)"); },
              [&] {
                  layer.GetObjectList().GetAt(1)->Params().colour = 0xFF00FF00;
                  layer.GetObjectList().GetAt(1)->SetMark(1);
              },
              0x00A1);
    // RoundTrip ends on an undo, so the mark set by the edit must be gone. The object is fetched
    // by index again, since a pointer from before might no longer be the one in the list.
    EXPECT_EQ(layer.GetObjectList().GetAt(1)->GetMark(), 0);

    // An add at index 1, above the current object 0: undo selects the object below it again.
    undo.Clear();
    // Sets the current object before the push, because the undo's choice of the next current
    // object is what is checked here.
    layer.GetObjectList().SelectOnly(0);
    RoundTrip([&] { undo.PushShape(1, 1, "Add (Rect)"); }, [&] { add(1, "c"); }, 0x0081);
    EXPECT_EQ(layer.GetObjectList().GetCurrentIndex(), 0);

    // An add at index 0 selects no further object: the current one is what the removal leaves.
    undo.Clear();
    layer.GetObjectList().SelectOnly(1);
    undo.PushShape(1, 0, "Add (Rect)");
    add(0, "d");
    // Removing "d" must leave "a" and "b" in their old order, and the redo then puts "d" back at
    // index 0 with its name.
    EXPECT_EQ(controller.Undo(), 0x0081);
    EXPECT_EQ(layer.GetObjectList().GetCount(), 2);
    EXPECT_EQ(layer.GetObjectList().GetAt(0)->Params().name, QStringLiteral("a"));
    EXPECT_EQ(controller.Redo(), 0x0081);
    ASSERT_EQ(layer.GetObjectList().GetCount(), 3);
    EXPECT_EQ(layer.GetObjectList().GetAt(0)->Params().name, QStringLiteral("d"));

    // A move: exactly the moved objects end selected.
    undo.Clear();
    layer.GetObjectList().SelectOnly(0);
    // Objects 0 and 2 are the ones the push records. The selection then switches to object 1, so
    // the undo has to replace it instead of leaving it. Nothing is moved in between, as only the
    // selection is checked.
    layer.GetObjectList().SetSelected(2, true);
    undo.PushMoveVector(&layer, 1, 4.7, -2.2, "Move Vector");
    layer.GetObjectList().SelectOnly(1);
    EXPECT_EQ(controller.Undo(), 0x00A1);
    EXPECT_EQ(layer.GetObjectList().GetSelectedIndices(), (std::vector<int>{0, 2}));
}

// The fields of a frame that these tests vary, gathered so that lists can be compared. The doubles
// are compared exactly, since undo must give back the stored values.
struct TFrameState {
    int kind;
    double x, x0;
    int fw;
    size_t points;
    bool operator==(const TFrameState& o) const
    {
        return kind == o.kind && x == o.x && x0 == o.x0 && fw == o.fw && points == o.points;
    }
};

// Keeps the list order, so a frame in the wrong place makes the comparison fail even when all the
// frames are there.
std::vector<TFrameState> Frames(const CLayer& layer)
{
    std::vector<TFrameState> out;
    const CComicFrameList& list = layer.GetFrameList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const TComicFrame& f = *list.GetAt(i);
        out.push_back({f.kind, f.desc.x, f.desc.x0, f.desc.fw, f.desc.points.size()});
    }
    return out;
}

TEST_F(UndoApplyTest, ComicFrameItems)
{
    Build({{kLayer32bpp}}, 0);
    CLayer& layer = *Layer(0);
    CComicFrameList& list = layer.GetFrameList();
    list.Resize(kWidth, kHeight);
    TComicFrameDesc rect;
    rect.x0 = 5;
    rect.fw = 3;
    ASSERT_TRUE(list.AddFrame(rect, true, true));
    koru::CImageTile32 bitmap;
    bitmap.Resize(40, 30);
    bitmap.SetPixel(3, 4, 0xFF112233);
    TComicFrameDesc placed;
    placed.x = 17;
    // With index -1 the bitmap lands behind the rectangle frame, at index 1, where the delete step
    // below expects it.
    ASSERT_TRUE(list.InsertBitmap(-1, bitmap, placed, true));
    // Works like RoundTrip but compares the frames and stops after the redo, so each call leaves
    // its change in place for the next one.
    const auto stages = [&](const std::function<void()>& push, const std::function<void()>& change, int mask) {
        undo.Clear();
        const std::vector<TFrameState> before = Frames(layer);
        push();
        change();
        const std::vector<TFrameState> after = Frames(layer);
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_EQ(Frames(layer), before);
        EXPECT_EQ(controller.Redo(), mask);
        EXPECT_EQ(Frames(layer), after);
    };
    // A polygon frame added: undo removes it, redo appends it again.
    TComicFrameDesc poly;
    poly.points = {{1, 1}, {9, 1}, {5, 8}};
    poly.fw = 2;
    // The push function is empty because this record is made after the frame has been added.
    stages([&] {}, [&] {
        list.AddFrame(poly, false, true);
        undo.PushAddMaterial(&layer, 0, koru::CImageTile32(), "Add Material (Koma)");
    }, 0x0021);
    // The placed bitmap deleted: undo puts it back at its index with its pixels.
    list.SetCurrentIndex(1);
    // The push takes no frame index, so the frame to be deleted was made current just before.
    stages([&] { undo.PushDeleteMaterial(&layer, 0, "Delete Material"); }, [&] { list.RemoveAt(1); }, 0x0021);
    // The check left the deletion redone. This undo brings the bitmap back for the pixel test, and
    // the order change below needs it too, as it moves index 2 of three frames.
    controller.Undo();
    uint32_t v = 0;
    list.GetAt(1)->image.GetPixel(&v, 3, 4);
    EXPECT_EQ(v, 0xFF112233u);
    // An edit of the rectangle frame and an order change.
    list.SetCurrentIndex(0);
    stages([&] { undo.PushMaterialEdit(&layer, 0, "Move Material"); },
           [&] {
               list.GetAt(0)->desc.x0 = 50;
               list.GetAt(0)->desc.fw = 7;
           },
           0x0020);
    // Takes the polygon from the end of the list to the front; undo must move it back from 0 to 2.
    stages([&] { undo.PushMaterialOrder(&layer, 0, 0, 2, "Order"); }, [&] { list.Move(2, 0); }, 0x0021);
}

TEST_F(UndoApplyTest, LiquifyDoneGivesBackTheLayerTiles)
{
    Build({{kLayer32bpp}, {kLayer32bpp}}, 1);
    FillPattern(*Layer(0), 1);
    FillPattern(*Layer(1), 2);
    const TRect rect(0, 0, 200, 150);
    // The map is one of the document's own stroke work images, so it is given its size before the
    // snapshot and the push.
    koru::CImageTile64& map = doc.GetStrokeBuffers().work64a;
    map.Resize(kWidth, kHeight);
    const TDocState before = Capture(doc);
    undo.PushLiquifyDone(&doc, {0, 1}, map, rect, "Liquify Done");
    // Both layers change only inside the recorded rectangle, one to empty and one to a new
    // pattern, so each needs its own tiles back.
    FillValue(*Layer(0), 0, rect);
    FillPattern(*Layer(1), 7, rect);
    const TDocState after = Capture(doc);
    EXPECT_EQ(controller.Undo(), 0x0AA0);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    EXPECT_EQ(controller.Redo(), 0x0AA0);
    EXPECT_TRUE(SameDocument(after, Capture(doc)));
    EXPECT_FALSE(doc.GetStrokeBuffers().work64a.HasTiles());
}

TEST_F(UndoApplyTest, WholeViewRefreshAndWorkImagesAfterAStep)
{
    Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
    // Leaves a tile in the layer's work image, so that HasTiles shows whether a step cleared it.
    // The image needs its size before a pixel can be set.
    const auto dirtyWork = [&] {
        Layer(0)->ResizeWorkImages();
        Layer(0)->GetWork32().SetPixel(1, 1, 0xFF0000FFu);
    };
    // A step that is not a pixel step: caches invalidated, the whole canvas repainted, work images cleared.
    undo.PushLayerVisible(&doc, "Layer Visible");
    // Done after the push and right before the undo, so that only the undo can have cleared the
    // image.
    dirtyWork();
    view.Reset();
    EXPECT_EQ(controller.Undo(), 0x0AA0);
    EXPECT_GE(view.renderCacheInvalidations, 1);
    ASSERT_FALSE(view.repaints.empty());
    // A request to repaint the whole canvas reaches the view as a rectangle of width 0.
    EXPECT_EQ(view.repaints.back().w, 0);
    EXPECT_FALSE(Layer(0)->GetWork32().HasTiles());

    // The liquify steps keep the layers' work images.
    undo.Clear();
    // PushLiquify is given this image, so it has to have its size first.
    doc.GetStrokeBuffers().work64a.Resize(kWidth, kHeight);
    undo.PushLiquify(&doc, {0}, doc.GetStrokeBuffers().work64a, TRect(0, 0, 64, 64), "Liquify");
    dirtyWork();
    EXPECT_EQ(controller.Undo(), 0x0AA0);
    // The opposite result to the visibility step, although both return the same mask: whether work
    // images are kept depends on the kind of step.
    EXPECT_TRUE(Layer(0)->GetWork32().HasTiles());
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
}

}  // namespace
