// Layers clipped onto a pass-through folder clip onto what the folder draws, by every road of the compositor.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer_mask.h"
#include "render/band_composition.h"
#include "render/compositor.h"

using namespace koru;

namespace {

constexpr int kSide = 300;

void FillRect32(CLayer& l, int x0, int y0, int w, int h, uint32_t colour)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            l.GetTiles32().SetPixel(x, y, colour);
}

// Bottom up: an opaque blue backdrop over canvas 0..255 x 0..255; a pass-through folder holding two layers of
// partial coverage (red, opaque at x 10..139 and half transparent at 140..149, rows 100..159; green at
// 200..279, rows 120..139, partly beyond the backdrop); a white stripe over rows 130..134 clipped onto the
// folder. asLayer puts one layer holding both members' pixels in the folder's place: the reference.
struct TClipStack {
    TDocumentContext context;
    CDocument doc{context};
    CLayer* folder = nullptr;  // or the layer in its place
    CLayer* clipped = nullptr;

    explicit TClipStack(bool asLayer, int parentId = -1)
    {
        doc.Reset(kSide, kSide);
        while (doc.GetLayerCount() > 0)
            doc.GetLayers().RemoveAndReselect(0);
        CLayer* backdrop = Add(kLayer32bpp);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                backdrop->GetTiles32().SetTileValue(c, r, 0xFF0000FFu);
        if (asLayer) {
            folder = Add(kLayer32bpp, parentId);
            DrawMembers(*folder, *folder);
        } else {
            CLayer* a = Add(kLayer32bpp);
            CLayer* b = Add(kLayer32bpp);
            DrawMembers(*a, *b);
            folder = Add(kLayerFolder, parentId);
            folder->SetBlendMode(0);
            a->SetParentId(folder->GetId());
            b->SetParentId(folder->GetId());
        }
        clipped = Add(kLayer32bpp, parentId);
        FillRect32(*clipped, 0, 130, kSide, 5, 0xFFFFFFFFu);
        clipped->SetClipping(true);
    }
    static void DrawMembers(CLayer& a, CLayer& b)
    {
        FillRect32(a, 10, 100, 130, 60, 0xFFFF0000u);
        FillRect32(a, 140, 100, 10, 60, 0x80FF0000u);
        FillRect32(b, 200, 120, 80, 20, 0xFF00FF00u);
    }
    CLayer* Add(int kind, int parentId = -1)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, kSide, kSide, &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        layer->SetParentId(parentId);
        return layer;
    }
    // The folder and the clipped layer inside an outer folder of the mode and opacity.
    CLayer* WrapInFolder(int mode, int opacity)
    {
        CLayer* outer = Add(kLayerFolder);
        outer->SetBlendMode(mode);
        outer->SetOpacity(opacity);
        for (int i = 1; i + 1 < doc.GetLayerCount(); ++i)
            if (doc.GetLayer(i)->GetParentId() == -1)
                doc.GetLayer(i)->SetParentId(outer->GetId());
        return outer;
    }
    // Inside an outer pass-through folder with a green stripe over rows 100 and 101 clipped onto it.
    void NestInClippedPassThrough()
    {
        WrapInFolder(0, 255);
        CLayer* stripe = Add(kLayer32bpp);
        FillRect32(*stripe, 0, 100, kSide, 2, 0xFF00FF00u);
        stripe->SetClipping(true);
    }
    // The clipped layer as a mask layer.
    void MakeMaskLayer()
    {
        clipped->SetClipping(false);
        clipped->SetMasking(true);
    }
    // A mask on the folder (or the layer in its place) that hides a square of the green member.
    void MaskGreen()
    {
        CLayerMask* m = folder->CreateMask();
        for (int y = 125; y < 135; ++y)
            for (int x = 260; x < 270; ++x)
                m->GetImage().SetPixel(x, y, 0xFFFF);
    }

    std::vector<uint32_t> Whole(const TCompositeOptions& options)
    {
        CImageTile32 out;
        EXPECT_TRUE(out.Resize(kSide, kSide));
        EXPECT_TRUE(CompositeDocumentToTiles(doc, out, options));
        return Pixels(out);
    }
    static std::vector<uint32_t> Pixels(const CImageTile32& image)
    {
        std::vector<uint32_t> out(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                image.GetPixel(&out[size_t(y) * kSide + size_t(x)], x, y);
        return out;
    }
};

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * kSide + size_t(x)]; }

// Channel by channel within one step of rounding.
bool Near(uint32_t a, uint32_t b)
{
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 1)
            return false;
    return true;
}

struct PassThroughClipTest : ::testing::Test {
    TCompositeOptions options;

    void SetUp() override
    {
        InstallCompositor();
        options.background = 0;
    }
    void TearDown() override { SetThreadCountOverride(0); }
    // Tiles, one a slot, and bands on 16 threads give the pixels.
    void ExpectTilesAndBandsGive(CDocument& doc, const std::vector<uint32_t>& want)
    {
        int wrong = 0;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                CImage32 tile(128, 128);
                CompositeLayers(doc, &tile, nullptr, options, row, -128 * col, row * 3 + col);
                for (int y = 0; y < 128 && 128 * row + y < kSide; ++y)
                    for (int x = 0; x < 128 && 128 * col + x < kSide; ++x) {
                        uint32_t p = 0;
                        tile.GetPixel(&p, x, y);
                        wrong += p != At(want, 128 * col + x, 128 * row + y);
                    }
            }
        EXPECT_EQ(wrong, 0) << "tiles";
        SetThreadCountOverride(16);
        CImageTile32 bands;
        ASSERT_TRUE(bands.Resize(kSide, kSide));
        CompositeBandsParallel(&bands, nullptr, doc, options, nullptr);
        SetThreadCountOverride(0);
        EXPECT_TRUE(TClipStack::Pixels(bands) == want) << "parallel bands";
    }
};

}  // namespace

TEST_F(PassThroughClipTest, ClippedLayerShowsOnlyOverTheFolderPixels)
{
    struct Case {
        const char* name;
        std::function<void(TClipStack&)> set;
        int x, y;
        uint32_t want;
    };
    const Case cases[] = {
        {"over the opaque member", [](TClipStack&) {}, 50, 132, 0xFFFFFFFFu},
        {"the member outside the stripe", [](TClipStack&) {}, 50, 110, 0xFFFF0000u},
        {"beside the folder's pixels", [](TClipStack&) {}, 5, 132, 0xFF0000FFu},
        {"over the second member beyond the backdrop", [](TClipStack&) {}, 270, 132, 0xFFFFFFFFu},
        {"over nothing", [](TClipStack&) {}, 290, 132, 0u},
        // White at the member's alpha 128 over blue.
        {"over the half transparent member", [](TClipStack&) {}, 145, 132, 0xFF8080FFu},
        {"the half transparent member alone", [](TClipStack&) {}, 145, 110, 0xFF80007Fu},
        {"folder at half opacity", [](TClipStack& s) { s.folder->SetOpacity(128); }, 50, 132, 0xFF8080FFu},
        {"hidden folder: nothing clips", [](TClipStack& s) { s.folder->SetVisible(false); }, 50, 132, 0xFF0000FFu},
        {"hidden folder beyond the backdrop", [](TClipStack& s) { s.folder->SetVisible(false); }, 270, 132, 0u},
        {"the folder's mask cuts the clip", [](TClipStack& s) { s.MaskGreen(); }, 265, 132, 0u},
        {"beside the folder's mask", [](TClipStack& s) { s.MaskGreen(); }, 275, 132, 0xFFFFFFFFu},
        {"hidden clipped layer", [](TClipStack& s) { s.clipped->SetVisible(false); }, 50, 132, 0xFFFF0000u},
        // A mask layer in the clipped layer's place takes the folder's pixels away: what lay below shows.
        {"a mask layer over the opaque member", [](TClipStack& s) { s.MakeMaskLayer(); }, 50, 132, 0xFF0000FFu},
        {"a mask layer over the half transparent member", [](TClipStack& s) { s.MakeMaskLayer(); }, 145, 132,
         0xFF0000FFu},
        {"the member beside the mask layer", [](TClipStack& s) { s.MakeMaskLayer(); }, 50, 110, 0xFFFF0000u},
        // Two pass-through folders, one inside the other, each with a layer clipped onto it.
        {"nested: the outer clip", [](TClipStack& s) { s.NestInClippedPassThrough(); }, 50, 100, 0xFF00FF00u},
        {"nested: beside the outer folder", [](TClipStack& s) { s.NestInClippedPassThrough(); }, 5, 100, 0xFF0000FFu},
        {"nested: the inner clip", [](TClipStack& s) { s.NestInClippedPassThrough(); }, 50, 132, 0xFFFFFFFFu},
        {"nested: the inner clip's own edge", [](TClipStack& s) { s.NestInClippedPassThrough(); }, 5, 132,
         0xFF0000FFu},
    };
    for (const Case& c : cases) {
        TClipStack stack(false);
        c.set(stack);
        const uint32_t got = At(stack.Whole(options), c.x, c.y);
        EXPECT_TRUE(Near(got, c.want)) << c.name << ": " << std::hex << got;
    }
}

TEST_F(PassThroughClipTest, EveryRoadGivesTheStackOfOneLayerInTheFolderPlace)
{
    // Inside a folder with its own buffer, with the folder's mask and opacity folded into its members.
    TClipStack stack(false), reference(true);
    for (TClipStack* s : {&stack, &reference}) {
        s->WrapInFolder(kBlendNormal, 200);
        s->MaskGreen();
        s->folder->SetOpacity(180);
    }
    const std::vector<uint32_t> want = reference.Whole(options);
    ASSERT_NE(At(want, 50, 132), At(want, 50, 110)) << "the stripe shows";
    EXPECT_TRUE(stack.Whole(options) == want) << "whole render";

    ExpectTilesAndBandsGive(stack.doc, want);
    // Two pass-through folders with clipped layers, one inside the other.
    TClipStack nested(false);
    nested.NestInClippedPassThrough();
    ExpectTilesAndBandsGive(nested.doc, nested.Whole(options));

    // The document's cached merged rows (over its own background).
    reference.doc.FreeCompositeCache();
    stack.doc.FreeCompositeCache();
    for (int y : {100, 132, 150}) {
        const uint32_t* got = stack.doc.GetMergedRow(y, false);
        const uint32_t* ref = reference.doc.GetMergedRow(y, false);
        ASSERT_TRUE(got && ref);
        EXPECT_EQ(std::vector<uint32_t>(got, got + kSide), std::vector<uint32_t>(ref, ref + kSide)) << "row " << y;
    }

    // At 16 bits a channel.
    CImageTile64 deep, deepWant;
    ASSERT_TRUE(deep.Resize(kSide, kSide));
    ASSERT_TRUE(deepWant.Resize(kSide, kSide));
    ASSERT_TRUE(CompositeDocumentToTiles64(stack.doc, deep, options));
    ASSERT_TRUE(CompositeDocumentToTiles64(reference.doc, deepWant, options));
    int wrong64 = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint64_t a = 0, b = 0;
            deep.GetPixel(&a, x, y);
            deepWant.GetPixel(&b, x, y);
            wrong64 += a != b;
        }
    EXPECT_EQ(wrong64, 0);
}

namespace {

// Bottom up: grey over the whole canvas; a pass-through folder of one member in the given mode (opaque at
// x 20..179, half transparent at 180..219, rows 20..219); when asked, a white stripe over rows 100..104
// clipped onto the folder, shown or hidden.
struct TModeStack {
    enum EClip { kNone, kHidden, kShown };
    static constexpr int kStripe = 100, kStripeRows = 5;

    TDocumentContext context;
    CDocument doc{context};

    TModeStack(int mode, EClip clip)
    {
        doc.Reset(kSide, kSide);
        while (doc.GetLayerCount() > 0)
            doc.GetLayers().RemoveAndReselect(0);
        FillRect32(*Add(kLayer32bpp), 0, 0, kSide, kSide, 0xFF808080u);
        CLayer* member = Add(kLayer32bpp);
        FillRect32(*member, 20, 20, 160, 200, 0xFFC04020u);
        FillRect32(*member, 180, 20, 40, 200, 0x80C04020u);
        member->SetBlendMode(mode);
        CLayer* folder = Add(kLayerFolder);
        folder->SetBlendMode(0);
        member->SetParentId(folder->GetId());
        if (clip == kNone)
            return;
        CLayer* clipped = Add(kLayer32bpp);
        FillRect32(*clipped, 0, kStripe, kSide, kStripeRows, 0xFFFFFFFFu);
        clipped->SetClipping(true);
        clipped->SetVisible(clip == kShown);
    }
    CLayer* Add(int kind)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, kSide, kSide, &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        return layer;
    }
    static bool InStripe(int y) { return y >= kStripe && y < kStripe + kStripeRows; }

    // The picture by every road of the compositor, each pixel widened to 64 bits.
    std::vector<std::pair<const char*, std::vector<uint64_t>>> Roads(const TCompositeOptions& options)
    {
        std::vector<std::pair<const char*, std::vector<uint64_t>>> roads;
        auto widen = [](const std::vector<uint32_t>& pixels) {
            return std::vector<uint64_t>(pixels.begin(), pixels.end());
        };
        CImageTile32 whole;
        EXPECT_TRUE(whole.Resize(kSide, kSide));
        EXPECT_TRUE(CompositeDocumentToTiles(doc, whole, options));
        roads.emplace_back("whole", widen(TClipStack::Pixels(whole)));

        std::vector<uint32_t> tiles(size_t(kSide) * kSide);
        for (int row = 0; row * 128 < kSide; ++row)
            for (int col = 0; col * 128 < kSide; ++col) {
                CImage32 tile(128, 128);
                CompositeLayers(doc, &tile, nullptr, options, row, -128 * col, row * 3 + col);
                for (int y = 0; y < 128 && 128 * row + y < kSide; ++y)
                    for (int x = 0; x < 128 && 128 * col + x < kSide; ++x)
                        tile.GetPixel(&tiles[size_t(128 * row + y) * kSide + size_t(128 * col + x)], x, y);
            }
        roads.emplace_back("tiles", widen(tiles));

        SetThreadCountOverride(16);
        CImageTile32 bands;
        EXPECT_TRUE(bands.Resize(kSide, kSide));
        CompositeBandsParallel(&bands, nullptr, doc, options, nullptr);
        SetThreadCountOverride(0);
        roads.emplace_back("parallel bands", widen(TClipStack::Pixels(bands)));

        doc.FreeCompositeCache();
        std::vector<uint32_t> merged;
        for (int y = 0; y < kSide; ++y) {
            const uint32_t* row = doc.GetMergedRow(y, false);
            EXPECT_TRUE(row);
            merged.insert(merged.end(), row, row + kSide);
        }
        roads.emplace_back("merged rows", widen(merged));

        CImageTile64 deep;
        EXPECT_TRUE(deep.Resize(kSide, kSide));
        EXPECT_TRUE(CompositeDocumentToTiles64(doc, deep, options));
        std::vector<uint64_t> deepPixels(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                deep.GetPixel(&deepPixels[size_t(y) * kSide + size_t(x)], x, y);
        roads.emplace_back("16 bits a channel", deepPixels);
        return roads;
    }
};

}  // namespace

// The members of a pass-through folder blend onto what lies below whatever clips onto the folder: a hidden
// clipped layer changes nothing, a shown one only its own pixels over the folder's.
TEST_F(PassThroughClipTest, MembersBlendOntoTheBackdropWhateverClipsOntoTheFolder)
{
    struct Case {
        const char* name;
        int mode;
        uint32_t member;  // the opaque part over the grey
    };
    const Case cases[] = {{"multiply", kBlendMul, 0xFF602010u}, {"add", kBlendAdd, 0xFFFFC0A0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModeStack none(c.mode, TModeStack::kNone), hidden(c.mode, TModeStack::kHidden),
            shown(c.mode, TModeStack::kShown);
        const auto plain = none.Roads(options), withHidden = hidden.Roads(options), withShown = shown.Roads(options);
        ASSERT_TRUE(Near(uint32_t(plain[0].second[size_t(50 * kSide + 50)]), c.member))
            << std::hex << plain[0].second[size_t(50 * kSide + 50)];
        for (size_t road = 0; road < plain.size(); ++road) {
            SCOPED_TRACE(plain[road].first);
            const std::vector<uint64_t>& want = plain[road].second;
            EXPECT_TRUE(withHidden[road].second == want);
            int changed = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    changed += !TModeStack::InStripe(y) && withShown[road].second[size_t(y * kSide + x)] !=
                                                             want[size_t(y * kSide + x)];
            EXPECT_EQ(changed, 0);
        }
        // Within the stripe: white over the member's pixels, white at half alpha over the grey, the grey beside.
        const std::vector<uint64_t>& stripe = withShown[0].second;
        const int y = TModeStack::kStripe + 2;
        for (const auto& [x, want] : {std::pair{50, 0xFFFFFFFFu}, std::pair{200, 0xFFC0C0C0u},
                                      std::pair{10, 0xFF808080u}, std::pair{250, 0xFF808080u}})
            EXPECT_TRUE(Near(uint32_t(stripe[size_t(y * kSide + x)]), want))
                << x << ": " << std::hex << stripe[size_t(y * kSide + x)];
    }
}
