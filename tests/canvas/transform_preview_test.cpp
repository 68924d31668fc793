#include <gtest/gtest.h>

#include <cstdint>

#include "canvas_fixture.h"
#include "render/transform_preview.h"
#include "tools/transform_tool.h"

namespace {

struct TransformPreview : CanvasFixture {
    const TRect content{20, 30, 50, 40};
    CTransformTool tool;

    static uint32_t At(const koru::CImageTile32& img, int x, int y)
    {
        uint32_t v = 0;
        img.GetPixel(&v, x, y);
        return v;
    }
};

}  // namespace

// A flipped free transform previews the lifted pixels mirrored in place; the corners follow the free state
// once, before the tiles.
TEST_F(TransformPreview, FreeFlipMirrorsInPlaceAndPreparationRunsFirst)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 5, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    const TRect s = tool.GetSourceRect();
    ASSERT_FALSE(s.IsEmpty());
    tool.SetFlipped(true);
    TPreviewQuadLists lists;
    PrepareTransformPreview(doc, tool, 0, lists);
    // The pixel list is built in every mode, the mask list only for a mesh with a mask target.
    EXPECT_EQ(lists.pixels.size(), 16u * 64u);
    EXPECT_TRUE(lists.mask.empty());
    EXPECT_DOUBLE_EQ(tool.GetCorner(0)->x, s.x);
    EXPECT_DOUBLE_EQ(tool.GetCorner(2)->y, s.y + s.h);
    ASSERT_TRUE(IsLayerTransformed(doc, tool, 0));

    const TRect tile{0, 0, 128, 128};
    koru::CImageTile32 scratch;
    ASSERT_TRUE(scratch.Resize(128, 128));
    const int e = tool.FindEntry(0);
    ASSERT_GE(e, 0);
    ASSERT_TRUE(RenderPreviewPixels(tool, tool.GetEntry(e), *Layer(0), 0, 0, tile, lists, scratch));
    for (int y = content.y; y < content.Bottom(); ++y)
        for (int x = content.x; x < content.Right(); ++x) {
            const int mx = 2 * s.x + s.w - 1 - x;  // mirrored about the source rectangle's centre
            ASSERT_EQ(At(scratch, mx, y), uint32_t(PatternValue(kLayer32bpp, x, y, 5))) << x << "," << y;
        }

    // Mesh mode: a regular mesh over the source gives 16 cells of 8 x 8 quads and shows the pixels in place.
    tool.SetFlipped(false);
    tool.SetMode(2);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            *tool.GetMeshPoint(c, r) = TPointD(s.x + c * s.w / 4.0, s.y + r * s.h / 4.0);
    PrepareTransformPreview(doc, tool, 0, lists);
    EXPECT_EQ(lists.pixels.size(), 16u * 64u);
    EXPECT_TRUE(lists.mask.empty());
    scratch.Clear();
    ASSERT_TRUE(RenderPreviewPixels(tool, tool.GetEntry(e), *Layer(0), 0, 0, tile, lists, scratch));
    int wrong = 0;
    for (int y = content.y; y < content.Bottom(); ++y)
        for (int x = content.x; x < content.Right(); ++x)
            wrong += At(scratch, x, y) != uint32_t(PatternValue(kLayer32bpp, x, y, 5));
    EXPECT_EQ(wrong, 0);

    // A layer that is not selected itself is not previewed.
    doc.SelectLayers({});
    tool.End();
    EXPECT_FALSE(IsLayerTransformed(doc, tool, 0));
}

// A bow-tie distort with the perspective option falls back to the grid and still draws.
TEST_F(TransformPreview, BowTieDistortFallsBackToTheGrid)
{
    Build({{kLayer8bpp}}, 0);
    FillValue(*Layer(0), 255, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    tool.SetMode(1);
    tool.SetPerspective(true);
    *tool.GetCorner(0) = TPointD(10, 10);
    *tool.GetCorner(1) = TPointD(90, 90);
    *tool.GetCorner(2) = TPointD(90, 10);
    *tool.GetCorner(3) = TPointD(10, 90);
    TPreviewQuadLists lists;
    PrepareTransformPreview(doc, tool, 0, lists);
    koru::CImageTile32 scratch;
    ASSERT_TRUE(scratch.Resize(128, 128));
    ASSERT_TRUE(RenderPreviewPixels(tool, tool.GetEntry(0), *Layer(0), 0, 1, TRect{0, 0, 128, 128}, lists, scratch));
    // The two triangles of the bow tie are drawn, the notch between them is not.
    EXPECT_NE(At(scratch, 15, 50) >> 24, 0u);
    EXPECT_NE(At(scratch, 85, 50) >> 24, 0u);
    EXPECT_EQ(At(scratch, 50, 20) >> 24, 0u);
}
