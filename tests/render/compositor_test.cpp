/*
 * Builds small documents layer by layer and compares composited pixels, read as 0xAARRGGBB, with
 * fixed values. The base fixture installs the compositor before each test; a test then resets the
 * document, appends layers from the bottom up and reads one pixel through a band one row high. The
 * merged-row tests go through the document's cached bands instead, so there the order of changing,
 * reading and freeing matters. The folder fixture adds helpers for groups, masks, clipping and
 * animation, and the last test covers the composers that fill tiled images.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "document/animation.h"
#include "render/compositor.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

struct CompositorTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override { InstallCompositor(); }

    // Resetting the document must come first, because the layer takes its size from it. The new id
    // is one above the highest in use, so it can serve as a parent id without clashing.
    CLayer* Append(int kind)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        return layer;
    }

    // Row y of the canvas composited alone into a band of one row.
    uint32_t Composite(int x, int y, const TCompositeOptions& options = TCompositeOptions())
    {
        // The band starts at canvas row y, so the wanted pixel lies in its row 0.
        CImage32 band(doc.GetWidth(), 1);
        // A gtest ASSERT returns without a value, which this function cannot do, so a failure is
        // recorded and the read goes on.
        EXPECT_TRUE(CompositeLayers(*doc.GetCompositor(), &band, nullptr, options, y, 0, -1));
        uint32_t p = 0;
        band.GetPixel(&p, x, 0);
        return p;
    }
};

uint32_t PixelAt(const CImageTile32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

}  // namespace

TEST_F(CompositorTest, BlendsShownLayersWithTheirOpAndOpacity)
{
    doc.Reset(300, 200);
    CLayer* bottom = Append(kLayer32bpp);
    // The tile at (0, 0) covers columns and rows 0 to 127, which leaves (200, 150) to the
    // background.
    bottom->GetTiles32().SetTileValue(0, 0, 0xFF0000FF);
    CLayer* top = Append(kLayer32bpp);
    top->GetTiles32().SetPixel(10, 10, 0xFFFF0000);
    top->SetOpacity(255);

    EXPECT_EQ(Composite(10, 10), 0xFFFF0000u);
    EXPECT_EQ(Composite(11, 10), 0xFF0000FFu);
    EXPECT_EQ(Composite(200, 150), 0xFFFFFFFFu);  // the white background

    // Red times blue leaves no channel lit: 255 x 0, 0 x 0 and 0 x 255 give opaque black.
    top->SetBlendMode(kBlendMul);
    EXPECT_EQ(Composite(10, 10), 0xFF000000u);
    top->SetBlendMode(kBlendNormal);
    top->SetOpacity(0);
    EXPECT_EQ(Composite(10, 10), 0xFF0000FFu);
    top->SetOpacity(255);
    top->SetVisible(false);
    EXPECT_EQ(Composite(10, 10), 0xFF0000FFu);
}

TEST_F(CompositorTest, OffsetsAndBandsPlaceTheLayer)
{
    doc.Reset(300, 300);
    CLayer* layer = Append(kLayer32bpp);
    layer->GetTiles32().SetPixel(0, 0, 0xFF00FF00);
    layer->SetOffset(-128, 0);
    EXPECT_EQ(Composite(0, 0), 0xFFFFFFFFu);
    // Layer pixel (0, 0) lands on canvas (5, 130), past the first tile row, and the row above must
    // stay empty.
    layer->SetOffset(5, 130);
    TCompositeOptions clear;
    // With a background of 0 the result keeps its own alpha, so 0 means that nothing was drawn.
    clear.background = 0;
    EXPECT_EQ(Composite(5, 130, clear), 0xFF00FF00u);
    EXPECT_EQ(Composite(5, 129, clear), 0u);
}

TEST_F(CompositorTest, MonoLayersPaintTheirColourAndFoldersHideTheirMembers)
{
    doc.Reset(200, 100);
    TCompositeOptions clear;
    clear.background = 0;
    CLayer* folder = Append(kLayerFolder);
    CLayer* coverage = Append(kLayer8bpp);
    // The tiles of this kind hold coverage and the layer supplies the colour: full coverage gives
    // the colour unchanged.
    coverage->SetColor(0xFF102030);
    coverage->GetTiles8().SetPixel(3, 4, 255);
    CLayer* bits = Append(kLayer1bpp);
    bits->SetColor(0xFF405060);
    bits->GetTiles1().SetPixel(7, 4, 1);
    CLayer* deep = Append(kLayer64bpp);
    // Sixteen bits a channel: alpha FFFF, red 8080, green and blue 0 come out as FF800000.
    deep->GetTiles64().SetPixel(9, 4, 0xFFFF808000000000ull);
    EXPECT_EQ(Composite(3, 4, clear), 0xFF102030u);
    EXPECT_EQ(Composite(7, 4, clear), 0xFF405060u);
    EXPECT_EQ(Composite(9, 4, clear), 0xFF800000u);

    coverage->SetParentId(folder->GetId());
    folder->SetVisible(false);
    EXPECT_EQ(Composite(3, 4, clear), 0u);
    EXPECT_EQ(Composite(7, 4, clear), 0xFF405060u);
    // A parent id that names no layer hides the layer.
    bits->SetParentId(77);
    EXPECT_EQ(Composite(7, 4, clear), 0u);
}

TEST_F(CompositorTest, ShowActiveOnlyDrawsTheCurrentLayer)
{
    doc.Reset(100, 100);
    CLayer* a = Append(kLayer32bpp);
    a->GetTiles32().SetPixel(1, 1, 0xFFAA0000);
    CLayer* b = Append(kLayer32bpp);
    b->GetTiles32().SetPixel(2, 1, 0xFF00AA00);
    doc.SetCurrentLayer(0);
    TCompositeOptions options;
    options.showActiveOnly = true;
    EXPECT_EQ(Composite(1, 1, options), 0xFFAA0000u);
    EXPECT_EQ(Composite(2, 1, options), 0xFFFFFFFFu);
}

TEST_F(CompositorTest, MergedRowsAreCompositedOnceABand)
{
    // 150 rows make bands 0..63, 64..127 and a short one of 22 rows.
    doc.Reset(50, 150);
    CLayer* layer = Append(kLayer32bpp);
    layer->GetTiles32().SetPixel(4, 70, 0xFF123456);
    const uint32_t* row70 = doc.GetMergedRow(70, false);
    ASSERT_NE(row70, nullptr);
    EXPECT_EQ(row70[4], 0xFF123456u);
    EXPECT_EQ(row70[5], 0xFFFFFFFFu);
    // The band 64..127 is cached: a change shows only after the cache is freed.
    layer->GetTiles32().SetPixel(4, 100, 0xFF654321);
    const uint32_t* row100 = doc.GetMergedRow(100, false);
    ASSERT_NE(row100, nullptr);
    EXPECT_EQ(row100[4], 0xFFFFFFFFu);
    EXPECT_EQ(doc.GetMergedRow(70, false), row70);
    doc.FreeCompositeCache();
    EXPECT_EQ(doc.GetMergedRow(100, false)[4], 0xFF654321u);

    // The last band holds rows 128..149 only.
    layer->GetTiles32().SetPixel(0, 149, 0xFF000001);
    // This band has not been read since the cache was freed, so the new pixel shows without
    // freeing again.
    const uint32_t* last = doc.GetMergedRow(149, false);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[0], 0xFF000001u);
    EXPECT_NE(doc.GetMergedRow(128, false), nullptr);
    EXPECT_EQ(doc.GetMergedRow(150, false), nullptr);
    EXPECT_EQ(doc.GetMergedRow(-1, false), nullptr);
}

TEST_F(CompositorTest, MergedRowsWithTheSelectionAreCachedApart)
{
    doc.Reset(40, 40);
    CLayer* layer = Append(kLayer32bpp);
    layer->GetTiles32().SetTileValue(0, 0, 0xFFFF0000);
    doc.GetCurrentSelection()->GetMask().SetPixel(3, 3, 255);
    const uint32_t* with = doc.GetMergedRow(3, true);
    const uint32_t* without = doc.GetMergedRow(3, false);
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    // Both rows are held at once; a shared buffer would let the second call overwrite the first.
    EXPECT_NE(with, without);
    EXPECT_EQ(without[3], 0xFFFF0000u);
    EXPECT_NE(with[3], without[3]);
    EXPECT_EQ(with[4], without[4]);
    // Asking again in either mode gives that mode's row.
    EXPECT_EQ(doc.GetMergedRow(3, false)[3], 0xFFFF0000u);
    EXPECT_EQ(doc.GetMergedRow(3, true)[3], with[3]);
}

TEST_F(CompositorTest, MergedRowsFollowShowActiveOnly)
{
    doc.Reset(20, 20);
    CLayer* a = Append(kLayer32bpp);
    a->GetTiles32().SetPixel(1, 1, 0xFFAA0000);
    Append(kLayer32bpp);
    doc.SetCurrentLayer(1);
    doc.SetShowActiveOnly(true);
    EXPECT_EQ(doc.GetMergedRow(1, false)[1], 0xFFFFFFFFu);
    // The cached band was composited with the active layer alone; freeing it makes the next read
    // composite again.
    doc.FreeCompositeCache();
    doc.SetShowActiveOnly(false);
    EXPECT_EQ(doc.GetMergedRow(1, false)[1], 0xFFAA0000u);
}

namespace {

struct FolderCompositorTest : CompositorTest {
    TCompositeOptions clear;

    void SetUp() override
    {
        // This override replaces the base version, so it has to call it to get the compositor
        // installed.
        CompositorTest::SetUp();
        doc.Reset(64, 64);
        clear.background = 0;
    }

    // A 32-bit layer with one pixel.
    CLayer* Dot(int x, int y, uint32_t colour)
    {
        CLayer* layer = Append(kLayer32bpp);
        layer->GetTiles32().SetPixel(x, y, colour);
        return layer;
    }
    // The folder on top of the layers given, which become its members.
    CLayer* FolderOver(std::initializer_list<CLayer*> members, int mode)
    {
        // Appended after its members, the folder lies above them, and its id exists before they
        // take it as their parent.
        CLayer* folder = Append(kLayerFolder);
        folder->SetBlendMode(mode);
        for (CLayer* m : members)
            m->SetParentId(folder->GetId());
        return folder;
    }
};

}  // namespace

TEST_F(FolderCompositorTest, GroupFolderBlendsItsMembersApartPassThroughDoesNot)
{
    CLayer* red = Append(kLayer32bpp);
    red->GetTiles32().SetTileValue(0, 0, 0xFFFF0000);
    CLayer* blue = Dot(1, 1, 0xFF0000FF);
    blue->SetBlendMode(kBlendMul);
    CLayer* folder = FolderOver({blue}, kBlendNormal);
    // Multiplied onto the folder's empty buffer, then the folder laid over red: blue.
    EXPECT_EQ(Composite(1, 1), 0xFF0000FFu);
    EXPECT_EQ(Composite(2, 1), 0xFFFF0000u);
    // Pass-through: blue multiplies red.
    folder->SetBlendMode(0);
    EXPECT_EQ(Composite(1, 1), 0xFF000000u);
    // The folder's own mode applies to the group: a multiplying group of one normal member.
    blue->SetBlendMode(kBlendNormal);
    folder->SetBlendMode(kBlendMul);
    EXPECT_EQ(Composite(1, 1), 0xFF000000u);
}

TEST_F(FolderCompositorTest, FolderOpacityAndVisibility)
{
    CLayer* white = Dot(3, 3, 0xFFFFFFFF);
    white->SetOpacity(127);
    CLayer* folder = FolderOver({white}, 0);
    folder->SetOpacity(127);
    // Pass-through: 127 x 127 / 255 = 63 on the layer itself.
    EXPECT_EQ(Composite(3, 3, clear) >> 24, 63u);
    folder->SetBlendMode(kBlendNormal);
    // The member enters the folder's buffer at alpha 127 and the buffer is laid down at 127, which
    // again gives 63.
    EXPECT_EQ(Composite(3, 3, clear) >> 24, 63u);
    folder->SetOpacity(255);
    EXPECT_EQ(Composite(3, 3, clear) >> 24, 127u);
    // The cast gives both list elements the type int, as the deduced initializer list requires.
    // Mode 0 is pass-through.
    for (int mode : {0, int(kBlendNormal)}) {
        folder->SetBlendMode(mode);
        folder->SetVisible(false);
        EXPECT_EQ(Composite(3, 3, clear), 0u) << mode;
        folder->SetVisible(true);
        EXPECT_EQ(Composite(3, 3, clear) >> 24, 127u) << mode;
    }
}

TEST_F(FolderCompositorTest, NestedFoldersReachTheTargetOnce)
{
    CLayer* a = Dot(2, 2, 0xFF00FF00);
    CLayer* inner = FolderOver({a}, kBlendNormal);
    inner->SetOpacity(255);
    CLayer* outer = FolderOver({a, inner}, kBlendNormal);
    // FolderOver has just moved a to outer as well; this puts it back, giving a in inner in outer.
    a->SetParentId(inner->GetId());
    outer->SetOpacity(51);
    // 255 x 51 / 255 = 51 = 0x33. Drawing the pixel into the target a second time would raise the
    // alpha.
    EXPECT_EQ(Composite(2, 2, clear), 0x3300FF00u);
    // A member in a pass-through folder inside a group folder lands in the group's buffer.
    inner->SetBlendMode(0);
    inner->SetOpacity(255);
    EXPECT_EQ(Composite(2, 2, clear), 0x3300FF00u);
}

TEST_F(FolderCompositorTest, ClippingGroups)
{
    CLayer* base = Dot(2, 2, 0xFFFF0000);
    CLayer* clipped = Dot(2, 2, 0xFF00FF00);
    // Column 3 has no base pixel under it, so it shows whether clipping cuts.
    clipped->GetTiles32().SetPixel(3, 2, 0xFF00FF00);
    clipped->SetClipping(true);
    EXPECT_EQ(Composite(2, 2), 0xFF00FF00u);
    EXPECT_EQ(Composite(3, 2), 0xFFFFFFFFu);  // outside the base: clipped away
    // The group takes the base's opacity once.
    base->SetOpacity(128);
    // 128 is 0x80: green covers red inside the group first, and the finished group is then faded.
    EXPECT_EQ(Composite(2, 2, clear), 0x8000FF00u);
    base->SetOpacity(255);
    // A hidden base hides the whole group.
    base->SetVisible(false);
    EXPECT_EQ(Composite(2, 2), 0xFFFFFFFFu);
    base->SetVisible(true);
    // A clipped layer without a base below it draws nothing.
    base->SetClipping(true);
    EXPECT_EQ(Composite(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Composite(3, 2), 0xFFFFFFFFu);
}

TEST_F(FolderCompositorTest, MaskAndStencilLayersCutTheirGroup)
{
    CLayer* base = Append(kLayer32bpp);
    base->GetTiles32().SetTileValue(0, 0, 0xFFFF0000);
    CLayer* cover = Append(kLayer8bpp);
    cover->GetTiles8().SetPixel(4, 4, 255);
    cover->SetMasking(true);
    // Type 0 cuts away what the layer covers and type 1 keeps what it covers; the layer's own
    // colour shows in neither.
    cover->SetMaskingType(0);
    EXPECT_EQ(Composite(4, 4, clear), 0u);
    EXPECT_EQ(Composite(5, 4, clear), 0xFFFF0000u);
    cover->SetMaskingType(1);
    EXPECT_EQ(Composite(4, 4, clear), 0xFFFF0000u);
    EXPECT_EQ(Composite(5, 4, clear), 0u);
}

TEST_F(FolderCompositorTest, LayerAndFolderMasksHidePixels)
{
    CLayer* layer = Dot(5, 5, 0xFF0000FF);
    layer->GetTiles32().SetPixel(6, 5, 0xFF0000FF);
    // A mask value of 0xFFFF hides the pixel; a new mask hides nothing elsewhere, as (6, 5) shows.
    layer->CreateMask()->GetImage().SetPixel(5, 5, 0xFFFF);
    EXPECT_EQ(Composite(5, 5, clear), 0u);
    EXPECT_EQ(Composite(6, 5, clear), 0xFF0000FFu);
    layer->RemoveMask();
    for (int mode : {0, int(kBlendNormal)}) {
        CLayer* folder = FolderOver({layer}, mode);
        CLayerMask* mask = folder->CreateMask();
        mask->GetImage().SetPixel(6, 5, 0xFFFF);
        EXPECT_EQ(Composite(5, 5, clear), 0xFF0000FFu) << mode;
        EXPECT_EQ(Composite(6, 5, clear), 0u) << mode;
        // A tile of a band: the mask stays where it lies on the canvas.
        CImage32 tile(8, 8);
        // The horizontal shift of -1 puts canvas column 6 at tile column 5, so the masked pixel is
        // read at (5, 5).
        ASSERT_TRUE(CompositeLayers(*doc.GetCompositor(), &tile, nullptr, clear, 0, -1, -1));
        // Starting from 1 keeps a read that writes nothing from passing as the expected 0.
        uint32_t p = 1;
        tile.GetPixel(&p, 5, 5);
        EXPECT_EQ(p, 0u) << mode;
        mask->SetEnabled(false);
        EXPECT_EQ(Composite(6, 5, clear), 0xFF0000FFu) << mode;
        // The layer leaves the folder before the folder, the topmost layer, is removed; a parent
        // id naming no layer would hide it in the next round.
        layer->SetParentId(-1);
        doc.GetLayers().RemoveAndReselect(doc.GetLayerCount() - 1);
    }
}

TEST_F(FolderCompositorTest, AnimationDrawsTheCurrentFrameAndTheBase)
{
    Dot(1, 0, 0xFF0000FF);                       // frame 0
    CLayer* member = Dot(2, 0, 0xFF00FF00);      // frame 1, in a folder
    FolderOver({member}, 0);
    Dot(3, 0, 0xFFFF0000);                       // frame 2
    CAnimation& animation = *doc.GetAnimation();
    animation.SetEnabled(true);
    // Index 1 is the member inside the folder. The folder and its member count as one frame, so
    // the current frame is 1.
    doc.SetCurrentLayer(1);
    EXPECT_EQ(animation.GetCurrentFrame(), 1);
    EXPECT_EQ(Composite(1, 0, clear), 0u);
    EXPECT_EQ(Composite(2, 0, clear), 0xFF00FF00u);
    EXPECT_EQ(Composite(3, 0, clear), 0u);
    animation.SetBaseLayer(true);
    EXPECT_EQ(Composite(1, 0, clear), 0xFF0000FFu);
    animation.SetEnabled(false);
    EXPECT_EQ(Composite(3, 0, clear), 0xFFFF0000u);
}

TEST_F(FolderCompositorTest, WholeDocumentAndSingleLayerComposers)
{
    doc.Reset(40, 300);
    CLayer* a = Dot(1, 290, 0xFF0000FF);
    a->SetOpacity(51);
    CLayer* b = Dot(2, 5, 0xFF00FF00);
    CLayer* folder = FolderOver({b}, kBlendNormal);
    folder->SetOpacity(51);
    CImageTile32 tiles;
    tiles.Resize(40, 300);
    ASSERT_TRUE(CompositeDocumentToTiles(*doc.GetCompositor(), tiles, clear));
    EXPECT_EQ(PixelAt(tiles, 1, 290), 0x330000FFu);
    EXPECT_EQ(PixelAt(tiles, 2, 5), 0x3300FF00u);
    // Only the bands that meet the rows.
    CImageTile32 rows;
    rows.Resize(40, 300);
    // Rows 280 to 284 are asked for, yet row 290 fills too because its whole band is composited;
    // row 5 lies in a band left alone.
    ASSERT_TRUE(CompositeDocumentRows(*doc.GetCompositor(), rows, clear, 280, 5));
    EXPECT_EQ(PixelAt(rows, 1, 290), 0x330000FFu);
    EXPECT_EQ(PixelAt(rows, 2, 5), 0u);

    // One layer ignores its opacity and visibility; a folder keeps its own.
    CImageTile32 single;
    a->SetVisible(false);
    ASSERT_TRUE(CompositeSingleLayer(*doc.GetCompositor(), single, *a));
    EXPECT_EQ(single.Width(), 40);
    EXPECT_EQ(PixelAt(single, 1, 290), 0xFF0000FFu);
    ASSERT_TRUE(CompositeSingleLayer(*doc.GetCompositor(), single, *folder));
    EXPECT_EQ(PixelAt(single, 2, 5), 0x3300FF00u);
    // The image still held this pixel from the call before, so composing the folder has to clear
    // it.
    EXPECT_EQ(PixelAt(single, 1, 290), 0u);
}
