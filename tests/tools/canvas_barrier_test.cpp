#include <gtest/gtest.h>

#include <cstdint>

#include "core/image/colour_difference.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "render/compositor.h"
#include "tests/document/layer_stack.h"
#include "tools/base/selection.h"
#include "tools/canvas_barrier.h"

using namespace koru;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct CanvasBarrierTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    CLayer* layer = nullptr;

    void SetUp() override { InstallCompositor(); }
    void TearDown() override { doc.FreeCompositeCache(); }

    // A white canvas with one 32-bit layer: a box of dark lines from (20, 20) to (200, 150) whose right
    // side is a shade lighter, and a black dot at (dotX, dotY).
    void Build(int w, int h, int dotX, int dotY)
    {
        doc.Reset(w, h);
        doc.SetCheckerBg(false);
        doc.SetBgColor(kWhite);
        layer = AppendStackLayer(doc, kLayer32bpp, 1, -1, "", w, h);
        ASSERT_NE(layer, nullptr);
        doc.SetCurrentLayer(0);
        for (int x = 20; x <= 200; ++x) {
            layer->GetTiles32().SetPixel(x, 20, 0xFF101010u);
            layer->GetTiles32().SetPixel(x, 150, 0xFF101010u);
        }
        for (int y = 20; y <= 150; ++y) {
            layer->GetTiles32().SetPixel(20, y, 0xFF101010u);
            layer->GetTiles32().SetPixel(200, y, 0xFF121212u);
        }
        layer->GetTiles32().SetPixel(dotX, dotY, 0xFF000000u);
    }
    // 255 where the merged pixel (the layer over white) differs from the seed's colour.
    uint8_t Expected(int x, int y, uint32_t seed, int t) const
    {
        uint32_t p = 0;
        layer->GetTiles32().GetPixel(&p, x, y);
        return IsColorDifferent(p ? p : kWhite, seed, t) ? 255 : 0;
    }
    static uint8_t At(const CImageTile8& m, int x, int y)
    {
        uint8_t v = 0;
        m.GetPixel(&v, x, y);
        return v;
    }
};

// Only the tiles within one tile of what a plain flood reaches are composited; the rest stay open.
TEST_F(CanvasBarrierTest, BucketBarrierIsBuiltNearThePlainFlood)
{
    Build(900, 300, 800, 250);
    CImageTile8 barrier;
    ASSERT_TRUE(barrier.Resize(900, 300));
    for (const auto& c : {std::pair<int, int>{100, 100}, {200, 80}}) {
        for (int t : {1, 10}) {
            ASSERT_TRUE(BuildCanvasBarrier(doc, barrier, c.first, c.second, t));
            uint32_t seed = 0;
            layer->GetTiles32().GetPixel(&seed, c.first, c.second);
            seed = seed ? seed : kWhite;
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 900; ++x)
                    ASSERT_EQ(At(barrier, x, y), x < 384 ? Expected(x, y, seed, t) : 0)
                        << x << "," << y << " seed " << c.first << "," << c.second << " t " << t;
        }
    }
    // The right side joins the dark lines at tolerance 10.
    ASSERT_TRUE(BuildCanvasBarrier(doc, barrier, 20, 20, 10));
    EXPECT_EQ(At(barrier, 200, 80), 0);
    EXPECT_EQ(At(barrier, 100, 100), 255);
}

// A plain flood that reaches the cap of 2048 x 2048 pixels makes the barrier cover the whole canvas.
TEST_F(CanvasBarrierTest, CappedPreFloodCompositesTheWholeCanvas)
{
    Build(2100, 2600, 2000, 2500);
    CImageTile8 barrier;
    ASSERT_TRUE(barrier.Resize(2100, 2600));
    ASSERT_TRUE(BuildCanvasBarrier(doc, barrier, 5, 5, 1));
    EXPECT_EQ(At(barrier, 2000, 2500), 255);
    EXPECT_EQ(At(barrier, 20, 80), 255);
    EXPECT_EQ(At(barrier, 1000, 1000), 0);
}

TEST_F(CanvasBarrierTest, WandBarrierCoversTheCanvasAndAddsTheSelection)
{
    Build(900, 300, 800, 250);
    CImageTile8& selection = doc.GetCurrentSelection()->GetMask();
    selection.FillRect(50, 50, 30, 30, 255);
    selection.FillRect(300, 10, 5, 5, 100);
    CImageTile8 barrier;
    ASSERT_TRUE(barrier.Resize(900, 300));
    for (bool add : {false, true}) {
        ASSERT_TRUE(BuildCanvasBarrierForWand(doc, barrier, 100, 100, 1, add));
        EXPECT_EQ(At(barrier, 800, 250), 255);
        EXPECT_EQ(At(barrier, 20, 30), 255);
        EXPECT_EQ(At(barrier, 60, 60), add ? 255 : 0);
        EXPECT_EQ(At(barrier, 301, 11), add ? 100 : 0);
        EXPECT_EQ(At(barrier, 500, 200), 0);
    }
}

TEST_F(CanvasBarrierTest, RefusesSeedsOutsideAndBarriersOfAnotherSize)
{
    Build(300, 200, 250, 190);
    CImageTile8 barrier, small;
    ASSERT_TRUE(barrier.Resize(300, 200));
    ASSERT_TRUE(small.Resize(299, 200));
    EXPECT_FALSE(BuildCanvasBarrier(doc, barrier, -1, 10, 1));
    EXPECT_FALSE(BuildCanvasBarrier(doc, barrier, 10, 200, 1));
    EXPECT_FALSE(BuildCanvasBarrierForWand(doc, barrier, 300, 10, 1, false));
    EXPECT_FALSE(BuildCanvasBarrier(doc, small, 10, 10, 1));
    EXPECT_FALSE(barrier.IsNotEmpty());
}

}  // namespace
