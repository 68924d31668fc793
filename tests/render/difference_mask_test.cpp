/*
 * Tests the difference mask, which holds 255 where the composited image differs from a key colour
 * beyond the tolerance and 0 where it does not. The fixture fills one layer and composites it once
 * into a merged image; Expected reads that image, and the comparing tests check the mask against
 * it pixel by pixel. Both entry points are covered: one bounded by a limit rectangle, one by tiles
 * chosen through another mask.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/image/colour_difference.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "render/compositor.h"
#include "render/difference_mask.h"

using namespace koru;

namespace {

// Not a multiple of the 128-pixel tile: the last tile column is 8 pixels wide and the last tile
// row 44 high.
constexpr int W = 520, H = 300;

struct DifferenceMaskTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    CImageTile32 merged;
    TCompositeOptions options;

    void SetUp() override
    {
        InstallCompositor();
        doc.Reset(W, H);
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayer32bpp, W, H, &doc);
        layer->SetId(1);
        // Blocks of shades and half-transparent colours, crossing the tile edges.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Unsigned arithmetic wraps, so each run gives the same pattern of 7 x 5 blocks. A
                // remainder of 2 leaves the block empty and the white background shows.
                const uint32_t h = uint32_t(x / 7) * 2654435761u ^ uint32_t(y / 5) * 40503u;
                if (h % 3 == 0)
                    layer->GetTiles32().SetPixel(x, y, 0xFF000000u | (h & 0x0F0F0Fu));
                else if (h % 3 == 1)
                    layer->GetTiles32().SetPixel(x, y, 0x80000000u | (h & 0x3F3F3Fu));
            }
        options.background = 0xFFFFFFFFu;
        ASSERT_TRUE(merged.Resize(W, H));
        ASSERT_TRUE(CompositeDocumentToTiles(*doc.GetCompositor(), merged, options));
    }
    uint8_t Expected(int x, int y, uint32_t key, int t) const
    {
        uint32_t p = 0;
        merged.GetPixel(&p, x, y);
        return IsColorDifferent(p, key, t) ? 255 : 0;
    }
};

// The whole canvas and a limit rectangle against the band compositor's merged image compared pixel by
// pixel; pixels outside the limit keep their value.
TEST_F(DifferenceMaskTest, MatchesTheMergedImageWithinTheLimit)
{
    const uint32_t key = 0xFF050505u;
    const TRect limit(100, 50, 300, 130);
    for (int t : {1, 12, 60}) {
        options.colorTolerance = t;
        // The cast gives both list elements one pointer type; null stands for no limit.
        for (const TRect* lim : {static_cast<const TRect*>(nullptr), &limit}) {
            CImageTile8 out;
            ASSERT_TRUE(out.Resize(W, H));
            // 7 is neither 0 nor 255, so pixels the call leaves alone can be told apart.
            out.FillUniform(7);
            ASSERT_TRUE(CompositeDifferenceMask(out, doc, options, key, lim, nullptr));
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    uint8_t v = 0;
                    out.GetPixel(&v, x, y);
                    const bool in = !lim || lim->Contains(x, y);
                    ASSERT_EQ(v, in ? Expected(x, y, key, t) : 7) << x << "," << y << " t " << t;
                }
        }
    }
}

TEST_F(DifferenceMaskTest, TilesOnlyNearTheGivenMask)
{
    const uint32_t key = 0xFFFFFFFFu;
    options.colorTolerance = 20;
    CImageTile8 out, near;
    ASSERT_TRUE(out.Resize(W, H));
    ASSERT_TRUE(near.Resize(W, H));
    out.FillUniform(7);
    near.SetPixel(300, 140, 255);  // tile (2, 1): tiles 1..3 x 0..2 are composited
    ASSERT_TRUE(CompositeDifferenceMaskTiles(doc, out, near, options, key));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t v = 0;
            out.GetPixel(&v, x, y);
            // Tiles 1..3 span columns 128 to 511; tile rows 0..2 take in the whole height, so y
            // needs no test.
            const bool in = x >= 128 && x < 512;
            ASSERT_EQ(v, in ? Expected(x, y, key, 20) : 7) << x << "," << y;
        }
}

TEST_F(DifferenceMaskTest, RefusesOtherSizesAndEmptyLimits)
{
    CImageTile8 out;
    ASSERT_TRUE(out.Resize(W - 1, H));
    EXPECT_FALSE(CompositeDifferenceMask(out, doc, options, 0, nullptr, nullptr));
    EXPECT_FALSE(CompositeDifferenceMaskTiles(doc, out, out, options, 0));
    ASSERT_TRUE(out.Resize(W, H));
    // Starts one column past the canvas, so nothing of the limit remains.
    const TRect away(W, 0, 10, 10);
    EXPECT_FALSE(CompositeDifferenceMask(out, doc, options, 0, &away, nullptr));
}

}  // namespace
