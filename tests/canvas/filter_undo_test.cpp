// The undo and refresh steps around a filter's pixel work: what they record, what they refresh, and that the
// filter is undone byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "canvas_fixture.h"
#include "tests/canvas/doc_compare.h"

namespace {

struct FilterUndoTest : CanvasFixture {
    // Stands in for a filter: every pixel of the layer's image inside the selection (everywhere without
    // one) gets a new pattern.
    void RunFakeFilter(CLayer& layer, int seed)
    {
        const CSelection* selection = doc.GetCurrentSelection();
        // A null mask means no limit, either because there is no selection or because GetLimitMask
        // returns none.
        const koru::CImageTile8* mask = selection ? selection->GetLimitMask() : nullptr;
        WithKindImage(layer, [&](auto& image) {
            using V = typename std::decay_t<decltype(image)>::Value;
            for (int y = 0; y < image.Height(); ++y)
                for (int x = 0; x < image.Width(); ++x) {
                    // The selection mask lies in canvas pixels and the loop runs in layer pixels,
                    // so the layer offset is added before the lookup: with offset (10, -8), layer
                    // pixel (130, 138) reads mask pixel (140, 130).
                    const int cx = x + layer.GetOffsetX(), cy = y + layer.GetOffsetY();
                    if (!mask || TilePixel(*mask, cx, cy) != 0)
                        image.SetPixel(x, y, V(PatternValue(layer.GetKind(), x, y, seed)));
                }
        });
    }
};

TEST_F(FilterUndoTest, OneLayerFilterIsUndoneByteForByte)
{
    // selection: 0 none, 1 a rectangle, 2 a selection whose mask holds nothing.
    struct Case {
        int kind;
        int selection;
        TRect recorded;  // in layer pixels
    };
    const TRect whole(0, 0, kWidth, kHeight);
    // The recorded area is wider than the selection. Canvas (140, 130, 30, 20) is recorded as the
    // block (128, 128, 128, 64), which less the offset (10, -8) is (118, 136, 128, 64) in layer
    // pixels.
    const Case cases[] = {
        {kLayer32bpp, 0, whole},  {kLayer32bpp, 1, TRect(118, 136, 128, 64)}, {kLayer32bpp, 2, whole},
        {kLayer64bpp, 1, TRect(118, 136, 128, 64)}, {kLayer8bpp, 2, whole}, {kLayer1bpp, 0, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", selection " << c.selection);
        // The undo list outlives the rebuilt document, so it is emptied for each case; the step
        // count of 1 below depends on it.
        undo.Clear();
        Build({{c.kind}, {kLayer32bpp}}, 0);
        Layer(0)->SetOffset(10, -8);
        FillPattern(*Layer(0), 1);
        if (c.selection == 1)
            FillSelection(TRect(140, 130, 30, 20), 255);
        // A selection object exists but selects no pixel. It must count as no limit, so the whole
        // layer is recorded and filtered.
        if (c.selection == 2)
            FillSelection(TRect(0, 0, 0, 0), 0);
        const TDocState before = Capture(doc);

        controller.RecordCurrentLayerFilterUndo("Filter (Cloud)");
        RunFakeFilter(*Layer(0), 2);
        controller.RefreshCurrentLayerAfterFilter();

        ASSERT_EQ(undo.GetStepCount(), 1);
        const TUndoRecord& step = undo.UndoSide(undo.GetPosition() - 1);
        EXPECT_EQ(step.caption, "Filter (Cloud)");
        EXPECT_EQ(step.rect, c.recorded);
        ASSERT_FALSE(view.repaints.empty());
        // Repaints are in canvas pixels, so the recorded layer rectangle is moved by the layer
        // offset.
        EXPECT_EQ(view.repaints.back(), c.recorded.Translated(10, -8));
        EXPECT_TRUE(doc.IsModified());
        // Without this check the comparison after Undo would also pass for a filter that changed
        // nothing.
        EXPECT_FALSE(SameDocument(before, Capture(doc)));

        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
    }
}

TEST_F(FilterUndoTest, PendingLiquifyIsCommittedBeforeTheFilterStep)
{
    using TRecord = void (*)(CToolController&);
    // Lambdas without captures convert to plain function pointers, so the single-layer and the
    // layer-list call run through the same checks.
    const TRecord records[] = {
        [](CToolController& c) { c.RecordCurrentLayerFilterUndo("Filter (Sand)"); },
        [](CToolController& c) { c.RecordFilterUndo({0, 1}, "Filter (Sand)"); },
    };
    for (TRecord record : records) {
        undo.Clear();
        Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 1);
        Layer(0)->UpdateBoundsCache();
        // One pixel in the work buffer gives the pending liquify something to commit.
        doc.GetStrokeBuffers().work64a.SetPixel(20, 20, uint64_t(2) << 16);
        doc.SetLiquifyPending(true);
        record(controller);
        ASSERT_EQ(undo.GetStepCount(), 2);
        // The liquify must be the older of the two steps, so that the first Undo takes back only
        // the filter.
        EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 2).caption, "Liquify Done");
        EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 1).caption, "Filter (Sand)");
        EXPECT_FALSE(doc.GetStrokeBuffers().work64a.IsNotEmpty());
    }
}

TEST_F(FilterUndoTest, LayerListFilterIsUndoneAndRefreshedByTarget)
{
    Build({{kLayer32bpp}, {kLayer8bpp, 0, -1, "M"}, {kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1);
    FillPattern(*Layer(1), 1);
    FillMaskPattern(*Layer(1), 1);
    Layer(1)->SetMaskEditTarget(1);
    // The refresh chooses between pixels and mask by this state, so the test is pointless if the
    // mask is not the target.
    ASSERT_TRUE(Layer(1)->IsEditingMask());
    const TDocState before = Capture(doc);

    controller.RecordFilterUndo({0, 1}, "Filter (Gauss)");
    RunFakeFilter(*Layer(0), 5);
    FillMaskPattern(*Layer(1), 5);
    // Reset comes right before the refresh so that the steps searched below stem from
    // RefreshFilteredLayers alone. Their order is not checked.
    view.Reset();
    controller.RefreshFilteredLayers({0, 1});
    // Layer 0's pixels: the whole-layer refresh; layer 1's mask: the mask over its whole size.
    EXPECT_NE(std::find(view.steps.begin(), view.steps.end(), CDocumentView::TRefreshStep::kRefreshAll),
              view.steps.end());
    EXPECT_NE(std::find(view.steps.begin(), view.steps.end(), CDocumentView::TRefreshStep::kMaskRefreshRect),
              view.steps.end());
    EXPECT_TRUE(Layer(1)->IsChanged());
    ASSERT_EQ(undo.GetStepCount(), 1);
    // A single Undo must restore both the pixels of layer 0 and the mask of layer 1, since the
    // list is recorded as one step.
    controller.Undo();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

}  // namespace
