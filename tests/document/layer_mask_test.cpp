/*
 * Tests per-layer masks and the layer edge effect against expected values worked out here. The
 * mask tests build layers through the shared fixture, paint known pixels and check what creating,
 * copying, applying or removing a mask does to pixels, offsets, pyramid and thumbnail. The edge
 * tests render an image with CLayerEdgeEffect and compare edge map and result pixel by pixel with
 * TReference, a plain per-pixel model of the same calculation. Both parts follow one order: paint
 * and set properties first, then rebuild, apply or refresh, then read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/span/span16.h"
#include "core/util/color_convert.h"
#include "document/document.h"
#include "document/layer.h"
#include "render/base/mipmap.h"

using namespace koru;

namespace {

struct TMaskFixture : ::testing::Test {
    // Must stay declared ahead of doc: members are built in declaration order and destroyed in
    // reverse, so the context exists for the document's whole lifetime.
    TDocumentContext context;
    CDocument doc{context};

    // Creates the caller's layer inside the fixture's document. The default 300 x 200 is not a
    // multiple of the 128-pixel tile, so the last tile column and row are partial.
    CLayer& Make(CLayer& layer, int kind, int w = 300, int h = 200)
    {
        layer.Create(kind, w, h, &doc);
        return layer;
    }
};

using LayerMaskTest = TMaskFixture;
using EdgeEffectTest = TMaskFixture;

// Reads one pixel from a tile image of whatever depth. The value starts at 0, so a read that
// writes nothing yields 0 and not an indeterminate value.
template <class TTiles>
typename TTiles::Value LayerMaskAt(const TTiles& image, int x, int y)
{
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// One marked pixel in the kind's own image (kinds without one: the 32-bit image).
void PaintContent(CLayer& layer, int x, int y)
{
    switch (layer.GetKind()) {
    case kLayer1bpp: layer.GetTiles1().SetPixel(x, y, 1); break;
    case kLayer8bpp: layer.GetTiles8().SetPixel(x, y, 200); break;
    case kLayer16bpp: layer.GetTiles16().SetPixel(x, y, 50000); break;
    case kLayer64bpp: layer.GetTiles64().SetPixel(x, y, 0xFFFF123456789ABCull); break;
    default: layer.GetTiles32().SetPixel(x, y, 0xFF336699); break;
    }
}

// Counterpart of PaintContent: reads from the same image that it painted for this kind, widened to
// 64 bits so one comparison serves every depth.
uint64_t ContentAt(const CLayer& layer, int x, int y)
{
    switch (layer.GetKind()) {
    case kLayer1bpp: return LayerMaskAt(layer.GetTiles1(), x, y);
    case kLayer8bpp: return LayerMaskAt(layer.GetTiles8(), x, y);
    case kLayer16bpp: return LayerMaskAt(layer.GetTiles16(), x, y);
    case kLayer64bpp: return LayerMaskAt(layer.GetTiles64(), x, y);
    default: return LayerMaskAt(layer.GetTiles32(), x, y);
    }
}

// ---- Mask ----

TEST_F(LayerMaskTest, CreateEditApplyAndRemoveByLayerKind)
{
    // Only kinds with pixels the mask can lower take it in; every other kind keeps its mask.
    struct Case {
        int kind;
        bool applies;
    };
    // The 16-bit kind is the one pixel format listed here that refuses the mask; ApplyMask must
    // then return false and leave both pixels and mask as they were.
    const Case cases[] = {{kLayer1bpp, true},    {kLayer8bpp, true},    {kLayer16bpp, false}, {kLayer32bpp, true},
                          {kLayer64bpp, true},   {kLayerFolder, false}, {kLayerVector, false}, {kLayerText, false},
                          {kLayerPen, false},    {kLayerAdjust, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CLayer layer;
        Make(layer, c.kind);
        if (c.kind == kLayerText)
            layer.GetTiles32().Resize(300, 200);
        PaintContent(layer, 140, 130);
        const uint64_t before = ContentAt(layer, 140, 130);
        EXPECT_FALSE(layer.ApplyMask());  // nothing to apply

        // The argument becomes the layer's maskTarget when the mask is created. A fresh mask holds
        // no tiles, which reads as 0 and hides nothing; 0xFFFF hides fully.
        CLayerMask* mask = layer.GetOrCreateMask(0);
        ASSERT_NE(mask, nullptr);
        EXPECT_TRUE(mask->IsEnabled());
        EXPECT_EQ(mask->GetWidth(), layer.GetWidth());
        EXPECT_EQ(mask->GetHeight(), layer.GetHeight());
        EXPECT_FALSE(mask->GetImage().HasTiles());
        EXPECT_EQ(layer.GetProps().maskTarget, 0);
        // With a mask already present the same object comes back and the argument is ignored:
        // maskTarget stays 0 although 1 is passed.
        EXPECT_EQ(layer.GetOrCreateMask(1), mask);
        EXPECT_EQ(layer.GetProps().maskTarget, 0);

        // Edit: a 2 x 2 block that hides the marked pixel fully.
        for (int y = 130; y < 132; ++y)
            for (int x = 140; x < 142; ++x)
                mask->GetImage().SetPixel(x, y, 0xFFFF);
        // Writing pixels does not update the pyramid by itself here, so the edited rectangle is
        // rebuilt. The block starts on even coordinates and thus covers level 1 pixel (140 / 2,
        // 130 / 2) = (70, 65) completely, which must be full as well.
        mask->RebuildMipmapsRect(140, 130, 2, 2);
        EXPECT_EQ(LayerMaskAt(*mask->GetPyramid().GetLevel(1), 70, 65), 0xFFFF);

        EXPECT_EQ(layer.ApplyMask(), c.applies);
        EXPECT_EQ(layer.HasMask(), !c.applies);
        if (c.applies) {
            EXPECT_EQ(layer.GetProps().maskTarget, 0);
            // The shift isolates alpha, the top 16 bits of a 64-bit pixel or the top 8 of a 32-bit
            // one; colour bits are not checked. The 1-bit and 8-bit kinds have a single value, so
            // that whole value must be 0.
            EXPECT_EQ(ContentAt(layer, 140, 130) >> (c.kind == kLayer64bpp ? 48 : c.kind == kLayer32bpp ? 24 : 0),
                      0u);
            // A successful apply consumes the mask, so there is nothing left to remove.
            EXPECT_FALSE(layer.RemoveMask());
        } else {
            EXPECT_EQ(ContentAt(layer, 140, 130), before);
            // A refused apply must also keep the same mask object, not a recreated one, since
            // callers may hold the pointer.
            EXPECT_EQ(layer.GetMask(), mask);
            EXPECT_TRUE(layer.RemoveMask());
            EXPECT_FALSE(layer.HasMask());
            EXPECT_FALSE(layer.RemoveMask());
        }
        // A new mask through CreateMask becomes the edit target.
        ASSERT_NE(layer.CreateMask(), nullptr);
        EXPECT_EQ(layer.GetProps().maskTarget, 1);
        EXPECT_FALSE(layer.GetMask()->GetImage().HasTiles());
    }
}

// The mask lands at (mask offset - layer offset) on the layer image, also where it straddles tile edges
// of either image and where it starts left of or above the layer image.
TEST_F(LayerMaskTest, ApplyPlacesTheMaskAtItsOffsetAcrossTileEdges)
{
    struct Case {
        int layerX, layerY, maskX, maskY;
    };
    const Case cases[] = {
        {4, 0, 10, 0},        // 6 pixels right of the layer image's origin
        {0, 0, 0, 0},
        {-128, 0, -3, 2},     // the mask's tile edge at 128 falls on layer x 253
        {0, -128, 120, -10},  // and the layer's tile edges cut through the mask's content
        {0, 0, -130, -125},   // most of the mask lies left of and above the layer image
    };
    const int kinds[] = {kLayer1bpp, kLayer8bpp, kLayer32bpp, kLayer64bpp};
    // Mask content: a 12 x 12 ramp of values around mask pixel (128, 128), a tile corner.
    auto maskValue = [](int x, int y) -> uint16_t {
        if (x < 122 || x >= 134 || y < 122 || y >= 134)
            return 0;
        // Steps through 0..143 down each column, scaled to 0..65535: (122, 122) gives 0, (122,
        // 123) gives 458 and (133, 133) gives 65535. The first pixel is therefore the one zero in
        // the block, leaving 143 non-zero values.
        return uint16_t(((x - 122) * 12 + (y - 122)) * 65535 / 143);
    };
    for (const Case& c : cases) {
        for (int kind : kinds) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " mask at " << c.maskX << "," << c.maskY);
            CLayer layer;
            Make(layer, kind, 400, 300);
            layer.SetOffset(c.layerX, c.layerY);
            // Opaque everywhere, as uniform tiles.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col) {
                    // At 400 x 300 the layer has 4 x 3 tiles. Uniform tiles make the apply step
                    // deal with tiles that hold one value and must take differing pixels
                    // afterwards.
                    layer.GetTiles1().SetTileValue(col, row, 1);
                    layer.GetTiles8().SetTileValue(col, row, 255);
                    layer.GetTiles32().SetTileValue(col, row, 0xFF208040);
                    layer.GetTiles64().SetTileValue(col, row, 0xFFFF200080004000ull);
                }
            CLayerMask* mask = layer.GetOrCreateMask(1);
            ASSERT_NE(mask, nullptr);
            // Both offsets are in document coordinates, so only their difference decides where the
            // mask lands. Mask pixels are still addressed from the mask's own origin.
            mask->SetOffset(c.maskX, c.maskY);
            for (int y = 122; y < 134; ++y)
                for (int x = 122; x < 134; ++x)
                    mask->GetImage().SetPixel(x, y, maskValue(x, y));
            ASSERT_TRUE(layer.ApplyMask());

            const int dx = c.maskX - c.layerX, dy = c.maskY - c.layerY;
            // The colour kinds are checked against the library's own single-pixel erase kernel, so
            // these checks cover placement, clipping and tile handling, not the erase arithmetic.
            TBlendContext32 ctx32;
            ctx32.Init(kOpEraseProportional);
            TBlendContext64 ctx64;
            ctx64.Init(kOpEraseProportional);
            // Full 16-bit opacity, so the mask value alone decides how much is erased.
            ctx64.opacity = 0xFFFF;
            int changed = 0;
            // The whole layer is scanned, not just the block, so a stray write elsewhere fails
            // too.
            for (int y = 0; y < 300; ++y) {
                for (int x = 0; x < 400; ++x) {
                    // Maps the layer pixel back into the mask. With layer x 4 and mask x 10, dx is
                    // 6 and layer x 134 reads mask x 128.
                    const uint16_t m = maskValue(x - dx, y - dy);
                    switch (kind) {
                    case kLayer1bpp:
                        // A 1-bit pixel cannot be lowered partly, so it is cleared from half scale
                        // upward. On the ramp, step 71 (32538) keeps the pixel and step 72 (32996)
                        // clears it.
                        ASSERT_EQ(LayerMaskAt(layer.GetTiles1(), x, y), m >= 0x8000 ? 0 : 1) << x << "," << y;
                        break;
                    case kLayer8bpp:
                        // The mask is scaled to 8 bits with rounding and subtracted from 255. For
                        // m = 458 that is (116790 + 32767) / 65535 = 2, leaving 253.
                        ASSERT_EQ(LayerMaskAt(layer.GetTiles8(), x, y), 255 - (m * 255 + 32767) / 65535) << x << "," << y;
                        break;
                    case kLayer32bpp: {
                        const uint32_t orig = 0xFF208040;
                        // Where the mask is 0 the pixel must stay bit for bit the same, so the
                        // expectation bypasses the kernel there.
                        ASSERT_EQ(LayerMaskAt(layer.GetTiles32(), x, y), m ? SpanPixel16To32(&ctx32, &orig, &m) : orig)
                            << x << "," << y;
                        break;
                    }
                    default: {
                        const uint64_t orig = 0xFFFF200080004000ull;
                        ASSERT_EQ(LayerMaskAt(layer.GetTiles64(), x, y), m ? SpanPixel16To64(&ctx64, &orig, &m) : orig)
                            << x << "," << y;
                        break;
                    }
                    }
                    changed += m != 0;
                }
            }
            // Confirms that the loop met the whole ramp. At mask x -130 the content begins at
            // layer (-8, -3), so just columns 0..3 and rows 0..8 are visible, 36 pixels.
            if (c.maskX != -130) {
                EXPECT_EQ(changed, 143);
            }
            EXPECT_FALSE(layer.HasMask());
        }
    }
    // A full mask value clears the alpha.
    const uint32_t opaque = 0xFF208040;
    const uint16_t full = 0xFFFF;
    TBlendContext32 ctx;
    ctx.Init(kOpEraseProportional);
    EXPECT_EQ(SpanPixel16To32(&ctx, &opaque, &full) >> 24, 0u);
}

TEST_F(LayerMaskTest, CopyPyramidAndThumbnail)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 300, 200);
    CLayerMask* mask = layer.GetOrCreateMask(1);
    ASSERT_NE(mask, nullptr);
    // 300 x 200 fits 36 x 24; an empty mask gives 0.
    EXPECT_EQ(mask->GetThumbnail().Width(), 36);
    EXPECT_EQ(mask->GetThumbnail().Height(), 24);
    // Starts at a value other than the expected one, so the check for 0 shows that IsUniform
    // really wrote it.
    uint16_t v = 1;
    EXPECT_TRUE(mask->GetThumbnail().IsUniform(&v));
    EXPECT_EQ(v, 0);

    // The left half hidden: full values on the left of the thumbnail, none on the right.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
            mask->GetImage().SetPixel(x, y, 0xFFFF);
    // Disabled state and a non-zero offset are set so that the copy below must carry values that
    // differ from those of a new mask.
    mask->SetEnabled(false);
    mask->SetOffset(5, -3);
    mask->RebuildMipmaps();
    // One thumbnail column spans about 8.3 mask pixels, so columns 0 and 35 lie well clear of the
    // boundary at x = 150 and must be exactly full and exactly 0.
    EXPECT_EQ(mask->GetThumbnail().PixelAt(0, 10)[0], 0xFFFF);
    EXPECT_EQ(mask->GetThumbnail().PixelAt(35, 10)[0], 0);
    EXPECT_EQ(LayerMaskAt(*mask->GetPyramid().GetLevel(2), 10, 10), 0xFFFF);

    CLayerMask copy;
    copy.SetOwner(&doc);
    ASSERT_TRUE(copy.CopyFrom(*mask));
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_EQ(copy.GetOffsetX(), 5);
    EXPECT_EQ(copy.GetOffsetY(), -3);
    EXPECT_FALSE(copy.HasNoOffset());
    EXPECT_EQ(copy.GetWidth(), 300);
    // Checks the last hidden column and the first clear one, so a copy shifted by one pixel would
    // fail.
    EXPECT_EQ(LayerMaskAt(copy.GetImage(), 149, 199), 0xFFFF);
    EXPECT_EQ(LayerMaskAt(copy.GetImage(), 150, 0), 0);
    // The copy's pyramid is compared without a rebuild, so CopyFrom itself has to leave levels 1
    // to 10 filled.
    for (int level = 1; level <= 10; ++level) {
        const CImageTile16& a = *mask->GetPyramid().GetLevel(level);
        const CImageTile16& b = *copy.GetPyramid().GetLevel(level);
        ASSERT_EQ(a.Width(), b.Width());
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                ASSERT_EQ(LayerMaskAt(a, x, y), LayerMaskAt(b, x, y)) << level;
    }
    ASSERT_EQ(copy.GetThumbnail().Width(), 36);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(copy.GetThumbnail().PixelAt(x, y)[0], mask->GetThumbnail().PixelAt(x, y)[0]);

    // A rectangle rebuild reaches every level over the rectangle only.
    copy.GetImage().SetPixel(200, 100, 0xFFFF);
    copy.GetImage().SetPixel(201, 100, 0xFFFF);
    copy.GetImage().SetPixel(200, 101, 0xFFFF);
    copy.GetImage().SetPixel(201, 101, 0xFFFF);
    // The block lies in the half that was clear, so a full value at level 1 pixel (100, 50) can
    // come only from this rebuild.
    copy.RebuildMipmapsRect(TRect(200, 100, 2, 2));
    EXPECT_EQ(LayerMaskAt(*copy.GetPyramid().GetLevel(1), 100, 50), 0xFFFF);

    // Clear must reach the pyramid too: level 1 pixel (10, 10) stood for hidden mask pixels until
    // now.
    copy.Clear();
    EXPECT_FALSE(copy.GetImage().HasTiles());
    EXPECT_EQ(LayerMaskAt(*copy.GetPyramid().GetLevel(1), 10, 10), 0);
}

// ---- Edge effect: reference computed here ----

constexpr uint8_t kWeights[10][11] = {
    {255, 128},
    {255, 255, 127},
    {255, 255, 170, 85},
    {255, 255, 255, 170, 85},
    {255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
    {255, 255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
};

// Slow, direct model of the edge effect on flat arrays. It copies the source on construction, so
// later changes to the image do not affect it; Render then fills edge and result and can be read
// by index y * w + x.
struct TReference {
    // Must stay declared before pixels, whose size is computed from them in the constructor's
    // initialiser list.
    int w, h;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> edge;
    std::vector<uint32_t> result;

    explicit TReference(const CImageTile32& image) : w(image.Width()), h(image.Height()), pixels(size_t(w) * h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = LayerMaskAt(image, x, y);
    }
    // Outside the image counts as transparent, so painted content that touches the image border
    // gets a rim there.
    int Alpha(int x, int y) const
    {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : int(pixels[size_t(y) * w + x] >> 24);
    }
    // The power curve suppresses small alpha differences: 100 gives 24, while 40 gives 2.
    static int Strength(int g) { return int(std::floor(255.0 * std::pow(g / 255.0, 2.5))); }

    // Works in three stages: edge strength from neighbouring alphas, optional widening of that
    // map, then recolouring of the pixels with a non-zero strength. The strength setting enters
    // only in the last stage, so the edge map does not depend on it.
    void Render(int kind, int width, int strength)
    {
        edge.assign(size_t(w) * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int a = Alpha(x, y);
                const int l = Alpha(x - 1, y), r = Alpha(x + 1, y), u = Alpha(x, y - 1), d = Alpha(x, y + 1);
                // Sum of the horizontal and vertical alpha differences, 0 to 510, held at 255
                // before the curve. The pixel's own alpha matters only in being non-zero.
                const int g = std::abs(l - r) + std::abs(u - d);
                int s = 0;
                if (a && g)
                    s = l == 0 || r == 0 || u == 0 || d == 0 ? 255 : Strength(std::min(g, 255));
                // Strengths up to 16 are dropped. With no transparent neighbour, a difference of
                // 86 gives 16 and vanishes, while 87 gives 17 and stays.
                edge[size_t(y) * w + x] = uint8_t(s > 16 ? s : 0);
            }
        }
        // The width counts the edge pixel itself, so width 1 means no widening.
        const int radius = width - 1;
        if (radius > 0) {
            auto weighted = [&](int v, int dist) {
                // Row radius - 1 of the table belongs to this radius and is read at distances 0 to
                // radius. The first column is 255, so an edge pixel keeps its full strength; at
                // radius 1 a neighbour of a 200 pixel gets 200 * 128 / 255 = 100.
                const int wgt = kWeights[radius - 1][dist];
                return wgt == 255 ? v : v * wgt / 255;
            };
            // The horizontal pass needs its own buffer: widening in place would read values
            // already widened and spread them further than the radius.
            std::vector<uint8_t> row(edge.size(), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int d = -radius; d <= radius; ++d)
                        if (x + d >= 0 && x + d < w)
                            row[size_t(y) * w + x] = uint8_t(std::max<int>(
                                row[size_t(y) * w + x], weighted(edge[size_t(y) * w + x + d], std::abs(d))));
            // The vertical pass reads only the horizontal result, so weights multiply on
            // diagonals. At radius 1 an edge of 255 gives 128 beside it and 128 * 128 / 255 = 64
            // diagonally.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int d = -radius; d <= radius; ++d)
                        if (y + d >= 0 && y + d < h)
                            edge[size_t(y) * w + x] = uint8_t(std::max<int>(
                                edge[size_t(y) * w + x], weighted(row[size_t(y + d) * w + x], std::abs(d))));
        }
        result = pixels;
        const int mode = kind == 1 ? 0 : 1;
        for (size_t i = 0; i < result.size(); ++i) {
            const int e = edge[i];
            if (!e)
                continue;
            // Scales the edge by strength / 255 with shifts. Strength 128 on an edge of 255 gives
            // 32641, plus 127 is 32768, and shifted by 8 gives 128.
            const int m = strength == 255 ? e : ((strength * e + 1) + ((strength * e + 1) >> 8)) >> 8;
            uint32_t& p = result[i];
            float hue, sat, val;
            RgbToHsv(p, hue, sat, val);
            // Greys have no hue to strengthen; raising their saturation would tint them, so they
            // are only darkened.
            if (sat != 0) {
                uint8_t bgr[3];
                // Saturation rises by at most 0.25, reached at m = 255, and is held at 1. The
                // output bytes come in blue, green, red order, and the pixel's alpha is put back
                // unchanged.
                HsvToRgb(hue, std::min(sat + m / 255.0f * 0.25f, 1.0f), val, bgr);
                p = (p & 0xFF000000u) | (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0];
            }
            const uint32_t black = 0xFF000000u;
            // The kind sets how strongly black is laid on: at most 255 / 10 = 25 for kind 1 and
            // 255 / 3 = 85 for kind 2.
            BlendPixelAlphaLocked32(&p, &black, uint8_t(mode == 0 ? m / 10 : m / 3));
        }
    }
};

// 300 x 200 (partial last tile column and row): a saturated rectangle over the tile corner (128, 128), a
// grey rectangle against the right image edge, an alpha ramp, a translucent blob and a uniform opaque
// tile at (1, 0) whose rim touches transparent and painted neighbours.
void PaintFixture(CImageTile32& image)
{
    image.Resize(300, 200);
    for (int y = 100; y < 160; ++y)
        for (int x = 110; x < 150; ++x)
            image.SetPixel(x, y, 0xFFC03020);
    for (int y = 20; y < 60; ++y)
        for (int x = 270; x < 300; ++x)
            image.SetPixel(x, y, 0xFF808080);
    // Alpha falls from 255 at x = 10 to 3 at x = 99, so the ramp never reaches 0 within its own
    // length.
    for (int x = 10; x < 100; ++x)
        for (int y = 150; y < 156; ++y)
            image.SetPixel(x, y, (uint32_t(255 - (x - 10) * 255 / 90) << 24) | 0x2060A0);
    for (int y = 30; y < 50; ++y)
        for (int x = 20; x < 44; ++x)
            image.SetPixel(x, y, 0x8020A0F0);
    // A single step inside the blob: its neighbours see a difference of 200 - 128 = 72, which
    // gives strength 10 and falls under the cutoff.
    image.SetPixel(30, 40, 0xC820A0F0);
    // Has to come last: the uniform tile replaces the part of the red rectangle at x 128..149, y
    // 100..127, so the two colours meet along the tile's borders.
    image.SetTileValue(1, 0, 0xFF4080C0);
}

void ExpectMatches(const CLayerEdgeEffect& effect, const TReference& ref, const TRect& area)
{
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x) {
            ASSERT_EQ(LayerMaskAt(effect.GetEdgeMap(), x, y), ref.edge[size_t(y) * ref.w + x]) << x << "," << y;
            ASSERT_EQ(LayerMaskAt(effect.GetResult(), x, y), ref.result[size_t(y) * ref.w + x]) << x << "," << y;
        }
}

// Builds a fresh pyramid from a copy of the result and compares levels 1 to 3, which exposes
// levels left stale by a partial render.
void ExpectPyramidOf(const CLayerEdgeEffect& effect)
{
    CImageTile32 copy;
    copy.CopyFrom(effect.GetResult());
    CMipmap32 fresh;
    fresh.SetSourceAndResize(&copy);
    fresh.Rebuild();
    for (int level = 1; level <= 3; ++level) {
        const CImageTile32& a = *effect.GetResultPyramid().GetLevel(level);
        const CImageTile32& b = *fresh.GetLevel(level);
        ASSERT_EQ(a.Width(), b.Width());
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                ASSERT_EQ(LayerMaskAt(a, x, y), LayerMaskAt(b, x, y)) << level << ": " << x << "," << y;
    }
}

TEST_F(EdgeEffectTest, Settings)
{
    CLayerEdgeEffect effect;
    EXPECT_EQ(effect.GetKind(), 0);
    EXPECT_EQ(effect.GetWidth(), 3);
    EXPECT_EQ(effect.GetStrength(), 255);
    // Pairs of the width set and the width read back, which is held within 1..10.
    const int widths[][2] = {{0, 1}, {-4, 1}, {1, 1}, {7, 7}, {10, 10}, {12, 10}};
    for (const auto& c : widths) {
        effect.SetWidth(c[0]);
        EXPECT_EQ(effect.GetWidth(), c[1]) << c[0];
    }
    // Kind, expected IsOn, expected HasEdgeEffect. Unknown kinds such as 3 or -1 are stored as
    // given; the effect is on only for 1 and 2, while the layer reports an effect for anything but
    // 0.
    const int kinds[][3] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}, {-1, 0, 1}};
    for (const auto& c : kinds) {
        CLayer layer;
        Make(layer, kLayer32bpp, 50, 40);
        layer.GetEdgeEffect().SetKind(c[0]);
        EXPECT_EQ(layer.GetEdgeEffect().GetKind(), c[0]);
        EXPECT_EQ(layer.GetEdgeEffect().IsOn(), c[1] != 0) << c[0];
        EXPECT_EQ(layer.HasEdgeEffect(), c[2] != 0) << c[0];
    }
    effect.SetKind(2);
    // Unlike the width, the strength is not held to a range: 300 is read back from the copy.
    effect.SetStrength(300);
    CLayerEdgeEffect copy;
    copy.CopySettingsFrom(effect);
    EXPECT_EQ(copy.GetKind(), 2);
    EXPECT_EQ(copy.GetWidth(), 10);
    EXPECT_EQ(copy.GetStrength(), 300);
    EXPECT_EQ(copy.GetResult().Width(), 0);  // settings only
}

TEST_F(EdgeEffectTest, EdgeStrengthOfOnePixel)
{
    // Centre (2, 2) of a 5 x 5 opaque image with the given neighbour alphas.
    struct Case {
        int l, r, u, d;
        int expected;
    };
    const Case cases[] = {
        {255, 255, 255, 255, 0},  // equal neighbours
        {0, 255, 255, 255, 255},  // next to a transparent pixel
        {200, 100, 255, 255, 24}, // table[100] = trunc(255 x (100/255)^2.5)
        {200, 160, 255, 255, 0},  // table[40] = 2: at or below 16, not written
        {0, 0, 255, 255, 0},      // G = 0 comes first: a one-pixel line has no rim
        {10, 255, 30, 255, 255},  // G = 470, held at 255
    };
    for (const Case& c : cases) {
        CImageTile32 image;
        image.Resize(5, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                image.SetPixel(x, y, 0xFF102030);
        image.SetPixel(1, 2, uint32_t(c.l) << 24 | 0x102030);
        image.SetPixel(3, 2, uint32_t(c.r) << 24 | 0x102030);
        image.SetPixel(2, 1, uint32_t(c.u) << 24 | 0x102030);
        image.SetPixel(2, 3, uint32_t(c.d) << 24 | 0x102030);
        CLayerEdgeEffect effect;
        effect.Resize(5, 5);
        effect.SetKind(1);
        // Width 1 switches widening off. The neighbours have edges of their own, which would
        // otherwise spread into the centre pixel being checked.
        effect.SetWidth(1);
        effect.RenderFrom32(image, nullptr);
        EXPECT_EQ(LayerMaskAt(effect.GetEdgeMap(), 2, 2), c.expected) << c.l << " " << c.r << " " << c.u << " " << c.d;
    }
    EXPECT_EQ(TReference::Strength(100), 24);
}

TEST_F(EdgeEffectTest, WholeRenderMatchesTheReference)
{
    struct Case {
        int kind, width, strength;
    };
    // The last case has strength 0: the edge map is still filled and widened, while the saturation
    // gain and the black coverage are both 0.
    const Case cases[] = {{1, 1, 255}, {2, 1, 255}, {1, 3, 255}, {2, 5, 128}, {1, 10, 200}, {2, 2, 0}};
    CImageTile32 image;
    PaintFixture(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " width " << c.width << " strength " << c.strength);
        CLayerEdgeEffect effect;
        effect.Resize(300, 200);
        effect.SetKind(c.kind);
        effect.SetWidth(c.width);
        effect.SetStrength(c.strength);
        effect.RenderFrom32(image, nullptr);
        TReference ref(image);
        ref.Render(c.kind, c.width, c.strength);
        ExpectMatches(effect, ref, TRect(0, 0, 300, 200));
        ExpectPyramidOf(effect);
        EXPECT_FALSE(effect.GetRectEdgeMap().HasTiles());
    }
    // The reference itself: the grey rectangle is only darkened, the red one also more saturated.
    TReference ref(image);
    ref.Render(2, 1, 255);
    // Corner (270, 20) has a transparent left neighbour, so it takes the full strength of 255 and
    // must come out darker with equal colour channels.
    const uint32_t grey = ref.result[size_t(20) * 300 + 270];
    EXPECT_NE(grey, 0xFF808080u);
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
    // Untouched areas keep no edge tiles: without dilation the edge map's tile (2, 1) stays empty.
    CLayerEdgeEffect effect;
    effect.Resize(300, 200);
    effect.SetKind(1);
    effect.SetWidth(1);
    effect.RenderFrom32(image, nullptr);
    // The tile touches the uniform tile only diagonally, at (255, 127). From width 2 on, widening
    // would reach (256, 128), with 64 there at width 2.
    EXPECT_EQ(effect.GetEdgeMap().GetTile(2, 1), nullptr);
}

TEST_F(EdgeEffectTest, RectangleRenderChangesOnlyTheRectangle)
{
    CImageTile32 image;
    PaintFixture(image);
    for (int kind : {1, 2}) {
        CLayerEdgeEffect effect;
        effect.Resize(300, 200);
        effect.SetKind(kind);
        effect.SetWidth(3);
        effect.RenderFrom32(image, nullptr);
        TReference old(image);
        old.Render(kind, 3, 255);

        // New paint across the rectangle's edges: a block whose left and bottom rims lie 2 pixels outside
        // the rectangle (their dilation reaches into it), with a speckled part inside.
        const TRect rect(100, 90, 60, 45);
        CImageTile32 changed;
        changed.CopyFrom(image);
        for (int y = 80; y <= rect.Bottom() + 1; ++y)
            for (int x = rect.x - 2; x < 200; ++x)
                changed.SetPixel(x, y, x > 120 && (x + y) % 7 == 0 ? 0x60FFFF00 : 0xFF30C060);
        effect.RenderFrom32(changed, &rect);
        TReference fresh(changed);
        fresh.Render(kind, 3, 255);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // Outside the rectangle the old render must survive even where the source pixels
                // have changed.
                const TReference& ref = rect.Contains(x, y) ? fresh : old;
                ASSERT_EQ(LayerMaskAt(effect.GetEdgeMap(), x, y), ref.edge[size_t(y) * 300 + x]) << x << "," << y;
                ASSERT_EQ(LayerMaskAt(effect.GetResult(), x, y), ref.result[size_t(y) * 300 + x]) << x << "," << y;
            }
        ExpectPyramidOf(effect);
        EXPECT_FALSE(effect.GetRectEdgeMap().HasTiles());

        // Kind 0 empties every image on the next render.
        effect.SetKind(0);
        effect.RenderFrom32(changed, &rect);
        EXPECT_FALSE(effect.GetResult().HasTiles());
        EXPECT_FALSE(effect.GetEdgeMap().HasTiles());
    }
}

TEST_F(EdgeEffectTest, LayerRefreshDrawsTheResult)
{
    CLayer layer;
    Make(layer, kLayer32bpp, 300, 200);
    PaintFixture(layer.GetTiles32());
    layer.GetEdgeEffect().SetKind(2);
    layer.GetEdgeEffect().SetWidth(4);
    layer.RefreshAll();
    TReference ref(layer.GetTiles32());
    // Strength was not set on the layer, so the reference uses the default of 255.
    ref.Render(2, 4, 255);
    ExpectMatches(layer.GetEdgeEffect(), ref, TRect(0, 0, 300, 200));
    // With the effect on, the layer hands out the effect's own images by address, at full size and
    // at reduced levels, in place of its own pixels.
    EXPECT_EQ(layer.GetImage32Level(0), &layer.GetEdgeEffect().GetResult());
    EXPECT_EQ(layer.GetImage32Level(2), layer.GetEdgeEffect().GetResultPyramid().GetLevel(2));
    // The layer's own pixels are not changed.
    EXPECT_EQ(LayerMaskAt(layer.GetTiles32(), 110, 100), 0xFFC03020u);
    // (110, 100) is the red rectangle's corner, with transparent pixels to its left and above, so
    // the effect is certain to alter it.
    EXPECT_NE(LayerMaskAt(layer.GetEdgeEffect().GetResult(), 110, 100), 0xFFC03020u);
}

TEST_F(EdgeEffectTest, MonoLayersDrawTheirPixelsInTheLayerColour)
{
    for (int kind : {kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        CLayer layer;
        Make(layer, kind, 300, 200);
        layer.SetColor(0xFF3366CC);
        if (kind == kLayer8bpp) {
            layer.GetTiles8().SetPixel(10, 10, 100);
            layer.GetTiles8().SetTileValue(2, 1, 255);
        } else {
            layer.GetTiles1().SetPixel(10, 10, 1);
            layer.GetTiles1().SetTileValue(2, 1, 1);
        }
        layer.GetEdgeEffect().SetKind(1);
        layer.RefreshAll();
        // A reference, so the checks after the later rectangle refresh see the updated image.
        const CImageTile32& result = layer.GetEdgeEffect().GetResult();
        // The 8-bit value 100 becomes alpha 0x64 on the layer colour; a set bit becomes full
        // alpha. The lone pixel has equal neighbours on opposite sides, so it gets no rim and the
        // colour stays exact.
        EXPECT_EQ(LayerMaskAt(result, 10, 10), kind == kLayer8bpp ? 0x643366CCu : 0xFF3366CCu);
        // A zero 8-bit pixel in a tile that holds data still carries the layer colour at alpha 0,
        // while a clear 1-bit pixel gives plain 0.
        EXPECT_EQ(LayerMaskAt(result, 11, 10), kind == kLayer8bpp ? 0x003366CCu : 0u);
        EXPECT_EQ(LayerMaskAt(result, 290, 190), 0xFF3366CCu);
        // Empty source tiles hold no result tile.
        EXPECT_EQ(result.GetTile(1, 0), nullptr);
        EXPECT_EQ(result.UniformValue(1, 0), 0u);

        // A rectangle refresh redraws that rectangle in the layer colour.
        layer.SetColor(0xFF102030);
        if (kind == kLayer8bpp)
            layer.GetTiles8().SetPixel(200, 20, 255);
        else
            layer.GetTiles1().SetPixel(200, 20, 1);
        layer.RefreshRect(TRect(195, 15, 10, 10));
        EXPECT_EQ(LayerMaskAt(result, 200, 20), 0xFF102030u);
        // (10, 10) lies outside the refreshed rectangle and keeps the previous colour, so a colour
        // change shows everywhere only after a full refresh.
        EXPECT_EQ(LayerMaskAt(result, 10, 10), kind == kLayer8bpp ? 0x643366CCu : 0xFF3366CCu);
        uint32_t level1 = 0;
        // Level 1 pixel (100, 10) covers the new pixel (200, 20), so non-zero alpha shows that the
        // rectangle refresh also updated the pyramid.
        layer.GetEdgeEffect().GetResultPyramid().GetLevel(1)->GetPixel(&level1, 100, 10);
        EXPECT_NE(level1 >> 24, 0u);
    }
}

}  // namespace
