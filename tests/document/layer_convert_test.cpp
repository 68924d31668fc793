/*
 * Tests the document operations that change a layer's pixel format or the layer list: converting
 * between pixel kinds, duplicating, merging down, merging a folder, deleting, and removing a mask.
 * The fixture resets a 260 x 200 document, tests append layers bottom-up from small specs, call
 * CDocument and then read back ids, parents, selection and pixels. Pixel values travel as 64-bit
 * integers through helpers that switch on the layer kind, so one table can cover several formats.
 * Some tests change state outside the document (clock source, allocation failure, compositor hook)
 * and have to put it back before the next test runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "layer_stack.h"
#include "core/util/memory.h"
#include "render/base/composite_hooks.h"
#include "render/base/halftone_patterns.h"

using namespace koru;

namespace {

// Reads into the image's own value type first and widens afterwards, so 1-bit to 64-bit images can
// all be compared as uint64_t.
template <class TTiles>
uint64_t LayerConvertAt(const TTiles& image, int x, int y)
{
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return uint64_t(v);
}

// The default branch reads the 32-bit tiles for every kind without a case of its own, text and pen
// layers included. A folder would land there too, so ask for pixels of layers that have some.
uint64_t PixelOf(const CLayer& layer, int x, int y)
{
    switch (layer.GetKind()) {
    case kLayer1bpp:
        return LayerConvertAt(layer.GetTiles1(), x, y);
    case kLayer8bpp:
        return LayerConvertAt(layer.GetTiles8(), x, y);
    case kLayer16bpp:
        return LayerConvertAt(layer.GetTiles16(), x, y);
    case kLayer64bpp:
        return LayerConvertAt(layer.GetTiles64(), x, y);
    default:
        return LayerConvertAt(layer.GetTiles32(), x, y);
    }
}

// Counterpart of PixelOf. The casts keep the low bits of v, so a table row must hold a value that
// fits the layer's format: 0x1FF would reach an 8-bit layer as 0xFF.
void SetPixelOf(CLayer& layer, int x, int y, uint64_t v)
{
    switch (layer.GetKind()) {
    case kLayer1bpp:
        layer.GetTiles1().SetPixel(x, y, uint8_t(v));
        break;
    case kLayer8bpp:
        layer.GetTiles8().SetPixel(x, y, uint8_t(v));
        break;
    case kLayer16bpp:
        layer.GetTiles16().SetPixel(x, y, uint16_t(v));
        break;
    case kLayer64bpp:
        layer.GetTiles64().SetPixel(x, y, v);
        break;
    default:
        layer.GetTiles32().SetPixel(x, y, uint32_t(v));
        break;
    }
}

// Sets a whole tile to one value by tile column and row, not by pixel. Use it for 1, 8, 32 and
// 64-bit layers: there is no 16-bit case, and the conversion table has no 16-bit source.
void SetTileValueOf(CLayer& layer, int col, int row, uint64_t v)
{
    switch (layer.GetKind()) {
    case kLayer1bpp:
        layer.GetTiles1().SetTileValue(col, row, uint8_t(v));
        break;
    case kLayer8bpp:
        layer.GetTiles8().SetTileValue(col, row, uint8_t(v));
        break;
    case kLayer64bpp:
        layer.GetTiles64().SetTileValue(col, row, v);
        break;
    default:
        layer.GetTiles32().SetTileValue(col, row, uint32_t(v));
        break;
    }
}

// One layer of a stack built bottom-up.
struct TLayerSpec {
    int kind;
    int id;
    // Id of the folder that holds the layer, or -1 at the top level. A folder stands after its
    // members in the list because the stack is built bottom-up.
    int parentId;
};

struct ConvertTest : ::testing::Test {
    // Must stay declared before doc, which is constructed from it and has to be destroyed first.
    TDocumentContext context;
    CDocument doc{context};

    // With tiles of 128 pixels this size gives three columns, the last 4 pixels wide, and two
    // rows, the last 72 high. Whole-layer operations therefore always meet partly used edge tiles.
    void SetUp() override { doc.Reset(260, 200); }

    // Appends to whatever the document already holds, so a test that wants a fresh stack calls
    // Reset first. The current layer is set last because its index may refer to a layer added
    // here. A failing ASSERT_NE leaves Build, not the calling test.
    void Build(const std::vector<TLayerSpec>& stack, int current)
    {
        for (const TLayerSpec& s : stack)
            ASSERT_NE(AppendStackLayer(doc, s.kind, s.id, s.parentId, "", doc.GetWidth(), doc.GetHeight()), nullptr);
        doc.SetCurrentLayer(current);
    }
    CLayer& Add(int kind)
    {
        // The layer count is read before the append and so equals the index of the new layer,
        // which becomes current. Tests keep the returned reference across further Adds, so
        // existing layer objects must stay where they are when the list grows.
        Build({{kind, doc.GetMaxLayerId() + 1, -1}}, doc.GetLayerCount());
        return *doc.GetLayer(doc.GetLayerCount() - 1);
    }
    // Ids in list order, bottom layer first. ParentIds uses the same order, so entry i of both
    // lists describes the same layer.
    std::vector<int> Ids() const
    {
        std::vector<int> out;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            out.push_back(doc.GetLayer(i)->GetId());
        return out;
    }
    std::vector<int> ParentIds() const
    {
        std::vector<int> out;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            out.push_back(doc.GetLayer(i)->GetParentId());
        return out;
    }
    std::vector<int> Selected() const { return doc.GetLayers().GetSelectedIndices(); }
};

// ---- Conversions ----

TEST_F(ConvertTest, EveryPairOfPixelKindsConvertsTilesAndUniformValues)
{
    // All four channels differ (alpha 0xC0, then 0x30, 0x60, 0x90), so a swapped or dropped
    // channel shows up in the result.
    const uint32_t kColour = 0xC0306090u;
    struct Case {
        int from;
        int to;
        uint64_t in;
        uint64_t out;
    };
    // Density is 255 minus luma: black gives 255, white 0 and grey 0x80 gives 127. Bits are cut at
    // the middle, so coverage 128 sets the bit and 127 does not. Widening to 16 bits per channel
    // repeats the byte (0xC0 to 0xC0C0), and narrowing turns 0x1234 into 0x12. Colour under alpha
    // 0 does not count, so 0x00123456 has density 0.
    const Case cases[] = {
        {kLayer1bpp, kLayer8bpp, 1, 255},
        {kLayer1bpp, kLayer32bpp, 1, kColour},
        {kLayer1bpp, kLayer64bpp, 1, 0xC0C0303060609090ull},
        {kLayer8bpp, kLayer1bpp, 128, 1},
        {kLayer8bpp, kLayer1bpp, 127, 0},
        {kLayer8bpp, kLayer32bpp, 255, kColour},
        {kLayer8bpp, kLayer32bpp, 128, 0x60306090u},        // alpha 0xC0 x 128 / 255
        {kLayer8bpp, kLayer64bpp, 255, 0xC0C0303060609090ull},  // full coverage keeps the full colour alpha
        {kLayer32bpp, kLayer1bpp, 0xFF000000u, 1},
        {kLayer32bpp, kLayer1bpp, 0x40000000u, 0},           // a light grey over white
        {kLayer32bpp, kLayer1bpp, 0xFFFFFFFFu, 0},
        {kLayer32bpp, kLayer8bpp, 0xFF000000u, 255},
        {kLayer32bpp, kLayer8bpp, 0xFF808080u, 127},
        {kLayer32bpp, kLayer8bpp, 0x80000000u, 128},         // density blended by alpha
        {kLayer32bpp, kLayer8bpp, 0xFFFFFFFFu, 0},
        {kLayer32bpp, kLayer8bpp, 0x00123456u, 0},
        {kLayer32bpp, kLayer64bpp, 0x80FF0000u, 0x8080FFFF00000000ull},
        {kLayer32bpp, kLayer64bpp, 0x00FFFFFFu, 0},
        {kLayer64bpp, kLayer1bpp, 0xFFFF000000000000ull, 1},
        {kLayer64bpp, kLayer1bpp, 0xFFFFFFFFFFFFFFFFull, 0},
        {kLayer64bpp, kLayer8bpp, 0xFFFF000000000000ull, 255},
        {kLayer64bpp, kLayer8bpp, 0xFFFF808080808080ull, 127},
        {kLayer64bpp, kLayer8bpp, 0x8000000000000000ull, 128},
        {kLayer64bpp, kLayer32bpp, 0xFFFF123456789ABCull, 0xFF12569Au},
        {kLayer64bpp, kLayer32bpp, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " of 0x" << std::hex << c.in);
        // SetUp runs once per test, not once per case. Without this reset the layers of earlier
        // cases would pile up in the document.
        doc.Reset(260, 200);
        CLayer& layer = Add(c.from);
        // Set before the conversion because 1-bit and 8-bit pixels carry no colour of their own:
        // their 32-bit and 64-bit results are built from this one.
        layer.SetColor(kColour);
        SetPixelOf(layer, 3, 4, c.in);      // in an allocated tile
        SetPixelOf(layer, 200, 100, c.in);  // across the tile edge
        SetTileValueOf(layer, 0, 1, c.in);  // a uniform tile
        // With false as the third argument a set bit becomes full coverage, 255, and the layer
        // colour stays as it is. ColourDensityFromOneBitAndTheWayBack passes true for the other
        // outcome.
        ASSERT_TRUE(doc.ConvertLayerTo(&layer, c.to, false, nullptr));
        EXPECT_EQ(layer.GetKind(), c.to);
        EXPECT_EQ(layer.GetWidth(), 260);
        EXPECT_EQ(layer.GetHeight(), 200);
        EXPECT_EQ(PixelOf(layer, 3, 4), c.out);
        EXPECT_EQ(PixelOf(layer, 200, 100), c.out);
        // Row 160 lies in tile row 160 / 128 = 1, so this reads the uniform tile. It covers a tile
        // that holds one value for all its pixels, next to the two pixel reads above.
        EXPECT_EQ(PixelOf(layer, 60, 160), c.out);
        // The direct neighbour of (3, 4) was not written. It must stay 0 in every target format,
        // or empty pixels of an allocated tile would turn into paint.
        EXPECT_EQ(PixelOf(layer, 4, 4), 0u);
        EXPECT_EQ(layer.GetColor(), kColour);
        // The source format holds nothing any more.
        if (c.from == kLayer1bpp) {
            EXPECT_FALSE(layer.GetTiles1().HasTiles());
        } else if (c.from == kLayer32bpp) {
            EXPECT_FALSE(layer.GetTiles32().HasTiles());
        } else if (c.from == kLayer64bpp) {
            EXPECT_FALSE(layer.GetTiles64().HasTiles());
        }
    }
}

// Passing true moves the layer colour's density into the 8-bit coverage. The second half checks
// that going up to 64 bits and back loses nothing for a fully covered pixel.
TEST_F(ConvertTest, ColourDensityFromOneBitAndTheWayBack)
{
    CLayer& layer = Add(kLayer1bpp);
    layer.SetColor(0xFF808080u);
    layer.GetTiles1().SetPixel(5, 5, 1);
    ASSERT_TRUE(doc.ConvertLayerTo8bpp(&layer, true, nullptr));
    EXPECT_EQ(LayerConvertAt(layer.GetTiles8(), 5, 5), 127u);  // 255 - luma 128
    // The grey is now held by the coverage of 127, so the colour becomes black. Had it stayed
    // grey, the pixel would be lightened twice.
    EXPECT_EQ(layer.GetColor(), 0xFF000000u);

    // A full 8-bit pixel through 64 bits comes back full.
    CLayer& full = Add(kLayer8bpp);
    full.SetColor(0xFF000000u);
    full.GetTiles8().SetPixel(7, 7, 255);
    ASSERT_TRUE(doc.ConvertLayerTo64bpp(&full, nullptr));
    // The top 16 bits are alpha. Full coverage 255 has to arrive as 0xFFFF, not 0xFF00, for the
    // way back to give 255 again.
    EXPECT_EQ(LayerConvertAt(full.GetTiles64(), 7, 7) >> 48, 0xFFFFu);
    ASSERT_TRUE(doc.ConvertLayerTo8bpp(&full, false, nullptr));
    EXPECT_EQ(LayerConvertAt(full.GetTiles8(), 7, 7), 255u);
    EXPECT_EQ(full.GetColor(), 0xFF000000u);
}

// A layer with a halftone converts to the dot pattern that it shows instead of being cut at the
// middle. The expected dots come from a tone set built separately and are compared pixel by pixel.
TEST_F(ConvertTest, HalftoneLayerConvertsToItsDots)
{
    CLayer& layer = Add(kLayer8bpp);
    layer.SetHalftone(1, 60, true);
    // A plain conversion turns coverage 128 into a set bit everywhere, as the table above shows. A
    // partly filled tile can then come from the halftone alone.
    layer.GetTiles8().SetTileValue(0, 0, 128);
    ASSERT_TRUE(doc.ConvertLayerTo1bpp(&layer, nullptr));
    CToneSet dots;
    // Needs the same first two values as SetHalftone and the document's own resolution, or the two
    // patterns would not line up.
    ASSERT_TRUE(dots.Build(1, 60, doc.GetDpi()));
    int set = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(LayerConvertAt(layer.GetTiles1(), x, y), dots.DotAt(x, y, 128)) << x << "," << y;
            set += int(LayerConvertAt(layer.GetTiles1(), x, y));
        }
    }
    // Both bounds are needed: an empty tile would mean that no dots were drawn, and all 16384
    // pixels set would mean the plain threshold.
    EXPECT_GT(set, 0);
    EXPECT_LT(set, 128 * 128);  // not the threshold's solid tile
}

int64_t g_clock = 0;
// Every read moves the time on by 1000, so code that measures elapsed time sees it pass without
// the test having to wait.
int64_t StepClock()
{
    return g_clock += 1000;
}
// CountBusy receives nothing but the progress info, so it reaches the document through this
// pointer. It is set for the one conversion under test and is null otherwise, in which case a
// report counts as 0.
CDocument* g_busyDoc = nullptr;
int g_busyReports = 0;
bool CountBusy(TProgressInfo*)
{
    g_busyReports += g_busyDoc && g_busyDoc->IsBusy() ? 1 : 0;
    return true;
}

// Shows that the document is busy while progress is reported and free again afterwards, then goes
// through the requests that are turned down without touching the layer.
TEST_F(ConvertTest, BusyWhileConvertingAndRefusedKinds)
{
    CLayer& layer = Add(kLayer32bpp);
    layer.GetTiles32().SetPixel(1, 1, 0xFF000000u);
    // Installed after the layer is prepared and taken out right after the conversion, since the
    // clock source is not part of the document and would carry over into later tests.
    SetClockSourceForTest(StepClock);
    g_busyDoc = &doc;
    g_busyReports = 0;
    EXPECT_TRUE(doc.ConvertLayerTo8bpp(&layer, false, CountBusy));
    SetClockSourceForTest(nullptr);
    g_busyDoc = nullptr;
    EXPECT_GT(g_busyReports, 0);
    EXPECT_FALSE(doc.IsBusy());
    // Asking for the kind that the layer already has counts as success, not as a refusal.
    EXPECT_TRUE(doc.ConvertLayerTo8bpp(&layer, false, nullptr));  // already 8 bits

    // 16-bit layers, folders and, except for the 32-bit target, text layers are left alone.
    CLayer& deep = Add(kLayer16bpp);
    deep.GetTiles16().SetPixel(2, 2, 0x8000);
    CLayer& folder = Add(kLayerFolder);
    CLayer& text = Add(kLayerText);
    // The text layer is kept out of this loop because its 32-bit conversion succeeds and would
    // change its kind for the checks that follow.
    for (int to : {kLayer1bpp, kLayer8bpp, kLayer32bpp, kLayer64bpp}) {
        EXPECT_FALSE(doc.ConvertLayerTo(&deep, to, false, nullptr));
        EXPECT_FALSE(doc.ConvertLayerTo(&folder, to, false, nullptr));
    }
    EXPECT_FALSE(doc.ConvertLayerTo(&text, kLayer8bpp, false, nullptr));
    // A folder is no valid target either, even for a layer with ordinary pixels.
    EXPECT_FALSE(doc.ConvertLayerTo(&layer, kLayerFolder, false, nullptr));
    EXPECT_FALSE(doc.ConvertLayerTo1bpp(nullptr, nullptr));
    EXPECT_EQ(deep.GetKind(), kLayer16bpp);
    // A refusal must leave the pixels alone as well as the kind.
    EXPECT_EQ(LayerConvertAt(deep.GetTiles16(), 2, 2), 0x8000u);
    EXPECT_EQ(text.GetKind(), kLayerText);
}

// A conversion that runs out of memory has to be all or nothing: it returns false, the 32-bit
// tiles are still complete, no 8-bit tiles remain and the busy state is over.
TEST_F(ConvertTest, RunningOutOfMemoryLeavesTheLayerAsItWas)
{
    CLayer& layer = Add(kLayer32bpp);
    layer.GetTiles32().SetPixel(1, 1, 0xFF000000u);
    // In a different tile from (1, 1), so the source needs more than one tile converted.
    layer.GetTiles32().SetPixel(200, 150, 0xFF000000u);
    // Armed after the pixels are written, so the tiles of the setup itself are allocated normally.
    FailTileAllocationsForTest(1);
    EXPECT_FALSE(doc.ConvertLayerTo8bpp(&layer, false, nullptr));
    FailTileAllocationsForTest(0);
    // Ending the injected failure is not enough: the out-of-memory flag is a separate state and
    // would otherwise still be set for later tests.
    SetOutOfMemory(false);
    EXPECT_EQ(layer.GetKind(), kLayer32bpp);
    EXPECT_EQ(LayerConvertAt(layer.GetTiles32(), 200, 150), 0xFF000000u);
    EXPECT_FALSE(layer.GetTiles8().HasTiles());
    EXPECT_FALSE(doc.IsBusy());
}

// A text layer keeps a small image and a separate text offset. Conversion has to draw that image
// into a canvas-sized one at the offset, while the pen layer's pixel keeps its position.
TEST_F(ConvertTest, TextAndPenLayersBecomeCanvasSizedPixels)
{
    CLayer& text = Add(kLayerText);
    text.GetTiles32().Resize(10, 6);
    text.GetTiles32().SetPixel(2, 3, 0xFF112233u);
    text.GetText().SetTextOffset(150, 40);
    ASSERT_TRUE(doc.ConvertLayerTo32bpp(&text, nullptr));
    EXPECT_EQ(text.GetKind(), kLayer32bpp);
    EXPECT_EQ(text.GetTiles32().Width(), 260);
    EXPECT_EQ(text.GetTiles32().Height(), 200);
    // Local pixel (2, 3) plus the text offset (150, 40) is canvas pixel (152, 43).
    EXPECT_EQ(LayerConvertAt(text.GetTiles32(), 152, 43), 0xFF112233u);
    // Guards against the small image being enlarged in place, which would leave the pixel at its
    // local position.
    EXPECT_EQ(LayerConvertAt(text.GetTiles32(), 2, 3), 0u);

    CLayer& pen = Add(kLayerPen);
    pen.GetTiles32().SetPixel(9, 9, 0xFF00FF00u);
    ASSERT_TRUE(doc.ConvertLayerTo32bpp(&pen, nullptr));
    EXPECT_EQ(pen.GetKind(), kLayer32bpp);
    EXPECT_EQ(LayerConvertAt(pen.GetTiles32(), 9, 9), 0xFF00FF00u);
}

// Converting to 8 bits also reaches the bitmaps in the layer's frame list: they stay 32-bit images
// but lose their colour. The layer's own tiles are empty here, so the bitmaps must not depend on
// them.
TEST_F(ConvertTest, MonoTargetsTurnPlacedBitmapsGrey)
{
    CLayer& layer = Add(kLayer32bpp);
    TComicFrameDesc desc;
    ASSERT_TRUE(layer.GetFrameList().AddFrame(desc, true, false));
    TComicFrame& bitmap = *layer.GetFrameList().GetAt(0);
    bitmap.kind = 0;
    // 200 pixels wide gives two tile columns. The first holds a single pixel and the second one
    // uniform value, so both ways of storing a tile are converted.
    bitmap.image.Resize(200, 20);
    bitmap.image.SetPixel(1, 1, 0xFFFF0000u);
    bitmap.image.SetTileValue(1, 0, 0x800000FFu);
    ASSERT_TRUE(doc.ConvertLayerTo8bpp(&layer, false, nullptr));
    const uint32_t red = 0xFFFF0000u, blue = 0x800000FFu;
    // The expected grey comes from the library's own luma function, so the test does not fix the
    // weights of the channels.
    const uint32_t r = koru::GetLuma32(&red), b = koru::GetLuma32(&blue);
    // Multiplying by 0x010101 puts the luma into red, green and blue at once. Alpha is kept: 0xFF
    // here and 0x80 for the uniform tile below.
    EXPECT_EQ(LayerConvertAt(bitmap.image, 1, 1), 0xFF000000u | r * 0x010101u);
    EXPECT_EQ(LayerConvertAt(bitmap.image, 150, 5), 0x80000000u | b * 0x010101u);
}

// ---- Duplication ----

TEST_F(ConvertTest, DuplicateOneLayer)
{
    // Layer 7 is a member of folder 9, so the copy has to land inside the folder as well, not just
    // next to its source.
    Build({{kLayer32bpp, 4, -1}, {kLayer8bpp, 7, 9}, {kLayerFolder, 9, -1}}, 1);
    doc.GetLayer(1)->GetTiles8().SetPixel(3, 3, 200);
    int index = -1;
    CLayer* copy = doc.DuplicateLayer(index);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(doc.GetLayer(2), copy);
    // The copy goes directly above its source and takes the highest id plus one, 9 + 1 = 10.
    EXPECT_EQ(Ids(), (std::vector<int>{4, 7, 10, 9}));
    EXPECT_EQ(copy->GetParentId(), 9);
    // The name still goes with the source's id 7, not with the copy's new id 10.
    EXPECT_EQ(copy->GetNameRef(), QStringLiteral("L7"));
    EXPECT_EQ(LayerConvertAt(copy->GetTiles8(), 3, 3), 200u);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);
    EXPECT_EQ(Selected(), std::vector<int>{2});

    // An empty folder is copied as one layer; a full list gives null.
    Add(kLayerFolder);
    ASSERT_NE(doc.DuplicateLayer(index), nullptr);
    // Four layers after the first copy, one added folder and its copy make six. Add made the
    // folder current, which is why DuplicateLayer picked it.
    EXPECT_EQ(doc.GetLayerCount(), 6);
    EXPECT_TRUE(doc.GetLayer(5)->IsFolder());
    while (doc.GetLayerCount() < CDocument::kMaxLayers)
        Add(kLayerFolder);
    // The null result alone does not mean failure, as the next test shows. Index -1 is what marks
    // the refused copy.
    EXPECT_EQ(doc.DuplicateLayer(index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(doc.GetLayerCount(), CDocument::kMaxLayers);
}

// Duplicating a folder with members copies the whole block, nested folder included. Links between
// copied layers must point to the copies, and the link out of the block must stay.
TEST_F(ConvertTest, DuplicateFolderCopiesItsBlockWithInnerLinks)
{
    // 0 X; in G: 1 m1 (in F), 2 m2 (in S), 3 S (in F), 4 F, 5 Y; 6 G.
    Build({{kLayer32bpp, 2, -1},
           {kLayer32bpp, 3, 6},
           {kLayer8bpp, 4, 5},
           {kLayerFolder, 5, 6},
           {kLayerFolder, 6, 9},
           {kLayer32bpp, 7, 9},
           {kLayerFolder, 9, -1}},
          4);
    doc.GetLayer(2)->GetTiles8().SetPixel(1, 2, 99);
    int index = -1;
    // Null although the copy succeeds: a block is not one layer to return. The index stays valid
    // and names the original folder, which remains current.
    EXPECT_EQ(doc.DuplicateLayer(index), nullptr);
    EXPECT_EQ(index, 4);
    // Shift = highest id 9 - lowest block id 3 + 1 = 7.
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4, 5, 6, 10, 11, 12, 13, 7, 9}));
    // Ids 3, 4, 5 and 6 became 10, 11, 12 and 13. Parents inside the block move by the same 7 (6
    // to 13, 5 to 12), while the copied folder keeps parent 9, which is not part of the block.
    EXPECT_EQ(ParentIds(), (std::vector<int>{-1, 6, 5, 6, 9, 13, 12, 13, 9, 9, -1}));
    EXPECT_EQ(doc.GetLayer(8)->GetNameRef(), QStringLiteral("L6"));
    EXPECT_EQ(LayerConvertAt(doc.GetLayer(6)->GetTiles8(), 1, 2), 99u);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 4);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(doc.GetFolderContents(8), (std::vector<int>{5, 6, 7}));
}

// Copies a selection that may span folders. New ids start after the highest one in use, 5, so the
// copies begin at 6, and the original layers keep their ids and parents.
TEST_F(ConvertTest, DuplicateSelectedLayers)
{
    // 0 a (in F1), 1 b (in F1), 2 F1, 3 c (in F2), 4 F2.
    const std::vector<TLayerSpec> stack = {
        {kLayer32bpp, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3, -1}, {kLayer8bpp, 4, 5}, {kLayerFolder, 5, -1}};
    struct Case {
        const char* name;
        std::vector<int> select;
        // Used twice: the layer made current before the call, and the index that must be current
        // and the sole selection afterwards.
        int current;
        std::vector<int> ids;
        std::vector<int> parents;
    };
    // In the first case layers 1 and 4 become 6 and 7, both with parent 5. In the second the
    // folder alone is selected, yet members 1 and 2 come along as 6 and 7 with parent 8, the
    // copied folder, which itself stays at the top level.
    const Case cases[] = {
        // Two layers of different folders: both copies go above the topmost, into its folder.
        {"two folders", {0, 3}, 3, {1, 2, 3, 4, 6, 7, 5}, {3, 3, -1, 5, 5, 5, -1}},
        // A folder with its members: the copies keep their own folder.
        {"folder", {2}, 2, {1, 2, 3, 6, 7, 8, 4, 5}, {3, 3, -1, 8, 8, -1, 5, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Reset(260, 200);
        Build(stack, c.current);
        // Adds to the selection after Build has set the current layer, so the order matters for
        // what is selected when the copy starts.
        for (int i : c.select)
            doc.GetLayers().SetSelected(i, true);
        doc.DuplicateSelectedLayers();
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(ParentIds(), c.parents);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), c.current);
        EXPECT_EQ(Selected(), std::vector<int>{c.current});
    }
}

// ---- Merge Down ----

TEST_F(ConvertTest, MergeDownBlendsWithOpacityModeAndOffset)
{
    Build({{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 1);
    CLayer& lower = *doc.GetLayer(0);
    CLayer& upper = *doc.GetLayer(1);
    lower.SetName(QStringLiteral("base"));
    lower.SetOpacity(200);
    lower.GetTiles32().SetPixel(2, 3, 0xFF0000FFu);
    lower.GetTiles32().SetPixel(10, 3, 0xFF808080u);
    // The upper layer lies one tile to the left: its pixel 130 is canvas pixel 2.
    upper.Resize(260 + 128, 200);
    upper.SetOffset(-128, 0);
    upper.SetOpacity(128);
    upper.GetTiles32().SetPixel(130, 3, 0xFFFF0000u);
    upper.GetTiles32().SetPixel(138, 3, 0xFF808080u);
    upper.SetBlendMode(kBlendMul);
    // The argument is the index of the upper layer. It is merged into the layer just below it and
    // then leaves the list.
    ASSERT_TRUE(doc.MergeDown(1));
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0), &lower);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(lower.GetNameRef(), QStringLiteral("base"));
    // The lower opacity stays a layer setting. If it were also worked into the pixels it would
    // count twice, and the alpha of 255 checked below would drop.
    EXPECT_EQ(lower.GetOpacity(), 200);
    EXPECT_TRUE(doc.IsModified());
    // Multiply of red over blue at half opacity darkens the blue; grey times grey at half gives about 96.
    const uint32_t p = uint32_t(LayerConvertAt(lower.GetTiles32(), 2, 3));
    EXPECT_EQ(p >> 24, 255u);
    // Red times blue is black, and at opacity 128 that halves the blue from 255 to about 127.
    EXPECT_LT(p & 0xFF, 200u);
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
    const uint32_t g = uint32_t(LayerConvertAt(lower.GetTiles32(), 10, 3));
    // 128 x 128 / 255 is about 64, and halfway from 128 to 64 is 96. The tolerance leaves room for
    // rounding.
    EXPECT_NEAR(int(g & 0xFF), 96, 2);
}

// The upper layer's clipping and masking settings decide what the merge does. Pixel 1 has both
// layers, pixel 2 just the lower one and pixel 3 just the upper one, which separates the four
// outcomes.
TEST_F(ConvertTest, MergeDownOpsOfClippingStencilAndMask)
{
    struct Case {
        const char* name;
        bool clipping;
        bool masking;
        // Matters while masking is on: 0 erases the lower layer under the upper pixels, 1 keeps it
        // there and erases the rest.
        int maskingType;
        uint32_t onContent;  // lower pixel under an upper pixel
        uint32_t onEmpty;    // lower pixel where the upper layer is empty
        uint32_t emptyLower; // where only the upper layer has a pixel
    };
    const Case cases[] = {
        {"normal", false, false, 0, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u},
        {"clipped uses the locked op", true, false, 0, 0xFFFF0000u, 0xFF0000FFu, 0u},
        {"mask layer erases under it", false, true, 0, 0u, 0xFF0000FFu, 0u},
        {"stencil keeps only under it", false, true, 1, 0xFF0000FFu, 0u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Reset(260, 200);
        Build({{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 1);
        CLayer& lower = *doc.GetLayer(0);
        CLayer& upper = *doc.GetLayer(1);
        lower.GetTiles32().SetPixel(1, 1, 0xFF0000FFu);
        lower.GetTiles32().SetPixel(2, 1, 0xFF0000FFu);
        upper.GetTiles32().SetPixel(1, 1, 0xFFFF0000u);
        upper.GetTiles32().SetPixel(3, 1, 0xFFFF0000u);
        upper.SetClipping(c.clipping);
        upper.SetMasking(c.masking);
        upper.SetMaskingType(c.maskingType);
        ASSERT_TRUE(doc.MergeDown(1));
        // Maps any pixel with alpha 0 to plain 0, so colour values left behind in an erased pixel
        // do not fail the comparison.
        auto shown = [&](int x) {
            const uint64_t p = LayerConvertAt(lower.GetTiles32(), x, 1);
            return (p >> 24) ? p : 0u;
        };
        EXPECT_EQ(shown(1), c.onContent);
        EXPECT_EQ(shown(2), c.onEmpty);
        EXPECT_EQ(shown(3), c.emptyLower);
    }
}

// The upper layer's mask takes part in the merge and disappears with its layer. The lower layer's
// mask must be neither applied to the pixels nor changed, as it goes on masking the merged result.
TEST_F(ConvertTest, MergeDownGoesThroughTheUpperMaskAndKeepsTheLowerOne)
{
    Build({{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 1);
    CLayer& lower = *doc.GetLayer(0);
    CLayer& upper = *doc.GetLayer(1);
    lower.GetTiles32().SetPixel(5, 5, 0xFF0000FFu);
    CLayerMask* lowerMask = lower.GetOrCreateMask(0);
    ASSERT_NE(lowerMask, nullptr);
    // A partial value, so any use of this mask during the merge would show as a changed alpha at
    // (5, 5).
    lowerMask->GetImage().SetPixel(5, 5, 0x8000);
    upper.GetTiles32().SetPixel(5, 5, 0xFFFF0000u);
    upper.GetTiles32().SetPixel(6, 5, 0xFFFF0000u);
    CLayerMask* mask = upper.GetOrCreateMask(0);
    ASSERT_NE(mask, nullptr);
    mask->GetImage().SetPixel(5, 5, 0xFFFF);  // hides the upper pixel over the lower one
    ASSERT_TRUE(doc.MergeDown(1));
    EXPECT_EQ(LayerConvertAt(lower.GetTiles32(), 5, 5), 0xFF0000FFu);
    EXPECT_EQ(LayerConvertAt(lower.GetTiles32(), 6, 5), 0xFFFF0000u);
    // The same mask object must still be attached, not an equal copy.
    ASSERT_EQ(lower.GetMask(), lowerMask);
    EXPECT_EQ(LayerConvertAt(lowerMask->GetImage(), 5, 5), 0x8000u);
    EXPECT_EQ(LayerConvertAt(lowerMask->GetImage(), 6, 5), 0u);

    // A lower layer without a mask gets none.
    doc.Reset(260, 200);
    Build({{kLayer8bpp, 1, -1}, {kLayer8bpp, 2, -1}}, 1);
    doc.GetLayer(1)->GetTiles8().SetPixel(4, 4, 255);
    // A mask with nothing painted in it hides nothing, so the full 255 still has to reach the
    // lower layer.
    ASSERT_NE(doc.GetLayer(1)->GetOrCreateMask(0), nullptr);
    ASSERT_TRUE(doc.MergeDown(1));
    EXPECT_FALSE(doc.GetLayer(0)->HasMask());
    EXPECT_EQ(LayerConvertAt(doc.GetLayer(0)->GetTiles8(), 4, 4), 255u);
}

// The lower layer's kind decides the result: the upper pixels are brought into that format and
// then merged. Colour pixels become density on an 8-bit layer.
TEST_F(ConvertTest, MergeDownConvertsTheUpperLayerToTheLowerFormat)
{
    struct Case {
        int lowerKind;
        int upperKind;
        uint64_t upperPixel;
        uint64_t lowerBefore;
        uint64_t expected;
    };
    // The upper colour is grey 0x80, so its set bit arrives on the 8-bit layer as 255 - 128 = 127.
    // Coverage 200 going to one bit ignores that grey: scaled by the density it would be about 100
    // and fall below the middle.
    const Case cases[] = {
        {kLayer8bpp, kLayer32bpp, 0xFF000000u, 0, 255},   // density of black
        {kLayer8bpp, kLayer1bpp, 1, 0, 127},              // a set bit in grey becomes its density
        {kLayer1bpp, kLayer8bpp, 200, 0, 1},
        {kLayer1bpp, kLayer1bpp, 0, 1, 1},                // OR keeps the lower bit
        {kLayer64bpp, kLayer32bpp, 0xFF102030u, 0, 0xFFFF101020203030ull},
        {kLayer32bpp, kLayer64bpp, 0xFFFF101020203030ull, 0, 0xFF102030u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.upperKind << " onto " << c.lowerKind);
        doc.Reset(260, 200);
        Build({{c.lowerKind, 1, -1}, {c.upperKind, 2, -1}}, 1);
        CLayer& lower = *doc.GetLayer(0);
        CLayer& upper = *doc.GetLayer(1);
        upper.SetColor(0xFF808080u);
        SetPixelOf(upper, 7, 8, c.upperPixel);
        SetPixelOf(lower, 7, 8, c.lowerBefore);
        ASSERT_TRUE(doc.MergeDown(1));
        EXPECT_EQ(lower.GetKind(), c.lowerKind);
        EXPECT_EQ(PixelOf(lower, 7, 8), c.expected);
    }

    // A text layer goes through 32 bits first.
    doc.Reset(260, 200);
    Build({{kLayer8bpp, 1, -1}, {kLayerText, 2, -1}}, 1);
    CLayer& text = *doc.GetLayer(1);
    text.GetTiles32().Resize(4, 4);
    text.GetTiles32().SetPixel(1, 1, 0xFF000000u);
    text.GetText().SetTextOffset(20, 30);
    ASSERT_TRUE(doc.MergeDown(1));
    // Local pixel (1, 1) plus the offset (20, 30) is (21, 31), and opaque black has density 255.
    EXPECT_EQ(LayerConvertAt(doc.GetLayer(0)->GetTiles8(), 21, 31), 255u);
}

// Pairs that cannot be merged: a 16-bit layer on either side, a folder on either side, text as the
// lower layer, and pen onto pen. Text as the upper layer does work, as the test above shows.
TEST_F(ConvertTest, MergeDownRefusals)
{
    struct Case {
        int lowerKind;
        int upperKind;
    };
    const Case cases[] = {{kLayer16bpp, kLayer16bpp}, {kLayer32bpp, kLayer16bpp}, {kLayer16bpp, kLayer32bpp},
                          {kLayerText, kLayer32bpp},  {kLayerFolder, kLayer32bpp}, {kLayer32bpp, kLayerFolder},
                          {kLayerPen, kLayerPen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.upperKind << " onto " << c.lowerKind);
        doc.Reset(260, 200);
        Build({{c.lowerKind, 1, -1}, {c.upperKind, 2, -1}}, 1);
        EXPECT_FALSE(doc.MergeDown(1));
        EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
        // The upper layer must keep its kind, so a pair has to be refused before any conversion
        // starts.
        EXPECT_EQ(doc.GetLayer(1)->GetKind(), c.upperKind);
    }
    // Index 0 has nothing below it, and 2 is past the end of the two layers left from the last
    // case.
    EXPECT_FALSE(doc.MergeDown(0));
    EXPECT_FALSE(doc.MergeDown(2));
}

// ---- Merge Folder ----

// A compositor stand-in: the folder's id as one pixel at (id, 0), and the layer it was asked for.
const CLayer* g_composited = nullptr;
bool FakeSingleLayer(const TCompositorFront& front, CImageTile32& dst, CLayer& layer)
{
    g_composited = &layer;
    if (!dst.Resize(front.document->GetWidth(), front.document->GetHeight()))
        return false;
    dst.SetPixel(layer.GetId(), 0, 0xFF00FF00u);
    // Fills the tile that starts at (128, 128), so the caller can also check that uniform tiles
    // arrive.
    dst.SetTileValue(1, 1, 0x80FFFFFFu);
    return true;
}

// Installs a compositor for one scope. The exchange returns the earlier hook and the destructor
// puts it back, also when an ASSERT leaves the test early. Nested uses unwind in reverse order.
struct TSingleLayerHook {
    TCompositeSingleLayerFunc previous;
    explicit TSingleLayerHook(TCompositeSingleLayerFunc f)
        : previous(GetCompositeHooks().compositeSingleLayer.exchange(f))
    {
    }
    ~TSingleLayerHook() { GetCompositeHooks().compositeSingleLayer.store(previous); }
};

TEST_F(ConvertTest, MergeFolderReplacesTheFolderByItsComposite)
{
    // 0 X; in G: 1 m (in F), 2 F, 3 Y; 4 G.
    Build({{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3, 5}, {kLayer32bpp, 4, 5},
           {kLayerFolder, 5, -1}},
          2);
    CLayer& folder = *doc.GetLayer(2);
    folder.SetBlendMode(kBlendThrough);
    folder.SetClipping(true);
    folder.SetMasking(true);
    folder.SetMaskingType(1);
    folder.SetName(QStringLiteral("inks"));
    {
        TSingleLayerHook none(nullptr);
        EXPECT_FALSE(doc.MergeFolder());
        EXPECT_EQ(doc.GetLayerCount(), 5);
    }
    TSingleLayerHook hook(FakeSingleLayer);
    doc.SetCurrentLayer(3);
    EXPECT_FALSE(doc.MergeFolder());  // not a folder
    doc.SetCurrentLayer(2);
    ASSERT_TRUE(doc.MergeFolder());
    // Compares addresses without reading the folder, which has already been replaced in the list.
    EXPECT_EQ(g_composited, &folder);
    ASSERT_EQ(doc.GetLayerCount(), 4);
    // Folder 3 and its member 2 are gone, and the new layer takes their place with id 5 + 1 = 6.
    EXPECT_EQ(Ids(), (std::vector<int>{1, 6, 4, 5}));
    const CLayer& merged = *doc.GetLayer(1);
    EXPECT_EQ(doc.GetCurrentLayer(), &merged);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(merged.GetKind(), kLayer32bpp);
    EXPECT_EQ(merged.GetParentId(), 5);
    EXPECT_EQ(merged.GetNameRef(), QStringLiteral("inks"));
    // The folder's through mode does not carry over to the pixel layer, unlike its name, parent,
    // clipping and masking.
    EXPECT_EQ(merged.GetBlendMode(), kBlendNormal);
    EXPECT_TRUE(merged.IsClipping());
    EXPECT_TRUE(merged.IsMasking());
    EXPECT_EQ(merged.GetMaskingType(), 1);
    EXPECT_EQ(merged.GetOpacity(), 255);
    EXPECT_EQ(LayerConvertAt(merged.GetTiles32(), 3, 0), 0xFF00FF00u);
    EXPECT_EQ(LayerConvertAt(merged.GetTiles32(), 200, 150), 0x80FFFFFFu);
}

// ---- Deletion ----

TEST_F(ConvertTest, DeleteLayerAndFolder)
{
    // 0 m1 (in F), 1 X misplaced at top level, 2 m2 (in F), 3 F, 4 Y.
    Build({{kLayer32bpp, 1, 4}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, 4}, {kLayerFolder, 4, -1},
           {kLayer32bpp, 5, -1}},
          4);
    EXPECT_FALSE(doc.DeleteLayer(5));
    ASSERT_TRUE(doc.DeleteLayer(3));
    EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));
    // Three layers below the current one went, so index 4 becomes 1 and still means layer 5.
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    ASSERT_TRUE(doc.DeleteLayer(1));
    EXPECT_EQ(Ids(), std::vector<int>{2});
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    // DeleteLayer may empty the document, while DeleteSelectedLayers refuses to, as the next test
    // shows.
    ASSERT_TRUE(doc.DeleteLayer(0));
    EXPECT_EQ(doc.GetLayerCount(), 0);
    EXPECT_EQ(doc.GetCurrentLayer(), nullptr);
}

TEST_F(ConvertTest, DeleteTargetLayers)
{
    // 0 a (in F), 1 F, 2 b (parent 99, missing), 3 c.
    const std::vector<TLayerSpec> stack = {
        {kLayer32bpp, 1, 2}, {kLayerFolder, 2, -1}, {kLayer32bpp, 3, 99}, {kLayer32bpp, 4, -1}};
    Build(stack, 1);
    // Only the folder is selected, but its member goes with it.
    ASSERT_TRUE(doc.DeleteSelectedLayers());
    EXPECT_EQ(Ids(), (std::vector<int>{3, 4}));
    // Layer 3 named a parent that does not exist. After the deletion such a link is reset to the
    // top level.
    EXPECT_EQ(ParentIds(), (std::vector<int>{-1, -1}));
    // The current folder went; its selection passed to the layer that took its place.
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(Selected(), std::vector<int>{0});

    // Every layer selected: only a forced delete removes them.
    doc.GetLayers().SetSelected(1, true);
    EXPECT_FALSE(doc.DeleteSelectedLayers());
    EXPECT_EQ(doc.GetLayerCount(), 2);
    ASSERT_TRUE(doc.DeleteTargetLayers(true));
    EXPECT_EQ(doc.GetLayerCount(), 0);
}

// Without a mask the call returns false, so the result tells whether something was removed.
TEST_F(ConvertTest, RemoveCurrentMask)
{
    CLayer& layer = Add(kLayer32bpp);
    EXPECT_FALSE(doc.RemoveCurrentMask());
    ASSERT_NE(layer.GetOrCreateMask(1), nullptr);
    EXPECT_TRUE(doc.RemoveCurrentMask());
    EXPECT_FALSE(layer.HasMask());
}

}  // namespace
