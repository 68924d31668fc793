#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas_fixture.h"
#include "core/blend/blend_mode.h"
#include "core/util/display_scale.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "filters/base/filter_preview.h"
#include "render/compositor.h"
#include "render/flatten.h"
#include "render/view_compositor.h"
#include "render/view_transform_source.h"
#include "tools/transform_tool.h"

using koru::CImage32;

namespace {

struct ViewTile : CanvasFixture {
    CViewCompositor& compositor = view.GetCompositor();

    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        SetDisplayScale(1.0);
    }
    void TearDown() override { SetDisplayScale(1.0); }

    // Pyramids of every layer and mask, after the tests wrote pixels.
    void RefreshAll()
    {
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            Layer(i)->Refresh(false);
            if (CLayerMask* m = Layer(i)->GetMask())
                m->RebuildMipmaps();
        }
    }

    static TRect TileRect(int column, int row, int level)
    {
        const int side = 128 << level;
        return TRect(column * side, row * side, side, side);
    }

    CImage32 Render(const TRect& rect, int level, int slot = -1)
    {
        CImage32 tile(128, 128);
        compositor.RenderTile(tile, rect, level, std::ldexp(1.0, -level), slot);
        return tile;
    }

    static uint32_t At(const CImage32& image, int x, int y)
    {
        uint32_t p = 0;
        image.GetPixel(&p, x, y);
        return p;
    }

    // The tile pixels inside the canvas that differ from the main compositor's bands.
    int DiffersFromCompositeLayers(const TRect& rect, const CImage32& tile)
    {
        TCompositeOptions options;
        options.background = doc.GetBgColor();
        options.includeDraft = true;
        CImage32 band(128, 128);
        CompositeLayers(doc, &band, nullptr, options, rect.y / 128, -rect.x, -1);
        int wrong = 0;
        for (int y = 0; y < 128 && rect.y + y < doc.GetHeight(); ++y)
            for (int x = 0; x < 128 && rect.x + x < doc.GetWidth(); ++x)
                wrong += At(tile, x, y) != At(band, x, y);
        return wrong;
    }

    // A stack with every class of the layer model: a clipping group on a 1-bit base with an 8-bit mask layer, a
    // folder with its own buffer and mask holding a 64-bit layer and a clipped layer over it, a pass-through
    // folder with a mask and an opacity holding a group of a base, a clipped and a mask layer (the folder's own
    // clipping flag is ignored), and a clipped draft over the pass-through folder (it shows nothing).
    void BuildModelStack()
    {
        Build({{kLayer32bpp, 1},
               {kLayer1bpp, 2},
               {kLayer32bpp, 3, -1, "k"},
               {kLayer8bpp, 4, -1, "m"},
               {kLayer32bpp, 6, 5, "M"},
               {kLayer64bpp, 7, 5},
               {kLayerFolder, 5, -1, "M"},
               {kLayer32bpp, 13, -1, "k"},
               {kLayer32bpp, 9, 8},
               {kLayer32bpp, 10, 8, "k"},
               {kLayer32bpp, 12, 8, "m"},
               {kLayerFolder, 8, -1, "pMk"},
               {kLayer32bpp, 11, -1, "dk"}},
              0);
        doc.SetCheckerBg(false);
        doc.SetBgColor(0xFFFFFFFFu);
        FillPattern(*Layer(0), 1, TRect(0, 0, 200, 150));
        FillPattern(*Layer(1), 2, TRect(30, 20, 240, 120));
        Layer(1)->SetColor(0xFF2040C0u);
        FillPattern(*Layer(2), 3);
        Layer(2)->SetOpacity(180);
        FillValue(*Layer(3), 255, TRect(100, 0, 60, 200));
        Layer(3)->SetOpacity(220);
        FillPattern(*Layer(4), 6, TRect(120, 40, 150, 150));
        FillMaskPattern(*Layer(4), 7, TRect(140, 0, 100, 200));
        FillPattern(*Layer(5), 8, TRect(10, 100, 200, 90));
        Layer(5)->SetOpacity(150);
        FillMaskPattern(*Layer(6), 5, TRect(0, 0, 150, 100));
        Layer(6)->SetOpacity(200);
        Layer(6)->SetBlendMode(kBlendMul);
        FillValue(*Layer(7), 0xC0FF8000u, TRect(0, 0, 300, 120));
        FillPattern(*Layer(8), 10);
        Layer(8)->SetColor(0xFF106010u);
        FillPattern(*Layer(9), 12, TRect(50, 50, 200, 100));
        FillValue(*Layer(10), 0x80000000u, TRect(0, 60, 300, 40));
        FillMaskPattern(*Layer(11), 9, TRect(0, 120, 300, 80));
        Layer(11)->SetOpacity(170);
        FillPattern(*Layer(12), 11, TRect(250, 0, 50, 60));
        Layer(12)->SetColor(0xFF802020u);
        RefreshAll();
    }
};

// At level 0 a view tile is the main compositor's band of the same area, for every class of the layer model.
TEST_F(ViewTile, LevelZeroMatchesCompositeLayers)
{
    BuildModelStack();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const TRect rect = TileRect(column, row, 0);
            EXPECT_EQ(DiffersFromCompositeLayers(rect, Render(rect, 0)), 0) << column << "," << row;
        }
}

// A layer clipped onto a pass-through folder shows over the folder's pixels only, at level 0 as the main
// compositor draws it and at level 1 from the level images; also inside a second such folder.
TEST_F(ViewTile, LayerClippedOntoAPassThroughFolderShowsOverItsPixels)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "alone");
        if (nested)
            Build({{kLayer32bpp, 1}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, 12, "p"}, {kLayer32bpp, 3, 12, "k"},
                   {kLayerFolder, 12, -1, "p"}, {kLayer32bpp, 4, -1, "k"}},
                  0);
        else
            Build({{kLayer32bpp, 1}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, -1, "p"}, {kLayer32bpp, 3, -1, "k"}}, 0);
        doc.SetCheckerBg(false);
        FillValue(*Layer(0), 0xFF0000FFu);
        FillValue(*Layer(1), 0xFFFF0000u, TRect(0, 0, 128, 200));
        FillValue(*Layer(3), 0xFFFFFFFFu, TRect(0, 0, 300, 128));
        if (nested)
            FillValue(*Layer(5), 0xFF00FF00u, TRect(0, 0, 300, 64));
        RefreshAll();
        const CImage32 tile = Render(TileRect(0, 0, 0), 0);
        EXPECT_EQ(At(tile, 10, 10), nested ? 0xFF00FF00u : 0xFFFFFFFFu);
        EXPECT_EQ(At(tile, 10, 80), 0xFFFFFFFFu);
        for (const TRect& rect : {TileRect(0, 0, 0), TileRect(1, 0, 0), TileRect(0, 1, 0)})
            EXPECT_EQ(DiffersFromCompositeLayers(rect, Render(rect, 0)), 0) << rect.x << "," << rect.y;
        const CImage32 reduced = Render(TileRect(0, 0, 1), 1);
        EXPECT_EQ(At(reduced, 10, 40), 0xFFFFFFFFu);
        EXPECT_EQ(At(reduced, 10, 80), 0xFFFF0000u);
        EXPECT_EQ(At(reduced, 100, 10), 0xFF0000FFu);
    }
}

// The members of a pass-through folder blend onto what lies below whatever clips onto the folder, in the view's
// tiles at two levels, the flattened picture at two scales and the preview of a folder around the stack: a
// hidden clipped layer changes nothing, a shown one only the rows it covers.
TEST_F(ViewTile, PassThroughMembersBlendOntoTheBackdropWhateverClipsOntoTheFolder)
{
    constexpr int kStripe = 100, kStripeRows = 5;
    enum EClip { kNone, kHidden, kShown };
    struct TPicture {
        const char* name;
        CImage32 image;
        int scale;  // canvas pixels a picture pixel
    };
    auto pictures = [&](bool inFolder, EClip clip) {
        const int outer = inFolder ? 20 : -1;
        std::vector<TCanvasLayerSpec> stack = {
            {kLayer32bpp, 1, outer}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, outer, "p"}};
        if (clip != kNone)
            stack.push_back({kLayer32bpp, 3, outer, clip == kHidden ? "kh" : "k"});
        if (inFolder)
            stack.push_back({kLayerFolder, 20});
        Build(stack, 0);
        doc.SetCheckerBg(false);
        doc.SetBgColor(0xFFFFFFFFu);
        FillValue(*Layer(0), 0xFF808080u);
        FillValue(*Layer(1), 0xFFC04020u, TRect(20, 20, 160, 160));
        FillValue(*Layer(1), 0x80C04020u, TRect(180, 20, 40, 160));
        Layer(1)->SetBlendMode(kBlendMul);
        if (clip != kNone)
            FillValue(*Layer(3), 0xFFFFFFFFu, TRect(0, kStripe, kWidth, kStripeRows));
        RefreshAll();
        std::vector<TPicture> out;
        for (int level = 0; level < 2; ++level) {
            CImage32 canvas(kWidth >> level, kHeight >> level);
            const int side = 128 << level;
            for (int row = 0; row * side < kHeight; ++row)
                for (int column = 0; column * side < kWidth; ++column) {
                    const CImage32 tile = Render(TileRect(column, row, level), level);
                    for (int y = 0; y < 128 && row * 128 + y < canvas.Height(); ++y)
                        for (int x = 0; x < 128 && column * 128 + x < canvas.Width(); ++x)
                            canvas.SetPixel(column * 128 + x, row * 128 + y, At(tile, x, y));
                }
            out.push_back({level ? "view level 1" : "view level 0", canvas, 1 << level});
        }
        for (int k = 1; k <= 2; ++k) {
            CImage32 flat(kWidth / k, kHeight / k);
            FlattenDocument(view, flat, 1.0 / k, 0xFFFFFFFFu, false, -1, 0);
            out.push_back({k == 1 ? "flattened" : "flattened at half", flat, k});
        }
        if (inFolder) {
            CImage32 preview(kWidth, kHeight);
            RenderLayerPreviewAtScale(view, preview, doc.GetLayerCount() - 1, 1.0, 0xFFFFFFFFu);
            out.push_back({"folder preview", preview, 1});
        }
        return out;
    };
    for (const bool inFolder : {false, true}) {
        SCOPED_TRACE(inFolder ? "in a folder" : "at top level");
        const std::vector<TPicture> plain = pictures(inFolder, kNone), hidden = pictures(inFolder, kHidden),
                                    shown = pictures(inFolder, kShown);
        ASSERT_EQ(plain.size(), shown.size());
        for (size_t k = 0; k < plain.size(); ++k) {
            SCOPED_TRACE(plain[k].name);
            const CImage32& want = plain[k].image;
            EXPECT_TRUE(hidden[k].image.Equals(want));
            int changed = 0;
            for (int y = 0; y < want.Height(); ++y) {
                const int cy = y * plain[k].scale;
                if (cy + plain[k].scale > kStripe - 1 && cy < kStripe + kStripeRows + 1)
                    continue;
                for (int x = 0; x < want.Width(); ++x)
                    changed += At(shown[k].image, x, y) != At(want, x, y);
            }
            EXPECT_EQ(changed, 0);
        }
        // The multiplied member, and the stripe over its pixels only.
        const CImage32& view0 = shown[0].image;
        EXPECT_EQ(At(plain[0].image, 50, 50), 0xFF602010u);
        EXPECT_EQ(At(view0, 50, kStripe + 2), 0xFFFFFFFFu);
        EXPECT_EQ(At(view0, 10, kStripe + 2), 0xFF808080u);
        EXPECT_EQ(At(view0, 250, kStripe + 2), 0xFF808080u);
        EXPECT_EQ(DiffersFromCompositeLayers(TileRect(1, 0, 0), Render(TileRect(1, 0, 0), 0)), 0);
    }
}

// While a pass-through folder that a layer clips onto is being transformed, its preview stands for its members:
// unmoved, the tile shows what it showed before.
TEST_F(ViewTile, TransformPreviewOfAPassThroughFolderThatALayerClipsOnto)
{
    Build({{kLayer32bpp, 1}, {kLayer32bpp, 2, 10}, {kLayerFolder, 10, -1, "p"}, {kLayer32bpp, 3, -1, "k"}}, 2);
    doc.SetCheckerBg(false);
    FillValue(*Layer(0), 0xFF808080u);
    FillValue(*Layer(1), 0xFFC04020u, TRect(20, 20, 80, 80));
    FillValue(*Layer(3), 0xFFFFFFFFu, TRect(0, 50, kWidth, 10));
    RefreshAll();
    const CImage32 before = Render(TileRect(0, 0, 0), 0);
    ASSERT_EQ(At(before, 50, 55), 0xFFFFFFFFu);
    ASSERT_EQ(At(before, 50, 30), 0xFFC04020u);

    CTransformTool tool;
    TViewTransformSource<CTransformTool> source(&tool);
    compositor.SetTransformSource(&source);
    doc.SelectLayers({2});
    ASSERT_TRUE(tool.BeginFree(&doc));
    compositor.PrepareMeshQuads(0);
    const CImage32 during = Render(TileRect(0, 0, 0), 0);
    compositor.SetTransformSource(nullptr);
    int wrong = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            wrong += At(during, x, y) != At(before, x, y);
    EXPECT_EQ(wrong, 0) << std::hex << At(during, 50, 55) << " " << At(during, 50, 30);
}

// Tasks on distinct job slots, and the runner with multithreading off, give the serial pixels, at every level, with folder and group buffers in use.
TEST_F(ViewTile, ParallelTilesGiveTheSerialPixels)
{
    BuildModelStack();
    struct TJob {
        CViewCompositor* compositor;
        TRect rect;
        int level;
        CImage32 tile{128, 128};
    };
    auto run = [](const std::vector<void*>& list) {
        CParallelRunner runner([](void* p) {
            auto* param = static_cast<koru::TParallelFuncParam*>(p);
            auto* job = static_cast<TJob*>(param->task);
            job->compositor->RenderTile(job->tile, job->rect, job->level, std::ldexp(1.0, -job->level), param->slot);
        });
        runner.Run(list);
    };
    auto check = [&](const char* what) {
        std::vector<TJob> jobs;
        for (int level = 0; level < 3; ++level)
            for (int row = 0; row * (128 << level) < kHeight; ++row)
                for (int column = 0; column * (128 << level) < kWidth; ++column)
                    for (int copy = 0; copy < 4; ++copy)
                        jobs.push_back({&compositor, TileRect(column, row, level), level});
        std::vector<TJob> serialRunner = jobs;
        std::vector<void*> list, serialList;
        for (size_t k = 0; k < jobs.size(); ++k) {
            list.push_back(&jobs[k]);
            serialList.push_back(&serialRunner[k]);
        }
        run(list);
        SetMultiThreadEnabled(false);
        run(serialList);
        SetMultiThreadEnabled(true);
        for (size_t k = 0; k < jobs.size(); ++k) {
            const TJob& j = jobs[k];
            const CImage32 serial = Render(j.rect, j.level);
            int wrong = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    wrong += (At(serial, x, y) != At(j.tile, x, y)) + (At(serial, x, y) != At(serialRunner[k].tile, x, y));
            EXPECT_EQ(wrong, 0) << what << " " << j.rect.x << "," << j.rect.y << " level " << j.level;
        }
    };
    check("plain");

    // A turned, flipped free transform of a layer in a folder with its own buffer and of one in a clipping
    // group, previewed with bilinear sampling.
    CTransformTool tool;
    TViewTransformSource<CTransformTool> source(&tool);
    compositor.SetTransformSource(&source);
    compositor.interpolationMode = 1;
    doc.SelectLayers({2, 4});
    ASSERT_TRUE(tool.BeginFree(&doc));
    tool.SetAngle(0.4);
    tool.SetScaleX(0.8);
    tool.SetFlipped(true);
    compositor.PrepareMeshQuads(0);
    check("transform");
    compositor.SetTransformSource(nullptr);
    compositor.interpolationMode = 0;
}

// At level k a tile shows the level images at the tile's place: a layer offset by whole tiles, its mask and
// an 8-bit layer in its colour.
TEST_F(ViewTile, TilesShowTheLevelImagesInPlace)
{
    Build({{kLayer32bpp, 1, -1, "M"}, {kLayer8bpp, 2}}, 0, 1024, 1024);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    Layer(0)->SetOffset(128, 256);
    FillPattern(*Layer(0), 3);
    FillMaskPattern(*Layer(0), 4, TRect(0, 0, 1024, 300));
    Layer(0)->GetMask()->SetOffset(128, 256);
    FillValue(*Layer(1), 255, TRect(0, 896, 1024, 128));
    Layer(1)->SetColor(0xFF00FF00u);
    RefreshAll();
    for (int level = 1; level <= 3; ++level) {
        const koru::CImageTile32* image = Layer(0)->GetImage32Level(level);
        const koru::CImageTile16* mask = Layer(0)->GetMask()->GetPyramid().GetLevel(level);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(mask, nullptr);
        const int side = 128 << level;
        for (int t = 0; t * side < 1024; ++t) {
            const TRect rect = TileRect(t, t, level);
            const CImage32 tile = Render(rect, level);
            int wrong = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    const int cx = ((rect.x >> level) + x) << level, cy = ((rect.y >> level) + y) << level;
                    const int lx = (cx - 128) >> level, ly = (cy - 256) >> level;
                    uint32_t expected = 0xFFFFFFFFu;
                    if (cx >= 1024 || cy >= 1024) {
                        expected = compositor.GetOptions().surroundColor;
                    } else if (cy >= 896) {
                        expected = 0xFF00FF00u;
                    } else if (lx >= 0 && ly >= 0) {
                        uint32_t p = 0;
                        uint16_t m = 0;
                        image->GetPixel(&p, lx, ly);
                        mask->GetPixel(&m, lx, ly);
                        if (m != 0)
                            continue;  // hidden or blended with the background
                        expected = p;
                    }
                    wrong += At(tile, x, y) != expected;
                }
            EXPECT_EQ(wrong, 0) << "level " << level << " tile " << t;
        }
    }
}

// The checkerboard lies under transparent pixels, anchored at the canvas origin with the first colour there,
// its period doubled for each of display scale 2, 4 and 8; partial rectangles keep the phase.
TEST_F(ViewTile, CheckerboardIsAnchoredAtTheCanvasOriginAndDoubledByDisplayScale)
{
    Build({{kLayer32bpp}}, 0, 1024, 1024);
    doc.SetCheckerBg(true);
    const CViewOptions& o = compositor.GetOptions();
    struct Case {
        double displayScale;
        TRect rect;
        int level;
        bool dark;
        int period;
    };
    const Case cases[] = {
        {1.0, TileRect(0, 0, 0), 0, false, 16},  {1.0, TRect(100, 36, 20, 20), 0, false, 16},
        {2.0, TileRect(1, 0, 0), 0, false, 32},  {3.0, TileRect(1, 1, 1), 1, true, 32},
        {8.0, TRect(300, 50, 30, 30), 0, false, 32},  // clamped to 3 {1.5, TileRect(0, 1, 0), 0, true, 16},
    };
    for (const Case& c : cases) {
        SetDisplayScale(c.displayScale);
        doc.SetCheckerDark(c.dark);
        const double scale = std::ldexp(1.0, -c.level);
        CImage32 tile(std::min(128, int(c.rect.w * scale)), std::min(128, int(c.rect.h * scale)));
        compositor.ComposeViewTile(tile, c.rect, c.level, scale, -1);
        const uint32_t a = c.dark ? o.darkCheckerColorA : o.checkerColorA;
        const uint32_t b = c.dark ? o.darkCheckerColorB : o.checkerColorB;
        int wrong = 0;
        for (int y = 0; y < tile.Height(); ++y)
            for (int x = 0; x < tile.Width(); ++x) {
                const int cx = int(c.rect.x * scale) + x, cy = int(c.rect.y * scale) + y;
                const bool same = ((cx % c.period) < c.period / 2) == ((cy % c.period) < c.period / 2);
                wrong += At(tile, x, y) != (same ? a : b);
            }
        EXPECT_EQ(wrong, 0) << c.displayScale << " " << c.rect.x << "," << c.rect.y;
    }
}

// Beyond the canvas's right and bottom edges the surround colour covers the tile from the first pixel past the
// edge: the edge tile from the edge on, a tile wholly beyond it entirely, and a partial refresh's whole tile
// as for the tile itself.
TEST_F(ViewTile, SurroundCoversEverythingPastTheCanvasEdges)
{
    Build({{kLayer32bpp}}, 0, 300, 200);
    const uint32_t surround = compositor.GetOptions().surroundColor;
    struct Case {
        TRect rect;
        double scale;
        int x0, y0;  // first surround column and row (128: none)
    };
    const Case cases[] = {
        {TileRect(0, 0, 0), 1.0, 128, 128},   {TileRect(2, 0, 0), 1.0, 44, 128},
        {TileRect(0, 1, 0), 1.0, 128, 72},    {TileRect(2, 1, 0), 1.0, 44, 72},
        {TileRect(3, 0, 0), 1.0, 0, 128},     {TileRect(0, 2, 0), 1.0, 128, 0},
        {TileRect(1, 0, 1), 0.5, 22, 100},    {TRect(290, 150, 20, 20), 1.0, 44, 128},
        {TileRect(1, 1, 1), 0.5, 0, 0},       {TileRect(0, 0, 2), 0.25, 75, 50},    {TRect(20, 190, 20, 20), 1.0, 128, 72},
    };
    for (const Case& c : cases) {
        CImage32 tile(128, 128);
        tile.Fill(0x12345678u);
        compositor.PaintOutsideCanvas(tile, c.rect, c.scale);
        int wrong = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                wrong += At(tile, x, y) != (x >= c.x0 || y >= c.y0 ? surround : 0x12345678u);
        EXPECT_EQ(wrong, 0) << c.rect.x << "," << c.rect.y << " scale " << c.scale;
    }
}

// The walk's own rules: a clipped layer without a base draws nothing; under show-active-only only the current
// layer draws, as a plain layer; an 8-bit halftone layer shows its screentone until a filter preview is active,
// and the preview's copy replaces the pixels of its layer.
TEST_F(ViewTile, LayerWalkRules)
{
    Build({{kLayer32bpp, 1, -1, "k"}, {kLayer32bpp, 2}, {kLayer32bpp, 3, -1, "k"}}, 2);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    FillValue(*Layer(0), 0xFF0000FFu);
    FillValue(*Layer(1), 0xFF00FF00u, TRect(0, 0, 64, 128));
    FillValue(*Layer(2), 0xFFFF0000u);
    RefreshAll();
    CImage32 tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFFFF0000u);   // clipped to the base
    EXPECT_EQ(At(tile, 100, 10), 0xFFFFFFFFu);  // the base is empty here; the unbased clip draws nothing

    doc.SetShowActiveOnly(true);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 100, 10), 0xFFFF0000u);  // the current clip drawn plain, alone
    EXPECT_EQ(At(tile, 10, 10), 0xFFFF0000u);
    doc.SetCurrentLayer(1);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFF00FF00u);
    EXPECT_EQ(At(tile, 100, 10), 0xFFFFFFFFu);
    doc.SetShowActiveOnly(false);

    // A halftone layer of mid grey: the screentone holds only full and empty pixels.
    Build({{kLayer8bpp}}, 0);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    FillValue(*Layer(0), 128);
    Layer(0)->SetColor(0xFF000000u);
    Layer(0)->SetHalftone(1, 60, true);
    RefreshAll();
    auto greys = [&](const CImage32& t) {
        int mid = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                mid += (At(t, x, y) & 0xFF) != 0 && (At(t, x, y) & 0xFF) != 0xFF;
        return mid;
    };
    EXPECT_EQ(greys(Render(TileRect(0, 0, 0), 0)), 0);
    CFilterPreview preview;
    compositor.SetFilterPreview(&preview);
    preview.Activate();
    EXPECT_EQ(greys(Render(TileRect(0, 0, 0), 0)), 128 * 128);
    TFilterPreviewEntry& entry = preview.AddEntry(0);
    entry.image8 = std::make_unique<koru::CImageTile8>();
    ASSERT_TRUE(entry.image8->Resize(kWidth, kHeight));
    entry.image8->FillRect(0, 0, 64, 200, 255);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFF000000u);
    EXPECT_EQ(At(tile, 100, 10), 0xFFFFFFFFu);
    compositor.SetFilterPreview(nullptr);
}

// Onion skins lie under every layer; the selection tints the unselected area in highlight mode, also while a
// transform is previewed.
TEST_F(ViewTile, OnionSkinsAndSelectionOverlay)
{
    Build({{kLayer32bpp}}, 0);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    CAnimation* animation = doc.GetAnimation();
    ASSERT_NE(animation, nullptr);
    animation->SetEnabled(true);
    animation->SetShowNextPrev(true);
    auto& onion = const_cast<CMipmap8&>(animation->GetPrevOnion());
    ASSERT_NE(onion.GetSource(), nullptr);
    onion.GetSource()->Resize(kWidth, kHeight);
    onion.GetSource()->FillRect(0, 0, 128, 128, 255);
    onion.Resize();
    onion.Rebuild();
    FillValue(*Layer(0), 0xFF0000FFu, TRect(0, 0, 32, 32));
    RefreshAll();
    CImage32 tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFF0000FFu);      // the layer over the skin
    EXPECT_NE(At(tile, 60, 60), 0xFFFFFFFFu);      // the previous frame's tint
    EXPECT_EQ(At(tile, 60, 60) & 0xFFu, At(tile, 60, 60) >> 8 & 0xFFu);  // red only
    animation->SetEnabled(false);

    FillSelection(TRect(0, 0, 64, 64), 255);
    doc.GetCurrentSelection()->RebuildPyramid();
    const_cast<CViewOptions&>(compositor.GetOptions()).selectionDisplayMode = 2;
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(At(tile, 40, 40), 0xFFFFFFFFu);
    const uint32_t tinted = At(tile, 100, 100);
    EXPECT_NE(tinted, 0xFFFFFFFFu);

    // A transform command keeps the tint in place; a move of the selection's contents carries it along and
    // tints the strip it leaves.
    CTransformTool tool;
    TViewTransformSource<CTransformTool> source(&tool);
    compositor.SetTransformSource(&source);
    ASSERT_TRUE(tool.BeginFree(&doc));
    compositor.PrepareMeshQuads(0);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 100, 100), tinted);
    EXPECT_EQ(At(tile, 40, 40), 0xFFFFFFFFu);
    tool.RestoreSaved();
    tool.ReleaseSources();
    ASSERT_TRUE(tool.BeginMove(&doc, false));
    tool.SetOffsetX(32.3);
    compositor.PrepareMeshQuads(0);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 40), tinted);           // left behind
    EXPECT_EQ(At(tile, 80, 40), 0xFFFFFFFFu);      // under the moved selection
    EXPECT_EQ(At(tile, 100, 40), tinted);
    EXPECT_EQ(At(tile, 100, 100), tinted);
    tool.ReleaseSources();
    compositor.SetTransformSource(nullptr);
    const_cast<CViewOptions&>(compositor.GetOptions()).selectionDisplayMode = 1;
}

// An identity free transform previews exactly the untransformed view at levels 0 and 1, for a layer in a
// pass-through folder with a mask and a mask of its own at an offset (the preview's masks at the tile origin).
// A move shows the pixels moved; the tool's corners are set once before the tiles.
TEST_F(ViewTile, TransformPreviewKeepsMasksInPlaceAtEveryLevel)
{
    Build({{kLayer32bpp, 1}, {kLayerFolder, 2, -1, "pM"}, {kLayer32bpp, 3, 2, "M"}}, 2, 512, 512);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    FillValue(*Layer(0), 0xFF808080u, TRect(0, 0, 512, 100));
    FillMaskPattern(*Layer(1), 3, TRect(0, 200, 512, 200));
    // The lifted rectangle (the content grown by 1) starts at even canvas pixels, so its pyramid blocks are
    // the layer's.
    FillPattern(*Layer(2), 4, TRect(21, 41, 398, 398));
    FillMaskPattern(*Layer(2), 5, TRect(200, 0, 312, 512));
    Layer(2)->Props().maskLink = 0;  // the pixels move, the mask stays
    RefreshAll();
    std::vector<CImage32> before;
    const int levels[] = {0, 1};
    for (int level : levels)
        for (int t = 0; t < 4; ++t)
            before.push_back(Render(TileRect(t % 2, t / 2, level), level));

    CTransformTool tool;
    TViewTransformSource<CTransformTool> source(&tool);
    compositor.SetTransformSource(&source);
    ASSERT_TRUE(tool.BeginFree(&doc));
    RefreshAll();
    size_t k = 0;
    for (int level : levels) {
        compositor.PrepareMeshQuads(level);
        for (int t = 0; t < 4; ++t, ++k) {
            const CImage32 tile = Render(TileRect(t % 2, t / 2, level), level);
            int wrong = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    wrong += At(tile, x, y) != At(before[k], x, y);
            EXPECT_EQ(wrong, 0) << "level " << level << " tile " << t;
        }
    }

    // Moved right by 64: the lifted pixels show at their new place; the corners follow once, in preparation.
    tool.SetOffsetX(64);
    const TPointD corner = *tool.GetCorner(0);
    Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(tool.GetCorner(0)->x, corner.x);
    compositor.PrepareMeshQuads(0);
    EXPECT_EQ(tool.GetCorner(0)->x, corner.x + 64);
    const CImage32 moved = Render(TileRect(1, 0, 0), 0);
    // Canvas rows 41..99, columns 128..199 lie outside both masks: the content 64 pixels to the left.
    int wrong = 0;
    for (int y = 41; y < 100; ++y)
        for (int x = 0; x < 72; ++x)
            wrong += At(moved, x, y) != uint32_t(PatternValue(kLayer32bpp, 128 + x - 64, y, 4));
    EXPECT_EQ(wrong, 0);
    compositor.SetTransformSource(nullptr);
}

// A flipped transform of pixels and linked mask shows both mirrored; a mask transformed alone lies in grey over
// the composite, the layer's pixels then drawn without it.
TEST_F(ViewTile, TransformPreviewOfLinkedAndLoneMasks)
{
    Build({{kLayer32bpp, 1, -1, "M"}}, 0);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    FillValue(*Layer(0), 0xFFFF0000u, TRect(0, 0, 64, 128));
    Layer(0)->GetMask()->GetImage().FillRect(0, 0, 128, 32, 0xFFFF);
    RefreshAll();
    CTransformTool tool;
    TViewTransformSource<CTransformTool> source(&tool);
    compositor.SetTransformSource(&source);
    ASSERT_TRUE(tool.BeginFree(&doc));
    ASSERT_EQ(tool.GetSourceRect(), TRect(-1, -1, 130, 130));
    tool.SetFlipped(true);  // x -> 127 - x
    RefreshAll();
    compositor.PrepareMeshQuads(0);
    CImage32 tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 100, 10), 0xFFFFFFFFu);  // under the mirrored mask
    EXPECT_EQ(At(tile, 100, 60), 0xFFFF0000u);  // the mirrored pixels
    EXPECT_EQ(At(tile, 10, 60), 0xFFFFFFFFu);   // cut from the layer
    tool.RestoreSaved();
    tool.End();

    Layer(0)->Props().maskLink = 0;
    Layer(0)->SetMaskEditTarget(1);
    ASSERT_TRUE(tool.BeginFree(&doc));
    compositor.PrepareMeshQuads(0);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 100, 10), 0xFF808080u);  // the lifted mask in grey
    EXPECT_EQ(At(tile, 100, 60), 0xFFFFFFFFu);
    EXPECT_EQ(At(tile, 10, 60), 0xFFFF0000u);   // the pixels stay
    EXPECT_EQ(At(tile, 10, 10), 0xFF808080u);
    compositor.SetTransformSource(nullptr);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFFFFFFFFu);  // the mask hides them again
}

// A stencil cuts its group to its pixels; while it is current under the transform tool it paints instead, so
// the preview of its lifted pixels can be seen.
TEST_F(ViewTile, CurrentStencilPaintsWhileTransformed)
{
    Build({{kLayer32bpp, 1}, {kLayer32bpp, 2, -1, "m"}}, 1);
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFFFFFFFFu);
    Layer(1)->SetMaskingType(1);
    FillValue(*Layer(0), 0xFFFF0000u, TRect(0, 0, 128, 128));
    FillValue(*Layer(1), 0xFF0000FFu, TRect(0, 0, 64, 128));
    RefreshAll();
    CImage32 tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(At(tile, 100, 10), 0xFFFFFFFFu);

    CTransformTool tool;
    TViewTransformSource<CTransformTool> source(&tool);
    compositor.SetTransformSource(&source);
    ASSERT_TRUE(tool.BeginFree(&doc));
    compositor.PrepareMeshQuads(0);
    tile = Render(TileRect(0, 0, 0), 0);
    EXPECT_EQ(At(tile, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(At(tile, 100, 10), 0xFFFF0000u);
    compositor.SetTransformSource(nullptr);
}

}  // namespace
