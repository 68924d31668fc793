/*
 * Checks how a brush stroke is merged into layers and masks by comparing finished pixels with
 * values worked out one pixel at a time. Each test fills per-block coverage planes in
 * TStrokeBuffers, binds them to a CBrush with a SetStrokeTarget call, and runs EraseThroughLayers
 * or MergeUnified over kStroke. Many expected colours come from TTileMerge::ApplySpanToPixel with
 * a context built by Ctx, so the tests pin down which steps run, in what order and with which
 * opacity, rather than the blend arithmetic. Bound targets are merged from their backup, so
 * repeating a merge must give the same pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/tile_merge.h"
#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "document/layer.h"
#include "tests/document/layer_stack.h"

using namespace koru;

namespace {

constexpr int kSize = 512;
// x, y, width and height. Right() and Bottom() serve as exclusive ends, so the stroke covers
// columns 100 to 299 and rows 60 to 209; (150, 100) is inside and (20, 20) outside.
const TRect kStroke(100, 60, 200, 150);  // crosses tile edges

// Builds the blend context for an expected pixel. Opacity and colour are assigned after Init, so
// they replace whatever it put there. The opacity is given in the context's own scale: half is 127
// for 32-bit pixels and 32767 for 64-bit ones.
template <class TCtx>
TCtx Ctx(int op, int opacity, typename TCtx::Pixel colour = TCtx::DefaultColour())
{
    TCtx c;
    c.Init(op);
    c.opacity = typename TCtx::Opacity(opacity);
    c.colour = colour;
    return c;
}

// Reads one pixel of any tile image in that image's own value type, so one helper serves 1-, 8-,
// 16-, 32- and 64-bit planes. Callers shift the result to reach alpha: by 24 on 32 bits, by 48 on
// 64 bits.
template <class TTiled>
typename TTiled::Value UnifiedMergePx(const TTiled& img, int x, int y)
{
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// Alpha is 0 where x + y is a multiple of 3 and 0xFF elsewhere. (151, 100) sums to 251 and gives
// 0xFF00054D; (150, 102) sums to 252 and is transparent, yet keeps colour bits. The colour part is
// at most 511 * 10 = 5110, so it never reaches the alpha byte.
uint32_t LayerPixel(uint32_t x, uint32_t y) { return ((x + y) % 3 == 0 ? 0x00000000u : 0xFF000000u) | (x * 7 + y * 3); }

// A 32- or 64-bit layer image with a pattern of opaque and empty pixels.
void Paint32(CImageTile32& img)
{
    for (int y = 0; y < kSize; y += 1)
        for (int x = 0; x < kSize; x += 1)
            img.SetPixel(x, y, LayerPixel(x, y));
}

// ---- Erase-through over a document ----

struct EraseThroughTest : ::testing::Test {
    // Declared before doc, which is constructed from it; members are initialised in declaration
    // order.
    TDocumentContext context;
    CDocument doc{context};
    CBrush engine;
    TStrokeBuffers buffers;
    CBrushInfo brush;

    void SetUp() override
    {
        doc.Reset(kSize, kSize);
        buffers.Resize(kSize, kSize);
        brush.kind = kBrushEraser;
        brush.alpha = 1.0;
        for (int y = kStroke.y; y < kStroke.Bottom(); ++y)
            for (int x = kStroke.x; x < kStroke.Right(); ++x)
                buffers.blockCoverage16[0].SetPixel(x, y, 0xFFFF);
    }

    // Appends a layer and gives it content that suits its depth, so that erased and kept pixels
    // can be told apart. A folder gets no pixels. The caller receives a plain pointer to the layer
    // made by AppendStackLayer.
    CLayer* Add(int kind, int id, int parent, const char* flags)
    {
        CLayer* layer = AppendStackLayer(doc, kind, id, parent, flags, kSize, kSize);
        switch (kind) {
        case kLayer1bpp: layer->GetTiles1().FillRect(0, 0, kSize, kSize, 1); break;
        case kLayer8bpp: layer->GetTiles8().FillRect(0, 0, kSize, kSize, 200); break;
        case kLayer32bpp: Paint32(layer->GetTiles32()); break;
        case kLayer64bpp: layer->GetTiles64().FillRect(0, 0, kSize, kSize, 0xFFFF123456789ABCull); break;
        default: break;
        }
        // The pixels above were written straight into the tiles, so the cached bounds are brought
        // up to date before the layer is used.
        layer->UpdateBoundsCache();
        return layer;
    }

    void Erase()
    {
        // No tile image is bound, only the document and the buffers: the layers to erase have to
        // be found through the document.
        engine.SetStrokeTarget32(&doc, nullptr, nullptr, nullptr, &buffers);
        engine.EraseThroughLayers(brush, kStroke, buffers.blockCoverage16[0]);
    }
};

// Visible, unlocked pixel layers of every kind are erased, also unselected ones; none in a hidden folder,
// no locked layer and no clipping layer while the option leaves them out. A second flush changes nothing.
TEST_F(EraseThroughTest, ErasesEveryEligibleLayerOnce)
{
    context.viewOptions.skipClippingInEdits = true;
    CLayer* l32 = Add(kLayer32bpp, 1, -1, "");
    CLayer* l64 = Add(kLayer64bpp, 2, -1, "");
    CLayer* l8 = Add(kLayer8bpp, 3, -1, "");
    CLayer* l1 = Add(kLayer1bpp, 4, -1, "");
    // The child names folder 5 as its parent before that folder is appended, so in this stack a
    // child comes ahead of its folder.
    CLayer* hiddenChild = Add(kLayer32bpp, 6, 5, "");
    Add(kLayerFolder, 5, -1, "h");
    CLayer* locked = Add(kLayer32bpp, 7, -1, "l");
    CLayer* clipping = Add(kLayer32bpp, 8, -1, "k");
    doc.SetCurrentLayer(0);

    // Full erasing gives 0 on either pass, so the live pixels alone could not reveal a second
    // save. The work planes can: had the second pass saved again, GetWork8 would return 0 instead
    // of 200.
    for (int pass = 0; pass < 2; ++pass) {
        Erase();
        const int x = 150, y = 100, ox = 20, oy = 20;  // inside and outside the stroke
        EXPECT_EQ(UnifiedMergePx(l32->GetTiles32(), x, y) >> 24, 0u);
        EXPECT_EQ(UnifiedMergePx(l64->GetTiles64(), x, y) >> 48, 0u);
        EXPECT_EQ(UnifiedMergePx(l8->GetTiles8(), x, y), 0);
        EXPECT_EQ(UnifiedMergePx(l1->GetTiles1(), x, y), 0);
        EXPECT_EQ(UnifiedMergePx(l32->GetTiles32(), ox, oy), LayerPixel(ox, oy));
        EXPECT_EQ(UnifiedMergePx(l8->GetTiles8(), ox, oy), 200);
        EXPECT_EQ(UnifiedMergePx(l1->GetTiles1(), ox, oy), 1);
        for (CLayer* kept : {hiddenChild, locked, clipping})
            EXPECT_EQ(UnifiedMergePx(kept->GetTiles32(), 151, 100), LayerPixel(151, 100));
        // The first touch saved the pre-stroke pixels and marked the cells.
        EXPECT_EQ(UnifiedMergePx(l8->GetWork8(), x, y), 200);
        EXPECT_EQ(UnifiedMergePx(l64->GetWork64(), x, y), 0xFFFF123456789ABCull);
        EXPECT_FALSE(l32->GetDirtyGrid().IsClean());
        EXPECT_TRUE(clipping->GetDirtyGrid().IsClean());
    }
    context.viewOptions.skipClippingInEdits = false;
    // The same clipping layer is erased once the option is off, which shows that the option alone
    // had kept it. Its pixel at (151, 100) was opaque before, so alpha 0 can only come from this
    // call.
    Erase();
    EXPECT_EQ(UnifiedMergePx(clipping->GetTiles32(), 151, 100) >> 24, 0u);
}

// The brush's alpha, not the style's opacity: alpha x 65535 on 64 bits, alpha x 255 on 32 bits; the
// unified kind leaves 1-bit layers alone.
TEST_F(EraseThroughTest, OpacitiesPerFormatAndOneBitOnlyForTheEraser)
{
    CLayer* l32 = Add(kLayer32bpp, 1, -1, "");
    CLayer* l64 = Add(kLayer64bpp, 2, -1, "");
    CLayer* l1 = Add(kLayer1bpp, 3, -1, "");
    brush.alpha = 0.5;
    brush.kind = kBrushUnified;
    Erase();
    const int x = 151, y = 101;
    // Half alpha is cut down, not rounded up: 0.5 * 255 = 127.5 becomes 127, and 0.5 * 65535 =
    // 32767.5 becomes 32767. Each format has its own product; the 64-bit value is not the 32-bit
    // one widened.
    const auto c32 = Ctx<TBlendContext32>(kOpEraseProportional, 127);
    const auto c64 = Ctx<TBlendContext64>(kOpEraseProportional, 32767);
    EXPECT_EQ(UnifiedMergePx(l32->GetTiles32(), x, y),
              (TTileMerge<CImageTile16, CImageTile32>::ApplySpanToPixel(&c32, LayerPixel(x, y), 0xFFFF)));
    EXPECT_EQ(UnifiedMergePx(l64->GetTiles64(), x, y),
              (TTileMerge<CImageTile16, CImageTile64>::ApplySpanToPixel(&c64, 0xFFFF123456789ABCull, 0xFFFF)));
    EXPECT_NE(UnifiedMergePx(l64->GetTiles64(), x, y) >> 48, 0u);
    // The 1-bit layer was filled with 1 and lies under full coverage, so only the brush kind keeps
    // it from being erased.
    EXPECT_EQ(UnifiedMergePx(l1->GetTiles1(), x, y), 1);
}

TEST_F(EraseThroughTest, NoDocumentDoesNothing)
{
    CLayer* l32 = Add(kLayer32bpp, 1, -1, "");
    // The layer exists and the coverage is full, but the engine is given no document to find it
    // through. The call has to return without touching anything.
    engine.SetStrokeTarget32(nullptr, nullptr, nullptr, nullptr, &buffers);
    engine.EraseThroughLayers(brush, kStroke, buffers.blockCoverage16[0]);
    EXPECT_EQ(UnifiedMergePx(l32->GetTiles32(), 151, 100), LayerPixel(151, 100));
}

// ---- The unified merge onto a bound 32-bit target ----

using A16To32 = TTileMerge<CImageTile16, CImageTile32>;
using A32To32 = TTileMerge<CImageTile32, CImageTile32>;
using A64To32 = TTileMerge<CImageTile64, CImageTile32>;

// Fixture that binds a patterned 32-bit target, its backup and the stroke buffers without a
// document. Tests enable blocks, adjust the brush, call Merge and compare the target with a
// per-pixel model.
struct UnifiedTest : ::testing::Test {
    CBrush engine;
    TStrokeBuffers buffers;
    CImageTile32 target, backup;
    CBrushInfo brush;
    TStrokeStyle style;
    const uint32_t kColours[3] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
    // Each block covers its own band of the stroke: block i over x >= 100 + 40 i.
    uint16_t Coverage(int block, int x, int y) const
    {
        // Block 0 has 0x9000 from x = 100, block 1 has 0xB000 from x = 140 and block 2 has 0xD000
        // from x = 180. At x = 120 only block 0 contributes, at x = 200 all three do, and the
        // differing values expose swapped planes.
        return kStroke.Contains(x, y) && x >= kStroke.x + 40 * block ? uint16_t(0x9000 + 0x2000 * block) : 0;
    }

    void SetUp() override
    {
        buffers.Resize(kSize, kSize);
        target.Resize(kSize, kSize);
        backup.Resize(kSize, kSize);
        Paint32(backup);
        target.CopyFrom(backup);
        // Target and backup start out equal, and the engine gets both. The target receives the
        // result while the backup keeps the pixels from before the stroke.
        engine.SetStrokeTarget32(nullptr, &target, &backup, nullptr, &buffers);
        brush.kind = kBrushUnified;
        brush.alpha = 0.5;
        brush.blend = 1;
        brush.uDest = kDestMono;
        style.color = kColours[0];
        style.backColor = kColours[1];
    }

    // Enables the first n blocks and writes their coverage. The three colour sources resolve to
    // kColours[0], [1] and [2], which Composed relies on. Blocks are never switched off again, so
    // a test that loops over n has to go upwards.
    void EnableBlocks(int n)
    {
        static const int kStrokeColour[3] = {kColorFore, kColorBack, kColorSpec};
        for (int i = 0; i < n; ++i) {
            TUnifiedBrushParams& b = brush.blocks[i];
            b.uEnabled = true;
            b.uStrokeColor = kStrokeColour[i];
            b.uStrokeColorSpec = kColours[2];
            b.blockBlend = 1;
            for (int y = kStroke.y; y < kStroke.Bottom(); ++y)
                for (int x = kStroke.x; x < kStroke.Right(); ++x)
                    if (uint16_t c = Coverage(i, x, y))
                        buffers.blockCoverage16[i].SetPixel(x, y, c);
        }
    }

    void Merge()
    {
        // At alpha 0.5 a merge that built on its own previous result would grow stronger on the
        // second pass, so the pixel checks afterwards also prove that the merge starts from the
        // backup.
        for (int pass = 0; pass < 2; ++pass)  // a second flush of the same rectangle changes nothing
            engine.MergeUnified(brush, style, kStroke, kTargetBits32);
    }

    // The blocks combined on an empty composition pixel as the merge defines them.
    uint32_t Composed(int x, int y, int n) const
    {
        uint32_t c = 0;
        for (int i = 0; i < n; ++i) {
            const TUnifiedBrushParams& b = brush.blocks[i];
            // Block 0 is the base and ignores its merge mode. A later block uses the clipped form
            // of its blend for clipping, while mask and stencil replace the blend with one of the
            // two erase operations.
            int op = BlendModeToOpCode(b.blockBlend, i > 0 && b.uMerge == kMergeClipping);
            if (i > 0 && b.uMerge == kMergeMask)
                op = kOpEraseProportional;
            if (i > 0 && b.uMerge == kMergeStencil)
                op = kOpEraseProportionalOutside;
            // Blocks are combined at full opacity. The brush's alpha is applied once, when the
            // composition goes onto the layer; using it here too would count it twice.
            const auto ctx = Ctx<TBlendContext32>(op, 255, kColours[i]);
            c = A16To32::ApplySpanToPixel(&ctx, c, Coverage(i, x, y));
        }
        return c;
    }

    // Compares the target with the model at every third column and row and stops after five
    // mismatches to keep the output short. The model is a plain function pointer, so the lambdas
    // passed in cannot capture.
    void ExpectEverywhere(uint32_t (*expect)(const UnifiedTest&, int, int))
    {
        int wrong = 0;
        for (int y = 0; y < kSize && wrong < 5; y += 3)
            for (int x = 0; x < kSize && wrong < 5; x += 3)
                if (UnifiedMergePx(target, x, y) != expect(*this, x, y)) {
                    ++wrong;
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << UnifiedMergePx(target, x, y) << " != "
                                  << expect(*this, x, y);
                }
    }
};

TEST_F(UnifiedTest, OneBlockAboveBlendsStraightOntoTheLayer)
{
    EnableBlocks(1);
    Merge();
    ExpectEverywhere([](const UnifiedTest& t, int x, int y) {
        // The block's own colour and coverage go onto the layer in one step, with the brush's
        // alpha as opacity (127). Outside the stroke Coverage returns 0, so that case needs no
        // branch.
        const auto ctx = Ctx<TBlendContext32>(kOpNormal, 127, t.kColours[0]);
        return A16To32::ApplySpanToPixel(&ctx, LayerPixel(x, y), t.Coverage(0, x, y));
    });
}

// Several blocks combine first (clipped, masked by their merge modes), then go on with the brush's blend
// mode and alpha.
TEST_F(UnifiedTest, SeveralBlocksAboveCombineFirst)
{
    for (int n : {2, 3}) {
        // Each round starts from the unpainted layer again, so that nothing from the previous
        // block count can pass for a result.
        target.CopyFrom(backup);
        EnableBlocks(n);
        brush.blocks[1].uMerge = kMergeClipping;
        // With n = 2 block 2 is still disabled and this setting has no effect. With n = 3 it cuts
        // the composition away from x = 180 onwards.
        brush.blocks[2].uMerge = kMergeMask;
        Merge();
        // Static because the captureless lambda below may read a static local but not n itself.
        static int blocks;
        blocks = n;
        ExpectEverywhere([](const UnifiedTest& t, int x, int y) {
            if (!kStroke.Contains(x, y))
                return LayerPixel(x, y);
            const auto ctx = Ctx<TBlendContext32>(kOpNormal, 127);
            return A32To32::ApplySpanToPixel(&ctx, LayerPixel(x, y), t.Composed(x, y, blocks));
        });
    }
}

// Order below: the stroke shows only where the layer was transparent.
TEST_F(UnifiedTest, OrderBelowLiesUnderTheLayer)
{
    for (int n : {1, 2}) {
        target.CopyFrom(backup);
        EnableBlocks(n);
        brush.uOrder = kOrderBelow;
        Merge();
        static int blocks;
        blocks = n;
        ExpectEverywhere([](const UnifiedTest& t, int x, int y) {
            if (!kStroke.Contains(x, y))
                return LayerPixel(x, y);
            // Two steps in this order: the composition is laid on an empty pixel at the brush's
            // alpha, then the original layer pixel goes over it at full opacity. Were the alpha
            // applied in the second step, the layer itself would fade.
            const auto lay = Ctx<TBlendContext32>(kOpNormal, 127);
            const auto over = Ctx<TBlendContext32>(kOpNormal, 255);
            const uint32_t under = A32To32::ApplySpanToPixel(&lay, 0, t.Composed(x, y, blocks));
            return A32To32::ApplySpanToPixel(&over, under, LayerPixel(x, y));
        });
        EXPECT_EQ(UnifiedMergePx(target, 150, 100 + 1), LayerPixel(150, 101));  // an opaque pixel hides the stroke
        EXPECT_NE(UnifiedMergePx(target, 150, 102), 0u);                        // a transparent one shows it
    }
}

// Destination "layer": the working copy replaces the target at alpha 1 and lies halfway at alpha 0.5.
TEST_F(UnifiedTest, LayerDestinationMixesTheWorkingCopy)
{
    brush.uDest = kDestLayer;
    EnableBlocks(1);
    engine.blockSnapshotGrids[0].Reset(kSize, kSize, 128, true);
    // The black working copy is written after the snapshot call, so nothing the snapshot stores
    // can replace it.
    engine.SnapshotLayer32Block(kStroke, 0);
    for (int y = kStroke.y; y < kStroke.Bottom(); ++y)
        for (int x = kStroke.x; x < kStroke.Right(); ++x)
            buffers.blockColor64[0].SetPixel(x, y, 0xFFFF000000000000ull);
    brush.alpha = 1.0;
    Merge();
    EXPECT_EQ(UnifiedMergePx(target, 150, 100), 0xFF000000u);
    EXPECT_EQ(UnifiedMergePx(target, 20, 20), LayerPixel(20, 20));
    // The second merge has to start from the backup again. Had it started from the black left by
    // the alpha 1 merge, the blue value below would be 0 instead of about half.
    brush.alpha = 0.5;
    Merge();
    const uint32_t opaque = UnifiedMergePx(target, 151, 100);  // LayerPixel(151, 100) is opaque
    ASSERT_EQ(LayerPixel(151, 100) >> 24, 0xFFu);
    // The low byte of LayerPixel(151, 100) is 0x4D = 77, and halfway to black is 38. A difference
    // of 1 is allowed for rounding.
    const uint32_t was = LayerPixel(151, 100) & 0xFF;
    EXPECT_NEAR(int(opaque & 0xFF), int(was / 2), 1);
}

// Erase-through with several blocks erases block 0's coverage out of the layers.
TEST(UnifiedEraseThrough, SeveralBlocksEraseThrough)
{
    TDocumentContext context;
    CDocument doc{context};
    doc.Reset(kSize, kSize);
    CLayer* layer = AppendStackLayer(doc, kLayer32bpp, 1, -1, "", kSize, kSize);
    Paint32(layer->GetTiles32());
    layer->UpdateBoundsCache();
    doc.SetCurrentLayer(0);
    CImageTile32 backup;
    // Copied after painting and before the stroke, so it holds the pixels that the merge starts
    // from.
    backup.CopyFrom(layer->GetTiles32());
    TStrokeBuffers buffers;
    buffers.Resize(kSize, kSize);
    for (int i = 0; i < 2; ++i)
        buffers.blockCoverage16[i].FillRect(kStroke.x, kStroke.y, kStroke.w, kStroke.h, 0xFFFF);
    CBrush engine;
    // Here the bound target is the layer's own tile image and the document is given as well, so
    // MergeUnified can take the route through the layers.
    engine.SetStrokeTarget32(&doc, &layer->GetTiles32(), &backup, nullptr, &buffers);
    CBrushInfo brush;
    brush.kind = kBrushUnified;
    brush.uEraser = true;
    brush.uEraseThrough = true;
    brush.blocks[0].uEnabled = brush.blocks[1].uEnabled = true;
    EXPECT_TRUE(engine.MergeUnified(brush, TStrokeStyle(), kStroke, kTargetBits32));
    EXPECT_EQ(UnifiedMergePx(layer->GetTiles32(), 151, 100) >> 24, 0u);
    EXPECT_EQ(UnifiedMergePx(layer->GetTiles32(), 20, 20), LayerPixel(20, 20));
}

// ---- Layer masks ----

struct UnifiedMaskTest : ::testing::Test {
    CBrush engine;
    TStrokeBuffers buffers;
    CImageTile16 mask, backup;
    CBrushInfo brush;
    TStrokeStyle style;

    void SetUp() override
    {
        buffers.Resize(kSize, kSize);
        mask.Resize(kSize, kSize);
        backup.Resize(kSize, kSize);
        backup.FillRect(0, 0, kSize, kSize, 0x8000);
        mask.CopyFrom(backup);
        engine.SetStrokeTarget16(nullptr, &mask, &backup, nullptr, &buffers);
        brush.kind = kBrushUnified;
        brush.alpha = 1.0;
        style.color = 0xFF000000u;
        for (int i = 0; i < 2; ++i) {
            brush.blocks[i].uEnabled = true;
            buffers.blockCoverage16[i].FillRect(kStroke.x, kStroke.y, kStroke.w, kStroke.h, 0xFFFF);
        }
    }
};

// Several blocks, above, erasing: the composition is subtracted from the mask (op 7), not left out.
TEST_F(UnifiedMaskTest, SeveralBlocksErasingLowerTheMask)
{
    // Erasing is switched on in the engine here, not through the brush's uEraser field.
    engine.SetErase(true);
    engine.MergeUnified(brush, style, kStroke, kTargetBits16);
    EXPECT_EQ(UnifiedMergePx(mask, 150, 100), 0);
    EXPECT_EQ(UnifiedMergePx(mask, 20, 20), 0x8000);
}

// "color" and "layer" merge as "mono" on a mask: black paints the full value.
TEST_F(UnifiedMaskTest, ColourDestinationsMergeAsMono)
{
    brush.blocks[1].uEnabled = false;
    for (int dest : {kDestColor, kDestLayer}) {
        // Without this reset the second destination would start at the first one's 0xFFFF and pass
        // even if its merge did nothing.
        mask.CopyFrom(backup);
        brush.uDest = dest;
        engine.MergeUnified(brush, style, kStroke, kTargetBits16);
        EXPECT_EQ(UnifiedMergePx(mask, 150, 100), 0xFFFF) << dest;
        EXPECT_EQ(UnifiedMergePx(mask, 20, 20), 0x8000) << dest;
    }
}

TEST_F(UnifiedMaskTest, MissingBackupMergesNothing)
{
    // This binding replaces the one made in SetUp. MergeUnified reports false and leaves the mask
    // as it was, since there are no pixels from before the stroke to start from.
    engine.SetStrokeTarget16(nullptr, &mask, nullptr, nullptr, &buffers);
    EXPECT_FALSE(engine.MergeUnified(brush, style, kStroke, kTargetBits16));
    EXPECT_EQ(UnifiedMergePx(mask, 150, 100), 0x8000);
    // Asking for 8 bits while only a 16-bit target was bound is refused as well.
    EXPECT_FALSE(engine.MergeUnified(brush, style, kStroke, kTargetBits8));
}

}  // namespace
