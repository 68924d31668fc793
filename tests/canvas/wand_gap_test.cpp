/*
 * Floods a region from a seed point inside a ring of dark lines whose top side has a small gap,
 * and checks that the flood treats the gap as closed. SetUp draws the ring on a 32-bit layer, sets
 * tolerance and gap width in the shared paint context and sizes the mask; the tests then flood by
 * canvas or by layer and read the mask back. The mask is shared by the calls within a test, so it
 * is cleared before a new result is judged.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "canvas_fixture.h"
#include "render/compositor.h"

using namespace koru;

namespace {

struct WandGapTest : CanvasFixture {
    CImageTile8 region;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        Build({{kLayer32bpp}}, 0);
        doc.SetCheckerBg(false);
        // A ring of dark lines from (40, 40) to (219, 179) with a 2-pixel gap in its top side.
        for (int y = 40; y < 180; ++y)
            for (int x = 40; x < 220; ++x) {
                const bool line = y < 42 || y >= 178 || x < 42 || x >= 218;
                // Columns 126 and 127 stay open in rows 40 and 41, as wide as the gap width set
                // below.
                if (line && !(y < 42 && x >= 126 && x < 128))
                    Layer(0)->GetTiles32().SetPixel(x, y, 0xFF000000u);
            }
        context.paintContext.SetWandTolerance(10);
        context.paintContext.SetWandGapWidth(2);
        ASSERT_TRUE(region.Resize(kWidth, kHeight));
    }
    void TearDown() override { doc.FreeCompositeCache(); }
    uint8_t At(int x, int y) const
    {
        uint8_t v = 0;
        region.GetPixel(&v, x, y);
        return v;
    }
};

TEST_F(WandGapTest, CanvasReferenceClosesTheGapAndKeepsOutOfTheSelection)
{
    ASSERT_TRUE(controller.WandFloodCanvasGap(100, 100, region, false));
    EXPECT_EQ(At(100, 100), 255);
    EXPECT_EQ(At(126, 40), 255);  // the plug
    EXPECT_EQ(At(10, 10), 0);

    // Selected pixels are walls: a click outside the selection never enters it.
    doc.GetCurrentSelection()->GetMask().FillRect(80, 80, 40, 40, 255);
    region.Clear();
    ASSERT_TRUE(controller.WandFloodCanvasGap(60, 60, region, true));
    EXPECT_EQ(At(60, 60), 255);
    EXPECT_EQ(At(100, 100), 0);
    EXPECT_EQ(At(80, 80), 0);
    // The flood goes round the selected square, which covers 80 to 119 both ways, and reaches the
    // far side.
    EXPECT_EQ(At(150, 150), 255);
    region.Clear();
    ASSERT_TRUE(controller.WandFloodCanvasGap(60, 60, region, false));
    EXPECT_EQ(At(100, 100), 255);

    // Gap closing off, or a seed outside: nothing.
    region.Clear();
    context.paintContext.SetWandGapWidth(0);
    EXPECT_FALSE(controller.WandFloodCanvasGap(100, 100, region, false));
    context.paintContext.SetWandGapWidth(2);
    // kWidth is one past the last column. Refused calls must also leave the cleared mask without
    // tiles.
    EXPECT_FALSE(controller.WandFloodCanvasGap(kWidth, 100, region, false));
    EXPECT_FALSE(region.HasTiles());
}

TEST_F(WandGapTest, LayerReferenceWorksInLayerCoordinatesAndCutsToTheClip)
{
    const TRect clip(0, 0, 150, 150);
    ASSERT_TRUE(controller.WandFloodLayerGap(100, 100, Layer(0), &clip, region));
    // The left line fills columns 40 and 41, so the region starts at 42 and the clip ends it at
    // 149: 108 wide. Its top is 40, not 42, because the plugged gap belongs to it: rows 40 to 149
    // are 110.
    EXPECT_EQ(region.GetContentRect(), TRect(42, 40, 108, 110));
    EXPECT_EQ(At(10, 10), 0);

    region.Clear();
    // A 16-bit layer is refused, and so is a null one.
    Build({{kLayer16bpp}}, 0);
    EXPECT_FALSE(controller.WandFloodLayerGap(100, 100, Layer(0), nullptr, region));
    EXPECT_FALSE(controller.WandFloodLayerGap(100, 100, nullptr, nullptr, region));
    EXPECT_FALSE(region.HasTiles());
}

}  // namespace
