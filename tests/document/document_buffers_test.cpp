/*
 * Checks the document's pixel buffers: the backups that edits are restored from, the cached
 * composite, and the readers that pick, sample or search layers. Each test starts on a 300 x 200
 * canvas, adds its layers through Append and reads pixels back with At; those that depend on a
 * current layer set one. Tests that watch compositing store CountingHook in the shared hook table,
 * and TearDown clears that entry so the next test starts without a compositor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

// The hook is stored as a plain function pointer and carries no state, so its count lives here.
// The fixture does not reset it; a test sets it to 0 before counting.
int g_composites = 0;

// A stand-in compositor: counts its calls and paints every pixel 0xFF000000 + canvas x + 256 x canvas y.
bool CountingHook(const TCompositorFront&, CImage32* target, CImage64*, const TCompositeOptions& options, int band,
                  int xOffset)
{
    ++g_composites;
    // Subtracting xOffset and adding whole bands turns target coordinates into canvas ones: in a
    // target 128 rows high, row 1 of band 1 is canvas row 129. On the 300 x 200 canvas the sum
    // stays below 65536, so it never touches the alpha byte of the background.
    for (int y = 0; y < target->Height(); ++y)
        for (int x = 0; x < target->Width(); ++x)
            target->SetPixel(x, y, options.background | uint32_t((x - xOffset) + 256 * (y + band * target->Height())));
    return true;
}

struct DocumentBuffersTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override { doc.Reset(300, 200); }
    void TearDown() override { GetCompositeHooks().compositeLayersSerial.store(nullptr); }

    // Adds a layer of the canvas size. The id is one above the highest in use, so ids stay
    // distinct and can serve as parent ids.
    CLayer* Append(int kind)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        return layer;
    }
};

template <class TTiles>
typename TTiles::Value At(const TTiles& image, int x, int y)
{
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

}  // namespace

TEST_F(DocumentBuffersTest, BackupAndRestoreARectanglePerKind)
{
    for (int kind : {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp}) {
        SCOPED_TRACE(kind);
        doc.Reset(300, 200);
        CLayer* layer = Append(kind);
        // Making the layer current backs it up whole, but it is still empty here, so the value
        // found in the backup later can only come from the rectangle call.
        doc.SetCurrentLayer(0);
        auto check = [&](auto& image, auto& backup, auto before, auto after) {
            image.SetPixel(10, 10, before);
            image.SetPixel(200, 10, before);
            doc.BackupCurrentLayerRect(0, 0, 20, 20);
            EXPECT_EQ(doc.GetBackupLayerId(), layer->GetId());
            EXPECT_EQ(At(backup, 10, 10), before);
            image.SetPixel(10, 10, after);
            image.SetPixel(11, 10, after);
            image.SetPixel(200, 10, after);
            // The rectangle is x, y, width, height, so this restores one pixel. Its neighbour at x
            // 11 is also in the backup and would fall back to 0 if the restore widened the
            // rectangle.
            doc.RestoreCurrentLayerRect(TRect(10, 10, 1, 1));
            EXPECT_EQ(At(image, 10, 10), before);
            EXPECT_EQ(At(image, 11, 10), after);  // outside the rectangle
            EXPECT_EQ(At(image, 200, 10), after);
        };
        switch (kind) {
        case kLayer1bpp:
            check(layer->GetTiles1(), doc.GetBackup1(), uint8_t(1), uint8_t(0));
            break;
        case kLayer8bpp:
            check(layer->GetTiles8(), doc.GetBackup8(), uint8_t(200), uint8_t(7));
            break;
        case kLayer16bpp:
            check(layer->GetTiles16(), doc.GetBackup16(), uint16_t(40000), uint16_t(9));
            break;
        case kLayer32bpp:
            check(layer->GetTiles32(), doc.GetBackup32(), 0xFF112233u, 0x80445566u);
            break;
        default:
            check(layer->GetTiles64(), doc.GetBackup64(), 0xFFFF111122223333ull, 0x8000444455556666ull);
            break;
        }
    }
}

TEST_F(DocumentBuffersTest, RestoreNeedsTheBackupOfTheCurrentLayer)
{
    CLayer* a = Append(kLayer32bpp);
    CLayer* b = Append(kLayer32bpp);
    a->GetTiles32().SetPixel(5, 5, 0xFF0000FF);
    doc.SetCurrentLayer(0);
    doc.BackupCurrentLayerRect(0, 0, 10, 10);
    doc.GetLayers().SetCurrentIndex(1);  // current changes without a new backup
    b->GetTiles32().SetPixel(5, 5, 0xFF00FF00);
    // The backup still belongs to layer a, so the call must leave b alone; copying by rectangle
    // only would put 0xFF0000FF from a over b's pixel.
    doc.RestoreCurrentLayerRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(At(b->GetTiles32(), 5, 5), 0xFF00FF00u);
}

TEST_F(DocumentBuffersTest, WholeBackupsAndTheKindsWithout)
{
    CLayer* text = Append(kLayerText);
    doc.SetCurrentLayer(0);
    EXPECT_EQ(doc.GetBackupLayerId(), text->GetId());
    EXPECT_FALSE(doc.GetBackup32().HasTiles());
    CLayer* layer = Append(kLayer32bpp);
    layer->GetTiles32().SetPixel(250, 150, 0xFF010203);
    layer->CreateMask()->GetImage().SetPixel(3, 3, 0x1234);
    doc.SetCurrentLayer(1);
    EXPECT_EQ(At(doc.GetBackup32(), 250, 150), 0xFF010203u);
    EXPECT_EQ(At(doc.GetMaskBackup(), 3, 3), 0x1234);
    // The mask rectangle backup copies the rectangle only.
    layer->GetMask()->GetImage().SetPixel(3, 3, 0x4321);
    layer->GetMask()->GetImage().SetPixel(100, 3, 0x4321);
    // Both mask pixels changed since the whole backup. Only x 3 lies in the rectangle, so x 100
    // still shows the 0 from before.
    doc.BackupCurrentMaskRect(0, 0, 10, 10);
    EXPECT_EQ(At(doc.GetMaskBackup(), 3, 3), 0x4321);
    EXPECT_EQ(At(doc.GetMaskBackup(), 100, 3), 0);
}

TEST_F(DocumentBuffersTest, SelectionRectangleBackupAndRestore)
{
    CSelection* selection = doc.GetCurrentSelection();
    ASSERT_NE(selection, nullptr);
    selection->GetMask().SetPixel(4, 4, 255);
    // Refreshes the selection backup, so it holds 255 at (4, 4) and 0 at (5, 4) before the mask is
    // changed the other way round.
    doc.ReloadCurrentSelection();
    selection->GetMask().SetPixel(4, 4, 0);
    selection->GetMask().SetPixel(5, 4, 255);
    doc.RestoreSelectionRect(TRect(0, 0, 5, 5));
    EXPECT_EQ(At(selection->GetMask(), 4, 4), 255);
    EXPECT_EQ(At(selection->GetMask(), 5, 4), 255);  // outside the rectangle
    // The pyramid follows: level 1 averages the 2 x 2 block (4..5, 4..5).
    ASSERT_NE(selection->GetPyramid().GetLevel(1), nullptr);
    // The block holds 255, 255, 0 and 0, and 510 / 4 is cut down to 127.
    EXPECT_EQ(At(*selection->GetPyramid().GetLevel(1), 2, 2), 127);
    // A rectangle that starts beyond the 300 x 200 mask leaves nothing to rebuild, which is
    // reported as false.
    EXPECT_FALSE(RebuildMipmap8Rect(selection->GetPyramid(), 400, 400, 5, 5, 10));
}

TEST_F(DocumentBuffersTest, MergedPixelsComeFromTheTileCacheUntilFreed)
{
    EXPECT_EQ(doc.GetMergedPixel(5, 5), 0u);  // no compositor: nothing cached
    GetCompositeHooks().compositeLayersSerial.store(&CountingHook);
    g_composites = 0;
    EXPECT_EQ(doc.GetMergedPixel(-1, 0), 0u);
    EXPECT_EQ(doc.GetMergedPixel(300, 0), 0u);
    EXPECT_EQ(g_composites, 0);
    EXPECT_EQ(doc.GetMergedPixel(130, 5), 130u + 256u * 5);  // the tile at column 1: background 0
    // The cached tile covers columns 128 to 255 and rows 0 to 127, so this last pixel of it needs
    // no second call.
    EXPECT_EQ(doc.GetMergedPixel(255, 127), 255u + 256u * 127);
    EXPECT_EQ(g_composites, 1);
    EXPECT_EQ(doc.GetMergedPixel(131, 129), 131u + 256u * 129);
    EXPECT_EQ(g_composites, 2);
    doc.FreeCompositeCache();
    doc.GetMergedPixel(130, 5);
    EXPECT_EQ(g_composites, 3);

    // The row reads composite every time.
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFF000000);
    // The background colour reaches the hook through the options and adds the alpha: 7 + 768 = 775
    // in the low bits under 0xFF.
    EXPECT_EQ(doc.GetMergedPixelInRow(7, 3), 0xFF000000u | (7 + 256 * 3));
    EXPECT_EQ(doc.GetMergedPixelNoBackground(7, 3), uint32_t(7 + 256 * 3));
    EXPECT_EQ(doc.GetMergedPixelInRow(7, 200), 0u);
    EXPECT_EQ(doc.GetMergedPixelOverWhite(-1, 3, false, false, true), 0u);
    EXPECT_EQ(doc.GetMergedPixelOverWhite(7, 3, false, false, false) >> 24, 0xFFu);
}

TEST_F(DocumentBuffersTest, LayersUnderAPoint)
{
    CLayer* base = Append(kLayer8bpp);
    base->GetTiles8().SetPixel(3, 3, 10);
    CLayer* clipped = Append(kLayer32bpp);
    clipped->GetTiles32().SetPixel(3, 3, 0xFF000000);
    clipped->GetTiles32().SetPixel(4, 3, 0xFF000000);
    clipped->SetClipping(true);
    CLayer* moved = Append(kLayer1bpp);
    moved->GetTiles1().SetPixel(0, 0, 1);
    // The one set pixel now sits at canvas x -128, and canvas (0, 0) reads the empty column 128 of
    // the layer.
    moved->SetOffset(-128, 0);
    std::vector<int> hits;
    EXPECT_TRUE(doc.HitTestLayers(3, 3, false, hits));
    EXPECT_EQ(hits, (std::vector<int>{1, 0}));
    // Over a transparent base pixel the clipped layer is not reported.
    EXPECT_FALSE(doc.HitTestLayers(4, 3, false, hits));
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(doc.HitTestLayers(0, 0, false, hits));
    moved->SetOffset(0, 0);
    EXPECT_TRUE(doc.HitTestLayers(0, 0, false, hits));
    EXPECT_EQ(hits, std::vector<int>{2});
    moved->SetDraft(true);
    EXPECT_FALSE(doc.HitTestLayers(0, 0, true, hits));
    moved->SetOpacity(0);
    EXPECT_FALSE(doc.HitTestLayers(0, 0, false, hits));
    base->SetVisible(false);
    // The clipped layer is visible and opaque here, but it goes with the hidden base it is clipped
    // to.
    EXPECT_FALSE(doc.HitTestLayers(3, 3, false, hits));
    EXPECT_FALSE(doc.HitTestLayers(300, 3, false, hits));
}

TEST_F(DocumentBuffersTest, PreviewSamplesTheCanvas)
{
    CLayer* red = Append(kLayer32bpp);
    red->GetTiles32().SetPixel(20, 10, 0xFFFF0000);
    CLayer* folder = Append(kLayerFolder);
    CLayer* member = Append(kLayer1bpp);
    member->SetColor(0xFF0000FF);
    member->GetTiles1().SetPixel(40, 10, 1);
    member->SetParentId(folder->GetId());
    CImage32 image;
    doc.RenderPreview(TRect(0, 0, 300, 200), 30, 20, image);  // every tenth pixel
    ASSERT_EQ(image.Width(), 30);
    uint32_t p = 0;
    // Each output pixel stands for 10 canvas pixels both ways, so (2, 1) samples canvas (20, 10),
    // where red has its only pixel.
    image.GetPixel(&p, 2, 1);
    EXPECT_EQ(p, 0xFFFF0000u);
    image.GetPixel(&p, 4, 1);
    EXPECT_EQ(p, 0xFF0000FFu);
    image.GetPixel(&p, 5, 1);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    // A hidden folder hides its members; the canvas ends at 300.
    folder->SetVisible(false);
    // Two samples across 100 pixels are 50 apart: x 250 and x 300, the latter one past the last
    // column.
    doc.RenderPreview(TRect(250, 0, 100, 200), 2, 1, image);
    image.GetPixel(&p, 1, 0);
    EXPECT_EQ(p, 0u);  // outside the canvas: the start colour of a transparent background
    doc.RenderPreview(TRect(0, 0, 300, 200), 30, 20, image);
    image.GetPixel(&p, 4, 1);
    EXPECT_EQ(p, 0xFFFFFFFFu);

    uint32_t dst = 0xFF000000u;
    // Mode 0 leaves the destination as it was, while screen with white gives 255 - (255 - 0) *
    // (255 - 255) / 255 = 255 in each colour channel.
    BlendPixelByMode(0, dst, 0xFFFFFFFF, 255);
    EXPECT_EQ(dst, 0xFF000000u);
    BlendPixelByMode(kBlendScreen, dst, 0xFFFFFFFF, 255);
    EXPECT_EQ(dst, 0xFFFFFFFFu);
}

TEST_F(DocumentBuffersTest, LiquifyMarginsAndLayersInARectangle)
{
    int mx = 0, my = 0;
    CImageTile64 map;
    map.Resize(300, 200);
    CDocument::GetLiquifyMargins(map, TRect(0, 0, 300, 200), mx, my);
    EXPECT_EQ(mx, 1);
    EXPECT_EQ(my, 1);
    // x = -3.5 pixels, y = 2 pixels, in 16.16.
    const uint64_t d = (uint64_t(uint32_t(2 << 16)) << 32) | uint32_t(int32_t(-(7 << 15)));
    // The entry holds y in the upper and x in the lower 32 bits. It lies in the second tile
    // column, x 128 to 255.
    map.SetPixel(140, 10, d);
    CDocument::GetLiquifyMargins(map, TRect(0, 0, 10, 10), mx, my);
    EXPECT_EQ(mx, 1);
    // The rectangle ends at x 139 and misses the displaced pixel at 140, yet the tile it touches
    // counts as a whole. The margin is the whole part of the shift's size plus 1: 3.5 gives 4, 2
    // gives 3.
    CDocument::GetLiquifyMargins(map, TRect(130, 0, 10, 10), mx, my);
    EXPECT_EQ(mx, 4);
    EXPECT_EQ(my, 3);

    CLayer* a = Append(kLayer32bpp);
    a->GetTiles32().SetPixel(10, 10, 0xFF000000);
    a->UpdateBoundsCache();
    CLayer* folder = Append(kLayerFolder);
    CLayer* b = Append(kLayer32bpp);
    b->GetTiles32().SetPixel(10, 10, 0xFF000000);
    b->UpdateBoundsCache();
    b->SetParentId(folder->GetId());
    doc.SetCurrentLayer(0);
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), false, false), (std::vector<int>{0, 2}));
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), true, false), std::vector<int>{0});
    EXPECT_TRUE(doc.LayersInRect(TRect(200, 150, 20, 20), false, false).empty());
    // A locked or hidden folder keeps its members out.
    folder->SetLocked(true);
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), false, false), std::vector<int>{0});
    folder->SetLocked(false);
    folder->SetVisible(false);
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), false, false), std::vector<int>{0});
    // A clipping layer stays out only when asked and while the view option says so.
    folder->SetVisible(true);
    b->SetClipping(true);
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), false, true), (std::vector<int>{0, 2}));
    doc.GetViewOptions()->skipClippingInEdits = true;
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), false, true), std::vector<int>{0});
    // With the last argument false the view option has no effect.
    EXPECT_EQ(doc.LayersInRect(TRect(0, 0, 20, 20), false, false), (std::vector<int>{0, 2}));
    doc.GetViewOptions()->skipClippingInEdits = false;
}

TEST_F(DocumentBuffersTest, LiquifySkipsLayersOutsideTheRectangle)
{
    CLayer* far = Append(kLayer32bpp);
    far->GetTiles32().SetPixel(250, 150, 0xFF000000);
    far->UpdateBoundsCache();
    doc.SetCurrentLayer(0);
    // The displacement map is sized but not written, so applying it moves no pixel.
    doc.GetStrokeBuffers().work64a.Resize(300, 200);
    doc.ApplyStrokeBuffer(doc.GetPaintContext(), TRect(0, 0, 10, 10), true);
    EXPECT_FALSE(far->HasDirtyCells());
    EXPECT_EQ(At(far->GetTiles32(), 250, 150), 0xFF000000u);
    // Inside: the cell is marked and an empty map leaves the pixels where they are.
    doc.ApplyStrokeBuffer(doc.GetPaintContext(), TRect(240, 140, 20, 20), true);
    EXPECT_TRUE(far->HasDirtyCells());
    EXPECT_EQ(At(far->GetTiles32(), 250, 150), 0xFF000000u);
}

TEST_F(DocumentBuffersTest, CompositeSampleStepsThroughTheRectangle)
{
    GetCompositeHooks().compositeLayersSerial.store(&CountingHook);
    CImage32 image;
    // 4 x 2 samples of the 200 x 100 rectangle at (10, 20): x 10, 60, 110, 160 and y 20, 70.
    doc.RenderCompositeSample(TRect(10, 20, 200, 100), 4, 2, image);
    ASSERT_EQ(image.Width(), 4);
    ASSERT_EQ(image.Height(), 2);
    const int xs[] = {10, 60, 110, 160};
    const int ys[] = {20, 70};
    // The hook writes the canvas position into the pixel, so each value names the point that was
    // sampled: i 2, j 1 must read 110 + 256 * 70 = 18030.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.RowAddress(j)[i], uint32_t(xs[i] + 256 * ys[j])) << i << "," << j;
    // A sample beyond the canvas reads 0; an empty output leaves the image alone.
    doc.RenderCompositeSample(TRect(250, 0, 100, 1), 2, 1, image);
    EXPECT_EQ(image.RowAddress(0)[1], 0u);
    doc.RenderCompositeSample(TRect(0, 0, 10, 10), 0, 5, image);
    EXPECT_EQ(image.Width(), 2);
}

TEST_F(DocumentBuffersTest, LayerOutsideCanvasCountsOffsetsAndSizesOfPixelLayers)
{
    CLayer* pixels = Append(kLayer8bpp);
    Append(kLayerFolder)->SetOffset(5, 0);  // not a pixel layer
    EXPECT_FALSE(doc.HasLayerOutsideCanvas());
    pixels->SetOffset(0, -3);
    EXPECT_TRUE(doc.HasLayerOutsideCanvas());
    pixels->SetOffset(0, 0);
    // The offset is back at 0, so the size alone decides here: 301 columns on a 300 wide canvas
    // are enough.
    pixels->GetTiles8().Resize(301, 200);
    EXPECT_TRUE(doc.HasLayerOutsideCanvas());
    EXPECT_TRUE(pixels->HasLayerColor());
    EXPECT_FALSE(Append(kLayer32bpp)->HasLayerColor());
}
