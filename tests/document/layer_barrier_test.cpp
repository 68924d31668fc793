#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "tests/core/tile_pixels.h"
#include "tests/document/kind_images.h"
#include "tests/document/layer_stack.h"

using namespace koru;

namespace {

constexpr int W = 300, H = 200;

struct LayerBarrierTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    CImageTile8 barrier;

    void SetUp() override
    {
        doc.Reset(W, H);
        ASSERT_TRUE(barrier.Resize(W, H));
    }
    // A layer of the kind and size at the offset.
    CLayer* Add(int kind, int w, int h, int ox, int oy)
    {
        CLayer* layer = AppendStackLayer(doc, kind, doc.GetLayerCount() + 1, -1, "", w, h);
        layer->SetOffset(ox, oy);
        return layer;
    }
    // An opaque dark value of the layer's format at the pixel of its own image.
    static void Mark(CLayer& layer, int x, int y)
    {
        WithKindImage(layer, [&](auto& image) {
            using V = typename std::decay_t<decltype(image)>::Value;
            V v = 1;
            if constexpr (sizeof(V) == 1)
                v = layer.Is1bpp() ? 1 : 200;
            else if constexpr (sizeof(V) == 2)
                v = 50000;
            else if constexpr (sizeof(V) == 4)
                v = 0xFF000000u;
            else
                v = 0xFFFF000000000000ull;
            image.SetPixel(x, y, v);
        });
    }
    // The barrier's walls as a list of points.
    static std::vector<std::pair<int, int>> Walls(const CImageTile8& b)
    {
        std::vector<std::pair<int, int>> out;
        const std::vector<uint8_t> px = TilePixels8(b);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (px[size_t(y) * b.Width() + x])
                    out.push_back({x, y});
        return out;
    }
};

using TWalls = std::vector<std::pair<int, int>>;

// Each pixel kind, covering the canvas at offset 0 or larger than it at offsets of -128: walls in document
// coordinates, the layer's pixels beyond the canvas left out.
TEST_F(LayerBarrierTest, ActiveLayerBarrierInDocumentCoordinates)
{
    for (int kind : {kLayer1bpp, kLayer8bpp, kLayer32bpp, kLayer64bpp}) {
        for (int ofs : {0, -128}) {
            doc.Reset(W, H);
            CLayer* layer = Add(kind, W - 2 * ofs, H - 2 * ofs, ofs, ofs);
            Mark(*layer, 10 - ofs, 10 - ofs);
            Mark(*layer, 150 - ofs, 130 - ofs);
            Mark(*layer, 5, 5);  // beyond the canvas when offset
            barrier.Clear();
            ASSERT_TRUE(layer->BuildLayerBarrier(barrier, 100, 100, 1)) << kind << " " << ofs;
            const TWalls want = ofs ? TWalls{{10, 10}, {150, 130}} : TWalls{{5, 5}, {10, 10}, {150, 130}};
            EXPECT_EQ(Walls(barrier), want) << kind << " " << ofs;
        }
    }
}

TEST_F(LayerBarrierTest, SixteenBitPixelsBuildNothingAndMasksTheirOwnBarrier)
{
    CLayer* deep = Add(kLayer16bpp, W, H, 0, 0);
    Mark(*deep, 10, 10);
    EXPECT_FALSE(deep->BuildLayerBarrier(barrier, 100, 100, 1));
    EXPECT_FALSE(deep->BuildLayerBarrierForWand(barrier, 100, 100, 1));
    EXPECT_FALSE(barrier.IsNotEmpty());

    // The mask as edit target, at its own offset; values within tolerance x 256 are open.
    CLayer* layer = Add(kLayer32bpp, W, H, 0, 0);
    CLayerMask* mask = layer->GetOrCreateMask(1);
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(layer->IsEditingMask());
    mask->GetImage().SetPixel(30, 40, 40000);
    mask->GetImage().SetPixel(31, 40, 200);
    Mark(*layer, 60, 60);  // the pixels are not the target
    ASSERT_TRUE(layer->BuildLayerBarrier(barrier, 100, 100, 1));
    EXPECT_EQ(Walls(barrier), (TWalls{{30, 40}}));
    mask->SetOffset(-128, 0);
    barrier.Clear();
    ASSERT_TRUE(layer->BuildLayerBarrier(barrier, 100, 100, 1));
    EXPECT_EQ(Walls(barrier), TWalls{});  // (30, 40) of the mask now lies left of the canvas
    mask->GetImage().SetPixel(130, 40, 40000);
    ASSERT_TRUE(layer->BuildLayerBarrier(barrier, 100, 100, 1));
    EXPECT_EQ(Walls(barrier), (TWalls{{2, 40}}));
}

// The borders of a 32-bit layer's comic frames are walls though they are not part of its image; other
// kinds do not draw theirs in.
TEST_F(LayerBarrierTest, FrameBordersOfColourLayersAreWalls)
{
    for (int kind : {kLayer32bpp, kLayer8bpp}) {
        doc.Reset(W, H);
        CLayer* layer = Add(kind, W, H, 0, 0);
        TComicFrameDesc desc;
        desc.SetRect(-300, -300, -200, -200, 1);  // its border lies outside the frame image
        ASSERT_TRUE(layer->GetFrameList().AddFrame(desc, true, true));
        // The drawn border, as the frame tools leave it in the frame image.
        layer->GetFrameList().GetImage().SetPixel(50, 60, 0xFF000000u);
        Mark(*layer, 10, 10);
        barrier.Clear();
        ASSERT_TRUE(layer->BuildLayerBarrier(barrier, 100, 100, 1));
        const TWalls want = kind == kLayer32bpp ? TWalls{{10, 10}, {50, 60}} : TWalls{{10, 10}};
        EXPECT_EQ(Walls(barrier), want) << kind;
        uint32_t p = 1;
        layer->GetTiles32().GetPixel(&p, 50, 60);
        EXPECT_EQ(p, 0u);  // the layer image itself is untouched
    }
}

// The wand's form works in the layer's own coordinates; frames come in at minus the offset.
TEST_F(LayerBarrierTest, WandBarrierInLayerCoordinates)
{
    CLayer* layer = Add(kLayer32bpp, W + 128, H, -128, 0);
    TComicFrameDesc desc;
    desc.SetRect(-300, -300, -200, -200, 1);  // its border lies outside the frame image
    ASSERT_TRUE(layer->GetFrameList().AddFrame(desc, true, true));
    layer->GetFrameList().GetImage().SetPixel(50, 60, 0xFF000000u);
    Mark(*layer, 5, 5);
    CImageTile8 own;
    ASSERT_TRUE(own.Resize(W + 128, H));
    ASSERT_TRUE(layer->BuildLayerBarrierForWand(own, 200, 100, 1));
    EXPECT_EQ(Walls(own), (TWalls{{5, 5}, {178, 60}}));

    layer->GetFrameList().Clear();
    own.Clear();
    ASSERT_TRUE(layer->BuildLayerBarrierForWand(own, 200, 100, 1));
    EXPECT_EQ(Walls(own), (TWalls{{5, 5}}));
}

}  // namespace
