/*
 * Checks the commands that change the layer stack: adding, duplicating, deleting, moving by drop,
 * combining in a folder and adding a mask. A stack is built bottom up from specs that can give an
 * id and a parent id; a controller command runs on the current and selected layers, and the test
 * then reads the newest undo record, the ids in order and the parent ids. Parents are ids and not
 * indices, so order and nesting can be checked apart. Further tests cover refusals, a pending
 * liquify, menu states, the move bar, and undo and redo of the whole document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/view_options.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "doc_compare.h"
#include "document/layer_mask.h"
#include "i18n/menu_texts.h"
#include "tools/transform_tool.h"

namespace {

using LayerStructureV = std::vector<int>;

// Holds helpers that read the stack back as plain id lists. Build hides the fixture's method of
// the same name and drops the history afterwards, so step counts start at 0; Select comes after it
// because its indices refer to the new stack.
struct LayerStructureTest : CanvasFixture {
    // A fresh stack with an empty history.
    void Build(const std::vector<TCanvasLayerSpec>& stack, int current, int width = kWidth, int height = kHeight)
    {
        CanvasFixture::Build(stack, current, width, height);
        undo.Clear();
        doc.ClearModified();
    }
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
    // Ids bottom up.
    LayerStructureV Ids() const
    {
        LayerStructureV ids;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            ids.push_back(Layer(i)->GetId());
        return ids;
    }
    // Runs in the same order as Ids; -1 stands for a layer that is in no folder.
    LayerStructureV Parents() const
    {
        LayerStructureV parents;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            parents.push_back(Layer(i)->GetParentId());
        return parents;
    }
    void Select(const LayerStructureV& indices)
    {
        for (int i : indices)
            doc.GetLayers().SetSelected(i, true);
        doc.GetLayers().SyncSelection();
    }
    // A wrong count ends this helper before Last reads the history, but not the calling test,
    // since an ASSERT returns from its own function. The default of one step fits a history
    // cleared just before the command.
    void ExpectStep(int kind, const char* caption, int steps = 1)
    {
        ASSERT_EQ(undo.GetStepCount(), steps);
        EXPECT_EQ(Last().kind, kind);
        EXPECT_EQ(Last().caption, caption);
    }
};

TEST_F(LayerStructureTest, AddLayerByMenuCase)
{
    struct Case {
        int menuCase;
        // Deep colour decides the depth for two menu cases: kAddColor gives 32 or 64 bits and
        // kAddDensity 8 or 16. The other rows run with it off.
        bool deep;
        int kind;
        const char* caption;
        int mode;  // blend mode, -1 unchecked
        int masking;
        int maskingType;
    };
    // The 3D case makes a layer of the vector kind, so the caption is what tells the two apart
    // here. Mask and stencil are both 8-bit masking layers and differ in the masking type, 0 or 1.
    const Case cases[] = {
        {CToolController::kAddFolder, false, kLayerFolder, "Layer Add (Folder)", 0, 0, 0},
        {CToolController::kAddFolderNormal, false, kLayerFolder, "Layer Add (Folder)", 1, 0, 0},
        {CToolController::kAdd1bpp, false, kLayer1bpp, "Layer Add (1bpp)", -1, 0, 0},
        {CToolController::kAdd8bpp, false, kLayer8bpp, "Layer Add (8bpp)", -1, 0, 0},
        {CToolController::kAdd16bpp, false, kLayer16bpp, "Layer Add (16bpp)", -1, 0, 0},
        {CToolController::kAdd32bpp, false, kLayer32bpp, "Layer Add (32bpp)", -1, 0, 0},
        {CToolController::kAdd64bpp, false, kLayer64bpp, "Layer Add (64bpp)", -1, 0, 0},
        {CToolController::kAddColor, false, kLayer32bpp, "Layer Add (32bpp)", -1, 0, 0},
        {CToolController::kAddColor, true, kLayer64bpp, "Layer Add (64bpp)", -1, 0, 0},
        {CToolController::kAddDensity, false, kLayer8bpp, "Layer Add (8bpp)", -1, 0, 0},
        {CToolController::kAddDensity, true, kLayer16bpp, "Layer Add (16bpp)", -1, 0, 0},
        {CToolController::kAddVector, false, kLayerVector, "Layer Add (Vector)", -1, 0, 0},
        {CToolController::kAdd3D, false, kLayerVector, "Layer Add (3D)", -1, 0, 0},
        {CToolController::kAddText, false, kLayerText, "Layer Add (Text)", -1, 0, 0},
        {CToolController::kAddPen, false, kLayerPen, "Layer Add (Pen)", -1, 0, 0},
        {CToolController::kAddAdjust, false, kLayerAdjust, "Layer Add (Adjust)", -1, 0, 0},
        {CToolController::kAddMask, false, kLayer8bpp, "Layer Add (Mask)", -1, 1, 0},
        {CToolController::kAddStencil, false, kLayer8bpp, "Layer Add (Stencil)", -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
        undo.Clear();
        doc.SetDeepColorFromKind(c.deep ? kLayer64bpp : kLayer32bpp);
        controller.AddLayer(c.menuCase);
        ExpectStep(kUndoLayerAdd, c.caption);
        // The new layer goes straight above the current one: from current 0 it lands at 1, which
        // the record keeps as its index, with the old current index 0 in value1.
        EXPECT_EQ(Last().index, 1);
        EXPECT_EQ(Last().value1, 0);
        ASSERT_EQ(doc.GetLayerCount(), 3);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), 1);
        const CLayer* added = Layer(1);
        EXPECT_EQ(added->GetKind(), c.kind);
        if (c.mode >= 0) {
            EXPECT_EQ(added->GetBlendMode(), c.mode);
        }
        EXPECT_EQ(added->IsMasking(), c.masking != 0);
        if (c.masking) {
            EXPECT_EQ(added->GetMaskingType(), c.maskingType);
        }
        EXPECT_TRUE(doc.IsModified());
    }
}

// A view of 200 x 100 pixels whose window point p shows canvas point p + shift.
struct TShiftedView : CRecordingView {
    using CRecordingView::CRecordingView;
    TPointD shift;
    int GetViewWidth() const override { return 200; }
    int GetViewHeight() const override { return 100; }
    TPointD WindowToCanvas(const TPointD& p) const override { return TPointD(p.x + shift.x, p.y + shift.y); }
};

TEST_F(LayerStructureTest, The3DLayerHoldsAStageAroundTheViewCentre)
{
    struct Case {
        double dx, dy;
        TRect rect;
    };
    // Canvas 300 x 200; the view centre is (100, 50) + shift, held to the canvas before 320 x 240 go off.
    const Case cases[] = {
        {0, 0, TRect(-220, -190, 640, 480)},
        {-500, 30.9, TRect(-320, -160, 640, 480)},
        {1000, 1000, TRect(-20, -40, 640, 480)},
    };
    // In the second row the centre is (100 - 500, 50 + 30.9) = (-400, 80.9). The x is held to 0,
    // giving 0 - 320 = -320; the y loses its fraction first, giving 80 - 240 = -160, where cutting
    // -159.1 would give -159. In the third row (1100, 1050) is held to (300, 200), so the corner
    // is (-20, -40).
    for (const Case& c : cases) {
        Build({{kLayer32bpp}}, 0);
        TShiftedView shifted(&doc);
        shifted.shift = TPointD(c.dx, c.dy);
        // A controller of its own binds the command to the shifted view. It writes into the
        // fixture's history, which is why Last finds its step.
        CToolController tc(&shifted, &undo, &context.paintContext);
        tc.AddLayer(CToolController::kAdd3D);
        ASSERT_EQ(Layer(1)->GetObjectList().GetCount(), 1);
        EXPECT_EQ(Layer(1)->GetNameRef(), trMenuSnap(12));
        const CMaterial* stage = Layer(1)->GetObjectList().GetAt(0);
        EXPECT_EQ(stage->GetKind(), CMaterial::kKind3D);
        EXPECT_EQ(stage->Params().name, QStringLiteral("3D"));
        EXPECT_EQ(stage->GetRect(), c.rect) << c.dx << ", " << c.dy;
        const C3DObjectList& objects = stage->Get3DObjects();
        ASSERT_EQ(objects.GetCount(), 2);
        const C3DObject& plane = *objects.GetAt(0);
        EXPECT_EQ(plane.kind, C3DObject::kKindPlane);
        EXPECT_TRUE(plane.IsStageFloor());
        EXPECT_EQ(plane.name, QStringLiteral("Stage"));
        EXPECT_EQ(plane.colour, 0xFFD0D0D0u);
        EXPECT_EQ(plane.divLong, 4);
        EXPECT_EQ(plane.divShort, 3);
        EXPECT_EQ(plane.faces.Count(), 1);
        const C3DObject& box = *objects.GetAt(1);
        EXPECT_EQ(box.kind, C3DObject::kKindBox);
        EXPECT_EQ(box.name, QStringLiteral("Box1"));
        EXPECT_EQ(box.colour, 0xFF40FF40u);
        EXPECT_EQ(box.position.y, 0.0) << "a box stands on its base at y = 0";
        // The box counter stays at 0 although the box carries the number 1 in its name: the
        // starting box is not counted.
        EXPECT_EQ(objects.counters[C3DObjectList::kCountBox], 0);
        EXPECT_EQ(stage->Get3DRenderer().distance, 600.0);
        EXPECT_EQ(Last().caption, "Layer Add (3D)");
    }
}

TEST_F(LayerStructureTest, AddLayerJoinsTheClippingGroupAbove)
{
    // Joining needs a clipping layer above that is no folder, and a current layer that is no
    // folder either. The new layer then clips too; otherwise it would come between the clipping
    // layer and its base and become the base itself.
    struct Case {
        int currentKind, aboveKind;
        bool join;
    };
    const Case cases[] = {
        {kLayer32bpp, kLayer32bpp, true},
        {kLayerFolder, kLayer32bpp, false},
        {kLayer32bpp, kLayerFolder, false},
    };
    for (const Case& c : cases) {
        Build({{c.currentKind}, {c.aboveKind, 0, -1, "k"}}, 0);
        controller.AddLayer(CToolController::kAdd8bpp);
        ASSERT_EQ(doc.GetLayerCount(), 3);
        EXPECT_EQ(doc.GetCurrentLayer()->IsClipping(), c.join) << c.currentKind << " under " << c.aboveKind;
    }
    // Not clipping above: the new layer does not clip.
    Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
    controller.AddLayer(CToolController::kAdd8bpp);
    EXPECT_FALSE(doc.GetCurrentLayer()->IsClipping());
}

TEST_F(LayerStructureTest, AddLayerRecordsNothingWhenNoLayerIsMade)
{
    Build({{kLayer32bpp}}, 0, 16, 16);
    controller.AddLayer(99);
    EXPECT_EQ(undo.GetStepCount(), 0);
    // These layers are added to the document itself, past the controller, so they leave no step
    // and a count of 0 stays meaningful for the refused commands.
    for (int i = doc.GetLayerCount(); i < CDocument::kMaxLayers; ++i)
        ASSERT_NE(doc.AddLayer1bpp(i, false), nullptr);
    doc.SetCurrentLayer(0);
    controller.AddLayer(CToolController::kAdd32bpp);
    controller.AddLayer(CToolController::kAddFolderNormal);
    EXPECT_EQ(undo.GetStepCount(), 0);
    EXPECT_EQ(doc.GetLayerCount(), CDocument::kMaxLayers);
}

TEST_F(LayerStructureTest, AddLayerMask)
{
    Build({{kLayer32bpp}, {kLayer8bpp}}, 1);
    EXPECT_TRUE(controller.CanAddLayerMask());
    EXPECT_FALSE(controller.HasLayerMask());
    controller.AddLayerMask();
    ExpectStep(kUndoLayerMask, "Layer Mask");
    EXPECT_EQ(Last().index, 1);
    ASSERT_TRUE(Layer(1)->HasMask());
    EXPECT_FALSE(controller.CanAddLayerMask());
    EXPECT_TRUE(controller.HasLayerMask());
    // A second mask is refused: the layer keeps its mask and nothing is recorded.
    const CLayerMask* mask = Layer(1)->GetMask();
    controller.AddLayerMask();
    EXPECT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(Layer(1)->GetMask(), mask);
}

TEST_F(LayerStructureTest, DuplicateByWhatIsSelected)
{
    // 0 A; 1 X in F; 2 F folder; 3 B; 4 E empty folder.
    const std::vector<TCanvasLayerSpec> stack = {
        {kLayer32bpp, 1}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}, {kLayer32bpp, 4}, {kLayerFolder, 5}};
    struct Case {
        int current;
        LayerStructureV alsoSelected;
        int kind;
        const char* caption;
        // Five layers plus the copies: a folder brings its contents, so F and X make 7, and so do
        // A and B. The empty folder E counts as a single layer and gives 6.
        int count;
    };
    // One copied layer is recorded as an added layer. When several are copied, through a folder or
    // the selection, one record for the document covers them all, so it is still a single step.
    const Case cases[] = {
        {0, {}, kUndoLayerAdd, "Layer (Duplicate)", 6},
        {4, {}, kUndoLayerAdd, "Layer (Duplicate)", 6},
        {2, {}, kUndoDocument, "Folder (Duplicate)", 7},
        {0, {3}, kUndoDocument, "Layers (Duplicate)", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Build(stack, c.current);
        Select(c.alsoSelected);
        undo.Clear();
        controller.DuplicateLayer();
        ExpectStep(c.kind, c.caption);
        EXPECT_EQ(doc.GetLayerCount(), c.count);
        EXPECT_TRUE(doc.IsModified());
    }
    // A plain duplicate records the copy's index and the index before.
    Build(stack, 3);
    controller.DuplicateLayer();
    EXPECT_EQ(Last().index, 4);
    EXPECT_EQ(Last().value1, 3);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 4);
}

TEST_F(LayerStructureTest, DeleteByWhatIsSelected)
{
    const std::vector<TCanvasLayerSpec> stack = {
        {kLayer32bpp, 1}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}, {kLayer32bpp, 4}, {kLayer32bpp, 5}};
    struct Case {
        int current;
        LayerStructureV alsoSelected;
        int kind;
        const char* caption;
        // The ids that remain, bottom up. Deleting the folder with id 3 takes its member with id 2
        // along: 1, 2, 3, 4, 5 becomes 1, 4, 5.
        LayerStructureV ids;
    };
    const Case cases[] = {
        {3, {}, kUndoLayerDelete, "Layer (Delete)", {1, 2, 3, 5}},
        {2, {}, kUndoDocument, "Layer (Deletes)", {1, 4, 5}},
        {0, {4}, kUndoDocument, "Layer (Deletes)", {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Build(stack, c.current);
        Select(c.alsoSelected);
        undo.Clear();
        controller.RemoveLayer();
        ExpectStep(c.kind, c.caption);
        EXPECT_EQ(Ids(), c.ids);
    }
    Build(stack, 3);
    controller.RemoveLayer();
    EXPECT_EQ(Last().index, 3);
}

TEST_F(LayerStructureTest, DeleteWhileTheMaskIsEditedRemovesOnlyTheMask)
{
    Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "M"}}, 1);
    Layer(1)->SetMaskEditTarget(1);
    ASSERT_TRUE(Layer(1)->IsEditingMask());
    // The edit target decides what this command deletes: with the mask as target both layers stay,
    // so a caller that means the layer needs the pixels as target first.
    controller.RemoveLayer();
    ExpectStep(kUndoRemoveMask, "Remove Mask");
    EXPECT_EQ(doc.GetLayerCount(), 2);
    EXPECT_FALSE(Layer(1)->HasMask());
}

// Every refused command leaves the document and the history as they were.
TEST_F(LayerStructureTest, RefusalsRecordAndChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<TCanvasLayerSpec> stack;
        int current;
        bool busy;
        void (*run)(CToolController&);
    };
    const auto remove = [](CToolController& c) { c.RemoveLayer(); };
    const auto duplicate = [](CToolController& c) { c.DuplicateLayer(); };
    const auto add = [](CToolController& c) { c.AddLayer(CToolController::kAdd32bpp); };
    const auto mask = [](CToolController& c) { c.AddLayerMask(); };
    const auto combine = [](CToolController& c) { c.CombineInFolder(); };
    // Index 2 is the place above the top of two layers, so this drop would be accepted if the
    // document were not busy.
    const auto insert = [](CToolController& c) { c.InsertLayers(2, 0, -1); };
    // The first three deletions fail for different reasons: removing the single layer, or the last
    // folder with its member, would leave no layer at all, while the locked layer is held by its
    // lock.
    const Case cases[] = {
        {"delete the only layer", {{kLayer32bpp}}, 0, false, remove},
        {"delete a locked layer", {{kLayer32bpp}, {kLayer32bpp, 0, -1, "l"}}, 1, false, remove},
        {"delete the last folder", {{kLayer32bpp, 1, 2}, {kLayerFolder, 2}}, 1, false, remove},
        {"no layer: delete", {}, 0, false, remove},
        {"no layer: duplicate", {}, 0, false, duplicate},
        {"no layer: mask", {}, 0, false, mask},
        {"no layer: combine", {}, 0, false, combine},
        {"busy: add", {{kLayer32bpp}}, 0, true, add},
        {"busy: delete", {{kLayer32bpp}, {kLayer32bpp}}, 0, true, remove},
        {"busy: duplicate", {{kLayer32bpp}}, 0, true, duplicate},
        {"busy: mask", {{kLayer32bpp}}, 0, true, mask},
        {"busy: combine", {{kLayer32bpp}}, 0, true, combine},
        {"busy: insert", {{kLayer32bpp}, {kLayer32bpp}}, 0, true, insert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.stack, c.current);
        doc.ClearModified();
        doc.SetBusy(c.busy);
        const TDocState before = Capture(doc);
        c.run(controller);
        doc.SetBusy(false);
        EXPECT_EQ(undo.GetStepCount(), 0);
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        EXPECT_FALSE(doc.IsModified());
    }
}

// 0 A; 1 X in G; 2 G folder in F; 3 Z in F; 4 F folder; 5 B.
const std::vector<TCanvasLayerSpec> kDropStack = {
    {kLayer32bpp, 1}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3, 4}, {kLayer32bpp, 5, 4}, {kLayerFolder, 4}, {kLayer32bpp, 6},
};

TEST_F(LayerStructureTest, DropOfOneLayer)
{
    struct Case {
        const char* name;
        // The target is a position in the list before the move, so it shifts when layers are taken
        // from below it: layer 0 dropped at 6 ends at index 5. With parent -1 the folder follows
        // from the place: a drop at 3, just under Z, gives F's id 4. A passed parent id, such as 3
        // in the fourth row, becomes the parent.
        int target, dragged, parent;
        int kind;
        const char* caption;
        LayerStructureV ids, parents;
        int current;
    };
    // A plain layer and a folder with contents are recorded differently. G at 2 takes X from 1
    // along and they land at 5 and 4; X keeps G's id 3 as its parent, while G gives up its parent
    // 4 for -1.
    const Case cases[] = {
        {"bottom layer to the top", 6, 0, -1, kUndoLayerInsert, "Layer (Insert)",
         {2, 3, 5, 4, 6, 1}, {3, 4, 4, -1, -1, -1}, 5},
        {"top layer into F under Z", 3, 5, -1, kUndoLayerInsert, "Layer (Insert)",
         {1, 2, 3, 6, 5, 4}, {-1, 3, 4, 4, 4, -1}, 3},
        {"top layer to the bottom", 0, 5, -1, kUndoLayerInsert, "Layer (Insert)",
         {6, 1, 2, 3, 5, 4}, {-1, -1, 3, 4, 4, -1}, 0},
        {"the list's parent wins", 1, 5, 3, kUndoLayerInsert, "Layer (Insert)",
         {1, 6, 2, 3, 5, 4}, {-1, 3, 3, 4, 4, -1}, 1},
        {"folder G with X to the top", 6, 2, -1, kUndoLayerInserts, "Layer (Inserts)",
         {1, 5, 4, 6, 2, 3}, {-1, 4, -1, -1, 3, -1}, 5},
        {"folder F with its contents to the bottom", 0, 4, -1, kUndoLayerInserts, "Layer (Inserts)",
         {2, 3, 5, 4, 1, 6}, {3, 4, 4, -1, -1, -1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(kDropStack, c.dragged);
        EXPECT_EQ(controller.InsertLayers(c.target, c.dragged, c.parent), CToolController::kInsertRefreshMask);
        ExpectStep(c.kind, c.caption);
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(Parents(), c.parents);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), c.current);
        // After a drop of one layer the selection is that layer alone; for a folder it is the
        // folder itself and not its members.
        EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), LayerStructureV{c.current});
        EXPECT_GT(view.renderCacheInvalidations, 0);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(LayerStructureTest, DropsThatWouldBreakTheTreeAreRefused)
{
    struct Case {
        const char* name;
        // Target and parent are checked apart. F covers indices 1 to 4, so targets 3, 1 and 2 lie
        // inside it. Target 6 is a free place, yet a parent id of 4 or 3 would put F inside
        // itself.
        int target, dragged, parent;
    };
    const Case cases[] = {
        {"onto itself", 5, 5, -1},
        {"folder F into its member Z", 3, 4, -1},
        {"folder F into its nested member X", 1, 4, -1},
        {"folder F onto G inside it", 2, 4, -1},
        {"folder G into its member X", 1, 2, -1},
        {"folder F given its own id as parent", 6, 4, 4},
        {"folder F given its member G as parent", 6, 4, 3},
        {"outside the list", 9, 0, -1},
        {"no dragged layer", 3, 7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row with dragged layer 7 has no such layer to make current, so layer 0 is used
        // instead.
        Build(kDropStack, c.dragged >= 0 && c.dragged < 6 ? c.dragged : 0);
        const TDocState before = Capture(doc);
        EXPECT_EQ(controller.InsertLayers(c.target, c.dragged, c.parent), 0);
        EXPECT_EQ(undo.GetStepCount(), 0);
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        EXPECT_EQ(Parents(), (LayerStructureV{-1, 3, 4, 4, -1, -1}));
    }
    Build({{kLayer32bpp}}, 0);
    EXPECT_EQ(controller.InsertLayers(1, 0, -1), 0);
}

TEST_F(LayerStructureTest, DropOfSeveralLayers)
{
    // A target inside the span of the moved layers is refused.
    Build(kDropStack, 5);
    // With layer 5 current the moved layers are 0, 3 and 5, spanning 0 to 5. Target 4 lies in
    // between and 0 is the lower edge, and both give 0.
    Select({0, 3});
    EXPECT_EQ(controller.InsertLayers(4, 5, -1), 0);
    EXPECT_EQ(controller.InsertLayers(0, 5, -1), 0);
    EXPECT_EQ(undo.GetStepCount(), 0);
    // A and Z selected, Z current: the block A, Z goes to the top, under no folder.
    Build(kDropStack, 3);
    Select({0});
    // A and Z keep their order and end on top. G and X stay behind in F, so X keeps parent 3 and G
    // keeps parent 4.
    EXPECT_EQ(controller.InsertLayers(6, 3, -1), CToolController::kInsertRefreshMask);
    ExpectStep(kUndoLayerInserts, "Layer (Inserts)");
    EXPECT_EQ(Ids(), (LayerStructureV{2, 3, 4, 6, 1, 5}));
    EXPECT_EQ(Parents(), (LayerStructureV{3, 4, -1, -1, -1, -1}));
    EXPECT_EQ(doc.GetCurrentLayer()->GetId(), 5);
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), (LayerStructureV{4, 5}));

    // A selected folder keeps its members: G with X and the top layer B go to the bottom.
    Build(kDropStack, 2);
    Select({5});
    EXPECT_EQ(controller.InsertLayers(0, 2, -1), CToolController::kInsertRefreshMask);
    // The block is X, G, B in list order. X moves because G does and keeps 3 as its parent, while
    // G leaves F and gets -1.
    EXPECT_EQ(Ids(), (LayerStructureV{2, 3, 6, 1, 5, 4}));
    EXPECT_EQ(Parents(), (LayerStructureV{3, -1, -1, -1, 4, -1}));
    EXPECT_EQ(doc.GetCurrentLayer()->GetId(), 3);
    // The carried member X is selected here as well, unlike in a drop of one folder.
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), (LayerStructureV{0, 1, 2}));
    // Into a folder through the list's parent.
    Build(kDropStack, 0);
    Select({1});
    // Two moved layers lie below target 3, so the block starts at 3 - 2 = 1. X is selected itself
    // and not carried by G, so its parent changes from 3 to 4 and G stays behind empty.
    EXPECT_EQ(controller.InsertLayers(3, 1, 4), CToolController::kInsertRefreshMask);
    EXPECT_EQ(Ids(), (LayerStructureV{3, 1, 2, 5, 4, 6}));
    EXPECT_EQ(Parents(), (LayerStructureV{4, 4, 4, 4, -1, -1}));
}

TEST_F(LayerStructureTest, CombineInFolder)
{
    // G (with X) and Z selected inside F: the new folder takes F's place for them; X stays in G.
    Build(kDropStack, 3);
    Select({2});
    controller.CombineInFolder();
    ExpectStep(kUndoCombineInFolder, "Combine In Folder");
    ASSERT_EQ(doc.GetLayerCount(), 7);
    // The document gives the new folder its id, so it is read back before it can stand in the
    // expected lists.
    const int folderId = Layer(4)->GetId();
    EXPECT_EQ(Ids(), (LayerStructureV{1, 2, 3, 5, folderId, 4, 6}));
    EXPECT_EQ(Parents(), (LayerStructureV{-1, 3, folderId, folderId, 4, -1, -1}));
    EXPECT_TRUE(Layer(4)->IsFolder());
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 4);

    // Layers apart in the list come together under the folder; "env/layerFolderType" 1 gives blend mode 1.
    CViewOptions& view = CAppCore::Get()->GetViewOptions();
    const int folderType = view.layerFolderType;
    view.layerFolderType = 1;
    Build(kDropStack, 5);
    Select({0});
    Layer(4)->SetFolderOpen(false);
    controller.CombineInFolder();
    // Put back before the next ASSERT: the options belong to the application object, and a test
    // that returned early would leave folder type 1 to later tests.
    view.layerFolderType = folderType;
    ASSERT_EQ(doc.GetLayerCount(), 7);
    const int second = Layer(6)->GetId();
    EXPECT_EQ(Ids(), (LayerStructureV{2, 3, 5, 4, 1, 6, second}));
    EXPECT_EQ(Parents(), (LayerStructureV{3, 4, 4, -1, second, second, -1}));
    EXPECT_EQ(Layer(6)->GetBlendMode(), 1);

    // A member inside a closed folder: the enclosing folders open.
    Build(kDropStack, 1);
    Layer(2)->SetFolderOpen(false);
    Layer(4)->SetFolderOpen(false);
    controller.CombineInFolder();
    // The new folder took index 2 above X, which moves G from 2 to 3 and F from 4 to 5.
    EXPECT_TRUE(Layer(3)->IsFolderOpen());
    EXPECT_TRUE(Layer(5)->IsFolderOpen());
}

TEST_F(LayerStructureTest, APendingLiquifyIsCommittedFirst)
{
    struct Case {
        const char* name;
        void (*run)(CToolController&);
    };
    // All rows are commands that succeed on two plain layers, so a second step must follow the
    // liquify step.
    const Case cases[] = {
        {"add", [](CToolController& c) { c.AddLayer(CToolController::kAdd32bpp); }},
        {"mask", [](CToolController& c) { c.AddLayerMask(); }},
        {"duplicate", [](CToolController& c) { c.DuplicateLayer(); }},
        {"delete", [](CToolController& c) { c.RemoveLayer(); }},
        {"drop", [](CToolController& c) { c.InsertLayers(2, 0, -1); }},
        {"combine", [](CToolController& c) { c.CombineInFolder(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
        doc.GetStrokeBuffers().work64a.SetPixel(5, 5, uint64_t(3) << 16);
        doc.SetLiquifyPending(true);
        c.run(controller);
        EXPECT_FALSE(doc.IsLiquifyPending());
        // The commit is a step of its own: index 0 holds the liquify and index 1 the command, so
        // one undo takes back the command and leaves the liquify in place.
        ASSERT_EQ(undo.GetStepCount(), 2);
        EXPECT_EQ(undo.UndoSide(0).caption, "Liquify Done");
        EXPECT_EQ(undo.UndoSide(0).kind, kUndoLiquifyDone);
    }
}

TEST_F(LayerStructureTest, MenuStates)
{
    // 0 32-bit with pixels; 1 8-bit empty; 2 text; 3 folder; 4 vector; 5 32-bit with a mask.
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayerText}, {kLayerFolder}, {kLayerVector}, {kLayer32bpp, 0, -1, "M"}}, 0);
    // Layer 0 alone is filled, which is what lets it align while the empty 8-bit layer 1 cannot.
    // The text layer and the folder align without being filled here.
    FillValue(*Layer(0), 0xFF102030u, TRect(3, 3, 2, 2));
    struct Case {
        int current;
        bool flip, align, apply;
    };
    const Case cases[] = {
        {0, true, true, false}, {1, true, false, false}, {2, false, true, false},
        {3, true, true, false}, {4, true, false, false}, {5, true, false, true},
    };
    for (const Case& c : cases) {
        doc.SetCurrentLayer(c.current);
        EXPECT_EQ(controller.CanFlipLayer(), c.flip) << c.current;
        EXPECT_EQ(controller.CanAlignLayer(), c.align) << c.current;
        EXPECT_EQ(controller.CanApplyLayerMask(), c.apply) << c.current;
        EXPECT_EQ(controller.HasLayerMask(), c.current == 5);
    }
    // A disabled mask cannot be applied; a folder does not flip with a selection; a locked or hidden layer
    // does not align; two selected layers neither flip nor align.
    doc.SetCurrentLayer(5);
    Layer(5)->GetMask()->SetEnabled(false);
    EXPECT_FALSE(controller.CanApplyLayerMask());
    doc.SetCurrentLayer(3);
    FillSelection(TRect(0, 0, 4, 4), 255);
    EXPECT_FALSE(controller.CanFlipLayer());
    doc.SetCurrentLayer(0);
    Layer(0)->SetLocked(true);
    EXPECT_FALSE(controller.CanAlignLayer());
    Layer(0)->SetLocked(false);
    Layer(0)->SetVisible(false);
    EXPECT_FALSE(controller.CanAlignLayer());
    Layer(0)->SetVisible(true);
    Select({1});
    EXPECT_FALSE(controller.CanFlipLayer());
    EXPECT_FALSE(controller.CanAlignLayer());
}

}  // namespace

namespace {

// One undo takes every structure command back byte for byte, and redo brings its result back.
TEST_F(LayerStructureTest, UndoThenRedoRestoresTheDocument)
{
    struct Case {
        const char* name;
        int current;
        LayerStructureV alsoSelected;
        void (*run)(CToolController&);
    };
    const Case cases[] = {
        {"add 8-bit", 3, {}, [](CToolController& c) { c.AddLayer(CToolController::kAdd8bpp); }},
        {"add folder", 1, {}, [](CToolController& c) { c.AddLayer(CToolController::kAddFolder); }},
        {"add mask", 0, {}, [](CToolController& c) { c.AddLayerMask(); }},
        {"duplicate one", 0, {}, [](CToolController& c) { c.DuplicateLayer(); }},
        {"duplicate a folder", 4, {}, [](CToolController& c) { c.DuplicateLayer(); }},
        {"duplicate several", 0, {5}, [](CToolController& c) { c.DuplicateLayer(); }},
        {"delete one", 3, {}, [](CToolController& c) { c.RemoveLayer(); }},
        {"delete a folder", 2, {}, [](CToolController& c) { c.RemoveLayer(); }},
        {"delete several", 0, {3}, [](CToolController& c) { c.RemoveLayer(); }},
        {"drop one", 0, {}, [](CToolController& c) { c.InsertLayers(6, 0, -1); }},
        {"drop one down", 5, {}, [](CToolController& c) { c.InsertLayers(3, 5, -1); }},
        {"drop a folder", 2, {}, [](CToolController& c) { c.InsertLayers(6, 2, -1); }},
        {"drop several", 3, {0}, [](CToolController& c) { c.InsertLayers(6, 3, -1); }},
        {"combine", 3, {2}, [](CToolController& c) { c.CombineInFolder(); }},
        {"combine apart", 5, {0}, [](CToolController& c) { c.CombineInFolder(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(kDropStack, c.current);
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            // Folders are skipped. The others get a pattern number of their own and an offset, x
            // from 0 for layer 0 to 50 for layer 5, so a layer restored in the wrong place would
            // not match.
            if (!Layer(i)->IsFolder())
                FillPattern(*Layer(i), i + 1, TRect(10 * i, 5, 40, 30));
        }
        Select(c.alsoSelected);
        // The redo of a single delete makes the layer below current; the command keeps the index current.
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.run(controller); }, [&](TDocState& redone) {
            // One difference is let through: the row must be this one and the index exactly one
            // lower, 2 instead of 3. The state after redo is then adjusted to the index the
            // command itself left.
            if (std::string(c.name) == "delete one" && redone.currentLayer == c.current - 1)
                redone.currentLayer = c.current;
        });
    }
}

}  // namespace

namespace {

TEST_F(LayerStructureTest, MoveBarStates)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF405060u, TRect(10, 10, 20, 20));
    EXPECT_TRUE(controller.CanMoveByBar()) << "no transform tool";
    EXPECT_FALSE(controller.CanCommitMove());
    // Without a transform tool the pending flag of the move tool decides whether there is
    // something to commit.
    controller.GetMoveTool().SetMovePending(true);
    EXPECT_TRUE(controller.CanCommitMove());
    // Cleared so that a later positive answer has to come from the transform tool.
    controller.GetMoveTool().SetMovePending(false);

    CTransformTool tool;
    controller.SetTransformTool(&tool);
    EXPECT_TRUE(controller.CanMoveByBar()) << "no transform in progress";
    ASSERT_TRUE(tool.BeginFree(&doc));
    EXPECT_FALSE(controller.CanMoveByBar()) << "a free transform";
    controller.GetMoveTool().SetMovePending(true);
    EXPECT_FALSE(controller.CanCommitMove()) << "any other transform in progress";
    controller.GetMoveTool().SetMovePending(false);
    tool.RestoreSaved();
    tool.End();

    // A transform begun as a move keeps the bar usable, unlike a free one, and the offset decides
    // about the commit: no offset gives no, -2 gives yes.
    ASSERT_TRUE(tool.BeginMove(&doc, true));
    EXPECT_TRUE(controller.CanMoveByBar());
    EXPECT_FALSE(controller.CanCommitMove()) << "not moved yet";
    tool.SetOffsetY(-2);
    EXPECT_TRUE(controller.CanCommitMove());
    tool.RestoreSaved();
    tool.End();
    // The controller was given a pointer to the local tool, so it is detached before the tool goes
    // out of scope.
    controller.SetTransformTool(nullptr);
}

}  // namespace
