// Materials through the compositor: scaled bitmaps through the installed quad, and a vector layer drawn once,
// from its materials or, with none to render, from its rasterised image.

#include <gtest/gtest.h>

#include <cstdint>

#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material.h"
#include "render/compositor.h"

namespace {

uint32_t MatRenderPixel(const koru::CImageTile32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

struct MaterialRenderTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override
    {
        InstallCompositor();
        doc.Reset(64, 64);
    }

    CLayer* AppendVector()
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayerVector, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        return layer;
    }

    uint32_t Composite(int x, int y)
    {
        koru::CImage32 band(doc.GetWidth(), 1);
        TCompositeOptions clear;
        clear.background = 0;
        EXPECT_TRUE(CompositeLayers(*doc.GetCompositor(), &band, nullptr, clear, y, 0, -1));
        uint32_t p = 0;
        band.GetPixel(&p, x, 0);
        return p;
    }
};

}  // namespace

// Scale g of an image material: the level whose residual lies in (0.5, 1], drawn through the quad at the
// residual (a plain blit at residual 1, from a level of even sides); 8- and 1-bit bitmaps follow the residual
// too.
TEST_F(MaterialRenderTest, ScaledBitmapsDrawAtTheirDisplayedSize)
{
    struct Case {
        int depth;
        double zoom;
        int drawnSide;  // of a 100 x 100 bitmap
    } cases[] = {{32, 0.3, 30}, {32, 0.25, 26}, {32, 0.7, 70}, {8, 0.7, 70}, {8, 1.0, 100}, {1, 0.3, 30}};
    for (const Case& c : cases) {
        CMaterial m;
        m.SetOwner(&doc);
        bool ok = false;
        if (c.depth == 32) {
            koru::CImage32 image(100, 100);
            image.Fill(0xFF00FF00u);
            ok = m.SetImage32(image, CMaterial::kKindImage);
        } else if (c.depth == 8) {
            koru::CImage8 image(100, 100);
            image.Fill(255);
            ok = m.SetImage8(image, CMaterial::kKindImage);
        } else {
            koru::CImage1 image(100, 100);
            image.Fill(1);
            ok = m.SetImage1(image, CMaterial::kKindImage);
        }
        ASSERT_TRUE(ok);
        m.Params().dpi = doc.GetDpi();
        m.Params().zoomx = m.Params().zoomy = c.zoom;
        m.Params().colour = 0xFF0000FFu;
        koru::CImageTile32 target;
        ASSERT_TRUE(target.Resize(120, 120));
        TMaterialRenderParams p;
        m.Draw(target, p, 0);
        const int s = c.drawnSide;
        EXPECT_EQ(MatRenderPixel(target, s - 2, s - 2) >> 24, 0xFFu) << c.depth << " " << c.zoom;
        EXPECT_EQ(MatRenderPixel(target, s + 1, s + 1), 0u) << c.depth << " " << c.zoom;
    }
}

TEST_F(MaterialRenderTest, VectorLayerDrawnOnceFromItsMaterialsOrItsImage)
{
    CLayer* layer = AppendVector();
    CMaterial* rect = doc.AddMaterialToLayer(layer, 0);
    ASSERT_NE(rect, nullptr);
    rect->SetRect(4, 4, 8, 8);
    rect->Params().colour = 0xFF0000FFu;
    rect->Params().alpha = 128;
    layer->RasterizeVector();
    // Drawn twice the half-opaque rectangle would be more opaque than once.
    const uint32_t once = Composite(6, 6);
    EXPECT_NE(once, 0u);
    EXPECT_LT(once >> 24, 0xC0u);
    EXPECT_EQ(Composite(20, 20), 0u);

    // Nothing to render: the layer's image stands in.
    rect->Params().visible = false;
    layer->RasterizeVector();
    layer->GetTiles32().FillRect(20, 20, 2, 2, 0xFFFF0000u);
    EXPECT_EQ(Composite(20, 20), 0xFFFF0000u);
    EXPECT_EQ(Composite(6, 6), 0u);
}
