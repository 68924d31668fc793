// A vector layer's objects drawn band by band on the parallel-for against one render of the whole target.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/util/parallel_for.h"
#include "core/util/ptr_list.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material_raster.h"
#include "render/compositor.h"

namespace {

struct VectorRasterTest : ::testing::Test {
    // The list order is the drawing order, and the tests address objects by index: AddMixed leaves
    // the rectangle at 0, the ellipse at 1 and the polygon at 2.
    CSelectableList<CMaterial> objects;

    void SetUp() override { InstallCompositor(); }
    // The thread settings are changed through free functions and outlive the fixture. Restoring
    // them here also covers a test that a failed ASSERT ends early.
    void TearDown() override
    {
        SetThreadCountOverride(0);
        SetMultiThreadEnabled(true);
    }

    CMaterial* Add()
    {
        return objects.InsertNew(objects.GetCount());
    }
    // Shapes that cross the band edges at rows 128 and 256.
    void AddMixed()
    {
        // The rectangle spans rows 100 to 189 and crosses only the edge at 128; the ellipse and
        // the polygon cross both edges.
        Add()->SetRect(10, 100, 60, 90);
        objects.GetAt(0)->Params().colour = 0xFFFF0000u;
        CMaterial* e = Add();
        e->SetEllipse(40, 20, 120, 260);
        e->Params().colour = 0xFF00FF00u;
        e->Params().aa = true;
        CMaterial* p = Add();
        p->SetPolygon({TPointD(150, 5), TPointD(195, 290), TPointD(100, 250)}, false, 1.0);
        p->Params().colour = 0xFF0000FFu;
        // Being half transparent, the polygon shows a row drawn twice: the second blend would
        // change the pixel, which an opaque shape would hide.
        p->Params().alpha = 128;
    }
    // Every visible object rendered in one pass onto target, selected ones moved by (dx, dy).
    void Reference(koru::CImageTile32& target, double sx, double sy, int aaMode, int dx, int dy)
    {
        for (int i = 0; i < objects.GetCount(); ++i) {
            const CMaterial* m = objects.GetAt(i);
            if (!m->Params().visible)
                continue;
            TMaterialTransform t;
            t.sx = sx;
            t.sy = sy;
            // Selection alone decides who moves, so an unselected object keeps the zero offset
            // even when dx and dy are given.
            if (objects.IsSelected(i))
                t.dx = dx, t.dy = dy;
            TMaterialOutline outline;
            m->BuildOutline(outline, t);
            TMaterialRenderParams p;
            p.aaMode = aaMode;
            m->Render(target, p, outline, 0, -1);
        }
    }
    static int Differences(const koru::CImageTile32& a, const koru::CImageTile32& b)
    {
        // Walks the size of a, so b must have the same size. The count goes into one EXPECT
        // instead of a failure per pixel.
        int n = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                uint32_t pa = 0, pb = 0;
                a.GetPixel(&pa, x, y);
                b.GetPixel(&pb, x, y);
                n += pa != pb;
            }
        return n;
    }
};

TEST_F(VectorRasterTest, BandsEqualOneRender)
{
    AddMixed();
    // 300 rows: three bands, the last one cut short. Threads: serial, one task per band, and buckets.
    struct TRasterCase {
        bool threads;
        int count;
        int aaMode;
    };
    // The bands hold 128, 128 and 44 rows. Four threads are enough for one band each, while two
    // threads must share three bands. The other two aaMode values run only in that shared setup.
    const TRasterCase cases[] = {{false, 0, 0}, {true, 4, 0}, {true, 2, 0}, {true, 2, 1}, {true, 2, 2}};
    for (const TRasterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " " << c.count << " " << c.aaMode);
        SetMultiThreadEnabled(c.threads);
        SetThreadCountOverride(c.count);
        koru::CImageTile32 banded, whole;
        ASSERT_TRUE(banded.Resize(200, 300));
        ASSERT_TRUE(whole.Resize(200, 300));
        // The document size equals the target size, so the scale is 1, matching the 1.0 factors
        // given to Reference.
        RasterizeMaterials(objects, 200, 300, banded, c.aaMode);
        Reference(whole, 1.0, 1.0, c.aaMode, 0, 0);
        EXPECT_EQ(Differences(banded, whole), 0);
        uint32_t inside = 0;
        // This is the ellipse's centre. The rectangle ends at x = 70 and the polygon's left side
        // is near x = 120 on this row, so the pixel stays pure green. It also rules out two
        // equally empty images.
        banded.GetPixel(&inside, 100, 150);
        EXPECT_EQ(inside, 0xFF00FF00u);
    }
}

TEST_F(VectorRasterTest, HiddenMovedAndScaledObjects)
{
    AddMixed();
    objects.GetAt(2)->Params().visible = false;
    // Emptied first, so that an outline found later can only come from the rasterizer having built
    // it for a hidden object.
    objects.GetAt(2)->GetOutline().Clear();
    objects.SelectOnly(0);

    koru::CImageTile32 moved, reference;
    ASSERT_TRUE(moved.Resize(200, 300));
    ASSERT_TRUE(reference.Resize(200, 300));
    RasterizeMaterialsMoved(objects, 200, 300, moved, 0, 3, -2);
    Reference(reference, 1.0, 1.0, 0, 3, -2);
    EXPECT_EQ(Differences(moved, reference), 0);
    // The hidden polygon is neither outlined nor drawn; the rectangle moved, the ellipse did not.
    EXPECT_TRUE(objects.GetAt(2)->GetOutline().fill.empty());
    uint32_t p = 0;
    // On row 280 the polygon would cover about x 171 to 193, outside both other shapes, so a drawn
    // pixel here could only be the polygon's.
    moved.GetPixel(&p, 190, 280);
    EXPECT_EQ(p, 0u);
    // The rectangle's corner went from (10, 100) to (13, 98). The old corner now lies left of it
    // and has to be empty.
    moved.GetPixel(&p, 13, 98);
    EXPECT_EQ(p, 0xFFFF0000u);
    moved.GetPixel(&p, 10, 100);
    EXPECT_EQ(p, 0u);

    // Half the document's size draws at half scale.
    koru::CImageTile32 half, halfReference;
    ASSERT_TRUE(half.Resize(100, 150));
    ASSERT_TRUE(halfReference.Resize(100, 150));
    // The scale comes from the target against the document size: 100 / 200 = 150 / 300 = 0.5.
    RasterizeMaterials(objects, 200, 300, half, 0);
    objects.ClearSelection();
    Reference(halfReference, 0.5, 0.5, 0, 0, 0);
    EXPECT_EQ(Differences(half, halfReference), 0);
}

TEST_F(VectorRasterTest, NothingVisibleLeavesTheTargetEmpty)
{
    AddMixed();
    for (int i = 0; i < objects.GetCount(); ++i)
        objects.GetAt(i)->Params().visible = false;
    koru::CImageTile32 target;
    ASSERT_TRUE(target.Resize(200, 300));
    RasterizeMaterials(objects, 200, 300, target, 0);
    EXPECT_FALSE(target.IsNotEmpty());
}

TEST_F(VectorRasterTest, LayerRasterizesItsObjects)
{
    TDocumentContext context;
    CDocument doc{context};
    doc.Reset(200, 300);
    int index = -1;
    CLayer* layer = doc.GetLayers().AppendNewLayer(index);
    layer->Create(kLayerVector, 200, 300, &doc);
    CMaterial* m = doc.AddMaterialToLayer(layer, 0);
    ASSERT_NE(m, nullptr);
    m->SetRect(20, 200, 30, 40);
    m->Params().colour = 0xFF123456u;
    layer->RasterizeVector();
    uint32_t p = 0;
    layer->GetTiles32().GetPixel(&p, 25, 230);
    EXPECT_EQ(p, 0xFF123456u);
    const koru::CImageTile32* level1 = layer->GetPyramid32().GetLevel(1);
    ASSERT_NE(level1, nullptr);
    // Level 1 pixel (12, 115) reduces source pixels 24 to 25 by 230 to 231, all inside the
    // rectangle, so its alpha must be full. This shows that RasterizeVector refreshes the pyramid
    // along with the layer's tiles.
    level1->GetPixel(&p, 12, 115);
    EXPECT_EQ(p >> 24, 0xFFu);
}

}  // namespace
