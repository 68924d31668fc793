/*
 * Builds small layer stacks and checks what a CDocument answers about them: which layers a command
 * acts on, whether it is allowed, how clipping and folders resolve, and which rectangle is
 * affected. Stacks are listed bottom up and members lie below their folder, except where a test
 * damages the chain. Parents are named by layer id while the results are list indices, so the two
 * must not be mixed up when a stack is edited. Build appends the layers, sets the current one and
 * then the selection; each test then changes single flags or pixels and asks again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/layer.h"
#include "layer_stack.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

// One layer of a stack built bottom-up. Flags: h hidden, l locked, c closed folder, p pass-through, k clipping,
// m masking, s selected, e mask edited (a mask is created and made the edit target).
struct TSpec {
    int kind;
    int id;
    // The id of the enclosing folder, not its index, and -1 for the top level. The folder may come
    // later in the list than the layer that names it.
    int parentId;
    const char* flags;
};

struct LayerTargetsTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override { doc.Reset(300, 200); }

    CLayer* Append(const TSpec& s)
    {
        CLayer* layer = AppendStackLayer(doc, s.kind, s.id, s.parentId, s.flags, doc.GetWidth(), doc.GetHeight());
        if (!layer)
            return nullptr;
        // HasFlag accepts null flags. The mask is created here because the shared stack helper
        // does not know the e flag.
        if (HasFlag(s.flags, 'e'))
            layer->GetOrCreateMask(1);
        return layer;
    }

    // The stack with current layer current; the layers flagged s are selected too.
    void Build(const std::vector<TSpec>& stack, int current)
    {
        for (const TSpec& s : stack)
            ASSERT_NE(Append(s), nullptr);
        // The current layer is set first because SetCurrentLayer leaves only that layer selected;
        // done afterwards, it would drop the s flags applied below. The current layer itself is
        // selected without needing the flag.
        doc.SetCurrentLayer(current);
        for (size_t i = 0; i < stack.size(); ++i) {
            if (HasFlag(stack[i].flags, 's'))
                doc.GetLayers().SetSelected(int(i), true);
        }
        doc.GetLayers().SyncSelection();
    }

    void SetContent(int index)
    {
        CLayer* layer = doc.GetLayer(index);
        // A pixel goes into the image of every depth, so the permission tests do not depend on
        // which image a kind reads. A vector layer has its content in objects and gets one as
        // well.
        layer->GetTiles1().SetPixel(5, 5, 1);
        layer->GetTiles8().SetPixel(5, 5, 9);
        layer->GetTiles16().SetPixel(5, 5, 9);
        layer->GetTiles32().SetPixel(5, 5, 0xFF000009u);
        layer->GetTiles64().SetPixel(5, 5, 0xFFFF000000000009ull);
        if (layer->IsVector())
            layer->GetObjectList().InsertNewMaterial(0);
    }
};

using V = std::vector<int>;

// 0 A; 1 B hidden in G; 2 C in G; 3 G folder in F; 4 T text in F; 5 D 16-bit in F; 6 F hidden folder;
// 7 E locked 1-bit; 8 H 64-bit; 9 P pen.
const std::vector<TSpec> kTargetStack = {
    {kLayer32bpp, 1, -1, ""},  {kLayer32bpp, 2, 6, "h"},   {kLayer8bpp, 3, 6, ""},   {kLayerFolder, 6, 7, ""},
    {kLayerText, 4, 7, ""},    {kLayer16bpp, 5, 7, ""},    {kLayerFolder, 7, -1, "hs"},
    {kLayer1bpp, 8, -1, "ls"}, {kLayer64bpp, 9, -1, ""},   {kLayerPen, 10, -1, ""},
};

}  // namespace

// ---- Selection and target lists ----

TEST_F(LayerTargetsTest, TargetListsOfASelectedHiddenFolder)
{
    // Selected are folder 6, layer 7 and the current layer 8. Folder 6 brings in 3, 4 and 5, and
    // folder 3 brings in 1 and 2, which gives 1 to 8. Only 6, 7 and 8 are roots, since the others
    // lie inside a selected folder.
    Build(kTargetStack, 8);
    EXPECT_EQ(doc.GetSelectedWithContents(), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(doc.GetSelectedOrInSelectedFolder(), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(doc.GetSelectionRoots(), (V{6, 7, 8}));
    // Own flags only: the hidden B and F and the locked E drop out, members of the hidden F stay.
    EXPECT_EQ(doc.GetTargetLayerIndices(), (V{2, 5, 8}));
    // Of these eight, the folders 3 and 6, the text layer 4, the hidden layer 1 and the locked
    // layer 7 fall out. What remains are layers of 8, 16 and 64 bits, for which the depth is
    // expected to be 32.
    EXPECT_EQ(doc.GetTargetPixelLayers(), (V{2, 5, 8}));
    EXPECT_EQ(doc.GetTargetMaxDepth(), 32);
    // 16-bit layers have no conversion rule; text converts to 32 bits only.
    EXPECT_EQ(doc.GetConvertibleLayers(kLayer32bpp), (V{2, 4, 8}));
    EXPECT_EQ(doc.GetConvertibleLayers(kLayer1bpp), (V{2, 8}));
    // A layer that already has the wanted kind is not listed: the 64-bit layer 8 is missing here
    // but present for 32 and 1 bit.
    EXPECT_EQ(doc.GetConvertibleLayers(kLayer64bpp), (V{2}));
    EXPECT_EQ(doc.GetConvertibleLayers(kLayer16bpp), V{});
    EXPECT_EQ(doc.GetMoveTargets(false), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    // With true, the folders and the text layer drop out, while the hidden layer 1 and the locked
    // layer 7 stay, unlike in the target list.
    EXPECT_EQ(doc.GetMoveTargets(true), (V{1, 2, 5, 7, 8}));

    struct Case {
        int index;
        bool inSelected;
    };
    // A selected folder is not inside itself, so index 6 gives false. The indices -1 and 10 lie
    // outside the list and give false too.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{3, true}, Case{6, false}, Case{8, false},
                         Case{-1, false}, Case{10, false}})
        EXPECT_EQ(doc.IsInSelectedFolder(c.index), c.inSelected) << c.index;
    EXPECT_TRUE(doc.IsSelectedOrInSelectedFolder(8));
}

TEST_F(LayerTargetsTest, CurrentLayerInsideASelectedFolder)
{
    Build(kTargetStack, 2);
    // Setting the current layer drops the selection that the stack's s flags made, so only layer 2
    // and folder 3 are selected. Layer 2 is then no root, because it lies inside folder 3.
    doc.SetCurrentLayer(2);
    doc.GetLayers().SetSelected(3, true);
    EXPECT_EQ(doc.GetSelectedWithContents(), (V{1, 2, 3}));
    EXPECT_EQ(doc.GetSelectionRoots(), (V{3}));
    EXPECT_EQ(doc.GetTargetLayerIndices(), (V{2}));
    EXPECT_EQ(doc.GetTargetMaxDepth(), 8);

    // A current folder whose mask is edited is the only target, even when hidden.
    CLayer* folder = doc.GetLayer(6);
    folder->GetOrCreateMask(1);
    doc.SetCurrentLayer(6);
    EXPECT_EQ(doc.GetTargetLayerIndices(), (V{6}));
    // Not current, such a folder is a target among the others while it is visible.
    folder->SetVisible(true);
    doc.SetCurrentLayer(8);
    doc.GetLayers().SetSelected(6, true);
    EXPECT_EQ(doc.GetTargetLayerIndices(), (V{2, 5, 6, 8}));
}

TEST_F(LayerTargetsTest, SelectAndReplace)
{
    Build(kTargetStack, 0);
    doc.SetCurrentLayer(0);
    // The stack has ten layers, so 10 and -1 are out of range and are skipped without rejecting
    // the rest.
    doc.SelectLayers({0, 4, 9, 10, -1});
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), (V{0, 4, 9}));
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);

    // The new layer passes to the document, while the replaced one comes back to the caller, who
    // has to delete it. Replacing also reduces the selection to the current layer, so 9 is dropped
    // along with 4. An index past the end returns null.
    CLayer* fresh = new CLayer();
    CLayer* old = doc.ReplaceLayerAt(4, fresh);
    EXPECT_EQ(doc.GetLayer(4), fresh);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetId(), 4);
    delete old;
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), (V{0}));
    EXPECT_EQ(doc.ReplaceLayerAt(10, nullptr), nullptr);
}

// ---- Clipping groups ----

TEST_F(LayerTargetsTest, ClippingGroups)
{
    // 0 base; 1..3 clipped; 4 plain; 5 clipped into 4; 6 member of the pass-through folder 7, which clips
    // into 4 too; 8 a clipped layer whose only lower sibling at top is itself in the folder 9.
    Build({{kLayer32bpp, 1, -1, ""},
           {kLayer32bpp, 2, -1, "k"},
           {kLayer8bpp, 3, -1, "m"},
           {kLayer32bpp, 4, -1, "k"},
           {kLayer32bpp, 5, -1, ""},
           {kLayer32bpp, 6, -1, "k"},
           {kLayer32bpp, 7, 8, ""},
           {kLayerFolder, 8, -1, "pk"},
           {kLayer32bpp, 9, 10, "k"},
           {kLayerFolder, 10, -1, ""}},
          0);
    // The found flag tells two cases of base -1 apart. A layer that does not clip needs no base
    // and counts as found, as does an index out of range; a clipped layer without a lower sibling,
    // index 8, does not.
    struct Case {
        int index;
        bool clippedAbove;
        int base;
        bool found;
        int lastBase;
    };
    const Case cases[] = {
        {0, true, -1, true, -1},  {1, false, 0, true, -1},  {2, false, 0, true, -1}, {3, false, 0, true, 0},
        {4, true, -1, true, -1},  {5, false, 4, true, 4},   {6, false, -1, true, -1}, {7, false, 4, true, 4},
        {8, false, -1, false, -1}, {11, false, -1, true, -1},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected value, so a call that forgets to write
        // it fails.
        bool found = !c.found;
        EXPECT_EQ(doc.HasClippedAbove(c.index), c.clippedAbove) << c.index;
        EXPECT_EQ(doc.FindClipBase(c.index, found), c.base) << c.index;
        EXPECT_EQ(found, c.found) << c.index;
        EXPECT_EQ(doc.GetClipBaseIfLastInGroup(c.index), c.lastBase) << c.index;
    }

    TRect rect(1, 2, 3, 4);
    // The rectangle and the index hold wrong values at first for the same reason. Layer 2 resolves
    // to base 0, so the buffer and rectangle must come from slot 3 of layer 0.
    int baseIndex = 99;
    CLayer* base = doc.GetLayer(0);
    *base->GetGroupRect(3) = TRect(10, 20, 30, 40);
    EXPECT_EQ(doc.GetClipBaseBuffer32(2, rect, baseIndex, 3), base->GetGroupBuffer(3));
    EXPECT_EQ(baseIndex, 0);
    EXPECT_EQ(rect, TRect(10, 20, 30, 40));
    // A pass-through folder is a clip base of its own.
    EXPECT_EQ(doc.GetClipBaseBuffer64(7, rect, baseIndex, 0), doc.GetLayer(7)->GetGroupBuffer64(0));
    EXPECT_EQ(baseIndex, 7);
    // Without a base the call returns null and sets the index to -1, which replaces the 7 left by
    // the call before.
    EXPECT_EQ(doc.GetClipBaseBuffer32(8, rect, baseIndex, 0), nullptr);
    EXPECT_EQ(baseIndex, -1);
}

// ---- Permissions ----

// The per-layer permissions over kinds, own flags and the flags of an enclosing folder. The layer holds content
// in every image; e edits its mask (which holds content too).
TEST_F(LayerTargetsTest, PermissionsByKindAndFlags)
{
    struct Case {
        int kind;
        const char* flags;
        const char* folderFlags;  // null: top level
        // The expected answers in the order of the checks at the end of the loop. The column
        // editableWithA serves two calls, since setting either argument of IsCurrentLayerEditable
        // gives the same answer.
        bool editable, editableWithA, toolTarget, fill, clear, inFolders;
    };
    // An enclosing folder's flags show only in the last column: an 8-bit layer in a locked folder
    // is still editable by its own flags. A folder becomes a target for tools, fill and clear only
    // when its mask is edited.
    const Case cases[] = {
        {kLayer32bpp, "", nullptr, true, true, true, true, true, true},
        {kLayer32bpp, "h", nullptr, false, false, false, false, false, true},
        {kLayer32bpp, "l", nullptr, false, false, false, false, false, true},
        {kLayer8bpp, "", "l", true, true, true, true, true, false},
        {kLayer1bpp, "", "h", true, true, true, true, true, false},
        {kLayer16bpp, "", "", true, true, true, true, true, true},
        {kLayer64bpp, "e", nullptr, true, true, true, true, true, true},
        {kLayerPen, "", nullptr, true, true, false, false, true, true},
        {kLayerFolder, "", nullptr, false, true, false, false, false, true},
        {kLayerFolder, "e", nullptr, true, true, true, true, true, true},
        {kLayerFolder, "h", nullptr, false, false, false, false, false, false},
        {kLayerVector, "", nullptr, false, true, true, false, true, true},
        {kLayerVector, "", "h", false, true, true, false, true, false},
        {kLayerVector, "h", nullptr, false, false, false, false, false, false},
        {kLayerText, "", nullptr, false, false, false, false, false, true},
        {kLayerAdjust, "", nullptr, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        doc.Reset(300, 200);
        int current = 0;
        if (c.folderFlags) {
            // The tested layer is appended before its folder, so it is at index 0 with or without
            // one, and current can stay 0.
            Append({c.kind, 1, 100, c.flags});
            Append({kLayerFolder, 100, -1, c.folderFlags});
        } else {
            Append({c.kind, 1, -1, c.flags});
        }
        doc.SetCurrentLayer(current);
        SetContent(current);
        // Only the e flag creates a mask here. An empty edited mask has nothing to clear, so
        // without this pixel the clear column would be false for those rows.
        if (CLayerMask* mask = doc.GetLayer(current)->GetMask())
            mask->GetImage().SetPixel(1, 1, 5);
        const std::string what = std::to_string(c.kind) + " '" + c.flags + "' in " +
                                 (c.folderFlags ? std::string("'") + c.folderFlags + "'" : "none");
        EXPECT_EQ(doc.IsCurrentLayerEditable(false, false), c.editable) << what;
        EXPECT_EQ(doc.IsCurrentLayerEditable(true, false), c.editableWithA) << what;
        EXPECT_EQ(doc.IsCurrentLayerEditable(false, true), c.editableWithA) << what;
        EXPECT_EQ(doc.IsCurrentLayerToolTarget(), c.toolTarget) << what;
        EXPECT_EQ(doc.CanFillLayer(), c.fill) << what;
        EXPECT_EQ(doc.CanClearLayer(), c.clear) << what;
        EXPECT_EQ(doc.IsEditableInFolders(current), c.inFolders) << what;
    }
}

TEST_F(LayerTargetsTest, ClearAndFillNeedOneSelectedLayerWithContent)
{
    Build({{kLayer32bpp, 1, -1, ""}, {kLayer32bpp, 2, -1, ""}, {kLayerVector, 3, -1, ""}}, 0);
    EXPECT_FALSE(doc.CanClearLayer()) << "no pixels";
    SetContent(0);
    EXPECT_TRUE(doc.CanClearLayer());
    // From here on the mask is what gets cleared, so the pixels set in the layer no longer count
    // until the mask has content of its own.
    doc.GetLayer(0)->GetOrCreateMask(1);
    EXPECT_FALSE(doc.CanClearLayer()) << "the edited mask is empty";
    doc.GetLayer(0)->GetMask()->GetImage().SetTileValue(0, 0, 1);
    EXPECT_TRUE(doc.CanClearLayer());
    doc.GetLayers().SetSelected(1, true);
    EXPECT_FALSE(doc.CanClearLayer());
    EXPECT_FALSE(doc.CanFillLayer());
    doc.SetCurrentLayer(2);
    EXPECT_FALSE(doc.CanClearLayer()) << "a vector layer without objects";
}

TEST_F(LayerTargetsTest, MasksAndAdding)
{
    Build({{kLayer32bpp, 1, -1, ""}, {kLayerFolder, 2, -1, ""}, {kLayer8bpp, 3, -1, "k"}}, 0);
    EXPECT_TRUE(doc.CanAddLayerMask());
    EXPECT_FALSE(doc.CurrentHasMask());
    EXPECT_FALSE(doc.IsCurrentMaskEnabled());
    doc.GetLayer(0)->CreateMask();
    EXPECT_FALSE(doc.CanAddLayerMask());
    EXPECT_TRUE(doc.CurrentHasMask());
    EXPECT_TRUE(doc.IsCurrentMaskEnabled());
    doc.GetLayer(0)->GetMask()->SetEnabled(false);
    EXPECT_FALSE(doc.IsCurrentMaskEnabled());
    // The folder's mask is created while the folder is current, and the result is still false
    // because of the layer's kind, not because of the mask.
    doc.SetCurrentLayer(1);
    doc.GetLayer(1)->CreateMask();
    EXPECT_FALSE(doc.IsCurrentMaskEnabled()) << "folders are not pixel layers";

    // A document is dropped above a top-level current layer unless the layer above it clips.
    EXPECT_FALSE(doc.CanInsertDocumentLayers());
    // Only the layer above matters. The current layer 2 clips itself, but nothing lies above it,
    // so the answer is true; for layer 0 the one above is a folder that does not clip.
    doc.SetCurrentLayer(2);
    EXPECT_TRUE(doc.CanInsertDocumentLayers());
    doc.SetCurrentLayer(0);
    EXPECT_TRUE(doc.CanInsertDocumentLayers());
    doc.GetLayer(0)->SetParentId(2);
    EXPECT_FALSE(doc.CanInsertDocumentLayers());

    EXPECT_FALSE(doc.CanToggleClipping(0)) << "nothing below the bottom layer";
    doc.SetCurrentLayer(2);
    EXPECT_TRUE(doc.CanToggleClipping(2));
    // A layer that clips can be toggled. With clipping off and masking on it cannot, so the
    // masking flag blocks the change.
    doc.GetLayer(2)->SetClipping(false);
    doc.GetLayer(2)->SetMasking(true);
    EXPECT_FALSE(doc.CanToggleClipping(2));
}

TEST_F(LayerTargetsTest, MergeDown)
{
    struct Case {
        int lower, upper;
        const char* lowerFlags;
        const char* upperFlags;
        bool sameMode;
        bool want;
    };
    // A 32-bit layer takes text, vector, 8-bit and 32-bit layers, and for text and 8-bit the rows
    // show that another blend mode is no obstacle. Two 8-bit layers need the same mode. Pen and
    // 16-bit layers, text or folders below, masking, and a lock on either layer all prevent the
    // merge.
    const Case cases[] = {
        {kLayer32bpp, kLayerText, "", "", false, true},
        {kLayerText, kLayer32bpp, "", "", true, false},
        {kLayer32bpp, kLayerVector, "", "", true, true},
        {kLayer8bpp, kLayer8bpp, "", "", true, true},
        {kLayer8bpp, kLayer8bpp, "", "", false, false},
        {kLayer32bpp, kLayer8bpp, "", "k", false, true},
        {kLayer64bpp, kLayer8bpp, "", "k", false, false},
        {kLayer64bpp, kLayer32bpp, "", "k", true, true},
        {kLayer1bpp, kLayer1bpp, "", "m", true, false},
        {kLayer16bpp, kLayer16bpp, "", "", true, false},
        {kLayer32bpp, kLayer16bpp, "", "", true, false},
        {kLayer32bpp, kLayerPen, "", "", true, false},
        {kLayer32bpp, kLayer32bpp, "l", "", true, false},
        {kLayer32bpp, kLayer32bpp, "", "l", true, false},
        {kLayerFolder, kLayer32bpp, "", "", true, false},
    };
    for (const Case& c : cases) {
        doc.Reset(300, 200);
        Append({c.lower, 1, -1, c.lowerFlags});
        Append({c.upper, 2, -1, c.upperFlags});
        // The stack helper gives both layers blend mode 1, so any other value on the upper one
        // makes the modes differ.
        if (!c.sameMode)
            doc.GetLayer(1)->SetBlendMode(5);
        doc.SetCurrentLayer(1);
        EXPECT_EQ(doc.CanMergeDown(), c.want) << c.lower << " under " << c.upper;
        doc.SetCurrentLayer(0);
        EXPECT_FALSE(doc.CanMergeDown()) << "nothing below";
    }
    doc.Reset(300, 200);
    Append({kLayer32bpp, 1, -1, ""});
    Append({kLayer32bpp, 2, 3, ""});
    Append({kLayerFolder, 3, -1, ""});
    doc.SetCurrentLayer(1);
    EXPECT_FALSE(doc.CanMergeDown()) << "different parents";
    EXPECT_FALSE(doc.CanMergeFolder());
    doc.SetCurrentLayer(2);
    EXPECT_TRUE(doc.CanMergeFolder());
}

TEST_F(LayerTargetsTest, DeleteAndDuplicate)
{
    Append({kLayer32bpp, 1, -1, ""});
    doc.SetCurrentLayer(0);
    EXPECT_FALSE(doc.CanDeleteLayers()) << "the only layer";
    // With the mask as edit target, the command would remove the mask and not the layer, so the
    // rule that one layer must remain does not apply.
    doc.GetLayer(0)->GetOrCreateMask(1);
    EXPECT_TRUE(doc.CanDeleteLayers()) << "its mask can go";
    EXPECT_TRUE(doc.CanDuplicateLayers());
    EXPECT_TRUE(doc.IsCurrentPlainForDuplicate());

    doc.Reset(300, 200);
    // The locked folder at index 2 holds layers 0 and 1, and layer 3 is outside. Deleting the
    // folder is possible only when it is unlocked and layer 3 stays out of it.
    Build({{kLayer32bpp, 1, 3, ""}, {kLayer32bpp, 2, 3, ""}, {kLayerFolder, 3, -1, "l"}, {kLayer32bpp, 4, -1, ""}},
          2);
    EXPECT_FALSE(doc.CanDeleteLayers()) << "locked";
    EXPECT_FALSE(doc.IsCurrentPlainForDuplicate());
    doc.GetLayer(2)->SetLocked(false);
    EXPECT_TRUE(doc.CanDeleteLayers());
    doc.GetLayer(3)->SetParentId(3);
    EXPECT_FALSE(doc.CanDeleteLayers()) << "nothing would be left outside the folder";
    doc.GetLayer(3)->SetParentId(-1);
    doc.GetLayer(2)->SetLocked(true);
    doc.SetCurrentLayer(0);
    EXPECT_FALSE(doc.CanDeleteLayers()) << "locked through its folder";
    // The lock on the folder prevents deleting its member but not duplicating it.
    doc.GetLayers().SetSelected(3, true);
    EXPECT_TRUE(doc.CanDuplicateLayers());
}

TEST_F(LayerTargetsTest, DuplicateNearTheLayerLimit)
{
    // A folder of three members current at index 10: duplicating copies four layers.
    for (int count : {1021, 1020}) {
        // The folder and its three members make four copies: 1020 layers become 1024 and fit, 1021
        // would become 1025 and do not. The larger count runs first, so the list is left with 1020
        // layers for the filling loop below.
        doc.Reset(64, 64);
        for (int i = 0; i < count; ++i) {
            // The ids are index + 1, so the folder at index 10 has id 11, which is the parent id
            // given to members 7 to 9.
            const bool member = i >= 7 && i <= 9;
            ASSERT_NE(Append({i == 10 ? kLayerFolder : kLayer1bpp, i + 1, member ? 11 : -1, ""}), nullptr);
        }
        doc.SetCurrentLayer(10);
        EXPECT_EQ(doc.CanDuplicateLayers(), count == 1020) << count;
        EXPECT_TRUE(doc.CanAddLayer());
        EXPECT_TRUE(doc.CanMergeFolder());
    }
    for (int i = doc.GetLayerCount(); i < CDocument::kMaxLayers; ++i)
        ASSERT_NE(Append({kLayer1bpp, i + 1, -1, ""}), nullptr);
    // Merging a folder is refused in a full list, as is adding a layer, although both were
    // possible with 1021 layers.
    EXPECT_FALSE(doc.CanAddLayer());
    EXPECT_FALSE(doc.CanMergeFolder());
    doc.SetCurrentLayer(0);
    EXPECT_FALSE(doc.CanDuplicateLayers());
    EXPECT_FALSE(doc.CanInsertDocumentLayers());
}

// 0 A; 1 X in G; 2 G folder in F; 3 Z in F; 4 F folder; 5 B.
const std::vector<TSpec> kDropStack = {
    {kLayer32bpp, 1, -1, ""}, {kLayer32bpp, 2, 3, ""}, {kLayerFolder, 3, 4, ""},
    {kLayer32bpp, 5, 4, ""},  {kLayerFolder, 4, -1, ""}, {kLayer32bpp, 6, -1, ""},
};

TEST_F(LayerTargetsTest, DropChecksNeverPutAFolderIntoItself)
{
    struct Case {
        int from, to;
        bool want;
    };
    // Folder 4 holds 1, 2 and 3 directly or through folder 2, so it cannot be dropped on any of
    // them, but 0 and 5 are fine. A drop onto a folder that already encloses the layer is refused
    // as well, as with 1 onto 4. A target past the end, such as 9, is accepted.
    const Case cases[] = {
        {1, 4, false}, {1, 2, false}, {1, 0, true},  {1, 5, true},  {3, 4, false}, {3, 2, true},
        {4, 1, false}, {4, 3, false}, {4, 2, false}, {4, 0, true},  {4, 5, true},  {2, 1, false},
        {2, 4, false}, {2, 0, true},  {0, 4, true},  {0, 0, false}, {5, 9, true},
    };
    Build(kDropStack, 0);
    for (const Case& c : cases) {
        doc.SetCurrentLayer(c.from);
        EXPECT_EQ(doc.CanMoveLayersTo(c.from, c.to), c.want) << c.from << " to " << c.to;
    }
    // Several selected layers: the dragged one must lie outside the moved block, and no moved folder may
    // receive the drop.
    doc.SetCurrentLayer(4);
    doc.GetLayers().SetSelected(5, true);
    EXPECT_FALSE(doc.CanMoveLayersTo(4, 0));
    EXPECT_FALSE(doc.CanMoveLayersTo(0, 1));
    // Now folder 2 moves and folder 4 does not, so dropping on 4 is allowed. Layer 1 lies inside
    // the moving folder 2 and stays forbidden as a target.
    doc.SetCurrentLayer(2);
    doc.GetLayers().SetSelected(5, true);
    EXPECT_TRUE(doc.CanMoveLayersTo(0, 4));
    EXPECT_FALSE(doc.CanMoveLayersTo(0, 1));
}

// Parent ids that loop or name no layer end every walk.
TEST_F(LayerTargetsTest, DamagedParentChainsEndTheWalks)
{
    // Folders 10 and 11 name each other as parent, and layer 3 names id 77, which no layer has. A
    // walk that only stops at the top level would never return from the first pair.
    Build({{kLayer32bpp, 1, 10, ""}, {kLayerFolder, 10, 11, "l"}, {kLayerFolder, 11, 10, ""}, {kLayer8bpp, 2, 77, ""}},
          0);
    EXPECT_FALSE(doc.IsInSelectedFolder(0));
    EXPECT_FALSE(doc.IsInSelectedFolder(3));
    EXPECT_EQ(doc.GetSelectionRoots(), (V{0}));
    EXPECT_FALSE(doc.IsEditableInFolders(0)) << "the locked folder is reached before the loop";
    EXPECT_TRUE(doc.IsEditableInFolders(3)) << "a missing parent ends the walk";
    EXPECT_FALSE(doc.CanMoveLayersTo(0, 2));
    uint8_t visible = 1;
    int opacity = 255;
    EXPECT_EQ(doc.FindCompositeParent(0, visible, opacity, -1), 1);
    // Selecting folder 11 at index 2 makes it an ancestor of layer 0 by way of folder 10, and
    // through the loop also of itself. That is why none of the selected layers counts as a root.
    doc.GetLayers().SetSelected(2, true);
    EXPECT_TRUE(doc.IsInSelectedFolder(0));
    EXPECT_EQ(doc.GetSelectedOrInSelectedFolder(), (V{0, 1, 2}));
    EXPECT_EQ(doc.GetSelectionRoots(), V{}) << "a cycle has no root";
}

TEST_F(LayerTargetsTest, TransformableContentAndLayerAsSelection)
{
    Build({{kLayer32bpp, 1, -1, ""}, {kLayerPen, 2, -1, ""}, {kLayer8bpp, 3, 4, ""}, {kLayerFolder, 4, -1, "l"}}, 0);
    EXPECT_FALSE(doc.HasTransformableContent());
    EXPECT_FALSE(doc.CanUseLayerAsSelection());
    SetContent(0);
    EXPECT_TRUE(doc.HasTransformableContent());
    EXPECT_TRUE(doc.CanUseLayerAsSelection());
    doc.GetLayer(0)->SetLocked(true);
    EXPECT_FALSE(doc.HasTransformableContent());

    // A pen layer counts only without a selection.
    doc.SetCurrentLayer(1);
    SetContent(1);
    EXPECT_TRUE(doc.HasTransformableContent());
    // The pen layer still has its pixel; one selected pixel alone turns the answer to false.
    doc.GetCurrentSelection()->GetMask().SetPixel(3, 3, 255);
    EXPECT_FALSE(doc.HasTransformableContent());
    EXPECT_TRUE(doc.HasSelectionContent());
    EXPECT_TRUE(doc.HasSelectionOrForced(false));
    doc.GetCurrentSelection()->GetMask().Clear();
    EXPECT_FALSE(doc.HasSelectionOrForced(false));
    EXPECT_TRUE(doc.HasSelectionOrForced(true));

    // A layer inside a locked folder is locked in effect.
    doc.SetCurrentLayer(2);
    SetContent(2);
    EXPECT_FALSE(doc.HasTransformableContent());
    doc.GetLayers().SetSelected(1, true);
    EXPECT_FALSE(doc.CanUseLayerAsSelection()) << "two layers selected";
}

TEST_F(LayerTargetsTest, FrameItemNavigation)
{
    Build({{kLayer32bpp, 1, -1, ""}}, 0);
    EXPECT_FALSE(doc.CanSelectPrevFrameItem());
    EXPECT_FALSE(doc.CanSelectNextFrameItem());
    CComicFrameList& frames = doc.GetLayer(0)->GetFrameList();
    frames.Resize(300, 200);
    // The frame added last becomes the current one, so there is a previous item but no next.
    // Moving to index 0 reverses both answers.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frames.AddFrame(TComicFrameDesc(), true, false));
    EXPECT_TRUE(doc.CanSelectPrevFrameItem());
    EXPECT_FALSE(doc.CanSelectNextFrameItem());
    ASSERT_TRUE(frames.SetCurrentIndex(0));
    EXPECT_FALSE(doc.CanSelectPrevFrameItem());
    EXPECT_TRUE(doc.CanSelectNextFrameItem());
}

// ---- Folder structure, bounds and compositing ----

TEST_F(LayerTargetsTest, CompositeParentsThroughPassThroughFolders)
{
    // 0 X in P1; 1 P1 pass-through (128) in P2; 2 P2 pass-through (128, hidden) in N; 3 N normal.
    Build({{kLayer32bpp, 1, 2, ""}, {kLayerFolder, 2, 3, "p"}, {kLayerFolder, 3, 4, "ph"}, {kLayerFolder, 4, -1, ""}},
          0);
    doc.GetLayer(1)->SetOpacity(128);
    doc.GetLayer(2)->SetOpacity(128);
    struct Case {
        int index, skip;
        int parent;
        uint8_t visible;
        int opacity;
    };
    // From layer 0 the walk passes both pass-through folders and stops at 3. The opacity goes from
    // 255 to 128 and then 64, and the hidden folder 2 clears the visible flag. Skipping 2 leaves
    // 128 and visible; skipping 1 leaves 128 but hidden. For a top-level layer or an index out of
    // range the inputs stay unchanged.
    const Case cases[] = {
        {0, -1, 3, 0, 64}, {0, 2, 3, 1, 128}, {0, 1, 3, 0, 128}, {1, -1, 3, 0, 128}, {3, -1, -1, 1, 255},
        {9, -1, -1, 1, 255},
    };
    for (const Case& c : cases) {
        uint8_t visible = 1;
        int opacity = 255;
        EXPECT_EQ(doc.FindCompositeParent(c.index, visible, opacity, c.skip), c.parent) << c.index << " " << c.skip;
        EXPECT_EQ(visible, c.visible) << c.index << " " << c.skip;
        EXPECT_EQ(opacity, c.opacity) << c.index << " " << c.skip;
    }
    EXPECT_EQ(doc.GetParentIndex(0), 1);
    EXPECT_EQ(doc.GetParentIndex(3), -1);
    EXPECT_EQ(doc.GetPassThroughAncestors(0, false).size(), 2u);
    EXPECT_EQ(doc.GetPassThroughAncestors(0, true).size(), 1u);
}

TEST_F(LayerTargetsTest, FolderRangeAndContentBounds)
{
    // 0 A 32-bit at (-128, 0) in F; 1 B 8-bit in G; 2 C 16-bit in G; 3 T text in G; 4 G in F; 5 F;
    // 6 E empty folder; 7 text in H; 8 H.
    Build({{kLayer32bpp, 1, 6, ""},
           {kLayer8bpp, 2, 5, ""},
           {kLayer16bpp, 3, 5, ""},
           {kLayerText, 4, 5, ""},
           {kLayerFolder, 5, 6, ""},
           {kLayerFolder, 6, -1, ""},
           {kLayerFolder, 7, -1, ""},
           {kLayerText, 8, 9, ""},
           {kLayerFolder, 9, -1, ""}},
          0);
    CLayer* a = doc.GetLayer(0);
    a->SetOffset(-128, 0);
    a->GetTiles32().SetPixel(130, 5, 0xFF000000u);
    doc.GetLayer(1)->GetTiles8().SetPixel(200, 150, 7);
    doc.GetLayer(2)->GetTiles16().SetPixel(290, 190, 7);
    doc.GetLayer(3)->GetTiles32().SetPixel(290, 190, 0xFF000000u);

    int first = -1, last = -1;
    // The range runs from the lowest member, nested ones included, up to the folder itself. Folder
    // 5 therefore gives 0 to 5.
    EXPECT_TRUE(doc.GetFolderRange(5, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    EXPECT_FALSE(doc.GetFolderRange(6, first, last)) << "empty folder";
    EXPECT_FALSE(doc.GetFolderRange(0, first, last)) << "not a folder";

    TRect r(1, 1, 1, 1);
    doc.GetFolderContentBoundsAt(r, 5, true);
    // Layer 0 has its pixel at 130 - 128 = 2, so the exact bounds run from (2, 5) to (200, 150),
    // which is 199 by 146. The 16-bit and text pixels at (290, 190) do not count.
    EXPECT_EQ(r, TRect(2, 5, 199, 146));
    doc.GetFolderContentBoundsAt(r, 5, false);
    // Without the exact flag whole tiles count. Layer 0 covers 0 to 127 after its offset, layer 1
    // covers 128 to 255 both ways, and the height ends at 200 with the canvas.
    EXPECT_EQ(r, TRect(0, 0, 256, 200));
    doc.GetFolderContentBoundsAt(r, 4, true);
    EXPECT_EQ(r, TRect(200, 150, 1, 1));
    doc.GetFolderContentBoundsAt(r, 8, true);
    EXPECT_TRUE(r.IsEmpty()) << "text members only";
    doc.GetFolderContentBoundsAt(r, 0, true);
    EXPECT_TRUE(r.IsEmpty()) << "not a folder";
    doc.SetCurrentLayer(4);
    doc.GetFolderContentBounds(r, true);
    EXPECT_EQ(r, TRect(200, 150, 1, 1));

    EXPECT_TRUE(doc.HasLayerContent(doc.GetLayer(5)));
    EXPECT_TRUE(doc.HasLayerContent(doc.GetLayer(4)));
    EXPECT_FALSE(doc.HasLayerContent(doc.GetLayer(6)));
    EXPECT_FALSE(doc.HasLayerContent(doc.GetLayer(8)));
    EXPECT_FALSE(doc.HasLayerContent(doc.GetLayer(3))) << "text";
    EXPECT_FALSE(doc.HasLayerContent(nullptr));

    EXPECT_FALSE(doc.HasHiddenContent(5));
    doc.GetLayer(3)->SetVisible(false);
    EXPECT_FALSE(doc.HasHiddenContent(5)) << "a hidden text member";
    // The 16-bit layer counts as hidden content, although its pixels were left out of the content
    // bounds above.
    doc.GetLayer(2)->SetVisible(false);
    EXPECT_TRUE(doc.HasHiddenContent(5));
    EXPECT_TRUE(doc.HasHiddenContent(2));
    EXPECT_FALSE(doc.HasHiddenContent(0));
}

TEST_F(LayerTargetsTest, ListedLayersSkipClosedFolders)
{
    Build({{kLayer32bpp, 1, 3, ""}, {kLayer32bpp, 2, 4, ""}, {kLayerFolder, 3, 4, "c"}, {kLayerFolder, 4, -1, ""},
           {kLayer32bpp, 5, -1, ""}},
          0);
    std::vector<CLayer*> layers;
    std::vector<int> indices;
    doc.GetListedLayers(layers, indices);
    // The closed folder 2 is listed itself, but its member 0 is not. Marking a slot below does
    // reach that unlisted member.
    EXPECT_EQ(indices, (V{1, 2, 3, 4}));
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0], doc.GetLayer(1));

    doc.MarkLayersForSlot(5);
    EXPECT_TRUE(doc.GetLayer(0)->IsFolderBufferStale(5));
    EXPECT_TRUE(doc.GetLayer(4)->IsFolderBufferStale(5));
    EXPECT_FALSE(doc.GetLayer(4)->IsFolderBufferStale(4));
}

TEST_F(LayerTargetsTest, EditBounds)
{
    Build({{kLayer32bpp, 1, -1, ""}, {kLayer8bpp, 2, 3, ""}, {kLayerFolder, 3, -1, ""}}, 0);
    CLayer* layer = doc.GetLayer(0);
    layer->SetOffset(10, 20);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            layer->GetTiles32().SetPixel(x, y, 0xFF000000u);
    TRect r;
    doc.GetEditBounds(r, true);
    // The 5 by 5 block at offset (10, 20) grows by one pixel on each side, giving (9, 19) and 7 by
    // 7. By tiles the 128 by 128 tile grows the same way to 130 by 130.
    EXPECT_EQ(r, TRect(9, 19, 7, 7));
    doc.GetEditBounds(r, false);
    EXPECT_EQ(r, TRect(9, 19, 130, 130));

    // The mask target adds the mask at its own offset.
    CLayerMask* mask = layer->GetOrCreateMask(1);
    mask->SetOffset(-128, 0);
    mask->GetImage().SetPixel(140, 50, 9);
    doc.GetEditBounds(r, true);
    // The mask pixel lands at x 140 - 128 = 12, already within the width. At y 50 plus the margin
    // it moves the bottom edge to 52, so the height is 52 - 19 = 33.
    EXPECT_EQ(r, TRect(9, 19, 7, 33));

    // A selected folder contributes its contents; the folder's members are not selected themselves.
    doc.SetCurrentLayer(2);
    doc.GetLayer(1)->GetTiles8().SetPixel(100, 100, 3);
    doc.GetEditBounds(r, true);
    EXPECT_EQ(r, TRect(99, 99, 3, 3));

    // A selection wins.
    doc.GetCurrentSelection()->GetMask().SetPixel(50, 60, 255);
    doc.GetEditBounds(r, true);
    EXPECT_EQ(r, TRect(49, 59, 3, 3));
    doc.GetEditBounds(r, false);
    // For a selection the tile bounds have no margin, unlike the exact bounds just above.
    EXPECT_EQ(r, TRect(0, 0, 128, 128));
    EXPECT_EQ(doc.GetTransformRect(true), TRect(49, 59, 3, 3));
}

TEST_F(LayerTargetsTest, TransformRectCountsPenLayersAndSelectedFolders)
{
    // A pen layer by its pixels at its offset; vector and text layers add nothing; nothing at all is empty.
    Build({{kLayerPen, 1, -1, ""}, {kLayerVector, 2, -1, ""}, {kLayerText, 3, -1, ""}, {kLayerFolder, 4, -1, ""},
           {kLayerPen, 5, 4, ""}},
          1);
    EXPECT_EQ(doc.GetTransformRect(true), TRect());
    doc.GetLayer(0)->GetTiles32().SetPixel(20, 30, 0xFF000000u);
    doc.GetLayer(0)->SetOffset(-5, 4);
    doc.SelectLayers({0, 2});
    // Pixel (20, 30) at offset (-5, 4) is canvas (15, 34), and the margin makes it 3 by 3 from
    // (14, 33). The selected text layer adds nothing.
    EXPECT_EQ(doc.GetTransformRect(true), TRect(14, 33, 3, 3));
    // A pen member of a selected folder moves with it.
    doc.GetLayer(4)->GetTiles32().SetPixel(100, 10, 0xFF000000u);
    doc.SetCurrentLayer(3);
    EXPECT_EQ(doc.GetTransformRect(true), TRect(99, 9, 3, 3));
    EXPECT_TRUE(doc.HasSelectedAncestor(4));
    EXPECT_FALSE(doc.HasSelectedAncestor(0));

    // With the path tool current, a pen layer with selected strokes counts by those strokes alone.
    doc.SetCurrentLayer(0);
    CPenStrokes& strokes = doc.GetLayer(0)->GetPenStrokes();
    CStrokeList line;
    line.Add(TStrokePoint(200, 150, 1.0));
    line.Add(TStrokePoint(240, 170, 1.0));
    strokes.AddStrokeUnrendered(line, 0, TStrokeColor());
    ASSERT_EQ(strokes.Count(), 1);
    // The stroke is added without rendering, so its bounds are set by hand, and At gives only
    // const access. The last check expects them grown by one pixel on each side: 50 by 30 becomes
    // 52 by 32.
    const_cast<TPenStroke&>(strokes.At(0)).bounds = TRect(195, 145, 50, 30);  // as a render leaves them
    EXPECT_EQ(doc.GetTransformRect(true), TRect(14, 33, 3, 3));  // nothing selected: the pixels
    strokes.SetSelected(0, true);
    EXPECT_EQ(doc.GetTransformRect(true), TRect(14, 33, 3, 3));  // another tool: the pixels
    context.toolState.SetPath();
    EXPECT_EQ(doc.GetTransformRect(true), TRect(194, 144, 52, 32));
}

TEST_F(LayerTargetsTest, WholeListChecks)
{
    Build({{kLayer1bpp, 1, -1, ""}, {kLayer8bpp, 2, -1, ""}, {kLayerVector, 3, -1, ""}}, 0);
    EXPECT_FALSE(doc.HasTintedMonoLayer());
    // White does not count as a tint, and neither does the colour the layers start with.
    doc.GetLayer(1)->SetColor(0xFFFFFFFFu);
    EXPECT_FALSE(doc.HasTintedMonoLayer());
    doc.GetLayer(1)->SetColor(0xFF0000FFu);
    EXPECT_TRUE(doc.HasTintedMonoLayer());
    EXPECT_FALSE(doc.HasTextLayer());
    doc.GetLayer(2)->SetKind(kLayerText);
    EXPECT_TRUE(doc.HasTextLayer());
    // The kind is set back so that the object check below runs on a vector layer again.
    doc.GetLayer(2)->SetKind(kLayerVector);

    CMaterial* object = doc.GetLayer(2)->GetObjectList().InsertNewMaterial(0);
    EXPECT_EQ(doc.GetLayerObject(2, 0), object);
    EXPECT_EQ(doc.GetLayerObject(2, 1), nullptr);
    EXPECT_EQ(doc.GetLayerObject(5, 0), nullptr);

    const int64_t changes = doc.GetLayer(0)->GetChangeCount();
    doc.TouchAllLayers();
    EXPECT_GT(doc.GetLayer(0)->GetChangeCount(), changes);
}

TEST_F(LayerTargetsTest, MemorySizeCountsLayersBackupsAndSelections)
{
    Build({{kLayer32bpp, 1, -1, ""}}, 0);
    const int64_t base = doc.GetMemorySize();
    doc.GetLayer(0)->GetTiles32().SetPixel(1, 1, 0xFF000000u);
    // One pixel allocates a whole tile of 128 by 128, so the steps are 16384 * 4 = 65536 bytes for
    // 32 bits, 16384 / 8 = 2048 for the 1-bit backup and 16384 for the selection mask. Giving the
    // backup its size adds nothing by itself.
    EXPECT_EQ(doc.GetMemorySize(), base + 65536);
    doc.GetBackup1().Resize(300, 200);
    doc.GetBackup1().SetPixel(1, 1, 1);
    EXPECT_EQ(doc.GetMemorySize(), base + 65536 + 2048);
    doc.GetCurrentSelection()->GetMask().SetPixel(1, 1, 1);
    EXPECT_EQ(doc.GetMemorySize(), base + 65536 + 2048 + 16384);
    EXPECT_EQ(GetMemorySize(doc.GetBackup1()), 2048);
}

TEST(Binarize, ByLuma)
{
    struct Case {
        uint32_t colour;
        uint32_t want;
    };
    // The limit lies between 0x7F and 0x80. The top byte of the input is ignored and set in the
    // result, so 0x00FFFFFF becomes opaque white. One full colour channel alone, as in 0xFF0000FF,
    // is too dark and turns black.
    for (const Case c : {Case{0xFF808080u, 0xFFFFFFFFu}, Case{0xFF7F7F7Fu, 0xFF000000u}, Case{0x00FFFFFFu, 0xFFFFFFFFu},
                         Case{0xFF0000FFu, 0xFF000000u}})
        EXPECT_EQ(BinarizeColor32(c.colour), c.want) << std::hex << c.colour;
    EXPECT_EQ(BinarizeColor64(0xFFFF800080008000ull), ~uint64_t(0));
    EXPECT_EQ(BinarizeColor64(0xFFFF7FFF7FFF7FFFull), 0xFFFF000000000000ull);
}

// The one-pass lists agree with the per-layer walk, also where a parent lies below its member, a parent
// id names no layer, or a parent chain loops.
TEST_F(LayerTargetsTest, SelectedOrInSelectedFolderListMatchesTheWalkOnDamagedChains)
{
    Build({{kLayer32bpp, 9, 5, "s"},  // parent 5 lies above; also the "folder" 3 names below itself
           {kLayer8bpp, 2, 3, ""},    // parent 3 lies above but its own parent (9) lies below
           {kLayerFolder, 3, 9, ""},
           {kLayer32bpp, 4, 42, ""},  // no layer has id 42
           {kLayerFolder, 5, 6, ""},
           {kLayerFolder, 6, -1, "s"},
           {kLayerFolder, 7, 8, ""},  // 7 and 8 enclose each other
           {kLayerFolder, 8, 7, "s"},
           {kLayer32bpp, 10, 7, ""}},
          0);
    // The per-layer walk supplies the expected list in ascending order, so nothing is written out
    // by hand and both ways must treat the odd parents alike. The final check keeps two empty
    // lists from passing as agreement.
    V walked;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        if (doc.IsSelectedOrInSelectedFolder(i))
            walked.push_back(i);
    EXPECT_EQ(doc.GetSelectedOrInSelectedFolder(), walked);
    EXPECT_FALSE(walked.empty());
}
