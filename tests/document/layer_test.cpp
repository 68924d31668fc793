/*
 * Checks how CLayer behaves across its kinds: sizes, edit targets, masks, halftones, scratch
 * images, copies, clearing, depth reduction and histograms. Tests in the `Layer` suite use a bare
 * layer with no document, while those in `LayerTest` bind layers to the fixture's document. A
 * typical test sets state through setters or direct tile writes, runs one layer operation and
 * reads the result back from tiles, properties or cached rectangles. GoogleTest builds a new
 * fixture for each test, so layers and documents are not shared between them. Many coordinates are
 * chosen around the 128-pixel tile edge: a 300 x 200 layer spans 3 x 2 tiles, the last column 44
 * pixels wide and the last row 72 high.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"

using namespace koru;

namespace {

// The per-kind loops below take their kinds from this list, so a kind left out of it is silently
// not covered by them.
constexpr int kLayerAllKinds[] = {kLayer1bpp,  kLayer8bpp,   kLayer16bpp, kLayer32bpp, kLayer64bpp,
                             kLayerFolder, kLayerVector, kLayerText,  kLayerPen,   kLayerAdjust};

// A layer bound to a document of its size, as the document's adds make them.
struct TLayerFixture : ::testing::Test {
    // Must stay declared before `doc`, which is constructed from it: members are built in
    // declaration order and destroyed in reverse, so the context also outlives the document.
    TDocumentContext context;
    CDocument doc{context};

    // Works on a layer the test owns as a local. That layer is gone before the fixture's `doc` is
    // destroyed, so the document pointer given to `Create` stays valid for the layer's whole life.
    CLayer& Make(CLayer& layer, int kind, int w = 300, int h = 200)
    {
        layer.Create(kind, w, h, &doc);
        return layer;
    }
};

using LayerTest = TLayerFixture;

uint32_t Pixel32(const CImageTile32& image, int x, int y)
{
    // Starting from 0 keeps the result defined even if the read writes nothing, and 0 is also what
    // the tests expect of an unpainted pixel.
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

uint8_t Pixel8(const CImageTile8& image, int x, int y)
{
    uint8_t v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

}  // namespace

TEST(Layer, NewLayerDefaults)
{
    CLayer layer;
    // A reference to the layer's properties, taken before any `Create`, so the values below come
    // from the constructor alone.
    const TLayerProps& p = layer.GetProps();
    EXPECT_EQ(p.id, 0);
    // A parent id of -1 means no parent, which is why `IsTopLevel` must hold further down.
    EXPECT_EQ(p.parentId, -1);
    EXPECT_EQ(p.kind, kLayer32bpp);
    EXPECT_EQ(p.mode, 1);
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_EQ(layer.GetOpacity(), 255);
    EXPECT_EQ(layer.GetColor(), 0xFF000000u);
    EXPECT_EQ(p.frameNum, 1);
    EXPECT_TRUE(layer.IsFolderOpen());
    EXPECT_EQ(p.maskTarget, 0);
    EXPECT_EQ(p.maskLink, 1);
    EXPECT_EQ(p.halftoneLine, 60);
    EXPECT_EQ(p.halftoneDensityValue, 10);
    EXPECT_FALSE(layer.HasMask());
    EXPECT_EQ(layer.GetNominalWidth(), 1);
    EXPECT_EQ(layer.GetNominalHeight(), 1);
    EXPECT_TRUE(layer.IsNew());
    EXPECT_FALSE(layer.IsChanged());
    EXPECT_EQ(layer.GetLastActiveId(), -1);
    EXPECT_TRUE(layer.IsTopLevel());
    EXPECT_EQ(layer.GetOwner(), nullptr);
    // The stroke list points back at the layer that holds it, so it must name this object and not
    // some other layer.
    EXPECT_EQ(layer.GetPenStrokes().GetLayer(), &layer);
}

TEST(Layer, KindTestsCompareTheKindOnly)
{
    // Bit i of each mask: the predicate holds for kind i.
    struct Case {
        const char* name;
        bool (CLayer::*test)() const;
        unsigned kinds;
    };
    // Builds a mask with one bit per kind: `bits({4, 9})` gives 0x210. Shifting that right by 9
    // leaves 1, so kind 9 is expected to match; shifting by 8 leaves 2, whose low bit is 0, so
    // kind 8 is not.
    auto bits = [](std::initializer_list<int> ks) {
        unsigned m = 0;
        for (int k : ks)
            m |= 1u << k;
        return m;
    };
    const Case cases[] = {
        {"Is1bpp", &CLayer::Is1bpp, bits({1})},
        {"Is16bpp", &CLayer::Is16bpp, bits({3})},
        {"Is32bpp", &CLayer::Is32bpp, bits({4})},
        {"Is64bpp", &CLayer::Is64bpp, bits({5})},
        {"IsFolder", &CLayer::IsFolder, bits({6})},
        {"IsVector", &CLayer::IsVector, bits({7})},
        {"IsText", &CLayer::IsText, bits({8})},
        {"IsPen", &CLayer::IsPen, bits({9})},
        {"IsPixelLayer", &CLayer::IsPixelLayer, bits({1, 2, 3, 4, 5})},
        {"IsMonoLayer", &CLayer::IsMonoLayer, bits({1, 2})},
        {"IsColorLayer", &CLayer::IsColorLayer, bits({4, 5})},
        {"Has32bppImage", &CLayer::Has32bppImage, bits({4, 9})},
        {"UsesImage32", &CLayer::UsesImage32, bits({4, 8, 9})},
        {"IsPixelOrPen", &CLayer::IsPixelOrPen, bits({1, 2, 3, 4, 5, 9})},
        {"IsPixelOrFolder", &CLayer::IsPixelOrFolder, bits({1, 2, 3, 4, 5, 6})},
        {"IsPixelFolderOrPen", &CLayer::IsPixelFolderOrPen, bits({1, 2, 3, 4, 5, 6, 9})},
    };
    CLayer layer;
    for (const Case& c : cases) {
        // The range is wider than the masks on purpose of coverage: 0, 10 and 11 occur in none of
        // them, so each predicate must be false there.
        for (int kind = 0; kind <= 11; ++kind) {
            layer.SetKind(kind);
            EXPECT_EQ((layer.*c.test)(), ((c.kinds >> kind) & 1) != 0) << c.name << " kind " << kind;
        }
    }
}

TEST_F(LayerTest, CreateSizesEveryImageOfEveryKind)
{
    for (int kind : kLayerAllKinds) {
        CLayer layer;
        Make(layer, kind, 300, 200);
        EXPECT_EQ(layer.GetKind(), kind);
        EXPECT_EQ(layer.GetOwner(), &doc);
        // Every depth gets the layer's size whatever the kind, so code may ask for the size of an
        // image the kind does not use. Only sizes are set: no tiles exist yet.
        EXPECT_EQ(layer.GetTiles1().Size().width, 300) << kind;
        EXPECT_EQ(layer.GetTiles8().Height(), 200) << kind;
        EXPECT_EQ(layer.GetTiles16().Width(), 300) << kind;
        EXPECT_EQ(layer.GetTiles32().Width(), 300) << kind;
        EXPECT_EQ(layer.GetTiles64().Height(), 200) << kind;
        EXPECT_FALSE(layer.GetTiles32().HasTiles()) << kind;
        // Level 1 of a pyramid is half the layer, so 300 x 200 gives 150 x 100.
        EXPECT_EQ(layer.GetPyramid32().GetLevel(1)->Width(), 150) << kind;
        EXPECT_EQ(layer.GetPyramid1().GetLevel(1)->Height(), 100) << kind;
        EXPECT_EQ(layer.GetWidth(), 300) << kind;
        EXPECT_EQ(layer.GetHeight(), 200) << kind;
        // Pixel and pen layers report what is painted, which is nothing yet. The other kinds have
        // no such extent after `Create` and report the full layer rectangle.
        EXPECT_TRUE(layer.GetUsedRect() == (layer.IsPixelLayer() || layer.IsPen() ? TRect() : TRect(0, 0, 300, 200)))
            << kind;
    }
}

TEST_F(LayerTest, WidthOfPenIsNominalAndOfTextTheImage)
{
    CLayer pen, text;
    Make(pen, kLayerPen, 300, 200);
    Make(text, kLayerText, 300, 200);
    // Resizing the image directly, without `SetSize`, makes the nominal size (300 x 200) and the
    // image size (50 x 40) differ, which shows which of the two each kind reports.
    pen.GetTiles32().Resize(50, 40);
    text.GetTiles32().Resize(50, 40);
    EXPECT_EQ(pen.GetWidth(), 300);
    EXPECT_EQ(pen.GetHeight(), 200);
    EXPECT_EQ(text.GetWidth(), 50);
    EXPECT_EQ(text.GetHeight(), 40);
    text.GetText().SetTextOffset(7, 9);
    // The rectangle is x, y, width, height: the text offset places it and the text image sizes it.
    EXPECT_TRUE(text.GetUsedRect() == TRect(7, 9, 50, 40));
}

TEST_F(LayerTest, ScratchStateIsTakenOnFirstUse)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 1000, 700);
    // Nothing of the edit scratch exists before it is asked for.
    EXPECT_FALSE(layer.HasDirtyCells());
    EXPECT_TRUE(layer.IsThumbnailPending());
    EXPECT_EQ(layer.GetFrameList().GetImage().Width(), 0);
    EXPECT_EQ(layer.GetEdgeEffect().GetResult().Width(), 0);
    // The work images and the dirty grid take the layer's size when first used.
    EXPECT_EQ(layer.GetWork32().Width(), 1000);
    EXPECT_EQ(layer.GetWork1().Height(), 700);
    EXPECT_EQ(layer.GetDirtyGrid().Width(), 1000);
    EXPECT_EQ(layer.GetDirtyGrid().CellSize(), 128);
    // A thumbnail render waits for the first read: 36 x 25 for a 1000 x 700 layer.
    EXPECT_EQ(layer.GetThumb32().Width(), 36);
    EXPECT_EQ(layer.GetThumb32().Height(), 25);
    EXPECT_FALSE(layer.IsThumbnailPending());
    // The edge effect sizes its images once it is on.
    layer.GetEdgeEffect().SetKind(1);
    EXPECT_EQ(layer.GetEdgeEffect().GetResult().Width(), 1000);
    // While an edge effect is on, level 0 is the effect's result instead of the layer's own tiles;
    // turning it off switches back. Callers should not keep the pointer across such a change.
    EXPECT_EQ(layer.GetImage32Level(0), &layer.GetEdgeEffect().GetResult());
    layer.GetEdgeEffect().SetKind(0);
    EXPECT_EQ(layer.GetImage32Level(0), &layer.GetTiles32());
}

TEST_F(LayerTest, ResizeEmptiesWorkImagesOfTheOldSize)
{
    CLayer layer;
    Make(layer, kLayer8bpp, 300, 200);
    layer.GetWork8().SetPixel(5, 5, 9);
    layer.GetDirtyGrid().MarkRect(0, 0, 10, 10);
    EXPECT_TRUE(layer.HasDirtyCells());
    // The size has not changed here, yet the work pixel and the dirty marks are dropped. Edit
    // state that is still needed must be used before this call.
    layer.ResizeWorkImages();
    EXPECT_FALSE(layer.HasDirtyCells());
    EXPECT_EQ(Pixel8(layer.GetWork8(), 5, 5), 0);
    // No explicit call for the scratch images is needed after a resize: the next getters already
    // return them at 400 x 100.
    layer.Resize(400, 100);
    EXPECT_EQ(layer.GetWork8().Width(), 400);
    EXPECT_EQ(layer.GetDirtyGrid().Height(), 100);
}

TEST_F(LayerTest, MaskEditTarget)
{
    CLayer layer;
    Make(layer, kLayer32bpp);
    // With no mask to edit, the request is ignored and the target stays on the pixels.
    layer.SetMaskEditTarget(1);
    EXPECT_EQ(layer.GetProps().maskTarget, 0);

    CLayerMask* mask = layer.GetOrCreateMask(0);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->IsEnabled());
    EXPECT_EQ(mask->GetWidth(), 300);
    EXPECT_EQ(mask->GetHeight(), 200);
    EXPECT_EQ(layer.GetProps().maskTarget, 0);
    // An existing mask is returned as it is, and the argument does not move the edit target. It
    // takes effect only when the call creates the mask, as the tests with target 1 below rely on.
    EXPECT_EQ(layer.GetOrCreateMask(1), mask);
    EXPECT_EQ(layer.GetProps().maskTarget, 0);

    mask->SetEnabled(false);
    // A disabled mask cannot become the edit target; the same call works once it is enabled again.
    layer.SetMaskEditTarget(1);
    EXPECT_EQ(layer.GetProps().maskTarget, 0);
    mask->SetEnabled(true);
    layer.SetMaskEditTarget(1);
    EXPECT_EQ(layer.GetProps().maskTarget, 1);
    EXPECT_TRUE(layer.IsEditingMask());
    EXPECT_FALSE(layer.IsEditingPixels());

    // The result tells whether there was a mask to remove. Removal also puts the target back to 0,
    // so the layer is never left editing a mask it no longer has.
    EXPECT_TRUE(layer.RemoveMask());
    EXPECT_FALSE(layer.RemoveMask());
    EXPECT_EQ(layer.GetProps().maskTarget, 0);
    EXPECT_TRUE(layer.IsEditingPixels());
}

TEST_F(LayerTest, EditTargetsAndEditGeometry)
{
    struct Case {
        bool mask;
        int target;
        bool link;
        bool pixels;
        bool maskFlag;
    };
    // The target picks what is edited, and the link adds the other one. Target 0 with a linked
    // mask gives both, target 0 unlinked gives pixels only, target 1 unlinked gives the mask only,
    // and without a mask the link changes nothing.
    const Case cases[] = {
        {false, 0, true, true, false}, {true, 0, true, true, true},  {true, 0, false, true, false},
        {true, 1, false, false, true}, {true, 1, true, true, true},
    };
    for (const Case& c : cases) {
        CLayer layer;
        Make(layer, kLayer32bpp);
        layer.SetOffset(-128, 0);
        if (c.mask) {
            // Creating the mask with target 1 also selects it for editing, so no separate
            // `SetMaskEditTarget` call is needed.
            layer.GetOrCreateMask(c.target)->SetOffset(3, 4);
        }
        layer.Props().maskLink = c.link ? 1 : 0;
        bool pixels = false, mask = false;
        layer.GetEditTargets(pixels, mask);
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(mask, c.maskFlag);
        const bool editingMask = c.mask && c.target == 1;
        // The offset follows the target alone, not the link: with target 1 it is the mask's 3 even
        // when the pixels are edited along with it.
        EXPECT_EQ(layer.GetEditOffsetX(), editingMask ? 3 : -128);
        EXPECT_EQ(layer.HasPaintableTarget(), true);
    }
    CLayer vector;
    Make(vector, kLayerVector);
    EXPECT_TRUE(vector.IsVectorTarget());
    EXPECT_FALSE(vector.HasPaintableTarget());
    // Editing its mask turns a vector layer into something that can be painted on, so both answers
    // flip although the kind is unchanged.
    vector.GetOrCreateMask(1);
    EXPECT_FALSE(vector.IsVectorTarget());
    EXPECT_TRUE(vector.HasPaintableTarget());
}

TEST(Layer, BlendOps)
{
    struct Case {
        int mode;
        int lumi;
        int plain;
        int locked;
    };
    // The `lumi` flag matters for add but not for multiply, which gives the same operation with it
    // set. Through has no operation of its own here and falls back to normal.
    const Case cases[] = {
        {kBlendNormal, 0, kOpNormal, kOpNormalLocked}, {kBlendAdd, 0, kOpAdd, kOpAddLocked},
        {kBlendAdd, 1, kOpAddLumi, kOpAddLumiLocked},   {kBlendMul, 1, kOpMul, kOpMulLocked},
        {kBlendThrough, 0, kOpNormal, kOpNormalLocked},
    };
    for (const Case& c : cases) {
        CLayer layer;
        layer.SetBlendMode(c.mode);
        layer.Props().lumi = uint8_t(c.lumi);
        EXPECT_EQ(layer.GetBlendOp(), c.plain) << c.mode;
        EXPECT_EQ(layer.GetBlendOpAlphaLocked(), c.locked) << c.mode;
    }
}

TEST(Layer, ClipBaseAndGroupMembership)
{
    struct Case {
        int kind, mode;
        bool clipping, masking, base;
    };
    // A plain layer is a base only if it neither clips nor masks. A folder in mode 0 remains a
    // base even with clipping set, while the same folder in mode 1 does not.
    const Case cases[] = {
        {kLayer32bpp, 1, false, false, true}, {kLayer32bpp, 1, true, false, false},
        {kLayer32bpp, 1, false, true, false}, {kLayerFolder, 0, true, false, true},
        {kLayerFolder, 1, true, false, false},
    };
    for (const Case& c : cases) {
        CLayer layer;
        layer.SetKind(c.kind);
        layer.SetBlendMode(c.mode);
        layer.SetClipping(c.clipping);
        layer.SetMasking(c.masking);
        EXPECT_EQ(layer.IsClipBase(), c.base);
        // Membership looks at the two flags only, so the mode 0 folder is a clip base and joins a
        // group at once. Code must not treat the two answers as opposites.
        EXPECT_EQ(layer.JoinsClipGroup(), c.clipping || c.masking);
    }
}

TEST(Layer, OpacityAndPropertyAccessors)
{
    CLayer layer;
    // Each 8-bit value is multiplied by 257, which maps 255 exactly to 65535: 128 * 257 = 32896. A
    // shift by 8 would stop at 65280.
    const int alphas[][2] = {{0, 0}, {1, 257}, {128, 32896}, {255, 65535}};
    for (const auto& a : alphas) {
        layer.SetOpacity(a[0]);
        EXPECT_EQ(layer.GetOpacity16(), a[1]);
    }
    layer.SetVisible(false);
    EXPECT_TRUE(layer.IsHiddenOrLocked());
    layer.SetVisible(true);
    layer.SetLocked(true);
    EXPECT_TRUE(layer.IsHiddenOrLocked());
    layer.SetName(QStringLiteral("A"));
    EXPECT_EQ(layer.GetNameRef(), QStringLiteral("A"));

    TLayerProps props;
    props.id = 7;
    props.parentId = 3;
    props.name = QStringLiteral("named");
    props.ofsx = -256;
    // Replaces the whole property set at once, id and parent included, so fields not filled in
    // above take the defaults of `TLayerProps`.
    layer.SetProps(props);
    EXPECT_EQ(layer.GetId(), 7);
    EXPECT_EQ(layer.GetParentId(), 3);
    EXPECT_FALSE(layer.IsTopLevel());
    EXPECT_EQ(layer.GetNameRef(), QStringLiteral("named"));
    EXPECT_EQ(layer.GetOffsetX(), -256);
}

TEST_F(LayerTest, HalftoneSettings)
{
    CLayer mono, colour;
    Make(mono, kLayer8bpp);
    Make(colour, kLayer32bpp);
    mono.SetHalftone(1, 3, false);
    EXPECT_EQ(mono.GetHalftoneType(), 1);
    // The line count has a lower limit: a request for 3 is stored as 5.
    EXPECT_EQ(mono.GetHalftoneLines(), 5);
    ASSERT_NE(mono.GetHalftonePatterns(), nullptr);
    EXPECT_EQ(mono.GetHalftonePatterns()->GetKind(), 1);
    // On a 32 bpp layer the call changes nothing, so type and line count keep their defaults of 0
    // and 60.
    colour.SetHalftone(1, 3, false);
    EXPECT_EQ(colour.GetHalftoneType(), 0);
    EXPECT_EQ(colour.GetHalftoneLines(), 60);
    mono.SetHalftone(0, 80, false);
    // Type 0 drops the patterns, but the line count is still stored for later use.
    EXPECT_EQ(mono.GetHalftonePatterns(), nullptr);
    EXPECT_EQ(mono.GetHalftoneLines(), 80);
}

TEST_F(LayerTest, HalftoneRendersFullAndEmptyValues)
{
    CLayer layer;
    Make(layer, kLayer8bpp, 300, 200);
    // Tile (0, 0) is filled as a whole, while pixel (200, 10) lies alone in tile (1, 0), so
    // rendering meets both a uniform tile and one with mixed values.
    layer.GetTiles8().SetTileValue(0, 0, 255);
    layer.GetTiles8().SetPixel(200, 10, 255);
    layer.SetHalftone(2, 60, true);
    layer.RenderHalftone();
    uint8_t bit = 0;
    layer.GetTiles1().GetPixel(&bit, 5, 5);
    EXPECT_EQ(bit, 1);
    layer.GetTiles1().GetPixel(&bit, 200, 10);
    EXPECT_EQ(bit, 1);
    // Value 0 right beside a full pixel must stay off: full and empty values do not depend on
    // where the pixel falls in the pattern.
    layer.GetTiles1().GetPixel(&bit, 201, 10);
    EXPECT_EQ(bit, 0);
    // An empty 8-bit tile leaves its 1-bit tile empty.
    EXPECT_EQ(layer.GetTiles1().GetTile(1, 1), nullptr);
}

TEST_F(LayerTest, ChangeMarks)
{
    CLayer layer;
    Make(layer, kLayer32bpp);
    int64_t t = 1000;
    // Fixes the time so the stamp can be compared exactly. The source is set outside the layer, so
    // it has to be reset right after `Touch` or later tests would read 4242 too.
    SetClockSourceForTest([]() -> int64_t { return 4242; });
    layer.Touch();
    SetClockSourceForTest(nullptr);
    (void)t;
    EXPECT_TRUE(layer.IsChanged());
    EXPECT_FALSE(layer.IsNew());
    EXPECT_TRUE(layer.IsHistogramStale());
    EXPECT_EQ(layer.GetChangeCount(), 1);
    EXPECT_EQ(layer.GetChangeTime(), 4242);
    // Reads the mark and clears it in one step, so a second call finds nothing.
    EXPECT_TRUE(layer.TakeChanged());
    EXPECT_FALSE(layer.TakeChanged());
    layer.UpdateHistograms();
    EXPECT_FALSE(layer.IsHistogramStale());
    layer.SetNew(true);
    // Clearing the changed mark does not stop at that mark: the new mark set just before is off as
    // well.
    layer.SetChanged(false);
    EXPECT_FALSE(layer.IsChanged());
    EXPECT_FALSE(layer.IsNew());
}

TEST_F(LayerTest, ImageBytesByKind)
{
    // 300 x 200 is 3 x 2 tiles.
    const std::pair<int, int64_t> cases[] = {
        {kLayer1bpp, 6 * 2048},   {kLayer8bpp, 6 * 16384}, {kLayer16bpp, 6 * 32768}, {kLayer32bpp, 6 * 65536},
        {kLayer64bpp, 6 * 131072}, {kLayerPen, 6 * 65536}, {kLayerFolder, 0},       {kLayerText, 0},
        {kLayerVector, 0},        {kLayerAdjust, 0},
    };
    for (const auto& c : cases) {
        CLayer layer;
        Make(layer, c.first);
        EXPECT_EQ(layer.GetImageBytes(), c.second) << c.first;
    }
}

TEST_F(LayerTest, HasMovableContent)
{
    CLayer empty32, empty16, painted, locked, folder, vector, adjust;
    Make(empty32, kLayer32bpp);
    Make(empty16, kLayer16bpp);
    Make(painted, kLayer32bpp);
    painted.GetTiles32().SetPixel(150, 150, 0xFF112233);
    Make(locked, kLayer32bpp);
    locked.GetTiles32().SetPixel(1, 1, 0xFF112233);
    locked.SetLocked(true);
    Make(folder, kLayerFolder);
    Make(vector, kLayerVector);
    Make(adjust, kLayerAdjust);
    EXPECT_FALSE(empty32.HasMovableContent());
    // An unpainted 16 bpp layer counts as movable although an unpainted 32 bpp one does not, so a
    // true result does not prove that something is painted.
    EXPECT_TRUE(empty16.HasMovableContent());
    EXPECT_TRUE(painted.HasMovableContent());
    EXPECT_FALSE(locked.HasMovableContent());
    EXPECT_TRUE(folder.HasMovableContent());
    EXPECT_FALSE(adjust.HasMovableContent());
    EXPECT_FALSE(vector.HasMovableContent());
    CMaterial* object = vector.GetObjectList().InsertNewMaterial(0);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(vector.HasMovableContent());
    // An object that is hidden does not count, so a vector layer with only such objects has
    // nothing to move.
    object->Params().visible = false;
    EXPECT_FALSE(vector.HasMovableContent());
}

TEST(Layer, SlotBuffers)
{
    CLayer layer;
    // There are sixteen slots, 0 to 15. A higher index gives null, which callers must check, while
    // -1 is taken as slot 0.
    EXPECT_EQ(layer.GetFolderBuffer(20), nullptr);
    EXPECT_EQ(layer.GetGroupBuffer64(16), nullptr);
    EXPECT_EQ(layer.GetGroupRect(16), nullptr);
    EXPECT_EQ(layer.GetFolderBuffer(-1), layer.GetFolderBuffer(0));
    EXPECT_NE(layer.GetFolderBuffer(15), layer.GetFolderBuffer(0));
    EXPECT_NE(layer.GetFolderBuffer64(3), nullptr);
    // Slots from 16 up have no buffers: never slot 0's flags, always stale.
    layer.SetFolderBufferStale(true, 20);
    layer.SetGroupBufferStale(true, 16);
    EXPECT_FALSE(layer.IsFolderBufferStale(0));
    EXPECT_FALSE(layer.IsGroupBufferStale(0));
    EXPECT_TRUE(layer.IsFolderBufferStale(20));
    EXPECT_TRUE(layer.IsGroupBufferStale(16));
    layer.SetFolderBufferStale(false, 20);
    EXPECT_TRUE(layer.IsFolderBufferStale(20));
    // The two flags of a slot are apart; -1 is slot 0.
    layer.SetFolderBufferStale(true, 15);
    EXPECT_TRUE(layer.IsFolderBufferStale(15));
    EXPECT_FALSE(layer.IsGroupBufferStale(15));
    layer.SetGroupBufferStale(true, -1);
    EXPECT_TRUE(layer.IsGroupBufferStale(0));
    EXPECT_FALSE(layer.IsFolderBufferStale(1));
}

TEST_F(LayerTest, CopyFromTakesPixelsPropertiesAndMask)
{
    CLayer source;
    Make(source, kLayer32bpp, 300, 200);
    source.SetName(QStringLiteral("src"));
    source.SetOpacity(77);
    source.SetOffset(-128, 0);
    source.GetTiles32().SetPixel(130, 140, 0xFF102030);
    source.GetTiles32().SetTileValue(2, 1, 0x80FFFFFF);
    // Brings the pyramid in line with the painted tiles before the copy, since the end of this
    // block compares level 1 of both layers.
    source.Refresh(true);
    source.GetOrCreateMask(0)->GetImage().SetPixel(4, 5, 0x8000);
    source.Touch();
    source.SetMarkH(true);

    CLayer copy;
    EXPECT_FALSE(copy.HasMarkH());
    copy.CopyFrom(source, &doc);
    EXPECT_TRUE(copy.HasMarkH());
    EXPECT_EQ(copy.GetNameRef(), QStringLiteral("src"));
    EXPECT_EQ(copy.GetOpacity(), 77);
    EXPECT_EQ(copy.GetOffsetX(), -128);
    EXPECT_EQ(copy.GetWidth(), 300);
    EXPECT_EQ(Pixel32(copy.GetTiles32(), 130, 140), 0xFF102030u);
    EXPECT_EQ(copy.GetTiles32().UniformValue(2, 1), 0x80FFFFFFu);
    EXPECT_EQ(copy.GetChangeCount(), source.GetChangeCount());
    EXPECT_EQ(copy.IsNew(), source.IsNew());
    ASSERT_TRUE(copy.HasMask());
    // The source's mask was made with target 0, yet the copy comes out with its mask as the edit
    // target.
    EXPECT_TRUE(copy.IsEditingMask());
    uint16_t m = 0;
    copy.GetMask()->GetImage().GetPixel(&m, 4, 5);
    EXPECT_EQ(m, 0x8000);
    // The copy's pyramid is the source's.
    uint32_t a = 0, b = 0;
    // Level 1 is half size, so its pixel (65, 70) stands for the 2 x 2 block at (130, 140), where
    // the source was painted. The non-zero check below keeps two empty pyramids from passing as
    // equal.
    source.GetPyramid32().GetLevel(1)->GetPixel(&a, 65, 70);
    copy.GetPyramid32().GetLevel(1)->GetPixel(&b, 65, 70);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, 0u);

    // A source without a mask removes the copy's.
    CLayer plain;
    Make(plain, kLayer32bpp);
    copy.CopyFrom(plain, &doc);
    EXPECT_FALSE(copy.HasMask());
    EXPECT_EQ(Pixel32(copy.GetTiles32(), 130, 140), 0u);
}

TEST_F(LayerTest, CopyPropertiesFromCopiesObjectsTextAndStrokesButNoPixels)
{
    CLayer vector;
    Make(vector, kLayerVector);
    CSelectableList<CMaterial>& objects = vector.GetObjectList();
    for (int i = 0; i < 3; ++i)
        objects.InsertNewMaterial(i)->Params().kind = i + 1;
    // Starts from no selection so that exactly objects 0 and 2 are selected, leaving a gap that a
    // copy of just a count or a range would lose.
    objects.ClearSelection();
    objects.SetSelected(0, true);
    objects.SetSelected(2, true);
    CLayer copy;
    copy.CopyPropertiesFrom(vector, &doc);
    ASSERT_EQ(copy.GetObjectList().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.GetObjectList().GetAt(i)->GetKind(), i + 1);
        // Copied objects belong to the document passed in, as the copy itself does.
        EXPECT_EQ(copy.GetObjectList().GetAt(i)->GetOwner(), &doc);
        EXPECT_EQ(copy.GetObjectList().IsSelected(i), i != 1);
    }

    CLayer text, pen;
    Make(text, kLayerText);
    text.GetText().SetTextOffset(11, 12);
    text.GetText().text.angle = 0.5;
    Make(pen, kLayerPen);
    pen.GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({TPointD(1, 2), TPointD(3, 4)}, 2.0));
    pen.GetTiles32().SetPixel(1, 1, 0xFFFFFFFF);
    CLayer textCopy, penCopy;
    textCopy.CopyPropertiesFrom(text, &doc);
    penCopy.CopyPropertiesFrom(pen, &doc);
    EXPECT_EQ(textCopy.GetText().GetTextOffsetX(), 11);
    EXPECT_EQ(textCopy.GetText().text.angle, 0.5);
    ASSERT_EQ(penCopy.GetPenStrokes().Strokes().size(), 1u);
    EXPECT_EQ(penCopy.GetPenStrokes().Strokes()[0].points.PointAt(1).y, 4.0);
    // Each stroke's points refer to the brush stored in the same stroke. A plain member copy would
    // keep pointing into the source's stroke and dangle once that layer is gone, so the pointer
    // must be set anew.
    EXPECT_EQ(penCopy.GetPenStrokes().Strokes()[0].points.brush, &penCopy.GetPenStrokes().Strokes()[0].brushInfo);
    // The size comes across as a property even though no pixels do: the source's painted pixel is
    // missing from the copy.
    EXPECT_EQ(penCopy.GetWidth(), 300);
    EXPECT_FALSE(penCopy.GetTiles32().HasTiles());
}

TEST_F(LayerTest, ClearOutsideKeepsOnlySelectedPixels)
{
    CImageTile8 selection;
    selection.Resize(300, 200);
    for (int kind : {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp}) {
        CLayer layer;
        Make(layer, kind, 300, 200);
        layer.SetOffset(-128, 0);
        // Fill the whole layer image.
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (kind == kLayer1bpp)
                    layer.GetTiles1().SetTileValue(col, row, 1);
                else if (kind == kLayer8bpp)
                    layer.GetTiles8().SetTileValue(col, row, 255);
                else if (kind == kLayer16bpp)
                    layer.GetTiles16().SetTileValue(col, row, 0xFFFF);
                else if (kind == kLayer32bpp)
                    layer.GetTiles32().SetTileValue(col, row, 0xFF204060);
                else
                    layer.GetTiles64().SetTileValue(col, row, 0xFFFF200040006000ull);
            }
        }
        // An empty selection leaves the layer whole.
        selection.Clear();
        layer.ClearOutside(selection);
        EXPECT_TRUE(layer.GetUsedRect() == TRect(0, 0, 300, 200)) << kind;
        // Canvas pixel (10, 10) is layer pixel (138, 10).
        selection.SetPixel(10, 10, 255);
        layer.ClearOutside(selection);
        // Reduces each depth to one number that is 0 only for a cleared pixel: the stored value
        // for mono kinds and the alpha for colour ones, from the top 8 bits at 32 bpp and the top
        // 16 at 64 bpp.
        auto value = [&](int x, int y) -> int {
            if (kind == kLayer1bpp) {
                uint8_t v = 0;
                layer.GetTiles1().GetPixel(&v, x, y);
                return v;
            }
            if (kind == kLayer8bpp)
                return Pixel8(layer.GetTiles8(), x, y);
            if (kind == kLayer16bpp) {
                uint16_t v = 0;
                layer.GetTiles16().GetPixel(&v, x, y);
                return v;
            }
            if (kind == kLayer32bpp)
                return int(Pixel32(layer.GetTiles32(), x, y) >> 24);
            uint64_t v = 0;
            layer.GetTiles64().GetPixel(&v, x, y);
            return int(v >> 48);
        };
        EXPECT_NE(value(138, 10), 0) << kind;
        EXPECT_EQ(value(139, 10), 0) << kind;
        EXPECT_EQ(value(290, 190), 0) << kind;
        // Layer pixels left of the canvas lie outside the selection too.
        EXPECT_EQ(value(10, 10), 0) << kind;
        EXPECT_EQ(value(127, 10), 0) << kind;
    }
}

TEST_F(LayerTest, ClearOutsideLeavesLayersWithoutPixels)
{
    CImageTile8 selection;
    selection.Resize(300, 200);
    selection.SetPixel(1, 1, 255);
    CLayer pen;
    Make(pen, kLayerPen);
    pen.GetTiles32().SetTileValue(0, 0, 0xFFFFFFFF);
    // Pen layers own a 32 bpp image but are not pixel layers, so the call leaves it untouched.
    pen.ClearOutside(selection);
    EXPECT_EQ(Pixel32(pen.GetTiles32(), 100, 100), 0xFFFFFFFFu);
}

TEST_F(LayerTest, ExtractToImage32)
{
    CLayer mono;
    Make(mono, kLayer8bpp, 300, 200);
    mono.GetTiles8().SetPixel(140, 150, 255);
    mono.GetTiles8().SetPixel(142, 151, 128);
    CImage32 out;
    // Cropping is exact to the pixel, not to the tile: columns 140 to 142 and rows 150 to 151 give
    // 3 x 2. The 8-bit value becomes the alpha and the layer colour, black by default, supplies
    // the rest.
    ASSERT_TRUE(mono.ExtractToImage32(out, true));
    EXPECT_EQ(out.Width(), 3);
    EXPECT_EQ(out.Height(), 2);
    uint32_t p = 0;
    out.GetPixel(&p, 0, 0);
    EXPECT_EQ(p, 0xFF000000u);
    out.GetPixel(&p, 1, 0);
    EXPECT_EQ(p, 0u);
    out.GetPixel(&p, 2, 1);
    EXPECT_EQ(p >> 24, 128u);
    EXPECT_EQ(p & 0xFFFFFF, 0u);
    ASSERT_TRUE(mono.ExtractToImage32(out, false));
    EXPECT_EQ(out.Width(), 300);

    CLayer emptyLayer, deep;
    Make(emptyLayer, kLayer32bpp);
    Make(deep, kLayer64bpp);
    // Cropping an unpainted layer leaves no rectangle to extract, and 64 bpp is refused even
    // without cropping, so callers must test the result before using the image.
    EXPECT_FALSE(emptyLayer.ExtractToImage32(out, true));
    EXPECT_FALSE(deep.ExtractToImage32(out, false));
}

TEST_F(LayerTest, RestoreDirtyTilesCopiesWorkTilesBack)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 300, 200);
    layer.GetTiles32().SetTileValue(1, 0, 0xFF0000FF);
    // The pre-edit copy of tile (1, 0) is empty; the edit painted it.
    layer.GetWork32().SetTileValue(1, 0, 0);
    // Columns 130 to 132 lie in cell (1, 0), since 130 / 128 = 1. Marking these few pixels is
    // enough to have the whole tile copied back.
    layer.GetDirtyGrid().MarkRect(130, 5, 3, 3);
    layer.RestoreDirtyTiles();
    EXPECT_EQ(layer.GetTiles32().UniformValue(1, 0), 0u);
    // The restored tile was the only painted one, so the cached bounds must be renewed along with
    // the pixels.
    EXPECT_TRUE(layer.GetBoundsCache().IsEmpty());

    CLayer folder;
    Make(folder, kLayerFolder);
    folder.GetDirtyGrid().MarkRect(0, 0, 5, 5);
    folder.RestoreDirtyTiles();
    // Nothing is restored for a folder, and the marks stay set, unlike an edit that was taken
    // back.
    EXPECT_TRUE(folder.HasDirtyCells());
}

TEST_F(LayerTest, ReduceDepth)
{
    CLayer opaque;
    Make(opaque, kLayer32bpp);
    opaque.GetTiles32().SetPixel(3, 3, 0xFF336699);
    opaque.GetTiles32().SetTileValue(2, 1, 0xFF336699);
    // A single colour at full alpha needs just one bit per pixel: the colour moves to the layer
    // and the 32 bpp tiles are released. Pixel (290, 150) checks the tile that was filled as a
    // whole.
    ASSERT_TRUE(opaque.ReduceDepth());
    EXPECT_EQ(opaque.GetKind(), kLayer1bpp);
    EXPECT_EQ(opaque.GetColor(), 0xFF336699u);
    uint8_t bit = 0;
    opaque.GetTiles1().GetPixel(&bit, 3, 3);
    EXPECT_EQ(bit, 1);
    opaque.GetTiles1().GetPixel(&bit, 290, 150);
    EXPECT_EQ(bit, 1);
    EXPECT_FALSE(opaque.GetTiles32().HasTiles());

    CLayer partial;
    Make(partial, kLayer32bpp);
    partial.GetTiles32().SetPixel(3, 3, 0x80336699);
    // One colour with partial alpha needs 8 bits, and the alpha becomes the pixel value.
    ASSERT_TRUE(partial.ReduceDepth());
    EXPECT_EQ(partial.GetKind(), kLayer8bpp);
    EXPECT_EQ(Pixel8(partial.GetTiles8(), 3, 3), 0x80);

    CLayer twoColours;
    Make(twoColours, kLayer32bpp);
    twoColours.GetTiles32().SetPixel(3, 3, 0xFF336699);
    // The colour differs only in its last byte, 0x90 against 0x99. Colours must match exactly,
    // otherwise the layer is left as it was.
    twoColours.GetTiles32().SetPixel(4, 3, 0xFF336690);
    EXPECT_FALSE(twoColours.ReduceDepth());
    EXPECT_EQ(twoColours.GetKind(), kLayer32bpp);

    CLayer binary, grey;
    Make(binary, kLayer8bpp);
    binary.GetTiles8().SetPixel(7, 8, 255);
    Make(grey, kLayer8bpp);
    // An 8-bit layer shrinks only if its values are all 0 or 255, so a single 254 is enough to
    // refuse.
    grey.GetTiles8().SetPixel(7, 8, 254);
    EXPECT_TRUE(binary.ReduceDepth());
    EXPECT_EQ(binary.GetKind(), kLayer1bpp);
    binary.GetTiles1().GetPixel(&bit, 7, 8);
    EXPECT_EQ(bit, 1);
    EXPECT_FALSE(grey.ReduceDepth());

    CLayer pen;
    Make(pen, kLayerPen);
    EXPECT_FALSE(pen.ReduceDepth());
}

TEST_F(LayerTest, HistogramsCountTheKindsImage)
{
    CLayer mono;
    Make(mono, kLayer8bpp, 300, 200);
    mono.GetTiles8().SetPixel(1, 1, 200);
    mono.UpdateHistograms();
    EXPECT_EQ(mono.GetHistograms().all[200], 1u);
    // Tiles that were never created count as zeros, and only pixels inside the layer count: 60000
    // - 1 = 59999, not the 98304 pixels that six full tiles would hold.
    EXPECT_EQ(mono.GetHistograms().all[0], uint64_t(300 * 200 - 1));

    CLayer colour;
    Make(colour, kLayer32bpp, 300, 200);
    colour.GetTiles32().SetPixel(1, 1, 0xFF0A141E);
    colour.UpdateHistograms();
    EXPECT_EQ(colour.GetHistograms().red[0x0A], 1u);
    EXPECT_EQ(colour.GetHistograms().green[0x14], 1u);
    EXPECT_EQ(colour.GetHistograms().all[0x1E], 1u);
    // Transparent pixels are left out for colour layers, unlike the zeros of a mono layer;
    // otherwise this would be 59999.
    EXPECT_EQ(colour.GetHistograms().all[0], 0u);

    CLayer folder;
    Make(folder, kLayerFolder);
    folder.UpdateHistograms();
    EXPECT_EQ(folder.GetHistograms().all[0], 0u);
}

TEST_F(LayerTest, SetSizeFollowsNewImageSize)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 300, 200);
    layer.GetOrCreateMask(0);
    // The image takes its new size first; `SetSize` then brings the nominal size, the pyramid, the
    // work images and the bounds after it.
    layer.GetTiles32().Resize(500, 100);
    layer.GetTiles32().SetPixel(499, 99, 0xFFFFFFFF);
    layer.SetSize(500, 100);
    EXPECT_EQ(layer.GetNominalWidth(), 500);
    EXPECT_EQ(layer.GetPyramid32().GetLevel(1)->Width(), 250);
    EXPECT_EQ(layer.GetWork32().Width(), 500);
    // The bounds are kept by tile: pixel (499, 99) lies in column 3, which starts at 3 * 128 =
    // 384, and the rectangle is cut at the image edge, giving a width of 500 - 384 = 116.
    EXPECT_TRUE(layer.GetBoundsCache() == TRect(384, 0, 116, 100));
}

TEST_F(LayerTest, EveryKindAtTheMaximumSize)
{
    for (int kind : kLayerAllKinds) {
        CLayer layer;
        // Practical only because tiles are created when written: 256 x 256 tiles of 65536 bytes
        // would take 4 GiB for the 32 bpp image alone.
        Make(layer, kind, CDocument::kMaxSide, CDocument::kMaxSide);
        EXPECT_EQ(layer.GetTiles32().TilesX(), 256) << kind;
        layer.GetTiles32().SetPixel(32759, 32759, 0xFF000000);
        layer.GetOrCreateMask(1);
        layer.UpdateHistograms();
        // A square layer fills the full 36 pixels of the thumbnail, but an adjustment layer keeps
        // a width of 1.
        EXPECT_EQ(layer.GetThumb8().Width(), kind == kLayerAdjust ? 1 : 36) << kind;
    }
}
