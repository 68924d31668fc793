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

struct UndoApplyTest : CanvasFixture {
    // Runs push, then change; undo must give the state before, redo the state after, both with mask.
    void RoundTrip(const std::function<void()>& push, const std::function<void()>& change, int mask)
    {
        const TDocState before = Capture(doc);
        push();
        change();
        const TDocState after = Capture(doc);
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
        EXPECT_EQ(controller.Redo(), mask);
        EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after the second undo";
    }
};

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
        controller.Redo();
        EXPECT_EQ(view.renderCacheInvalidations, 0);
        ASSERT_FALSE(view.repaints.empty());
        EXPECT_EQ(view.repaints.back().x, 0);
        EXPECT_EQ(view.repaints.back().w, 256);
        controller.Undo();
    }
}

}  // namespace
