// The view's change notifications: the order of their steps, and what reaches the document and the screen.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "canvas_fixture.h"
#include "document/layer_mask.h"
#include "tests/canvas/doc_compare.h"

namespace {

using doc_compare_detail::CaptureImage;
using doc_compare_detail::CompareImages;

using TNotifyStep = CDocumentView::TRefreshStep;

struct LayerNotifyTest : CanvasFixture {
    // Layer 0: 32-bit at offset (20, 10) with a mask at offset (5, 7); layer 1 inside folder 2.
    void BuildNotifyStack()
    {
        Build({{kLayer32bpp, 1, -1, "M"}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}}, 0);
        // The two offsets differ on purpose, so a rectangle placed by the wrong one gives wrong
        // coordinates.
        Layer(0)->SetOffset(20, 10);
        Layer(0)->GetMask()->SetOffset(5, 7);
        FillPattern(*Layer(0), 1, TRect(0, 0, 64, 64));
        // Order matters from here: the backup is taken after the fill so that it matches the
        // layer, and the marks and the view's record are wiped last, so that whatever a test finds
        // afterwards came from its own notification.
        doc.BackupCurrentLayer();
        doc.ClearModified();
        doc.ClearLayerChangeMarks();
        view.Reset();
    }
};

TEST_F(LayerNotifyTest, EachNotificationRunsItsStepsInOrder)
{
    struct Case {
        const char* name;
        // Every case receives both the layer and the selection, and uses the one its notification
        // is about.
        std::function<void(CDocumentView&, CLayer*, CSelection*)> call;
        std::vector<TNotifyStep> steps;
    };
    // Lambdas below hold this by reference, so it must outlive the table.
    const TRect r(3, 4, 50, 40);
    // In every row derived images are refreshed or cleared before any cache is invalidated, and
    // the repaint comes last, so the screen is not drawn from stale data. Layer and mask rows mark
    // the document modified and touch the layer; selection rows do neither.
    const Case cases[] = {
        {"UpdateLayer",
         [](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayer(l); },
         {TNotifyStep::kClearThumbnails, TNotifyStep::kRefreshAll, TNotifyStep::kBackupLayer,
          TNotifyStep::kInvalidateCaches, TNotifyStep::kSetModified, TNotifyStep::kTouchLayer, TNotifyStep::kRepaint}},
        {"UpdateLayer without backup",
         [](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayer(l, false); },
         {TNotifyStep::kClearThumbnails, TNotifyStep::kRefreshAll, TNotifyStep::kInvalidateCaches,
          TNotifyStep::kSetModified, TNotifyStep::kTouchLayer, TNotifyStep::kRepaint}},
        {"UpdateLayerRect",
         [&](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayerRect(l, r); },
         {TNotifyStep::kRefreshRect, TNotifyStep::kSyncBackupRect, TNotifyStep::kInvalidateRect,
          TNotifyStep::kSetModified, TNotifyStep::kTouchLayer, TNotifyStep::kRepaint}},
        {"UpdateLayerCleared",
         [](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayerCleared(l); },
         {TNotifyStep::kClearDerived, TNotifyStep::kBackupLayer, TNotifyStep::kInvalidateCaches,
          TNotifyStep::kSetModified, TNotifyStep::kTouchLayer, TNotifyStep::kRepaint}},
        {"UpdateLayerAndMaskCleared",
         [](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayerAndMaskCleared(l); },
         {TNotifyStep::kRefreshAll, TNotifyStep::kReloadMaskBackup, TNotifyStep::kClearDerived,
          TNotifyStep::kBackupLayer, TNotifyStep::kInvalidateCaches, TNotifyStep::kSetModified,
          TNotifyStep::kTouchLayer, TNotifyStep::kRepaint}},
        {"UpdateLayerMaskRect",
         [&](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayerMaskRect(l, r); },
         {TNotifyStep::kMaskRefreshRect, TNotifyStep::kInvalidateRect, TNotifyStep::kSetModified,
          TNotifyStep::kTouchLayer, TNotifyStep::kSyncMaskBackupRect, TNotifyStep::kRepaint}},
        {"UpdateLayerMask",
         [](CDocumentView& v, CLayer* l, CSelection*) { v.UpdateLayerMask(l); },
         {TNotifyStep::kMaskRefreshRect, TNotifyStep::kInvalidateRect, TNotifyStep::kSetModified,
          TNotifyStep::kTouchLayer, TNotifyStep::kSyncMaskBackupRect, TNotifyStep::kRepaint}},
        {"UpdateSelectionRect",
         [&](CDocumentView& v, CLayer*, CSelection* s) { v.UpdateSelectionRect(s, r); },
         {TNotifyStep::kOptimizeSelection, TNotifyStep::kSelectionRefreshRect, TNotifyStep::kSyncSelectionRect,
          TNotifyStep::kInvalidateCaches, TNotifyStep::kRepaint}},
        {"UpdateSelection",
         [](CDocumentView& v, CLayer*, CSelection* s) { v.UpdateSelection(s); },
         {TNotifyStep::kOptimizeSelection, TNotifyStep::kSelectionRefreshRect, TNotifyStep::kSyncSelectionRect,
          TNotifyStep::kInvalidateCaches, TNotifyStep::kRepaint}},
        {"UpdateSelectionCleared",
         [](CDocumentView& v, CLayer*, CSelection* s) { v.UpdateSelectionCleared(s); },
         {TNotifyStep::kSelectionEmpty, TNotifyStep::kReloadSelection, TNotifyStep::kInvalidateCaches,
          TNotifyStep::kRepaint}},
        {"UpdateSelectionAll",
         [](CDocumentView& v, CLayer*, CSelection* s) { v.UpdateSelectionAll(s); },
         {TNotifyStep::kSelectionFull, TNotifyStep::kReloadSelection, TNotifyStep::kInvalidateCaches,
          TNotifyStep::kRepaint}},
        {"UpdateSelectionMoved",
         [&](CDocumentView& v, CLayer*, CSelection* s) { v.UpdateSelectionMoved(s, r); },
         {TNotifyStep::kOptimizeSelection, TNotifyStep::kSelectionRebuildRect, TNotifyStep::kReloadSelection,
          TNotifyStep::kInvalidateCaches, TNotifyStep::kRepaint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also empties view.steps, so each case is compared with its own steps only.
        BuildNotifyStack();
        // Layer 0 has a mask, which the mask notifications need: on a layer without one they run
        // no step at all.
        c.call(view, Layer(0), doc.GetCurrentSelection());
        EXPECT_EQ(view.steps, c.steps);
    }
}

TEST_F(LayerNotifyTest, LayerRectIsRepaintedAtTheLayerOffsetAndBackedUp)
{
    BuildNotifyStack();
    // The backup still holds pattern 1, so it can match the layer later only if the notification
    // copied it.
    FillPattern(*Layer(0), 2, TRect(0, 0, 64, 64));
    view.UpdateLayerRect(Layer(0), TRect(3, 4, 50, 40));
    // The rectangle moved by the layer's offset: 3 + 20 = 23 and 4 + 10 = 14, with the size
    // unchanged.
    const TRect canvas(23, 14, 50, 40);
    ASSERT_EQ(view.invalidations.size(), 1u);
    EXPECT_EQ(view.invalidations[0], canvas);
    ASSERT_EQ(view.repaints.size(), 1u);
    EXPECT_EQ(view.repaints[0], canvas);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Layer(0)->IsChanged());
    // The backup follows the layer over the rectangle's tiles.
    EXPECT_EQ(CompareImages(CaptureImage(doc.GetBackup32()), CaptureImage(Layer(0)->GetTiles32())), "");

    // The mask's own offset places its rectangle.
    view.Reset();
    view.UpdateLayerMaskRect(Layer(0), TRect(1, 2, 8, 9));
    ASSERT_EQ(view.invalidations.size(), 1u);
    // 1 + 5 = 6 and 2 + 7 = 9; the layer's offset (20, 10) is not added.
    EXPECT_EQ(view.invalidations[0], TRect(6, 9, 8, 9));
}

TEST_F(LayerNotifyTest, EmptyRectangleStillMarksAndMasklessLayerChangesNothing)
{
    BuildNotifyStack();
    // An empty rectangle leaves nothing to draw, but the change still counts: the document, the
    // layer and the folder around it are marked, while unrelated layers are not.
    view.UpdateLayerRect(Layer(1), TRect(5, 5, 0, 0));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Layer(1)->IsChanged());
    EXPECT_TRUE(Layer(2)->IsChanged());  // its folder
    EXPECT_FALSE(Layer(0)->IsChanged());
    EXPECT_TRUE(view.repaints.empty());
    EXPECT_TRUE(view.invalidations.empty());

    // Built again to drop the marks just made, or the checks for an unchanged document below would
    // fail.
    BuildNotifyStack();
    view.UpdateLayerMaskRect(Layer(1), TRect(0, 0, 10, 10));
    view.UpdateLayerMask(Layer(1));
    // Layer 1 has no mask, so both calls return before the first step and don't even mark the
    // document.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(Layer(1)->IsChanged());
    EXPECT_TRUE(view.steps.empty());
}

TEST_F(LayerNotifyTest, BackupStepsFollowTheirFlag)
{
    BuildNotifyStack();
    const TImageState before = CaptureImage(doc.GetBackup32());
    FillPattern(*Layer(0), 3, TRect(0, 0, 64, 64));
    // Passing false leaves the backup at the old pattern, which the next full update then replaces
    // with the layer's present pixels.
    view.UpdateLayer(Layer(0), false);
    EXPECT_EQ(CompareImages(CaptureImage(doc.GetBackup32()), before), "");
    view.UpdateLayer(Layer(0));
    EXPECT_EQ(CompareImages(CaptureImage(doc.GetBackup32()), CaptureImage(Layer(0)->GetTiles32())), "");

    // A change of another layer leaves the current layer's backup alone.
    doc.SetCurrentLayer(1);
    // The backup now belongs to layer 1. Copying layer 0 into it on the notification below would
    // mix the pixels of two layers.
    doc.BackupCurrentLayer();
    const TImageState backup1 = CaptureImage(doc.GetBackup32());
    FillPattern(*Layer(0), 4, TRect(0, 0, 64, 64));
    view.UpdateLayerRect(Layer(0), TRect(0, 0, 64, 64));
    EXPECT_EQ(CompareImages(CaptureImage(doc.GetBackup32()), backup1), "");
}

TEST_F(LayerNotifyTest, SelectionNotificationsKeepTheSelectionCopy)
{
    BuildNotifyStack();
    CSelection* selection = doc.GetCurrentSelection();
    ASSERT_NE(selection, nullptr);
    // Brings the copy in line with the selection before the first change, so that a later match
    // depends on the notification alone.
    doc.ReloadCurrentSelection();
    FillSelection(TRect(10, 10, 20, 20), 200);
    view.UpdateSelectionRect(selection, TRect(10, 10, 20, 20));
    EXPECT_EQ(CompareImages(CaptureImage(doc.GetSelectionBackup()), CaptureImage(selection->GetMask())), "");
    // The point lies well inside the selected square, so scaling down mixes in no unselected
    // pixels and the value stays 200.
    EXPECT_EQ(TilePixel(*selection->GetPyramid().GetLevel(1), 10, 10), 200);

    // The whole-mask form reaches a change outside the last rectangle.
    FillSelection(TRect(200, 150, 30, 30), 255);
    // Takes no rectangle, so it has to find the new area by itself; reusing the earlier one would
    // leave the copy without it.
    view.UpdateSelection(selection);
    EXPECT_EQ(CompareImages(CaptureImage(doc.GetSelectionBackup()), CaptureImage(selection->GetMask())), "");

    view.UpdateSelectionAll(selection);
    // No selection made here covers (0, 0), so the 255 comes from the notification and not from
    // pixels the test wrote.
    EXPECT_EQ(TilePixel(*selection->GetPyramid().GetLevel(1), 0, 0), 255);
    view.UpdateSelectionCleared(selection);
    EXPECT_EQ(TilePixel(*selection->GetPyramid().GetLevel(1), 110, 80), 0);
}

}  // namespace
