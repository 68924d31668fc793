// The layer compositor on one stack that holds every kind of grouping (a clipping group with a mask layer and a
// stencil layer, a pass-through folder with a mask, a folder with its own buffer and mask, a hidden folder),
// composed serially, on parallel slots, by tiles and through the band composers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/image/line_clipped.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "render/band_composition.h"
#include "render/base/overlay_list.h"
#include "render/compositor.h"

using namespace koru;

namespace {

// Each step can be undone (a shift-xor or a product with an odd number), so different inputs give
// different results. Zero stays zero. The noise is the same on each run, so a failure can be
// repeated.
uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Rows [y0, y1) of the image filled with noise of the seed; every alpha in 1..255 is used.
template <class TTiled, class TGen>
void FillRows(TTiled& image, int y0, int y1, TGen gen)
{
    // The buffer spans whole tiles, so it is at least as long as the image is wide; only Width()
    // values are handed on.
    std::vector<typename TTiled::Value> row(size_t(image.TilesX()) * 128);
    // The image height also ends the loop, which lets callers pass 1 << 30 for "to the last row".
    for (int y = y0; y < y1 && y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x)
            row[size_t(x)] = gen(x, y);
        image.SetRow(row.data(), 0, y, image.Width());
    }
}

// Row by row, pixel (x, y) at y * width + x. Reading through GetPixel compares values and not how
// the tiles are stored, so a uniform tile equals a filled one of the same colour.
std::vector<uint32_t> Pixels(const CImageTile32& image)
{
    std::vector<uint32_t> out(size_t(image.Width()) * size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.GetPixel(&out[size_t(y) * size_t(image.Width()) + size_t(x)], x, y);
    return out;
}

std::vector<uint8_t> Pixels(const CImageTile8& image)
{
    std::vector<uint8_t> out(size_t(image.Width()) * size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.GetPixel(&out[size_t(y) * size_t(image.Width()) + size_t(x)], x, y);
    return out;
}

uint32_t At(const CImageTile32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

// The context is declared before the document, which is constructed from it.
struct CompositeStackTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    TCompositeOptions options;

    void SetUp() override { InstallCompositor(); }
    void TearDown() override
    {
        // The thread settings are global to the process; a test that ends early through ASSERT
        // still gets them restored here.
        SetThreadCountOverride(0);
        SetMultiThreadEnabled(true);
    }

    // Layers are appended, so the order of the calls is the order of the stack from the bottom up.
    // A parent of -1 means the top level. A folder's members come before it and are given its id
    // afterwards.
    CLayer* Add(int kind, int parent = -1)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        layer->SetParentId(parent);
        return layer;
    }
    // The factors are primes, so in images narrower than 104729 no two pixels feed the same number
    // to the hash; the seed then tells the layers apart.
    CLayer* Noise32(uint32_t seed, int parent, int y0 = 0, int y1 = 1 << 30)
    {
        CLayer* l = Add(kLayer32bpp, parent);
        FillRows(l->GetTiles32(), y0, y1, [seed](int x, int y) { return Hash(seed ^ uint32_t(x * 7919 + y * 104729)); });
        return l;
    }
    // Mask values have 16 bits, and a larger value hides more. BuildStack's offsets are not
    // multiples of 128, so the mask's tiles lie across those of the layer.
    CLayerMask* NoiseMask(CLayer* l, uint32_t seed, int dx, int dy)
    {
        CLayerMask* m = l->CreateMask();
        m->SetOffset(dx, dy);
        FillRows(m->GetImage(), 0, m->GetHeight(),
                 [seed](int x, int y) { return uint16_t(Hash(seed + uint32_t(x + 1000 * y)) & 0xFFFF); });
        return m;
    }

    // The stack, bottom up: paper; a clipping group (base, a multiplying clipped layer with a mask, a mask
    // layer, a stencil layer); a pass-through folder with a mask holding a 64-bit and a 1-bit layer; a screen
    // folder with its own buffer and mask holding an 8-bit layer with a clipped layer; a hidden folder; an
    // overlay layer on top. Rows beyond noiseRows hold uniform tiles only.
    void BuildStack(int w, int h, int noiseRows = 1 << 30)
    {
        // Each later test composes this one stack, so changing a layer here alters both sides of
        // their comparisons; the grouping itself is pinned by the first test.
        doc.Reset(w, h);
        Noise32(1, -1, 0, noiseRows)->SetOpacity(230);
        CLayer* base = Noise32(2, -1, 0, noiseRows);
        // Moves the base one tile to the right, so the first 128 columns have clipped layers but
        // no base under them.
        base->SetOffset(128, 0);
        CLayer* clipped = Noise32(3, -1, 0, noiseRows);
        clipped->SetClipping(true);
        clipped->SetBlendMode(kBlendMul);
        NoiseMask(clipped, 4, 5, -3);
        CLayer* cut = Add(kLayer8bpp);
        FillRows(cut->GetTiles8(), 0, noiseRows, [](int x, int y) { return uint8_t((x * 3 + y) % 97 < 20 ? 255 : 0); });
        cut->SetMasking(true);
        // Type 0 is the mask layer and type 1, used for the next layer, the stencil. Both belong
        // to the clipping group of the base.
        cut->SetMaskingType(0);
        CLayer* stencil = Add(kLayer8bpp);
        FillRows(stencil->GetTiles8(), 0, noiseRows, [](int x, int y) { return uint8_t(Hash(uint32_t(x ^ (y << 12)))); });
        stencil->SetMasking(true);
        stencil->SetMaskingType(1);

        CLayer* deep = Add(kLayer64bpp);
        FillRows(deep->GetTiles64(), 0, noiseRows, [](int x, int y) {
            const uint64_t v = Hash(uint32_t(x * 31 + y * 17));
            // The constant sets a bit in the top 16 bits, the alpha, so no pixel of this layer is
            // fully transparent.
            return (v << 32 | Hash(uint32_t(v))) | 0x0100000000000000ull;
        });
        CLayer* bits = Add(kLayer1bpp);
        bits->SetColor(0xFF2060A0);
        bits->SetOpacity(180);
        for (int y = 0; y < h && y < noiseRows; y += 3)
            for (int x = y % 5; x < w; x += 4)
                bits->GetTiles1().SetPixel(x, y, 1);
        CLayer* pass = Add(kLayerFolder);
        // Mode 0 on a folder means pass-through; the folder further down gets a real blend mode
        // and so a buffer of its own.
        pass->SetBlendMode(0);
        pass->SetOpacity(200);
        NoiseMask(pass, 5, -7, 11);
        // The parent can be set only now, since the folder lies above its members and is created
        // after them.
        deep->SetParentId(pass->GetId());
        bits->SetParentId(pass->GetId());

        CLayer* ink = Add(kLayer8bpp);
        ink->SetColor(0xFFC03010);
        FillRows(ink->GetTiles8(), 0, noiseRows, [](int x, int y) { return uint8_t(Hash(uint32_t(x * 13 + y))); });
        CLayer* inkClipped = Noise32(7, -1, 0, noiseRows);
        // Clips onto the 8-bit layer below it, which makes a clipping group inside the folder's
        // own buffer.
        inkClipped->SetClipping(true);
        CLayer* buffered = Add(kLayerFolder);
        buffered->SetBlendMode(kBlendScreen);
        buffered->SetOpacity(220);
        NoiseMask(buffered, 6, 130, -2);
        ink->SetParentId(buffered->GetId());
        inkClipped->SetParentId(buffered->GetId());

        CLayer* hiddenMember = Noise32(8, -1, 0, noiseRows);
        CLayer* hidden = Add(kLayerFolder);
        hidden->SetVisible(false);
        hiddenMember->SetParentId(hidden->GetId());

        CLayer* top = Noise32(9, -1, 0, noiseRows);
        top->SetBlendMode(kBlendOverlay);
        top->SetOpacity(150);
        // Uniform tiles below the noise, so that every band differs.
        for (int row = (noiseRows + 127) / 128; row < (h + 127) / 128; ++row)
            top->GetTiles32().SetTileValue(row % 2, row, 0x80000000u | Hash(uint32_t(row)));
    }
};

}  // namespace

TEST_F(CompositeStackTest, StackHasTheGroupingItIsMeantToHave)
{
    BuildStack(64, 64);
    std::string kinds;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer& l = *doc.GetLayer(i);
        // Two characters a layer: the kind digit, P or F for a folder, then a dot for a layer with
        // a parent or a space for one at the top level.
        kinds += l.IsFolder() ? (l.IsPassThrough() ? 'P' : 'F') : char('0' + l.GetKind());
        kinds += l.GetParentId() == -1 ? ' ' : '.';
    }
    EXPECT_EQ(kinds, "4 4 4 2 2 5.1.P 2.4.F 4.F 4 ");
    EXPECT_TRUE(doc.IsGroupBase(1));
    // The search from the stencil layer at index 4 goes down to the base at index 1.
    EXPECT_EQ(doc.FindGroupEnd(4), 1);
}

TEST_F(CompositeStackTest, SixteenSlotsSerialAndSingleThreadGiveTheSamePixels)
{
    // 17 bands, so that one batch runs on all 16 slots.
    BuildStack(300, 17 * 128 - 40, 300);
    // The height is 17 * 128 - 40 = 2136, so the last band has only 88 rows and a short band is
    // covered too. This serial result is the reference for the parallel runs.
    CImageTile32 serial;
    ASSERT_TRUE(serial.Resize(doc.GetWidth(), doc.GetHeight()));
    ASSERT_TRUE(CompositeDocumentToTiles(doc, serial, options));
    const std::vector<uint32_t> want = Pixels(serial);

    SetThreadCountOverride(16);
    for (bool grouped : {false, true}) {
        CImageTile32 par;
        CImageTile8 ink;
        ASSERT_TRUE(par.Resize(doc.GetWidth(), doc.GetHeight()));
        ASSERT_TRUE(ink.Resize(doc.GetWidth(), doc.GetHeight()));
        // The plus turns the lambda into a plain function pointer, which the conditional needs
        // beside nullptr. One pass thus runs with a progress callback and the other without.
        const TProgressFunc progress = grouped ? nullptr : +[](TProgressInfo*) { return true; };
        CompositeBandsParallel(&par, &ink, doc, options, progress);
        EXPECT_TRUE(Pixels(par) == want) << grouped;
        // The 8-bit destination holds the ink of the same pixels.
        const std::vector<uint8_t> got8 = Pixels(ink);
        size_t bad = 0;
        for (size_t k = 0; k < want.size(); ++k) {
            uint32_t p = want[k];
            // Ink is alpha times darkness, divided by 255 with shifts. Opaque black gives t =
            // 65026, and (254 + 65026) >> 8 = 255; opaque white gives t = 1 and so 0.
            const uint32_t t = (p >> 24) * (255u - GetLuma32(&p)) + 1;
            bad += got8[k] != uint8_t(((t >> 8) + t) >> 8);
        }
        EXPECT_EQ(bad, 0u) << grouped;
    }
    // The override of 16 is still set, so this shows that the switch alone leaves the pixels
    // unchanged; TearDown turns it on again.
    SetMultiThreadEnabled(false);
    CImageTile32 single;
    ASSERT_TRUE(single.Resize(doc.GetWidth(), doc.GetHeight()));
    CompositeBandsParallel(&single, nullptr, doc, options, nullptr);
    EXPECT_TRUE(Pixels(single) == want);
}

TEST_F(CompositeStackTest, TilesOnSixteenSlotsEqualTheSameAreaOfFullBands)
{
    // 404 x 434 pixels make 4 x 4 tiles, one for each of the 16 slots, with a last column 20
    // pixels wide and a last row 50 high.
    BuildStack(3 * 128 + 20, 3 * 128 + 50);
    struct TTileJob {
        CDocument* doc = nullptr;
        const TCompositeOptions* options = nullptr;
        int col = 0, row = 0;
        CImage32 image{128, 128};
        // Neither a slot number nor the -1 of the serial calls, so a job that never ran is noticed
        // below.
        int slot = -2;
    };
    // Sized before the threads start and not changed until they are joined, so their references
    // stay valid. Each thread writes only its own job.
    std::vector<TTileJob> jobs(16);
    for (int k = 0; k < 16; ++k) {
        jobs[size_t(k)].doc = &doc;
        jobs[size_t(k)].options = &options;
        jobs[size_t(k)].col = k % 4;
        jobs[size_t(k)].row = k / 4;
    }
    // Plain threads, one a slot, all at once (so that a race checker sees every hand-over).
    std::vector<std::thread> threads;
    for (int k = 0; k < 16; ++k) {
        threads.emplace_back([&jobs, k] {
            TTileJob& job = jobs[size_t(k)];
            job.slot = k;
            // The shift of -128 * col brings the tile's column to x = 0 of the small image: job 6
            // has column 2 and row 1, so band 1 is drawn shifted by -256. No two threads may use
            // the same slot at once.
            CompositeLayers(*job.doc, &job.image, nullptr, *job.options, job.row, -128 * job.col, k);
        });
    }
    for (std::thread& t : threads)
        t.join();

    std::vector<bool> slotsSeen(16);
    for (int row = 0; row < 4; ++row) {
        CImage32 band(doc.GetWidth(), 128);
        // The reference is the whole band, unshifted and on slot -1, drawn after the threads have
        // ended.
        CompositeLayers(doc, &band, nullptr, options, row, 0, -1);
        for (int col = 0; col < 4; ++col) {
            const TTileJob& j = jobs[size_t(row * 4 + col)];
            ASSERT_GE(j.slot, 0);
            slotsSeen[size_t(j.slot)] = true;
            int bad = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128 && 128 * col + x < doc.GetWidth(); ++x) {
                    // Columns past the document's width are not compared; in the last tile only 20
                    // are, up to x = 403.
                    uint32_t a = 0, b = 0;
                    j.image.GetPixel(&a, x, y);
                    band.GetPixel(&b, 128 * col + x, y);
                    bad += a != b;
                }
            EXPECT_EQ(bad, 0) << "tile " << col << "," << row;
        }
    }
    EXPECT_EQ(std::count(slotsSeen.begin(), slotsSeen.end(), true), 16);
}

TEST_F(CompositeStackTest, SlotsWithoutBuffersAndBadTargetsDrawOnlyTheBackground)
{
    BuildStack(200, 200);
    CImage32 band(200, 128);
    // Slots 0 to 15 and -1 can be composed on; these three lie outside on both sides.
    for (int slot : {16, 40, -2}) {
        // A colour unlike the background, so that a call which returned without drawing would be
        // caught.
        band.Fill(0x12345678u);
        CompositeLayers(doc, &band, nullptr, options, 0, 0, slot);
        uint32_t p = 0;
        band.GetPixel(&p, 150, 5);
        EXPECT_EQ(p, 0xFFFFFFFFu) << slot;
    }
    CompositeLayers(doc, nullptr, nullptr, options, 0, 0, -1);  // nothing to draw into
    CImage32 empty;
    CompositeLayers(doc, &empty, nullptr, options, 3, 0, -1);
    CImage64 other(10, 10);
    CompositeLayers(doc, &band, &other, options, 0, 0, -1);  // two sizes: background only
    uint32_t p = 0;
    band.GetPixel(&p, 150, 5);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    // No layers: the background.
    doc.Reset(40, 40);
    while (doc.GetLayerCount() > 0)
        doc.GetLayers().RemoveAndReselect(0);
    CImage32 small(40, 40);
    options.background = 0xFF336699u;
    CompositeLayers(doc, &small, nullptr, options, 0, 0, 3);
    small.GetPixel(&p, 39, 39);
    EXPECT_EQ(p, 0xFF336699u);
}

TEST_F(CompositeStackTest, SixtyFourBitTargetFollowsTheThirtyTwoBitOne)
{
    BuildStack(256, 128);
    CImage32 band32(256, 128);
    CImage64 band64(256, 128);
    CompositeLayers(doc, &band32, &band64, options, 0, 0, -1);
    CImage32 alone(256, 128);
    // The same band on another slot and with the 32-bit target alone must match bit for bit.
    CompositeLayers(doc, &alone, nullptr, options, 0, 0, 5);
    int bad32 = 0, far64 = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            uint32_t a = 0, b = 0;
            uint64_t c = 0;
            band32.GetPixel(&a, x, y);
            alone.GetPixel(&b, x, y);
            band64.GetPixel(&c, x, y);
            bad32 += a != b;
            // Channel by channel within a few steps of 8-bit rounding.
            for (int s = 0; s < 4; ++s) {
                const int v8 = int((a >> (8 * s)) & 0xFF);
                const int v16 = int((c >> (16 * s)) & 0xFFFF);
                // An 8-bit value times 257 covers the 16-bit range, as 255 * 257 = 65535. Up to
                // six 8-bit steps of difference are allowed, since the two depths round
                // differently at each blend.
                far64 += std::abs(v8 * 257 - v16) > 6 * 257;
            }
        }
    EXPECT_EQ(bad32, 0) << "a second target changes nothing of the first";
    EXPECT_EQ(far64, 0);
}

namespace {

struct CompositeRulesTest : CompositeStackTest {
    void SetUp() override
    {
        // The base SetUp installs the compositor and has to run first.
        CompositeStackTest::SetUp();
        // 300 rows make three bands of 128, 128 and 44 rows, and as many tiles across.
        doc.Reset(300, 300);
        // With a transparent background a pixel that no layer draws reads as 0.
        options.background = 0;
    }
    CLayer* Dot(int x, int y, uint32_t colour, int parent = -1)
    {
        CLayer* l = Add(kLayer32bpp, parent);
        l->GetTiles32().SetPixel(x, y, colour);
        return l;
    }
    // Must be called right after its members were added, so that the folder lies directly above
    // them.
    CLayer* Folder(int mode, std::initializer_list<CLayer*> members, int parent = -1)
    {
        CLayer* f = Add(kLayerFolder, parent);
        f->SetBlendMode(mode);
        for (CLayer* m : members)
            m->SetParentId(f->GetId());
        return f;
    }
    // Composes only the band that holds the row: y = 200 is row 72 of band 1. Each call composes
    // anew, so changes to the layers show at once.
    uint32_t Pixel(int x, int y, const TCompositeOptions& o)
    {
        CImage32 band(doc.GetWidth(), 128);
        CompositeLayers(doc, &band, nullptr, o, y / 128, 0, -1);
        uint32_t p = 0;
        band.GetPixel(&p, x, y % 128);
        return p;
    }
    uint32_t Pixel(int x, int y) { return Pixel(x, y, options); }
};

}  // namespace

TEST_F(CompositeRulesTest, NestedPassThroughFoldersFoldVisibilityOpacityAndMasks)
{
    CLayer* l = Dot(10, 200, 0xFFFFFFFF);
    l->GetTiles32().SetPixel(11, 200, 0xFFFFFFFF);
    l->SetOpacity(200);
    CLayer* inner = Folder(0, {l});
    inner->SetOpacity(128);
    CLayer* outer = Folder(0, {inner});
    outer->SetOpacity(100);
    // Masks at offsets of their own: the inner one halves (10, 200), the outer one removes (11, 200).
    inner->CreateMask()->SetOffset(-3, 5);
    // A mask pixel plus the mask's offset is the canvas pixel: (13 - 3, 195 + 5) is (10, 200). For
    // the outer mask (139 - 128, 72 + 128) is (11, 200).
    inner->GetMask()->GetImage().SetPixel(13, 195, 0x8000);
    outer->CreateMask()->SetOffset(-128, 128);
    outer->GetMask()->GetImage().SetPixel(11 + 128, 200 - 128, 0xFFFF);
    // Rounded down at each folder: 128 * 200 / 255 = 100, then 100 * 100 / 255 = 39. Folding in
    // another order could round differently.
    const int a = 100 * (128 * 200 / 255) / 255;  // 39
    // Alpha 255 masked by 0x8000 becomes 127, then drawn at the folded opacity.
    const uint32_t t = 127u * uint32_t(a) + 1;
    EXPECT_EQ(Pixel(10, 200) >> 24, ((t >> 8) + t) >> 8);
    // Without masks the folded opacity alone.
    inner->GetMask()->SetEnabled(false);
    EXPECT_EQ(Pixel(10, 200) >> 24, uint32_t(a));
    // Only the inner mask is off; the outer one still removes this pixel.
    EXPECT_EQ(Pixel(11, 200), 0u);
    outer->GetMask()->SetEnabled(false);
    EXPECT_EQ(Pixel(11, 200) >> 24, uint32_t(a));
    // Inside a folder with its own buffer the member keeps its opacity; the folder applies its own once.
    CLayer* group = Folder(kBlendNormal, {outer});
    group->SetOpacity(255);
    EXPECT_EQ(Pixel(11, 200) >> 24, uint32_t(a));
    outer->SetVisible(false);
    EXPECT_EQ(Pixel(11, 200), 0u);
    outer->SetVisible(true);
    group->SetVisible(false);
    EXPECT_EQ(Pixel(11, 200), 0u);
}

TEST_F(CompositeRulesTest, PassThroughFolderWithClippingFlagJoinsNoGroup)
{
    CLayer* base = Dot(3, 3, 0xFF0000FF);
    CLayer* member = Dot(4, 3, 0xFF00FF00);
    CLayer* pass = Folder(0, {member});
    pass->SetClipping(true);
    // Lies on the base's pixel, so its colour would show there if the folder did not keep it from
    // the base's group.
    CLayer* clipped = Dot(3, 3, 0xFFFF0000);
    clipped->SetClipping(true);
    (void)base;
    // The folder is drawn as a plain folder; the clipped layer above it clips onto the folder's empty group.
    EXPECT_EQ(Pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(Pixel(4, 3), 0xFF00FF00u);
    pass->SetClipping(false);
    pass->SetMasking(true);
    EXPECT_EQ(Pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(Pixel(4, 3), 0xFF00FF00u);
}

TEST_F(CompositeRulesTest, ClippedAndMaskLayersWithoutABaseDrawNothing)
{
    CLayer* clipped = Dot(5, 5, 0xFFFF0000);
    clipped->SetClipping(true);
    CLayer* cut = Add(kLayer8bpp);
    cut->GetTiles8().SetPixel(6, 5, 255);
    cut->SetMasking(true);
    // The two are the lowest layers of the folder, so there is nothing in it that they could clip
    // or cut.
    Folder(kBlendNormal, {clipped, cut});
    EXPECT_EQ(Pixel(5, 5), 0u);
    EXPECT_EQ(Pixel(6, 5), 0u);
}

TEST_F(CompositeRulesTest, OptionFilters)
{
    CLayer* paper = Dot(1, 1, 0xFF808080);
    CLayer* mono = Add(kLayer8bpp);
    mono->SetColor(0xFF3060C0);  // luma below 128
    mono->GetTiles8().SetPixel(2, 1, 255);
    CLayer* light = Add(kLayer1bpp);
    light->SetColor(0xFFE0E0A0);
    light->GetTiles1().SetPixel(3, 1, 1);
    CLayer* draft = Dot(4, 1, 0xFF00FF00);
    draft->SetDraft(true);
    CLayer* member = Dot(5, 1, 0xFF0000FF);
    member->SetOpacity(128);
    CLayer* vector = Add(kLayerVector);
    vector->GetTiles32().SetPixel(6, 1, 0xFFFF0000);
    CLayer* folder = Folder(kBlendNormal, {member, vector});
    folder->SetOpacity(128);
    CLayer* text = Add(kLayerText);
    text->GetTiles32().SetPixel(7, 1, 0xFF112233);
    ASSERT_EQ(doc.GetLayer(doc.GetLayerCount() - 2), folder);
    // The text layer is last, with the folder, the vector layer and the member below it in that
    // order, so the member is fourth from the end.
    const int memberIndex = doc.GetLayerCount() - 4;
    ASSERT_EQ(doc.GetLayer(memberIndex), member);
    (void)paper;

    struct Case {
        const char* name;
        std::function<void(TCompositeOptions&)> set;
        int x;
        uint32_t want;
    };
    const int folderId = folder->GetId();
    // Each layer has a pixel of its own in row 1, so x picks the layer. The member's alpha is 128
    // * 128 / 255 = 64, or 0x40, in its folder, and 0x80 when the transform options ignore the
    // folder's opacity. The opaque vector pixel takes on the folder's 0x80.
    const Case cases[] = {
        {"mono colour", [](TCompositeOptions&) {}, 2, 0xFF3060C0},
        {"draft left out", [](TCompositeOptions&) {}, 4, 0},
        {"draft included", [](TCompositeOptions& o) { o.includeDraft = true; }, 4, 0xFF00FF00},
        {"folder at 128 of a member at 128", [](TCompositeOptions&) {}, 5, 0x400000FF},
        {"vector layer by its image", [](TCompositeOptions&) {}, 6, 0x80FF0000},
        {"text", [](TCompositeOptions&) {}, 7, 0xFF112233},
        {"text excluded", [](TCompositeOptions& o) { o.excludeText = true; }, 7, 0},
        {"force black", [](TCompositeOptions& o) { o.forceBlack = true; }, 3, 0xFF000000},
        {"force black or white: dark", [](TCompositeOptions& o) { o.forceBlackOrWhite = true; }, 2, 0xFF000000},
        {"force black or white: light", [](TCompositeOptions& o) { o.forceBlackOrWhite = true; }, 3, 0xFFFFFFFF},
        {"black wins", [](TCompositeOptions& o) { o.forceBlackOrWhite = o.forceBlack = true; }, 3, 0xFF000000},
        {"colours of 32-bit layers stay", [](TCompositeOptions& o) { o.forceBlack = true; }, 1, 0xFF808080},
        {"solo folder: its member", [=](TCompositeOptions& o) { o.soloFolderId = folderId; }, 5, 0x400000FF},
        {"solo folder: nothing else", [=](TCompositeOptions& o) { o.soloFolderId = folderId; }, 1, 0},
        {"for transform: opaque folder", [=](TCompositeOptions& o) { o = FolderTransformCompositeOptions(folderId); },
         5, 0x800000FF},
        {"for transform: no vector layers",
         [=](TCompositeOptions& o) { o = FolderTransformCompositeOptions(folderId); }, 6, 0},
        {"active only: the member in its folder",
         [](TCompositeOptions& o) { o.showActiveOnly = true; }, 5, 0x400000FF},
        {"active only: no other layer", [](TCompositeOptions& o) { o.showActiveOnly = true; }, 1, 0},
        {"selected only: the member", [](TCompositeOptions& o) { o.selectedOnly = true; }, 5, 0x400000FF},
        {"selected only: not the others", [](TCompositeOptions& o) { o.selectedOnly = true; }, 2, 0},
        {"display transform while management is off",
         [](TCompositeOptions& o) { o.applyColorManagement = true; }, 2, 0xFF3060C0},
    };
    // The cases for the active and the selected layer refer to this member.
    doc.SetCurrentLayer(memberIndex);
    for (const Case& c : cases) {
        TCompositeOptions o;
        o.background = 0;
        // Runs after the background is set, because some cases replace the whole option struct.
        c.set(o);
        EXPECT_EQ(Pixel(c.x, 1, o), c.want) << c.name;
    }
    // The solo folder is composed even when it is clipping, a mask or a draft, and stays so.
    folder->SetClipping(true);
    folder->SetDraft(true);
    TCompositeOptions solo = FolderCompositeOptions(folderId);
    EXPECT_EQ(Pixel(5, 1, solo), 0x400000FFu);
    // Composing a solo folder must not clear these flags on the document's layer.
    EXPECT_TRUE(folder->IsClipping() && folder->IsDraft());
}

TEST_F(CompositeRulesTest, OverlaysLieOnTheCanvasInBandsAndTiles)
{
    Dot(100, 50, 0xFF0000FF);
    TOverlayItem* item = doc.GetOverlays()->Add();
    ASSERT_TRUE(item->image.Resize(4, 4));
    item->image.SetPixel(0, 0, 0x80FF0000);
    item->x = 100;
    item->y = 50;
    const uint32_t want = Pixel(100, 50);
    EXPECT_NE(want, 0xFF0000FFu);
    CImage32 tile(128, 128);
    // The same pixel through a single tile on slot 2 must carry the overlay just as the full band
    // does.
    CompositeLayers(doc, &tile, nullptr, options, 0, 0, 2);
    uint32_t p = 0;
    tile.GetPixel(&p, 100, 50);
    EXPECT_EQ(p, want);
    doc.Reset(300, 300);
    doc.GetOverlays()->Clear();
}

TEST_F(CompositeRulesTest, SerialComposersCopyBandsAndSelectRows)
{
    // One dot in each band, with its row as the colour: 130 reads back as 0x82 and 260 as 0x104.
    for (int y : {5, 130, 260})
        Dot(1, y, 0xFF000000u | uint32_t(y));
    // Op 0: a destination that is not empty is replaced, not ORed.
    CImageTile32 dst;
    ASSERT_TRUE(dst.Resize(300, 300));
    dst.FillUniform32(0xFF00FF00u);
    ASSERT_TRUE(CompositeDocumentToTiles(doc, dst, options));
    EXPECT_EQ(At(dst, 1, 130), 0xFF000082u);
    EXPECT_EQ(At(dst, 2, 130), 0u);
    // Uniform tiles of a band are compacted.
    EXPECT_EQ(dst.GetTile(1, 1), nullptr);

    struct Case {
        int first, count;
        bool b0, b1, b2;
    };
    // Rows 200 to 209 lie within band 1 and select only it. Row 256 is the first of band 2, yet
    // band 1, which ends right above it, is composed as well.
    for (const Case& c : {Case{200, 10, false, true, false}, Case{256, 1, false, true, true}, Case{0, 1, true, false, false}}) {
        CImageTile32 rows;
        ASSERT_TRUE(rows.Resize(300, 300));
        ASSERT_TRUE(CompositeDocumentRowsToTiles(doc, rows, options, c.first, c.count, nullptr));
        EXPECT_EQ(At(rows, 1, 5) != 0, c.b0) << c.first;
        EXPECT_EQ(At(rows, 1, 130) != 0, c.b1) << c.first;
        EXPECT_EQ(At(rows, 1, 260) != 0, c.b2) << c.first;
    }
    CImage32 flat(300, 300);
    int reports = 0;
    // The callback is a plain function pointer and cannot capture, so it reaches the local count
    // through a static pointer.
    static int* counter;
    counter = &reports;
    ASSERT_TRUE(CompositeDocumentToImage(doc, flat, options, +[](TProgressInfo*) {
        ++*counter;
        return true;
    }));
    uint32_t p = 0;
    flat.GetPixel(&p, 1, 260);
    EXPECT_EQ(p, 0xFF000104u);
    flat.GetPixel(&p, 0, 260);
    EXPECT_EQ(p, 0u);
    CImageTile64 deep;
    ASSERT_TRUE(deep.Resize(300, 300));
    // Filled with ones, so that a pixel left over from before would not read as 0.
    deep.FillUniform(~0ull);
    ASSERT_TRUE(CompositeDocumentToTiles64(doc, deep, options));
    uint64_t q = 1;
    deep.GetPixel(&q, 2, 5);
    EXPECT_EQ(q, 0u);
    CImage64 band64(300, 128);
    // The 64-bit target also works without a 32-bit one beside it.
    CompositeLayers(doc, nullptr, &band64, options, 0, 0, -1);
    uint64_t want = 0;
    band64.GetPixel(&want, 1, 5);
    deep.GetPixel(&q, 1, 5);
    EXPECT_EQ(q, want);
    EXPECT_NE(q, 0u);
}

TEST_F(CompositeRulesTest, ColourMaskComposersSelectBandsAndTiles)
{
    // One dot in each band: row 5 in band 0, row 295 in band 2 and (200, 140) in band 1, which is
    // tile (1, 1).
    CLayer* l = Dot(1, 5, 0xFF0000FF);
    l->GetTiles32().SetPixel(1, 300 - 5, 0xFF0000FF);
    l->GetTiles32().SetPixel(200, 140, 0xFF0000FF);
    options.background = 0xFFFFFFFF;
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(300, 300));
    // Row 300 is just past the image but still within band 2, rows 256 to 383, so the dot at row
    // 295 is composed.
    const TRect rows(0, 300, 300, 10);
    CompositeToColorMaskParallel(mask, doc, options, 0xFFFFFFFF, &rows, nullptr);
    uint8_t v = 1;
    mask.GetPixel(&v, 1, 295);
    // The mask is 255 where the composite differs from the given colour and 0 where it matches, as
    // the white background does next to the dot.
    EXPECT_EQ(v, 255);
    mask.GetPixel(&v, 2, 295);
    EXPECT_EQ(v, 0);
    mask.GetPixel(&v, 1, 5);
    EXPECT_EQ(v, 0) << "band 0 is not composed";
    mask.GetPixel(&v, 200, 140);
    EXPECT_EQ(v, 0) << "band 1 is not composed";
    // Without a rectangle the bands left out before are composed too.
    CompositeToColorMaskParallel(mask, doc, options, 0xFFFFFFFF, nullptr, nullptr);
    mask.GetPixel(&v, 200, 140);
    EXPECT_EQ(v, 255);

    // Serial by tiles with a limit: only tiles next to a used limit tile.
    CImageTile8 limit;
    ASSERT_TRUE(limit.Resize(300, 300));
    // One pixel set in tile (0, 0) makes it the only used tile of the limit.
    limit.SetPixel(0, 0, 1);
    CImageTile8 tiles;
    ASSERT_TRUE(tiles.Resize(300, 300));
    CompositeToColorMaskTiles(doc, tiles, &limit, options, 0xFFFFFFFF);
    tiles.GetPixel(&v, 1, 5);
    EXPECT_EQ(v, 255);
    tiles.GetPixel(&v, 200, 140);
    EXPECT_EQ(v, 255) << "tile (1, 1) is next to (0, 0)";
    tiles.GetPixel(&v, 1, 295);
    EXPECT_EQ(v, 0) << "tile (0, 2) is two rows away";
    // A tolerance lets near colours match.
    options.colorTolerance = 100;
    // The dot's lowest channel is 0xFF against 0xF0 here, a distance of 15 and within the
    // tolerance. The 255 of the earlier call must be overwritten with 0.
    CompositeToColorMaskTiles(doc, tiles, nullptr, options, 0xFF0000F0);
    tiles.GetPixel(&v, 1, 5);
    EXPECT_EQ(v, 0);
}

TEST_F(CompositeRulesTest, SingleLayerAndAnimationFrames)
{
    CLayer* frame0 = Dot(1, 1, 0xFF0000FF);
    CLayer* frame1 = Dot(2, 1, 0x8000FF00);
    CLayer* deep = Add(kLayer16bpp);
    (void)deep;
    // Opacity, mode and visibility are all set to values that would change or hide the pixel if
    // they were applied.
    frame1->SetOpacity(10);
    frame1->SetBlendMode(kBlendMul);
    frame1->SetVisible(false);
    CImageTile32 out;
    // A hidden layer is still drawn, at full opacity and in normal mode; 16-bit layers give nothing.
    ASSERT_TRUE(CompositeSingleLayer(doc, out, *frame1));
    EXPECT_EQ(out.Width(), 300);
    EXPECT_EQ(At(out, 2, 1), 0x8000FF00u);
    ASSERT_TRUE(CompositeSingleLayer(doc, out, *deep));
    EXPECT_FALSE(out.IsNotEmpty());

    frame1->SetVisible(true);
    // Entries are layer indices, and the calls below pass a position in this list: position 1 is
    // the second frame, with entry 0 as the base.
    const std::vector<int> frames{0, 1};
    doc.GetAnimation()->SetBaseLayer(true);
    ASSERT_TRUE(CompositeLayerFrame(out, doc, frames, 1, 0));
    EXPECT_EQ(At(out, 1, 1), 0xFF0000FFu) << "the base frame below";
    EXPECT_EQ(At(out, 2, 1), 0x8000FF00u);
    doc.GetAnimation()->SetBaseLayer(false);
    ASSERT_TRUE(CompositeLayerFrame(out, doc, frames, 1, 0));
    EXPECT_EQ(At(out, 1, 1), 0u);
    doc.GetAnimation()->SetBaseLayer(true);
    frame1->SetVisible(false);
    ASSERT_TRUE(CompositeLayerFrame(out, doc, frames, 1, 0));
    EXPECT_FALSE(out.IsNotEmpty()) << "a hidden frame shows nothing, base or not";
    frame0->SetVisible(false);
    frame1->SetVisible(true);
    ASSERT_TRUE(CompositeLayerFrame(out, doc, frames, 1, 0));
    EXPECT_EQ(At(out, 1, 1), 0u) << "a hidden base frame is left out";
    // Position 2 is past the end of the list; in the next call the list names layer 7, which the
    // document of three layers does not have.
    EXPECT_FALSE(CompositeLayerFrame(out, doc, frames, 2, 0));
    EXPECT_FALSE(CompositeLayerFrame(out, doc, {7}, 0, 0));
}

TEST_F(CompositeRulesTest, FolderTransformSourceIsOpaqueAndInkGoesToTheEightBitImage)
{
    CLayer* member = Dot(3, 200, 0xFF000000);
    CLayer* folder = Folder(kBlendNormal, {member});
    folder->SetOpacity(60);
    CImageTile32 pixels;
    CImageTile8 ink;
    ASSERT_TRUE(ink.Resize(300, 300));
    // Index 0 is the member and not a folder, so the call is refused.
    EXPECT_FALSE(CompositeFolderToTiles(0, pixels, &ink, doc, nullptr));
    ASSERT_TRUE(CompositeFolderToTiles(1, pixels, &ink, doc, nullptr));
    EXPECT_EQ(At(pixels, 3, 200), 0xFF000000u);
    // The pixels come out opaque although the folder has opacity 60, and that value must still be
    // there afterwards.
    EXPECT_EQ(folder->GetOpacity(), 60);
    uint8_t v = 0;
    ink.GetPixel(&v, 3, 200);
    // Opaque black is full ink.
    EXPECT_EQ(v, 255);
}

TEST_F(CompositeRulesTest, VectorLayerMasksFollowItsImage)
{
    CLayer* vector = Add(kLayerVector);
    vector->GetTiles32().SetPixel(140, 10, 0xFF00FF00);
    vector->GetTiles32().SetPixel(141, 10, 0xFF00FF00);
    vector->SetOffset(128, 0);
    vector->CreateMask()->SetOffset(128, 0);
    // Layer and mask share the offset 128, so this hides canvas x = 140 + 128 = 268 and leaves 269
    // visible.
    vector->GetMask()->GetImage().SetPixel(140, 10, 0xFFFF);
    EXPECT_EQ(Pixel(268, 10), 0u);
    EXPECT_EQ(Pixel(269, 10), 0xFF00FF00u);
    CImage32 tile(128, 128);
    // Shifted by -256 the tile begins at canvas x = 256, so 268 and 269 become 12 and 13.
    CompositeLayers(doc, &tile, nullptr, options, 0, -256, 1);
    uint32_t p = 0;
    tile.GetPixel(&p, 12, 10);
    EXPECT_EQ(p, 0u);
    tile.GetPixel(&p, 13, 10);
    EXPECT_EQ(p, 0xFF00FF00u);
}

TEST(TwoToneLine, SecondColourBelowOrRight)
{
    CImage32 image(8, 8);
    image.Fill(0u);
    // The line is wider than high, so the second colour goes one pixel below; the upright line
    // further down has it to the right.
    DrawTwoToneLine(image, 1, 1, 5, 2, 0xFF000000u, 0xFFFFFFFFu, 255);
    uint32_t p = 0;
    image.GetPixel(&p, 1, 1);
    EXPECT_EQ(p, 0xFF000000u);
    image.GetPixel(&p, 1, 2);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    image.Fill(0u);
    DrawTwoToneLine(image, 2, 1, 2, 6, 0xFF000000u, 0xFFFFFFFFu, 255);
    image.GetPixel(&p, 2, 4);
    EXPECT_EQ(p, 0xFF000000u);
    image.GetPixel(&p, 3, 4);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    image.GetPixel(&p, 2, 7);
    // The line ends at y = 6, and an upright line puts no second colour below its end.
    EXPECT_EQ(p, 0u);
}
