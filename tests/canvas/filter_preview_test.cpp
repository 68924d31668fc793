// The filter preview's capture: the pyramid level of the zoom, the rectangles in level pixels, and which
// copies an entry gets.

#include <gtest/gtest.h>

#include <cmath>

#include "canvas_fixture.h"
#include "core/tile/filter_area.h"
#include "filters/base/filter_preview.h"
#include "tests/canvas/doc_compare.h"

namespace {

// Checks which pixels the filter preview copies for a given zoom, visible rectangle and offset,
// and which slot of an entry receives them. The zoom picks a pyramid level; the visible rectangle,
// moved by the layer or mask offset and scaled to that level, is widened and then copied. The
// preview is reached through the view and follows its zoom and visible rectangle, so a test sets
// these before it asks for a rectangle or captures, and reads the entries afterwards.
struct FilterPreviewTest : CanvasFixture {
    CFilterPreview& Preview() { return view.GetFilterPreview(); }
    // FillPattern writes the full-size image, so RefreshAll has to follow it to bring the pattern
    // into the reduced levels that the copies are compared with. Layers without pixels, such as
    // vector ones, are only refreshed.
    void BuildFilled(const std::vector<TCanvasLayerSpec>& stack, int current, int width = 1000, int height = 800)
    {
        Build(stack, current, width, height);
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            if (Layer(i)->IsPixelLayer())
                FillPattern(*Layer(i), 3);
            Layer(i)->RefreshAll();
        }
    }
};

TEST_F(FilterPreviewTest, LevelScaleAndRectangleFollowTheZoom)
{
    struct Case {
        double zoom;
        double scale;
        TRect rect;  // visible (100, 50, 800, 600), layer offset (10, 20)
    };
    // The visible area in layer pixels is (90, 30, 800, 600). It is scaled with fractions dropped,
    // and the size then gains 128 times the scale to the right and below. At 0.25 that gives x
    // 22.5 -> 22, y 7.5 -> 7, width 200 + 32 and height 150 + 32; at 1/64 it gives 12 + 2 by 9 +
    // 2.
    const Case cases[] = {
        {1.0, 1.0, TRect(90, 30, 928, 728)},
        {0.6, 1.0, TRect(90, 30, 928, 728)},
        {0.5, 0.5, TRect(45, 15, 464, 364)},  // 0.5 is not above 0.5: level 1
        {0.3, 0.5, TRect(45, 15, 464, 364)},
        {0.25, 0.25, TRect(22, 7, 232, 182)},
        {1.0 / 64, 1.0 / 64, TRect(1, 0, 14, 11)},
    };
    Build({{kLayer32bpp}}, 0);
    Layer(0)->SetOffset(10, 20);
    view.visibleRect = TRect(100, 50, 800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        // Nothing is captured in this test: the level has to follow the view's current zoom by
        // itself.
        view.GetTransform().SetZoom(c.zoom);
        TRect r;
        Preview().GetLevelRect(r, Layer(0), CFilterPreview::kOffsetEdit);
        // Exact comparison of doubles works here because the expected scales are powers of two.
        EXPECT_EQ(Preview().GetScale(), c.scale);
        EXPECT_EQ(r, c.rect);
        int ox = 0, oy = 0;
        Preview().GetOffsets(ox, oy);
        // The scaled offset is cut to an integer, so at 1/64 both 10 and 20 become 0.
        EXPECT_EQ(ox, int(10 * c.scale));
        EXPECT_EQ(oy, int(20 * c.scale));
    }
}

TEST_F(FilterPreviewTest, CopyHoldsTheGrownRectangleOfTheLevelOnly)
{
    BuildFilled({{kLayer32bpp}}, 0, 2000, 1600);
    Layer(0)->SetOffset(10, 20);
    view.visibleRect = TRect(100, 50, 800, 600);
    view.GetTransform().SetZoom(0.3);
    Preview().CaptureCurrentLayer(32);
    ASSERT_EQ(Preview().GetCount(), 1);
    const TFilterPreviewEntry* e = Preview().EntryAt(0);
    ASSERT_TRUE(e->image32);
    const koru::CImageTile32& level = *Layer(0)->GetPyramid32().GetLevel(1);
    EXPECT_EQ(e->image32->Width(), level.Width());
    EXPECT_EQ(e->image32->Height(), level.Height());
    // (45, 15, 464, 364) grown by 32: (13, -17, 528, 428), columns 13 .. 540 and rows 0 .. 410.
    EXPECT_EQ(TilePixel(*e->image32, 13, 0), TilePixel(level, 13, 0));
    EXPECT_EQ(TilePixel(*e->image32, 540, 410), TilePixel(level, 540, 410));
    // The level has a non-zero pixel just left of the rectangle, so the 0 expected in the copy
    // shows that the copy stops at column 13, not that the source was empty there.
    EXPECT_NE(TilePixel(level, 12, 0), 0u);
    EXPECT_EQ(TilePixel(*e->image32, 12, 0), 0u);
    EXPECT_EQ(TilePixel(*e->image32, 541, 410), 0u);
    EXPECT_EQ(TilePixel(*e->image32, 540, 411), 0u);
    // Column 540 and row 410 lie in tile column 4 and tile row 3. Tiles wholly outside the
    // rectangle must stay unallocated, not merely be zero.
    EXPECT_NE(e->image32->GetTile(4, 3), nullptr);
    EXPECT_EQ(e->image32->GetTile(5, 0), nullptr);
    EXPECT_EQ(e->image32->GetTile(0, 4), nullptr);
}

// Every pixel of the grown rectangle is the level's, every other pixel 0, whether its tile was copied
// whole or blitted at the rectangle's edge.
TEST_F(FilterPreviewTest, CopyMatchesTheLevelPixelForPixelForEachKind)
{
    // The 1-bit layer is checked against image8, since its copy from a reduced level goes to the
    // 8-bit slot.
    for (int kind : {kLayer64bpp, kLayer32bpp, kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        BuildFilled({{kind}}, 0, 2000, 1600);
        view.visibleRect = TRect(100, 50, 800, 600);
        view.GetTransform().SetZoom(0.3);
        Preview().CaptureCurrentLayer(32);
        const TFilterPreviewEntry* e = Preview().EntryAt(0);
        ASSERT_NE(e, nullptr);
        // Level 1: (50, 25, 464, 364) grown by 32, cut at the top.
        const TRect rect(18, 0, 528, 421);
        auto check = [&](const auto& copy, const auto& level) {
            int wrong = 0;
            for (int y = 0; y < 500; ++y)
                for (int x = 0; x < 600; ++x) {
                    // No lower bound on y is needed because the rectangle starts at row 0. The
                    // scanned 600 x 500 area reaches past its right end at 546 and its bottom at
                    // 421, so pixels outside are tested too.
                    const bool inside = x >= rect.x && x < rect.x + rect.w && y < rect.h;
                    wrong += TilePixel(copy, x, y) != (inside ? TilePixel(level, x, y) : 0);
                }
            // Mismatches are counted and reported once; an expectation per pixel could print up to
            // 300,000 failures.
            EXPECT_EQ(wrong, 0);
        };
        if (kind == kLayer64bpp)
            check(*e->image64, *Layer(0)->GetPyramid64().GetLevel(1));
        else if (kind == kLayer32bpp)
            check(*e->image32, *Layer(0)->GetPyramid32().GetLevel(1));
        else if (kind == kLayer8bpp)
            check(*e->image8, *Layer(0)->GetPyramid8().GetLevel(1));
        else
            check(*e->image8, *Layer(0)->GetPyramid1().GetLevel(1));
    }
}

TEST_F(FilterPreviewTest, EntriesTakeTheCopyOfTheirEditTargetAndKind)
{
    // 0 1-bit, 1 32-bit with its mask edited, 2 16-bit, 3 vector.
    BuildFilled({{kLayer1bpp}, {kLayer32bpp, 2, -1, "M"}, {kLayer16bpp}, {kLayerVector}}, 0);
    Layer(1)->GetMask()->SetOffset(-4, 6);
    Layer(1)->SetMaskEditTarget(1);
    view.visibleRect = TRect(0, 0, 1000, 800);
    struct Case {
        double zoom;
        bool bits;   // the 1-bit layer's copy in the 1-bit slot (else in the 8-bit slot)
    };
    for (const Case c : {Case{1.0, true}, Case{0.3, false}}) {
        SCOPED_TRACE(c.zoom);
        view.GetTransform().SetZoom(c.zoom);
        // The second pass captures again without a Deactivate between, and the count must still be
        // 4: a capture replaces the earlier entries.
        Preview().Capture({0, 1, 2, 3}, 32);
        ASSERT_EQ(Preview().GetCount(), 4);
        const TFilterPreviewEntry* bits = Preview().EntryAt(0);
        EXPECT_EQ(bool(bits->image1), c.bits);
        EXPECT_EQ(bool(bits->image8), !c.bits);
        EXPECT_FALSE(bits->image32 || bits->mask16);
        const TFilterPreviewEntry* masked = Preview().EntryAt(1);
        // With the mask as edit target the entry holds the mask alone, not the layer's pixels as
        // well.
        EXPECT_FALSE(masked->image32);
        ASSERT_TRUE(masked->mask16);
        // Layers of these two kinds still get an entry, so entry positions keep matching the
        // captured list even though there is nothing to copy.
        EXPECT_FALSE(Preview().EntryAt(2)->HasCopy());
        EXPECT_FALSE(Preview().EntryAt(3)->HasCopy());
    }
    // GetLayerIndex goes from entry to layer and FindLayer from layer to entry. Both answer -1
    // when there is no match, and here the numbers agree because layers 0 to 3 were captured in
    // order.
    EXPECT_EQ(Preview().GetLayerIndex(-1), -1);
    EXPECT_EQ(Preview().GetLayerIndex(4), -1);
    EXPECT_EQ(Preview().GetLayerIndex(3), 3);
    EXPECT_EQ(Preview().FindLayer(2), 2);
    EXPECT_EQ(Preview().FindLayer(7), -1);
    Preview().Deactivate();
    EXPECT_FALSE(Preview().IsActive());
    EXPECT_EQ(Preview().GetCount(), 0);
}

TEST_F(FilterPreviewTest, MaskCopyIsTakenAtTheMaskOffset)
{
    BuildFilled({{kLayer32bpp, 1, -1, "M"}}, 0);
    FillMaskPattern(*Layer(0), 4);
    // The mask pattern is written after BuildFilled has refreshed the layer, so the mask's reduced
    // levels must be rebuilt separately.
    Layer(0)->GetMask()->RebuildMipmaps();
    Layer(0)->GetMask()->SetOffset(300, 0);
    Layer(0)->SetMaskEditTarget(1);
    view.visibleRect = TRect(400, 0, 100, 100);
    view.GetTransform().SetZoom(1.0);
    Preview().CaptureCurrentLayer(0);
    const TFilterPreviewEntry* e = Preview().EntryAt(0);
    ASSERT_TRUE(e && e->mask16);
    // Visible x 400 is mask x 100; the rectangle reaches 128 further right.
    const koru::CImageTile16& mask = Layer(0)->GetMask()->GetImage();
    EXPECT_EQ(TilePixel(*e->mask16, 100, 5), TilePixel(mask, 100, 5));
    EXPECT_EQ(TilePixel(*e->mask16, 99, 5), 0);
    TFilterArea area;
    area.Init();
    view.GetSelectionOutlineInfo(Layer(0), area);
    // The bounds are in mask pixels: 400 - 300 = 100 for x, and 100 + 128 = 228 for each side. The
    // offset of 300 leads back to canvas pixels.
    EXPECT_EQ(area.bounds, TRect(100, 0, 228, 228));
    EXPECT_EQ(area.offsetX, 300);
    EXPECT_EQ(area.mask, nullptr);
    FillSelection(TRect(0, 0, 10, 10), 255);
    view.GetSelectionOutlineInfo(Layer(0), area);
    // Addresses are compared: the area refers to the document's own selection mask and holds no
    // copy, whereas without a selection the pointer is null.
    EXPECT_EQ(area.mask, &doc.GetCurrentSelection()->GetMask());
}

}  // namespace
