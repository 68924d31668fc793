// A vector layer's bands drawn on the pool at once: the same pixels as drawn one after another.

#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "core/util/parallel_for.h"

namespace {

struct VectorRasterThreaded : CanvasFixture {
    // Runs even when an ASSERT leaves the test body early, so the serial setting cannot leak into
    // later tests.
    void TearDown() override
    {
        SetThreadCountOverride(0);
        SetMultiThreadEnabled(true);
    }
};

TEST_F(VectorRasterThreaded, BandsOnThePoolMatchTheSerialRun)
{
    Build({{kLayerVector}}, 0, 300, 700);
    CLayer* layer = Layer(0);
    for (int i = 0; i < 40; ++i) {
        CMaterial* m = doc.AddMaterialToLayer(layer, i);
        ASSERT_NE(m, nullptr);
        // Neighbouring shapes start 15 to 17 rows apart and overlap, so a wrong drawing order
        // within a band would show.
        if (i % 2)
            m->SetEllipse(7 * i, 15 * i, 90, 160);
        else
            m->SetPolygon({TPointD(5 * i, 17 * i), TPointD(5 * i + 120, 17 * i + 40), TPointD(5 * i + 30, 17 * i + 200)},
                          false, 1.0);
        // Gives each shape its own colour: at i = 39 the product is 0xC37527, with no carry into
        // the opaque alpha byte.
        m->Params().colour = 0xFF000000u | uint32_t(i * 0x050301);
        m->Params().aa = true;
    }
    SetMultiThreadEnabled(false);
    layer->RasterizeVector();
    koru::CImageTile32 serial;
    // A copy is needed, as the second run rasterizes into the same layer.
    ASSERT_TRUE(serial.CopyFrom(layer->GetTiles32()));
    SetMultiThreadEnabled(true);
    SetThreadCountOverride(3);  // six bands in three buckets
    layer->RasterizeVector();
    int differences = 0;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 300; ++x) {
            uint32_t a = 0, b = 0;
            serial.GetPixel(&a, x, y);
            layer->GetTiles32().GetPixel(&b, x, y);
            differences += a != b;
        }
    EXPECT_EQ(differences, 0);
    // Two blank results would also match. Point (40, 40) lies inside the first triangle (0,0),
    // (120,40), (30,200), whose opaque black is non-zero.
    uint32_t p = 0;
    layer->GetTiles32().GetPixel(&p, 40, 40);
    EXPECT_NE(p, 0u);
}

}  // namespace
