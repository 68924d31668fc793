/*
 * Checks a layer's pixel operations across its kinds: liquify, saving the work image, picking
 * colours, testing for content, compacting tiles and reducing depth. The tests create layers in
 * the fixture's document, put pixels or whole tiles at spots chosen against the 128-pixel tile
 * grid, run an operation and read the result back. The liquify tests size the work images first,
 * then draw, build a displacement map and apply it, because the step samples a saved copy and not
 * the image it writes. Tests that force allocations to fail change settings that outlive the
 * fixture, so they must reset them before ending.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "document/layer.h"

using namespace koru;

namespace {

struct LayerPixelsTest : ::testing::Test {
    TDocumentContext context;
    // Built from context, so it must stay declared after it. The layers are locals of the test
    // bodies and are gone before the document they point to.
    CDocument doc{context};

    CLayer& Make(CLayer& layer, int kind, int w = 300, int h = 200)
    {
        layer.Create(kind, w, h, &doc);
        return layer;
    }
};

template <class TTiles>
typename TTiles::Value LayerPixelsAt(const TTiles& image, int x, int y)
{
    // Starts at 0, so a read that stores nothing gives 0 and no stray value.
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// A displacement of whole pixels in the map's 16.16 form.
uint64_t Shift(int dx, int dy)
{
    // x goes in the low 32 bits and y in the high 32. The cast to uint32_t comes before the
    // widening so that a negative x does not spill its sign bits into y: Shift(-2, 0) is
    // 0x00000000FFFE0000. The products are plain int, so a displacement must stay below 32768
    // pixels.
    return uint64_t(uint32_t(dx * 65536)) | uint64_t(uint32_t(dy * 65536)) << 32;
}

// A map of one displacement everywhere.
void UniformMap(CImageTile64& map, int w, int h, uint64_t shift)
{
    map.Resize(w, h);
    map.FillUniform64(shift);
}

// Marks the layer's cells under the canvas rectangle and runs the liquify step, as the document's apply does.
void Liquify(CLayer& layer, const CImageTile64& map, int interpolation, const TRect& canvasRect)
{
    // The dirty grid counts in layer pixels, so the offset is taken off: with offset -128, canvas
    // x 0 becomes layer x 128. The map and canvasRect itself stay in canvas coordinates.
    TRect r = canvasRect;
    r.Offset(-layer.GetOffsetX(), -layer.GetOffsetY());
    layer.GetDirtyGrid().MarkRect(r);
    std::vector<TRect> cells;
    // Yields the cells newly marked, and the liquify step copies just these into the work image.
    // Without the marking above, it would have no pre-edit pixels to sample.
    layer.GetDirtyGrid().TakeNewDirtyCells(cells);
    layer.ApplyLiquifyTiles(cells, map, interpolation, canvasRect);
}

}  // namespace

// ---- Liquify ----

// A content row at layer y 140 spanning the tile edge at x 256, pulled 5 pixels left by a map that covers the
// canvas: every layer pixel takes the work pixel 5 to its right, across the tile edge and at any layer offset.
TEST_F(LayerPixelsTest, LiquifyShiftsAcrossTileEdgesAtAnyOffset)
{
    struct Case {
        int ofsx, ofsy;
    };
    // The offsets cover no shift, whole tiles on one or both axes, and one off the grid. With -37,
    // the layer tile at x 128 to 255 lies over canvas x 91 to 218 and so needs two map tiles.
    for (const Case c : {Case{0, 0}, Case{-128, 0}, Case{-128, -128}, Case{-37, -5}}) {
        CLayer layer;
        Make(layer, kLayer32bpp, 400, 300);
        layer.SetOffset(c.ofsx, c.ofsy);
        layer.ResizeWorkImages();
        // Each pixel carries its own x in its colour, so a result names the pixel it came from:
        // 195 must hold 200 and 254 must hold 259.
        for (int x = 200; x < 260; ++x)
            layer.GetTiles32().SetPixel(x, 140, 0xFF000000u | uint32_t(x));
        CImageTile64 map;
        UniformMap(map, 300, 200, Shift(5, 0));
        Liquify(layer, map, 0, TRect(0, 0, 300, 200));
        for (int x = 195; x < 255; ++x)
            EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), x, 140), 0xFF000000u | uint32_t(x + 5)) << c.ofsx << " x " << x;
        // Pixel 255 takes its value from 260, just past the row's end, so the old colour there has
        // to be cleared.
        EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 255, 140), 0u) << c.ofsx;
        // The work image keeps the pre-edit pixels.
        EXPECT_EQ(LayerPixelsAt(layer.GetWork32(), 259, 140), 0xFF000103u) << c.ofsx;
    }
}

// Displacements differ per pixel and come from the map tile under the layer pixel's canvas position, also where
// the layer tile straddles two map tiles.
TEST_F(LayerPixelsTest, LiquifyReadsTheMapAtTheCanvasPixel)
{
    CLayer layer;
    Make(layer, kLayer8bpp, 384, 256);
    // Half a tile of offset: layer tile 1, x 128 to 255, covers canvas x 64 to 191 and crosses the
    // map's tile edge at 128.
    layer.SetOffset(-64, 0);
    layer.ResizeWorkImages();
    // Values run from 1 to 200 and neighbours differ, so neither an empty source nor one a pixel
    // off can pass.
    for (int x = 0; x < 384; ++x)
        layer.GetTiles8().SetPixel(x, 20, uint8_t(x % 200 + 1));
    CImageTile64 map;
    map.Resize(320, 256);
    // Layer pixel 74 reads 74 + 3 = 77, which holds 78. Layer pixel 204 reads 202, which holds 3.
    // The rest of the map is left without a displacement, so pixel 75 keeps its 76.
    map.SetPixel(10, 20, Shift(3, 0));    // canvas x 10 = layer x 74
    map.SetPixel(140, 20, Shift(-2, 0));             // canvas x 140 = layer x 204
    Liquify(layer, map, 0, TRect(0, 0, 320, 256));
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles8(), 74, 20), uint8_t(77 % 200 + 1));
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles8(), 204, 20), uint8_t(202 % 200 + 1));
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles8(), 75, 20), uint8_t(75 % 200 + 1));
}

TEST_F(LayerPixelsTest, LiquifyByKind)
{
    CImageTile64 map;
    UniformMap(map, 256, 128, Shift(1, 0));
    // 1-bit layers take the nearest bit whatever the interpolation.
    CLayer bits;
    Make(bits, kLayer1bpp, 256, 128);
    bits.ResizeWorkImages();
    // The first column of tile 1, which a pull of one pixel must carry into the last column of
    // tile 0.
    bits.GetTiles1().SetPixel(128, 3, 1);
    Liquify(bits, map, 2, TRect(0, 0, 256, 128));
    EXPECT_EQ(LayerPixelsAt(bits.GetTiles1(), 127, 3), 1);
    EXPECT_EQ(LayerPixelsAt(bits.GetTiles1(), 128, 3), 0);

    // Half-pixel shifts blend neighbours with bilinear sampling.
    CLayer grey;
    Make(grey, kLayer8bpp, 256, 128);
    grey.ResizeWorkImages();
    grey.GetTiles8().SetPixel(50, 3, 200);
    CImageTile64 half;
    // 32768 is half of 65536, so x moves by half a pixel and y by none. Pixel 49 samples between 0
    // and 200, pixel 50 between 200 and 0, and both come to 100. The tolerance of 1 leaves room
    // for rounding.
    UniformMap(half, 256, 128, uint64_t(uint32_t(32768)));
    Liquify(grey, half, 1, TRect(0, 0, 256, 128));
    EXPECT_NEAR(LayerPixelsAt(grey.GetTiles8(), 49, 3), 100, 1);
    EXPECT_NEAR(LayerPixelsAt(grey.GetTiles8(), 50, 3), 100, 1);

    // 64-bit and 16-bit layers are left as they are.
    for (int kind : {kLayer16bpp, kLayer64bpp}) {
        CLayer deep;
        Make(deep, kind, 256, 128);
        deep.ResizeWorkImages();
        // Both deep images are filled whatever the kind, so one body serves both. A liquify that
        // did run would pull pixel 10 to 9.
        deep.GetTiles64().SetPixel(10, 3, 0xFFFF000000000000ull);
        deep.GetTiles16().SetPixel(10, 3, 0xFFFF);
        Liquify(deep, map, 0, TRect(0, 0, 256, 128));
        EXPECT_EQ(LayerPixelsAt(deep.GetTiles64(), 10, 3), 0xFFFF000000000000ull) << kind;
        EXPECT_EQ(LayerPixelsAt(deep.GetTiles16(), 10, 3), 0xFFFF) << kind;
    }
}

// Only tiles under the rectangle whose work tile holds something are rebuilt; a tile is kept in the work image
// once, on the call that reports its cell, and later steps sample that pre-edit copy.
TEST_F(LayerPixelsTest, LiquifyTouchesOnlyTilesWithWorkData)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 512, 128);
    layer.ResizeWorkImages();
    // The layer is four tiles wide. This pixel is in tile 0 and the next in tile 3, which starts
    // at x 384, where the rectangle below ends.
    layer.GetTiles32().SetPixel(10, 5, 0xFF0000FF);
    layer.GetTiles32().SetPixel(400, 5, 0xFF00FF00);
    CImageTile64 map;
    UniformMap(map, 512, 128, Shift(1, 0));
    layer.ApplyLiquifyTiles({TRect(0, 0, 128, 128)}, map, 0, TRect(0, 0, 384, 128));
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 9, 5), 0xFF0000FFu);
    EXPECT_FALSE(layer.GetTiles32().GetTile(1, 0)) << "no work data there";
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 400, 5), 0xFF00FF00u) << "outside the rectangle";

    // No cell is reported, so nothing is copied again. Sampling the work image gives pixel 9 once
    // more, whereas sampling the already edited layer would move the colour on to 8.
    layer.ApplyLiquifyTiles({}, map, 0, TRect(0, 0, 128, 128));
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 9, 5), 0xFF0000FFu);
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 8, 5), 0u);
}

TEST_F(LayerPixelsTest, LiquifySkipsTilesThatCannotBeCreated)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 256, 128);
    layer.ResizeWorkImages();
    // Uniform tiles have no pixel storage, so rebuilding them needs allocations that can fail. The
    // pixels checked, 5 and 200, have their sources at 6 and 201 in the same tile, so they read
    // this colour whether their tile was rebuilt or skipped.
    layer.GetTiles32().SetTileValue(0, 0, 0xFF112233);
    layer.GetTiles32().SetTileValue(1, 0, 0xFF112233);
    CImageTile64 map;
    UniformMap(map, 256, 128, Shift(1, 0));
    std::vector<TRect> cells = {TRect(0, 0, 128, 128), TRect(128, 0, 128, 128)};
    FailTileAllocationsForTest(3);
    layer.ApplyLiquifyTiles(cells, map, 0, TRect(0, 0, 256, 128));
    FailTileAllocationsForTest(0);
    SetOutOfMemory(false);
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 5, 5), 0xFF112233u);
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles32(), 200, 5), 0xFF112233u);
}

TEST_F(LayerPixelsTest, SaveWorkImageCopiesTheKindsImage)
{
    CLayer layer;
    Make(layer, kLayer64bpp, 200, 150);
    layer.GetTiles64().SetPixel(150, 140, 0xFFFF123412341234ull);
    // No ResizeWorkImages call comes first, yet the copy must have the layer's width. The pixel
    // lies in tile (1, 1), which the image's right and bottom edges cut.
    layer.SaveWorkImage();
    EXPECT_EQ(LayerPixelsAt(layer.GetWork64(), 150, 140), 0xFFFF123412341234ull);
    EXPECT_EQ(layer.GetWork64().Width(), 200);
    CLayer folder;
    // A folder is no pixel kind, so the pixel put in its 32-bit image must not reach the work
    // image.
    Make(folder, kLayerFolder, 200, 150);
    folder.GetTiles32().SetPixel(1, 1, 0xFF000000u);
    folder.SaveWorkImage();
    EXPECT_FALSE(folder.GetWork32().HasTiles());
}

// ---- Colour pick ----

TEST_F(LayerPixelsTest, PickColorPerKind)
{
    struct Case {
        int kind;
        bool base;
        bool content;  // the picked pixel holds the layer's sample
        uint32_t want;
        bool found;
    };
    // Without base, a found colour comes out opaque, so 0x80336699 gives 0xFF336699, and a miss
    // gives white. With base, the 32-bit alpha is kept and an empty pixel is a found 0. An empty
    // 8-bit pixel still counts as found and reads white, unlike an empty 1-bit or 32-bit one.
    const Case cases[] = {
        {kLayer32bpp, false, true, 0xFF336699u, true},  {kLayer32bpp, true, true, 0x80336699u, true},
        {kLayer32bpp, false, false, 0xFFFFFFFFu, false}, {kLayer32bpp, true, false, 0x00000000u, true},
        {kLayer64bpp, false, true, 0xFF336699u, true},  {kLayer64bpp, false, false, 0xFFFFFFFFu, false},
        {kLayer8bpp, false, true, 0xFF000000u, true},   {kLayer8bpp, true, true, 0x00000000u, true},
        {kLayer8bpp, false, false, 0xFFFFFFFFu, true},  {kLayer1bpp, false, true, 0xFF000000u, true},
        {kLayer1bpp, true, true, 0xFF000000u, true},    {kLayer1bpp, false, false, 0xFFFFFFFFu, false},
        {kLayer16bpp, false, true, 0xFFFFFFFFu, false}, {kLayerFolder, true, true, 0x00000000u, true},
    };
    for (const Case& c : cases) {
        CLayer layer;
        Make(layer, c.kind, 256, 256);
        // Canvas x 10 becomes layer x 138, in the second tile, so a pick that ignores the offset
        // finds nothing. All five images get a sample there, each its own, to expose a read from
        // the wrong one.
        layer.SetOffset(-128, 0);
        layer.GetTiles32().SetPixel(138, 20, 0x80336699u);
        layer.GetTiles64().SetPixel(138, 20, 0xFFFF333366669999ull);
        layer.GetTiles8().SetPixel(138, 20, 255);
        layer.GetTiles16().SetPixel(138, 20, 0xFFFF);
        layer.GetTiles1().SetPixel(138, 20, 1);
        // A marker that no case expects: PickColor has to write the output even when it returns
        // false.
        uint32_t out = 0x12345678;
        const int x = c.content ? 10 : 11;
        EXPECT_EQ(layer.PickColor(x, 20, out, 0, c.base), c.found) << c.kind << " base " << c.base;
        EXPECT_EQ(out, c.want) << c.kind << " base " << c.base << " content " << c.content;
    }
}

// The radius averages a square in which pixels outside the image count as transparent.
TEST_F(LayerPixelsTest, PickColorAveragesTheSquare)
{
    CLayer grey;
    Make(grey, kLayer8bpp, 100, 100);
    grey.GetTiles8().FillUniform8(90);
    uint32_t out = 0;
    // The square runs from -1 to 1 on both axes. Four pixels of 90 over nine give 40, and 8-bit
    // values darken white, so the grey is 255 - 40 = 215, or 0xD7.
    ASSERT_TRUE(grey.PickColor(0, 0, out, 1, false));
    EXPECT_EQ(out, 0xFFD7D7D7u) << "4 of 9 pixels inside: 255 - 40";

    CLayer colour;
    Make(colour, kLayer32bpp, 100, 100);
    colour.GetTiles32().SetPixel(50, 50, 0xFF0000FFu);
    // The square covers 50 to 52, with the one opaque pixel in its corner. Alpha is 255 / 9, cut
    // to 28 or 0x1C, while blue stays 0xFF because transparent pixels carry no weight in the
    // colour.
    ASSERT_TRUE(colour.PickColor(51, 51, out, 1, true));
    EXPECT_EQ(out, 0x1C0000FFu) << "mean alpha 255 / 9, colour of the opaque pixels only";
}

// ---- Content, compaction, objects ----

TEST_F(LayerPixelsTest, HasPixelsTestsTheKindsImage)
{
    struct Case {
        int kind;
        bool want;
    };
    // Every image gets a uniform tile below, so folder, text and vector layers answer false
    // because of their kind and not for lack of data.
    for (const Case c : {Case{kLayer1bpp, true}, Case{kLayer8bpp, true}, Case{kLayer16bpp, true},
                         Case{kLayer32bpp, true}, Case{kLayer64bpp, true}, Case{kLayerPen, true},
                         Case{kLayerFolder, false}, Case{kLayerText, false}, Case{kLayerVector, false}}) {
        CLayer layer;
        Make(layer, c.kind, 200, 200);
        EXPECT_FALSE(layer.HasPixels()) << c.kind;
        // A uniform tile counts as much as an allocated one.
        layer.GetTiles1().SetTileValue(1, 1, 1);
        layer.GetTiles8().SetTileValue(1, 1, 3);
        layer.GetTiles16().SetTileValue(1, 1, 3);
        layer.GetTiles32().SetTileValue(1, 1, 3);
        layer.GetTiles64().SetTileValue(1, 1, 3);
        EXPECT_EQ(layer.HasPixels(), c.want) << c.kind;
    }
    CLayer zeros;
    Make(zeros, kLayer32bpp, 200, 200);
    zeros.GetTiles32().TileAlloc(0, 0);
    EXPECT_TRUE(zeros.HasPixels()) << "an allocated tile counts even when it holds zeros";
}

TEST_F(LayerPixelsTest, OptimizeFreesUniformTilesOfTheKind)
{
    for (int kind : {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp}) {
        CLayer layer;
        Make(layer, kind, 256, 128);
        // A newly allocated tile holds one value throughout, which is what lets Optimize free it.
        // Only the image of the layer's own kind is checked afterwards.
        layer.GetTiles1().TileAlloc(0, 0);
        layer.GetTiles8().TileAlloc(0, 0);
        layer.GetTiles16().TileAlloc(0, 0);
        layer.GetTiles32().TileAlloc(0, 0);
        layer.GetTiles64().TileAlloc(0, 0);
        layer.Optimize();
        const bool left = kind == kLayer1bpp    ? layer.GetTiles1().HasTiles()
                          : kind == kLayer8bpp  ? layer.GetTiles8().HasTiles()
                          : kind == kLayer16bpp ? layer.GetTiles16().HasTiles()
                          : kind == kLayer32bpp ? layer.GetTiles32().HasTiles()
                                                : layer.GetTiles64().HasTiles();
        EXPECT_FALSE(left) << kind;
    }
}

TEST_F(LayerPixelsTest, HasSelectedShapeObject)
{
    CLayer layer;
    Make(layer, kLayerVector);
    CMaterial* text = layer.GetObjectList().InsertNewMaterial(0);
    text->Params().kind = 8;
    CMaterial* poly = layer.GetObjectList().InsertNewMaterial(1);
    poly->Params().kind = 2;
    layer.GetObjectList().SelectOnly(0);
    EXPECT_FALSE(layer.HasSelectedShapeObject()) << "a text object is no shape";
    layer.GetObjectList().SelectOnly(1);
    EXPECT_TRUE(layer.HasSelectedShapeObject());
    layer.SetLocked(true);
    EXPECT_FALSE(layer.HasSelectedShapeObject());
    layer.SetLocked(false);
    // The shape is still selected in the object list, so the answer now depends on the layer's
    // kind alone.
    layer.SetKind(kLayer32bpp);
    EXPECT_FALSE(layer.HasSelectedShapeObject());
}

// ---- Depth reduction ----

TEST_F(LayerPixelsTest, ReduceDepth32)
{
    CLayer empty;
    Make(empty, kLayer32bpp);
    ASSERT_TRUE(empty.ReduceDepth32());
    EXPECT_EQ(empty.GetKind(), kLayer1bpp);
    EXPECT_EQ(empty.GetColor(), 0xFF000000u);

    // A uniform half-transparent tile becomes a uniform 8-bit tile.
    CLayer uniform;
    Make(uniform, kLayer32bpp);
    // One colour at two strengths, alpha 0x40 here and 0xFF at (3, 3). The colour moves to the
    // layer and the alpha becomes the 8-bit value; 0x40 is what rules out 1 bit.
    uniform.GetTiles32().SetTileValue(1, 0, 0x40FF0000u);
    uniform.GetTiles32().SetPixel(3, 3, 0xFFFF0000u);
    ASSERT_TRUE(uniform.ReduceDepth32());
    EXPECT_EQ(uniform.GetKind(), kLayer8bpp);
    EXPECT_EQ(uniform.GetColor(), 0xFFFF0000u);
    EXPECT_FALSE(uniform.GetTiles8().GetTile(1, 0));
    EXPECT_EQ(uniform.GetTiles8().UniformValue(1, 0), 0x40);
    EXPECT_EQ(LayerPixelsAt(uniform.GetTiles8(), 3, 3), 255);
    EXPECT_FALSE(uniform.GetTiles32().HasTiles());

    // Pixels of an edge tile that lie past the image are not part of it.
    CLayer edge;
    Make(edge, kLayer32bpp, 200, 100);
    edge.GetTiles32().SetPixel(150, 50, 0xFFFF0000u);
    // Written straight into the tile, which exists only because the pixel before it allocated it.
    // Tile x 100 is image x 228, past the width of 200. If this blue counted, the layer would have
    // two colours.
    edge.GetTiles32().GetTile(1, 0)->SetPixel(100, 10, 0xFF0000FFu);  // image x 228
    ASSERT_TRUE(edge.ReduceDepth32());
    EXPECT_EQ(edge.GetKind(), kLayer1bpp);
    EXPECT_EQ(LayerPixelsAt(edge.GetTiles1(), 150, 50), 1);
}

TEST_F(LayerPixelsTest, ReductionsChangeNothingWhenMemoryRunsOut)
{
    CLayer colour;
    Make(colour, kLayer32bpp);
    // Half alpha calls for an 8-bit result, and the two pixels lie in different tiles. When an
    // allocation fails, the kind and both source pixels must be as before, so the source can't be
    // given up until the new image is complete.
    colour.GetTiles32().SetPixel(3, 3, 0x80FF0000u);
    colour.GetTiles32().SetPixel(200, 150, 0x80FF0000u);
    FailTileAllocationsForTest(1);
    // Kept in a variable so that the forced failure is switched off before the checks read
    // anything.
    const bool reduced = colour.ReduceDepth32();
    FailTileAllocationsForTest(0);
    SetOutOfMemory(false);
    EXPECT_FALSE(reduced);
    EXPECT_EQ(colour.GetKind(), kLayer32bpp);
    EXPECT_EQ(LayerPixelsAt(colour.GetTiles32(), 3, 3), 0x80FF0000u);
    EXPECT_EQ(LayerPixelsAt(colour.GetTiles32(), 200, 150), 0x80FF0000u);

    CLayer mono;
    Make(mono, kLayer8bpp);
    // The only value besides 0 is 255, which would fit in 1 bit, so the refusal below comes from
    // the failed allocation and not from the content.
    mono.GetTiles8().SetPixel(3, 3, 255);
    FailTileAllocationsForTest(1);
    EXPECT_FALSE(mono.ReduceDepth8());
    FailTileAllocationsForTest(0);
    SetOutOfMemory(false);
    EXPECT_EQ(mono.GetKind(), kLayer8bpp);
    EXPECT_EQ(LayerPixelsAt(mono.GetTiles8(), 3, 3), 255);
}

TEST_F(LayerPixelsTest, ReduceDepth8)
{
    CLayer layer;
    Make(layer, kLayer8bpp);
    layer.SetColor(0xFF00FF00u);
    layer.GetTiles8().SetPixel(3, 3, 255);
    // A uniform tile starting at (256, 128). The check at (290, 150) falls inside it and shows
    // that tiles without pixel storage are converted too.
    layer.GetTiles8().SetTileValue(2, 1, 255);
    // A single value other than 0 and 255 can't be held in 1 bit and blocks the reduction. Setting
    // it back to 0 lets the same call succeed.
    layer.GetTiles8().SetPixel(4, 3, 128);
    EXPECT_FALSE(layer.ReduceDepth8()) << "one grey value";
    layer.GetTiles8().SetPixel(4, 3, 0);
    ASSERT_TRUE(layer.ReduceDepth8());
    EXPECT_EQ(layer.GetKind(), kLayer1bpp);
    EXPECT_EQ(layer.GetColor(), 0xFF00FF00u);
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles1(), 3, 3), 1);
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles1(), 4, 3), 0);
    EXPECT_EQ(LayerPixelsAt(layer.GetTiles1(), 290, 150), 1);
    EXPECT_FALSE(layer.GetTiles8().HasTiles());
}
