#include <gtest/gtest.h>

#include <cstdint>

#include "canvas/view_previews.h"
#include "core/image/image.h"
#include "core/util/parallel_for.h"
#include "document/layer_mask.h"
#include "render/compositor.h"
#include "render/flatten.h"
#include "tests/canvas/canvas_fixture.h"

using namespace koru;

namespace {

struct ViewPreviewsTest : CanvasFixture {
    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        InstallViewPreviews();
    }

    // Pyramids (layers, masks, selection) brought up to date with the pixels.
    void RefreshPyramids()
    {
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            CLayer& l = *Layer(i);
            l.UpdatePyramidsRect(0, 0, doc.GetWidth(), doc.GetHeight());
            if (CLayerMask* m = l.GetMask())
                m->GetPyramid().Rebuild();
        }
        if (CSelection* s = doc.GetCurrentSelection())
            s->RebuildPyramid();
    }

    // A stack that exercises the layer model: a plain layer, a masked normal folder at half opacity holding an
    // 8-bit layer and a clipped layer, a masked layer, and a pass-through folder with a mask around a multiply layer.
    void BuildModelStack()
    {
        Build({{kLayer32bpp, 1},
               {kLayer8bpp, 2, 10},
               {kLayer32bpp, 3, 10, "k"},
               {kLayerFolder, 10, -1, "M"},
               {kLayer32bpp, 4, -1, "M"},
               {kLayer32bpp, 5, 11},
               {kLayerFolder, 11, -1, "pM"}},
              0);
        FillPattern(*Layer(0), 1);
        FillPattern(*Layer(1), 2, TRect(20, 10, 150, 120));
        Layer(1)->SetColor(0xFF2040C0u);
        FillPattern(*Layer(2), 3);
        Layer(2)->SetOpacity(200);
        Layer(3)->SetOpacity(128);
        FillMaskPattern(*Layer(3), 8);
        FillPattern(*Layer(4), 4, TRect(100, 50, 170, 140));
        FillMaskPattern(*Layer(4), 5);
        Layer(4)->SetOpacity(180);
        FillPattern(*Layer(5), 6, TRect(0, 60, 260, 100));
        Layer(5)->SetBlendMode(2);
        FillMaskPattern(*Layer(6), 7);
        Layer(6)->SetOpacity(150);
        RefreshPyramids();
    }

    CImage32 Flatten(double scale, int w, int h, uint32_t background = 0xFFFFFFFFu)
    {
        CImage32 image(w, h);
        FlattenDocument(view, image, scale, background, false, -1, 0);
        return image;
    }
};

uint32_t ViewPreviewsPixel(const CImage32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

}  // namespace

TEST_F(ViewPreviewsTest, FlattenAtScaleOneMatchesTheCompositor)
{
    BuildModelStack();
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFE0D0C0u);
    const CImage32 flat = Flatten(1.0, kWidth, kHeight, 0xFFE0D0C0u);

    CImage32 band(kWidth, kHeight);
    TCompositeOptions options;
    options.background = 0xFFE0D0C0u;
    CompositeLayers(doc, &band, nullptr, options, 0, 0, -1);
    EXPECT_TRUE(flat.Equals(band)) << "first difference in " << flat.GetDiffRect(band).x << ","
                                   << flat.GetDiffRect(band).y;
}

// With content uniform over every 128-pixel tile, level 1 holds the same values at half size, so the flattening
// at 0.5 must give the full-size composite's pixel (2x, 2y): layers, masks and buffers all come from level 1.
TEST_F(ViewPreviewsTest, FlattenAtHalfScaleReadsLevelOneOfEverything)
{
    BuildModelStack();
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer& l = *Layer(i);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                const uint32_t h = uint32_t(i * 7 + r * 3 + c) * 2654435761u;
                const uint64_t value =
                    l.GetKind() == kLayer8bpp ? (h >> 8) & 0xFF : (0x40u + (h >> 26)) << 24 | (h & 0xFFFFFF);
                if (!l.IsFolder())
                    FillValue(l, value, TRect(c * 128, r * 128, 128, 128));
                if (CLayerMask* m = l.GetMask())
                    m->GetImage().SetTileValue(c, r, uint16_t(h >> 16));
            }
    }
    RefreshPyramids();
    // Over an opaque background both fill first (a transparent document is flattened at the end instead).
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    const CImage32 half = Flatten(0.5, kWidth / 2, kHeight / 2);
    CImage32 full(kWidth, kHeight);
    CompositeLayers(doc, &full, nullptr, TCompositeOptions(), 0, 0, -1);
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x)
            ASSERT_EQ(ViewPreviewsPixel(half, x, y), ViewPreviewsPixel(full, 2 * x, 2 * y)) << x << "," << y;
}

TEST_F(ViewPreviewsTest, ParallelStripsGiveTheSerialPicture)
{
    BuildModelStack();
    FillSelection(TRect(30, 30, 100, 60), 255);
    ASSERT_NE(doc.GetViewOptions(), nullptr);
    doc.GetViewOptions()->selectionDisplayMode = 2;
    RefreshPyramids();
    for (const double scale : {1.0, 0.5, 0.25}) {
        const int w = int(kWidth * scale), h = int(kHeight * scale);
        CImage32 serial(w, h);
        FlattenDocument(view, serial, scale, 0xFF808080u, true, -1, 0);
        for (const int threads : {3, 7}) {
            SetThreadCountOverride(threads);
            CImage32 parallel(w, h);
            FlattenDocumentParallel(view, parallel, scale, 0xFF808080u, true);
            EXPECT_TRUE(parallel.Equals(serial)) << "scale " << scale << ", " << threads << " strips";
        }
        SetMultiThreadEnabled(false);
        CImage32 single(w, h);
        FlattenDocumentParallel(view, single, scale, 0xFF808080u, true);
        EXPECT_TRUE(single.Equals(serial)) << "scale " << scale << " without threads";
        SetMultiThreadEnabled(true);
    }
    SetThreadCountOverride(0);
}

TEST_F(ViewPreviewsTest, ScaleDecidesTheLevelAndWhetherLayersDraw)
{
    struct Case {
        double scale;
        int level;
        double residual;
    };
    const Case cases[] = {{1.0, 0, 1.0},      {0.75, 0, 0.75},  {0.5, 1, 1.0},    {0.3, 1, 0.6},
                          {0.25, 2, 1.0},     {1.0 / 512, 9, 1.0}, {1.0 / 1024, -1, 1.0}};
    for (const Case& c : cases) {
        const TPreviewLevel lv = PreviewLevelForScale(c.scale);
        EXPECT_EQ(lv.level, c.level) << c.scale;
        EXPECT_DOUBLE_EQ(lv.residual, c.residual) << c.scale;
    }

    Build({{kLayer32bpp, 1}}, 0);
    FillValue(*Layer(0), 0xFF102030u);
    doc.SetCheckerBg(false);
    RefreshPyramids();
    EXPECT_TRUE(Flatten(0.75, 225, 150, 0xFFAABBCCu).IsAll(0xFFAABBCCu));
    EXPECT_TRUE(Flatten(0.5, 150, 100).IsAll(0xFF102030u));
    EXPECT_TRUE(Flatten(1.0 / 1024, 4, 4, 0xFFAABBCCu).IsAll(0xFFAABBCCu));
}

TEST_F(ViewPreviewsTest, TransparentDocumentFlattensOntoTheBackground)
{
    Build({{kLayer32bpp, 1}}, 0);
    FillValue(*Layer(0), 0xFF0000FFu, TRect(0, 0, 150, 200));
    doc.SetCheckerBg(true);
    RefreshPyramids();
    const CImage32 flat = Flatten(0.5, 150, 100, 0xFF00FF00u);
    EXPECT_EQ(ViewPreviewsPixel(flat, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(ViewPreviewsPixel(flat, 120, 10), 0xFF00FF00u);
}

TEST_F(ViewPreviewsTest, FlattenToImageIsWhereUncoveredAndKeepsTheThumbnail)
{
    Build({{kLayer32bpp, 1}}, 0);
    FillValue(*Layer(0), 0xFF0000FFu, TRect(0, 0, 150, 200));
    doc.SetCheckerBg(true);
    RefreshPyramids();
    doc.SetThumbnailSize(40, 30);
    doc.GetPreviewImage().Fill(0xFF123456u);
    doc.GetPreviewSource().Fill(0xFF654321u);
    const double scale = doc.GetPreviewScale();
    const int sourceW = doc.GetPreviewSource().Width();

    CImage32 image;
    ASSERT_TRUE(doc.FlattenToImage(image, 60, 40));
    EXPECT_EQ(image.Width(), 60);
    EXPECT_EQ(ViewPreviewsPixel(image, 5, 20), 0xFF0000FFu);
    EXPECT_EQ(ViewPreviewsPixel(image, 55, 20), 0xFFFFFFFFu);

    EXPECT_EQ(doc.GetPreviewImage().Width(), 40);
    EXPECT_TRUE(doc.GetPreviewImage().IsAll(0xFF123456u));
    EXPECT_EQ(doc.GetPreviewSource().Width(), sourceW);
    EXPECT_TRUE(doc.GetPreviewSource().IsAll(0xFF654321u));
    EXPECT_EQ(doc.GetPreviewScale(), scale);
}

TEST_F(ViewPreviewsTest, PreviewScaleAndNavigatorSize)
{
    Build({{kLayer32bpp, 1}}, 0, 1000, 800);
    FillValue(*Layer(0), 0xFF0000FFu, TRect(0, 0, 500, 800));
    doc.SetCheckerBg(true);
    RefreshPyramids();
    EXPECT_DOUBLE_EQ(ChoosePreviewScale(view, 100, 80), 0.125);
    EXPECT_DOUBLE_EQ(ChoosePreviewScale(view, 1000, 800), 1.0);
    EXPECT_DOUBLE_EQ(ChoosePreviewScale(view, 600, 600), 1.0);

    CImage32 nav(5, 5);
    double scale = 0;
    view.RenderNavigatorImage(nav, 300, 300, false, scale);
    EXPECT_DOUBLE_EQ(scale, 0.25);
    ASSERT_EQ(nav.Width(), 250);
    ASSERT_EQ(nav.Height(), 200);
    EXPECT_EQ(ViewPreviewsPixel(nav, 10, 100), 0xFF0000FFu);
    EXPECT_EQ(ViewPreviewsPixel(nav, 240, 100), 0xFFF0F0F0u);

    CImage32 tiny(5, 5);
    tiny.Fill(0xFF111111u);
    view.RenderNavigatorImage(tiny, 2, 2, false, scale);
    EXPECT_DOUBLE_EQ(scale, 1.0 / 512);
    EXPECT_EQ(tiny.Width(), 5);
    EXPECT_TRUE(tiny.IsAll(0xFF111111u));

    // Mirrored with the view only when asked.
    view.GetTransform().SetMirror(true);
    view.RenderNavigatorImage(nav, 300, 300, true, scale);
    EXPECT_EQ(ViewPreviewsPixel(nav, 240, 100), 0xFF0000FFu);
    EXPECT_EQ(ViewPreviewsPixel(nav, 10, 100), 0xFFF0F0F0u);
    view.RenderNavigatorImage(nav, 300, 300, false, scale);
    EXPECT_EQ(ViewPreviewsPixel(nav, 10, 100), 0xFF0000FFu);

    CImage32 preview(100, 80);
    view.RenderLayerPreview(preview, 0);
    EXPECT_EQ(ViewPreviewsPixel(preview, 10, 40), 0xFF0000FFu);
    EXPECT_EQ(ViewPreviewsPixel(preview, 90, 40), 0xFFFFFFFFu);
}

TEST_F(ViewPreviewsTest, LayerPreviewModes)
{
    // 0 base, 1 layer in a hidden pass-through folder at opacity 128, 2 the folder, 3 member of a normal folder,
    // 4 a second member, 5 that folder (normal at 128), 6 a layer above everything.
    Build({{kLayer32bpp, 1},
           {kLayer32bpp, 2, 10},
           {kLayerFolder, 10, -1, "ph"},
           {kLayer32bpp, 3, 11},
           {kLayer32bpp, 4, 11, "h"},
           {kLayerFolder, 11},
           {kLayer32bpp, 5}},
          0);
    doc.SetCheckerBg(true);
    FillValue(*Layer(0), 0xFF00FF00u);
    FillValue(*Layer(1), 0xFFFF0000u, TRect(0, 0, 100, 200));
    Layer(2)->SetOpacity(128);
    FillValue(*Layer(3), 0xFF0000FFu, TRect(0, 0, 100, 200));
    FillValue(*Layer(4), 0xFFFF00FFu);
    Layer(5)->SetOpacity(128);
    FillValue(*Layer(6), 0xFF000000u);
    RefreshPyramids();

    CImage32 image(150, 100);
    // A layer of a hidden pass-through folder shows, faded by the folder.
    RenderLayerPreviewAtScale(view, image, 1, 0.5, 0xFFFFFFFFu);
    EXPECT_EQ(ViewPreviewsPixel(image, 10, 10), 0xFFFF7F7Fu);
    EXPECT_EQ(ViewPreviewsPixel(image, 100, 10), 0xFFFFFFFFu);
    // A member of a normal folder draws over the background alone.
    RenderLayerPreviewAtScale(view, image, 3, 0.5, 0xFFFFFFFFu);
    EXPECT_EQ(ViewPreviewsPixel(image, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(ViewPreviewsPixel(image, 100, 10), 0xFFFFFFFFu);
    // The folder: its visible members at its opacity, nothing below or above it.
    RenderLayerPreviewAtScale(view, image, 5, 0.5, 0xFFFFFFFFu);
    EXPECT_EQ(ViewPreviewsPixel(image, 10, 10), 0xFF7F7FFFu);
    EXPECT_EQ(ViewPreviewsPixel(image, 100, 10), 0xFFFFFFFFu);
    // Not at a power-of-two scale: the background only.
    CImage32 odd(100, 60);
    RenderLayerPreviewAtScale(view, odd, 6, 0.3, 0xFFFFFFFFu);
    EXPECT_TRUE(odd.IsAll(0xFFFFFFFFu));
}

// A folder inside a folder with its own buffer, and a pass-through folder inside one: the preview shows the
// members, not the empty buffer of the outer folder that is never blended in a preview.
TEST_F(ViewPreviewsTest, NestedFolderPreviewShowsItsMembers)
{
    for (const char* innerFlags : {"", "p"}) {
        Build({{kLayer32bpp, 1, 11}, {kLayerFolder, 11, 10, innerFlags}, {kLayerFolder, 10}}, 0);
        doc.SetCheckerBg(true);
        FillValue(*Layer(0), 0xFF0000FFu, TRect(0, 0, 100, 200));
        RefreshPyramids();
        CImage32 image(150, 100);
        RenderLayerPreviewAtScale(view, image, 1, 0.5, 0xFFFFFFFFu);
        EXPECT_EQ(ViewPreviewsPixel(image, 10, 10), 0xFF0000FFu) << "inner flags '" << innerFlags << "'";
        EXPECT_EQ(ViewPreviewsPixel(image, 100, 10), 0xFFFFFFFFu) << innerFlags;
    }
}

// A layer clipped onto a pass-through folder shows over the folder's pixels only: in the flattening (at full
// and half scale; also inside a second such folder) and in the preview of a folder holding both.
TEST_F(ViewPreviewsTest, LayerClippedOntoAPassThroughFolderShowsOverItsPixels)
{
    // 0 backdrop, 1 member, 2 the pass-through folder, 3 the clipped layer, 4 a folder around 2 and 3.
    Build({{kLayer32bpp, 1}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, 11, "p"}, {kLayer32bpp, 3, 11, "k"},
           {kLayerFolder, 11}},
          0);
    doc.SetCheckerBg(false);
    FillValue(*Layer(0), 0xFF0000FFu);
    FillValue(*Layer(1), 0xFFFF0000u, TRect(0, 0, 128, 200));
    FillValue(*Layer(3), 0xFFFFFFFFu, TRect(0, 0, 300, 128));
    RefreshPyramids();

    const CImage32 flat = Flatten(1.0, kWidth, kHeight);
    CImage32 band(kWidth, kHeight);
    TCompositeOptions options;
    CompositeLayers(doc, &band, nullptr, options, 0, 0, -1);
    EXPECT_TRUE(flat.Equals(band));
    const CImage32 half = Flatten(0.5, 150, 100);
    CImage32 preview(150, 100);
    RenderLayerPreviewAtScale(view, preview, 4, 0.5, 0xFF808080u);
    struct Case {
        int x, y;
        uint32_t flat, preview;
    };
    for (const Case& c : {Case{10, 10, 0xFFFFFFFFu, 0xFFFFFFFFu}, Case{10, 80, 0xFFFF0000u, 0xFFFF0000u},
                          Case{100, 10, 0xFF0000FFu, 0xFF808080u}}) {
        EXPECT_EQ(ViewPreviewsPixel(flat, 2 * c.x, 2 * c.y), c.flat) << c.x << "," << c.y;
        EXPECT_EQ(ViewPreviewsPixel(half, c.x, c.y), c.flat) << c.x << "," << c.y;
        EXPECT_EQ(ViewPreviewsPixel(preview, c.x, c.y), c.preview) << c.x << "," << c.y;
    }

    // The outer folder pass-through too, with a green layer over rows 0..63 clipped onto it.
    Build({{kLayer32bpp, 1}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, 11, "p"}, {kLayer32bpp, 3, 11, "k"},
           {kLayerFolder, 11, -1, "p"}, {kLayer32bpp, 4, -1, "k"}},
          0);
    doc.SetCheckerBg(false);
    FillValue(*Layer(0), 0xFF0000FFu);
    FillValue(*Layer(1), 0xFFFF0000u, TRect(0, 0, 128, 200));
    FillValue(*Layer(3), 0xFFFFFFFFu, TRect(0, 0, 300, 128));
    FillValue(*Layer(5), 0xFF00FF00u, TRect(0, 0, 300, 64));
    RefreshPyramids();
    const CImage32 nested = Flatten(1.0, kWidth, kHeight);
    CompositeLayers(doc, &band, nullptr, options, 0, 0, -1);
    EXPECT_TRUE(nested.Equals(band));
    EXPECT_EQ(ViewPreviewsPixel(nested, 10, 10), 0xFF00FF00u);
    EXPECT_EQ(ViewPreviewsPixel(nested, 10, 80), 0xFFFFFFFFu);
}
