/*
 * Floods the merged picture of a small document from a seed pixel and checks the bounds of what
 * lands in the mask. The fixture draws one box of lines and sizes the mask to the canvas. The test
 * then varies seed, tolerance, cap and clip, and clears the mask between calls so that the bounds
 * belong to one flood alone.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "render/compositor.h"
#include "tools/document_flood.h"

using namespace koru;

namespace {

struct DocumentFloodTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    CImageTile8 out;

    void SetUp() override
    {
        InstallCompositor();
        doc.Reset(300, 200);
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayer32bpp, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        // A box of dark lines from (20, 20) to (200, 150), across the tile edges.
        for (int x = 20; x <= 200; ++x) {
            layer->GetTiles32().SetPixel(x, 20, 0xFF101010u);
            layer->GetTiles32().SetPixel(x, 150, 0xFF101010u);
        }
        // Runs after the horizontal lines, so the corners at (200, 20) and (200, 150) take the
        // lighter shade too. With tolerance 1 the fill of the lines therefore ends at column 199,
        // 180 pixels wide.
        for (int y = 20; y <= 150; ++y) {
            layer->GetTiles32().SetPixel(20, y, 0xFF101010u);
            layer->GetTiles32().SetPixel(200, y, 0xFF121212u);  // within a tolerance of 10
        }
        ASSERT_TRUE(out.Resize(300, 200));
    }
    void TearDown() override { doc.FreeCompositeCache(); }
};

TEST_F(DocumentFloodTest, FillsTheMergedAreaAndStopsAtTheCap)
{
    ASSERT_TRUE(FloodDocumentComposite(doc, out, 100, 100, 255, 10, false, nullptr, nullptr));
    EXPECT_EQ(out.GetContentRect(), TRect(21, 21, 179, 129));

    // The lines themselves: the right side joins at tolerance 10, not at 1.
    out.Clear();
    ASSERT_TRUE(FloodDocumentComposite(doc, out, 20, 20, 255, 10, false, nullptr, nullptr));
    EXPECT_EQ(out.GetContentRect(), TRect(20, 20, 181, 131));
    out.Clear();
    ASSERT_TRUE(FloodDocumentComposite(doc, out, 20, 20, 255, 1, false, nullptr, nullptr));
    EXPECT_EQ(out.GetContentRect(), TRect(20, 20, 180, 131));
    uint8_t v;
    out.GetPixel(&v, 200, 80);
    EXPECT_EQ(v, 0);

    out.Clear();
    const int32_t cap = 2000;
    // A capped flood returns false but keeps the part already filled, so the mask is not empty
    // after the failure.
    EXPECT_FALSE(FloodDocumentComposite(doc, out, 100, 100, 255, 10, false, nullptr, &cap));
    EXPECT_GE(out.GetContentRect().Area(), cap);
    EXPECT_LT(out.GetContentRect().Area(), int64_t(179) * 129);

    out.Clear();
    const TRect clip(0, 0, 120, 90);
    // The clip ends at column 119 and row 89, which leaves 99 x 69 pixels from (21, 21).
    ASSERT_TRUE(FloodDocumentComposite(doc, out, 100, 80, 255, 10, false, &clip, nullptr));
    EXPECT_EQ(out.GetContentRect(), TRect(21, 21, 99, 69));

    out.Clear();
    // Columns run from 0 to 299, so this seed is just off the canvas.
    EXPECT_FALSE(FloodDocumentComposite(doc, out, 300, 0, 255, 10, false, nullptr, nullptr));
    EXPECT_FALSE(out.HasTiles());
}

}  // namespace
