/*
 * Tests the core that owns the document holders and the objects their documents share, such as
 * tool state, paint context and view options. Holders sit in numbered slots with a use count:
 * NewDocumentHolder takes a slot, RetainDocumentHolder adds a user, and ReleaseDocumentHolder
 * frees the slot with the last one. MakeHolder gives a holder outside the slots, which these
 * counts do not touch. The remaining tests cover the brush chosen for a tool, startup view
 * defaults and the heap test. Each test builds its own core, so slots and tool state start fresh.
 */
#include <gtest/gtest.h>

#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tests/document/kind_images.h"
#include "tests/document/layer_stack.h"

namespace {

// A core whose documents can be made to fail, as when memory runs out.
class CFailingCore : public CAppCore {
public:
    bool fail = false;
    // Counts successful documents only, since a failing request returns before the increment.
    int made = 0;
    CDocument* NewDocument() override
    {
        if (fail)
            return nullptr;
        ++made;
        return CAppCore::NewDocument();
    }
};

}  // namespace

TEST(AppCore, HoldersTakeTheLowestFreeSlotUpToThirtyTwo)
{
    CAppCore core;
    EXPECT_NE(CAppCore::Get(), &core);  // a private core is never the shared one
    std::vector<TDocumentHolder*> holders;
    for (int i = 0; i < CAppCore::kSlotCount; ++i) {
        ASSERT_TRUE(core.HasFreeSlot());
        TDocumentHolder* h = core.NewDocumentHolder();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(core.GetHolder(i), h);
        EXPECT_EQ(core.GetHolderUseCount(h), 1);
        holders.push_back(h);
    }
    EXPECT_FALSE(core.HasFreeSlot());
    // With all slots taken the request returns null and the core does not grow.
    EXPECT_EQ(core.NewDocumentHolder(), nullptr);

    // Every document reaches the core's shared objects; its history works on it.
    CDocument* doc = holders[3]->document;
    EXPECT_EQ(doc->GetToolState(), &core.GetToolState());
    EXPECT_EQ(doc->GetPaintContext(), &core.GetPaintContext());
    EXPECT_EQ(doc->GetSnapRuler(), &core.GetSnapRuler());
    EXPECT_EQ(doc->GetViewOptions(), &core.GetViewOptions());
    EXPECT_NE(holders[3]->undo, nullptr);
    EXPECT_NE(core.GetPaintContext().Engine(), nullptr);

    // Slot 20 is freed before slot 7, yet the next holder goes to 7: the lowest free index
    // decides, not the one that has been free longest.
    core.ReleaseDocumentHolder(holders[20]);
    core.ReleaseDocumentHolder(holders[7]);
    EXPECT_EQ(core.GetHolder(7), nullptr);
    EXPECT_EQ(core.GetHolderUseCount(holders[7]), 0);
    EXPECT_TRUE(core.HasFreeSlot());
    TDocumentHolder* again = core.NewDocumentHolder();
    EXPECT_EQ(core.GetHolder(7), again);
    EXPECT_EQ(core.GetHolder(20), nullptr);
    // Indexes just outside 0..31 give null, so callers can ask without a range check.
    EXPECT_EQ(core.GetHolder(-1), nullptr);
    EXPECT_EQ(core.GetHolder(32), nullptr);
    // The core goes with 31 documents still open.
}

TEST(AppCore, SharedHolderLivesUntilItsLastUser)
{
    CAppCore core;
    TDocumentHolder* first = core.NewDocumentHolder();
    TDocumentHolder* second = core.NewDocumentHolder();
    // Retaining returns the same holder and raises its count to 2, so it takes two releases to
    // empty slot 0.
    EXPECT_EQ(core.RetainDocumentHolder(first), first);
    EXPECT_EQ(core.GetHolderUseCount(first), 2);
    core.ReleaseDocumentHolder(first);
    EXPECT_EQ(core.GetHolderUseCount(first), 1);
    EXPECT_EQ(core.GetHolder(0), first);
    first->document->Reset(40, 30);  // still alive
    core.ReleaseDocumentHolder(first);
    EXPECT_EQ(core.GetHolder(0), nullptr);
    EXPECT_EQ(core.GetHolderUseCount(second), 1);

    // A holder in no slot (the own clipboard's) is neither shared nor released.
    TDocumentHolder* outside = core.MakeHolder();
    ASSERT_NE(outside, nullptr);
    // Sharing is refused with null, and the releases below change neither this holder nor the
    // counts of the others.
    EXPECT_EQ(core.RetainDocumentHolder(outside), nullptr);
    core.ReleaseDocumentHolder(outside);
    core.ReleaseDocumentHolder(nullptr);
    EXPECT_EQ(core.GetHolderUseCount(outside), 0);
    EXPECT_EQ(core.GetHolderUseCount(second), 1);
    outside->document->Reset(8, 8);
    // Handing the holder to the clipboard passes ownership to the core; deleting it here as well
    // would free it twice.
    core.GetOwnClipboard().holder = outside;  // deleted with the core
}

TEST(AppCore, DocumentThatCannotBeMadeLeavesTheSlotFree)
{
    CFailingCore core;
    TDocumentHolder* a = core.NewDocumentHolder();
    core.fail = true;
    EXPECT_EQ(core.NewDocumentHolder(), nullptr);
    // Both ways of making a holder go through NewDocument, so both report the failure as null.
    EXPECT_EQ(core.MakeHolder(), nullptr);
    EXPECT_EQ(core.GetHolder(1), nullptr);
    EXPECT_TRUE(core.HasFreeSlot());
    core.fail = false;
    TDocumentHolder* b = core.NewDocumentHolder();
    EXPECT_EQ(core.GetHolder(1), b);
    EXPECT_EQ(core.GetHolderUseCount(a), 1);
    // One document for each of the two holders; the two failed requests are not counted.
    EXPECT_EQ(core.made, 2);
}

TEST(AppCore, BrushForTheCurrentTool)
{
    CAppCore core;
    CPaintContext& paint = core.GetPaintContext();
    CBrushInfo chosen;
    struct Case {
        // A lambda without captures converts to this function pointer, which lets each row set up
        // the tool in its own way.
        void (*select)(TToolState&);
        // Brushes are compared by address: the stroke must use this very object, not an equal
        // copy.
        const CBrushInfo* want;
        bool dot;
    };
    const Case cases[] = {
        {[](TToolState& t) { t.SetBrush(); }, &chosen, false},
        {[](TToolState& t) { t.SetEraser(); }, &chosen, false},
        {[](TToolState& t) { t.SetDot(); }, &paint.dotBrush, true},
        {[](TToolState& t) { t.kind = TToolState::kDraw, t.drawSubKind = 3; }, &paint.patternBrush, false},
        {[](TToolState& t) { t.SetLiquify(); }, &paint.liquifyBrush, false},
        // Sub-kinds of another family do not count.
        {[](TToolState& t) { t.SetBucket(), t.drawSubKind = 2; }, &chosen, false},
    };
    for (const Case& c : cases) {
        c.select(core.GetToolState());
        // The result is true only for the dot tool. The call also stores the brush in the stroke
        // list, which the next line reads.
        EXPECT_EQ(core.UseBrushForCurrentTool(&chosen), c.dot);
        EXPECT_EQ(paint.strokeList.brush, c.want);
        EXPECT_EQ(core.SelectToolBrush(&chosen), c.dot);
    }
}

TEST(AppCore, StartupViewDefaultsAndTouchSettings)
{
    CAppCore core;
    EXPECT_FALSE(core.IsSingleTouchPaint());
    EXPECT_FALSE(core.IsMultiTouchRotate());
    core.SetSingleTouchPaint(true);
    core.SetMultiTouchRotate(true);
    EXPECT_TRUE(core.IsSingleTouchPaint());
    EXPECT_TRUE(core.IsMultiTouchRotate());

    CViewOptions& o = core.GetViewOptions();
    // These values differ from the defaults, so the checks below show that the call overwrites
    // them.
    o.wheelSwitch = true;
    o.rotationStep = 45;
    SetPerRegionRepaint(false);
    core.ApplyStartupViewDefaults();
    EXPECT_FALSE(o.rulersShown);
    EXPECT_FALSE(o.grid.visible);
    EXPECT_EQ(o.selectionDisplayMode, 3);
    EXPECT_FALSE(o.wheelSwitch);
    EXPECT_EQ(o.rotationStep, 30);
    EXPECT_TRUE(o.rightButtonEyedropper);
    EXPECT_EQ(o.zoomType, 1);
    EXPECT_EQ(o.layerFolderType, 1);
    EXPECT_TRUE(IsBrushDirtyMode());
    // The repaint mode is set through a free function, not on this core, so it has to be switched
    // back for later tests.
    SetPerRegionRepaint(false);
}

TEST(AppCore, HeapTestTriesTheLargestLayerOrSixtyFourMegabytes)
{
    CAppCore core;
    uint64_t size = 0;
    EXPECT_TRUE(core.TestHeap(nullptr, size));
    // Without a document there is no layer to measure and the minimum is tried.
    EXPECT_EQ(size, CAppCore::kHeapTestMinimum);

    TDocumentHolder* h = core.NewDocumentHolder();
    CDocument& doc = *h->document;
    doc.Reset(4352, 4352);
    CLayer* small = AppendStackLayer(doc, kLayer32bpp, 1, -1, "", 4352, 4352);
    CLayer* large = AppendStackLayer(doc, kLayer32bpp, 2, -1, "", 4352, 4352);
    ASSERT_TRUE(small && large);
    // A 32-bit tile of 128 x 128 pixels takes 64 KiB. Filled tiles count, not the layer's
    // dimensions, so this 4352-pixel layer stays below the minimum.
    small->GetTiles32().FillRect(0, 0, 1280, 1280, 0xFF102030u);   // 100 tiles, 6.25 MiB
    EXPECT_TRUE(core.TestHeap(&doc, size));
    EXPECT_EQ(size, CAppCore::kHeapTestMinimum);
    large->GetTiles32().FillRect(0, 0, 4352, 4352, 0xFF102030u);   // 34 x 34 tiles, 72.25 MiB
    ASSERT_GT(doc.GetLargestLayerBytes(), CAppCore::kHeapTestMinimum);
    EXPECT_TRUE(core.TestHeap(&doc, size));
    // The size is that of the larger layer alone, 72.25 MiB, not the 78.5 MiB of both together.
    EXPECT_EQ(size, doc.GetLargestLayerBytes());
}
