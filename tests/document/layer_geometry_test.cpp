/*
 * Checks how pixels, masks, strokes, text and frames follow Resample, Rotate and Crop. Tests
 * typically place a known block or point, run one operation and look for it at a position worked
 * out by hand. Positions are mostly compared on the canvas, because the operations may re-fit a
 * layer's offset to multiples of 128 and shift the image content to match. Block checks return a
 * description of the first mismatch, or an empty string, so a failed EXPECT_EQ prints what went
 * wrong.
 */
#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "kind_images.h"

using namespace koru;

namespace {

// The kinds with a pixel image of their own format, used by the resample and crop loops. The
// quarter turn test lists its kinds itself because one bit cannot hold distinct values.
constexpr int kLayerGeometryPixelKinds[] = {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp};

// One full value of each format.
template <class TTiles>
typename TTiles::Value Full()
{
    using V = typename TTiles::Value;
    // The 8-bit and 16-bit values stay below their maximum, so a result pushed up to full coverage
    // is noticed too. The 64-bit value is the 32-bit colour with each byte repeated.
    if constexpr (std::is_same_v<TTiles, CImageTile1>)
        return V(1);
    else if constexpr (std::is_same_v<TTiles, CImageTile8>)
        return V(200);
    else if constexpr (std::is_same_v<TTiles, CImageTile16>)
        return V(0xC000);
    else if constexpr (std::is_same_v<TTiles, CImageTile32>)
        return V(0xFF336699u);
    else
        return V(0xFFFF333366669999ull);
}

// Pixel (i, j) of a block, opaque and different for every pixel of a small block.
template <class TTiles>
typename TTiles::Value Distinct(int i, int j)
{
    using V = typename TTiles::Value;
    // Unique as long as j stays below 16, and never 0, so each pixel counts as content. In a 6 x 4
    // block the largest value is 10 + 5 x 16 + 3 = 93, which fits 8 bits. Colour formats add full
    // alpha on top.
    const unsigned n = unsigned(10 + i * 16 + j);
    if constexpr (std::is_same_v<TTiles, CImageTile32>)
        return V(0xFF000000u | n);
    else if constexpr (std::is_same_v<TTiles, CImageTile64>)
        return V(0xFFFF000000000000ull | n);
    else
        return V(n);
}

template <class TTiles>
void FillBlock(TTiles& image, const TRect& r)
{
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x)
            image.SetPixel(x, y, Full<TTiles>());
}

// Empty when the image holds exactly the full block r (image coordinates) and nothing else. With slack the
// content's edges may lie one pixel off and only the inner pixels must be full (an area-averaged edge).
template <class TTiles>
std::string CheckBlock(const TTiles& image, const TRect& r, int slack = 0)
{
    // The content rectangle is compared first: it shows that nothing lies outside the block, which
    // the pixel loop below could not tell.
    const TRect content = image.GetContentRect();
    const bool near = std::abs(content.x - r.x) <= slack && std::abs(content.y - r.y) <= slack &&
                      std::abs(content.Right() - r.Right()) <= slack &&
                      std::abs(content.Bottom() - r.Bottom()) <= slack;
    // With slack an empty image could pass for a tiny block, so both must also agree on being
    // empty.
    if (!near || content.IsEmpty() != r.IsEmpty())
        return "content " + std::to_string(content.x) + "," + std::to_string(content.y) + " " +
               std::to_string(content.w) + "x" + std::to_string(content.h);
    // With slack 1 an 8 x 6 block is compared on its inner 6 x 4 pixels, leaving out the edges
    // that averaging has mixed with empty neighbours.
    for (int y = r.y + slack; y < r.Bottom() - slack; ++y)
        for (int x = r.x + slack; x < r.Right() - slack; ++x) {
            typename TTiles::Value v = 0;
            image.GetPixel(&v, x, y);
            if (v != Full<TTiles>())
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

// The block of a layer's kind image on the canvas.
void PutCanvasBlock(CLayer& layer, const TRect& canvas)
{
    // Canvas position minus offset is image position: at offset -128, canvas x -10 is image x 118.
    // The offset is read at call time, so set it before placing a block.
    WithKindImage(layer, [&](auto& image) {
        FillBlock(image, canvas.Translated(-layer.GetOffsetX(), -layer.GetOffsetY()));
    });
}

std::string CheckCanvasBlock(CLayer& layer, const TRect& canvas, int slack = 0)
{
    // The callback hands its result out through this captured string.
    std::string fault;
    WithKindImage(layer, [&](auto& image) {
        fault = CheckBlock(image, canvas.Translated(-layer.GetOffsetX(), -layer.GetOffsetY()), slack);
    });
    return fault;
}

// The document serves as the canvas of 200 x 100 pixels. The tests create their layers as free
// objects that refer to it and do not add them to its list.
struct LayerGeometryTest : ::testing::Test {
    static constexpr int kW = 200, kH = 100;
    TDocumentContext context;
    CDocument doc{context};

    LayerGeometryTest() { doc.Reset(kW, kH); }

    // A layer of the kind moved to a negative offset, holding a block that crosses a tile edge.
    void MakeShifted(CLayer& layer, int kind)
    {
        layer.Create(kind, kW, kH, &doc);
        PutCanvasBlock(layer, TRect(120, 60, 16, 12));
        // In the image the block now starts at -10 + 128 = 118. It runs to 133 across and 129 down
        // and so crosses the tile edge at 128 both ways.
        layer.MoveBy(-130, -70);  // block now at (-10, -10) on the canvas, offset (-128, -128)
    }
};

}  // namespace

// ---- Resample ----

TEST_F(LayerGeometryTest, ResampleEveryPixelKindAtNegativeOffsetsWithItsMask)
{
    struct Case {
        double s;
        int ofsx, ofsy;
        TRect block;  // on the canvas after the resample
        int slack;
    };
    // Before: offset (-128, -128), image 328 x 228, block (-10, -10, 16, 12) on the canvas. The scaled offset
    // is re-fitted to a multiple of 128 that keeps the content.
    const Case cases[] = {
        {2.0, -128, -128, TRect(-20, -20, 32, 24), 0},  // -256 re-fitted to the content; nearest
        {0.5, -128, -128, TRect(-5, -5, 8, 6), 1},      // -64 re-fitted; area average: edges take neighbours
    };
    for (const bool parallel : {false, true}) {
        // This switch is not part of the fixture, so it is set back to true after the loops.
        SetMultiThreadEnabled(parallel);
        for (int kind : kLayerGeometryPixelKinds) {
            for (const Case& c : cases) {
                CLayer layer;
                MakeShifted(layer, kind);
                ASSERT_EQ(layer.GetOffsetX(), -128);
                ASSERT_EQ(layer.GetOffsetY(), -128);
                CLayerMask* mask = layer.CreateMask();
                ASSERT_TRUE(mask);
                // Differs from the layer's offset (-128, -128), so a mask scaled with the layer's
                // offset instead of its own would end up in the wrong place.
                mask->SetOffset(-128, 0);
                FillBlock(mask->GetImage(), TRect(100, 4, 10, 8));
                layer.Resample(c.s, c.s, nullptr);

                const std::string where = "kind " + std::to_string(kind) + " by " + std::to_string(c.s) +
                                          (parallel ? " parallel" : " serial");
                EXPECT_EQ(layer.GetOffsetX(), c.ofsx) << where;
                EXPECT_EQ(layer.GetOffsetY(), c.ofsy) << where;
                // Moving the offset must not leave the image short: its right and bottom edges
                // still have to reach the canvas edges.
                EXPECT_GE(layer.GetOffsetX() + layer.GetWidth(), kW) << where;
                EXPECT_GE(layer.GetOffsetY() + layer.GetHeight(), kH) << where;
                // One bit cannot hold an averaged edge value, so a 1-bit layer has to match the
                // block exactly even when halved.
                EXPECT_EQ(CheckCanvasBlock(layer, c.block, kind == kLayer1bpp ? 0 : c.slack), "") << where;
                // The mask took its own scaled content, at a re-fitted offset; the layer size follows the mask.
                EXPECT_EQ(mask->GetOffsetX() % 128, 0) << where;
                EXPECT_LE(mask->GetOffsetX(), 0) << where;
                // Offset and position are scaled and truncated separately. At 2.0 x is -256 + 200
                // = -56, and at 0.5 it is -64 + 50 = -14. This is a canvas position, turned into a
                // mask position by subtracting the mask's new offset.
                const TRect maskBlock(int(-128 * c.s) + int(100 * c.s), int(4 * c.s), int(10 * c.s), int(8 * c.s));
                EXPECT_EQ(CheckBlock(mask->GetImage(), maskBlock.Translated(-mask->GetOffsetX(), -mask->GetOffsetY()),
                                     c.slack),
                          "")
                    << where;
                EXPECT_EQ(layer.GetNominalWidth(), mask->GetWidth()) << where;
                EXPECT_TRUE(layer.IsChanged()) << where;
            }
        }
    }
    SetMultiThreadEnabled(true);
}

// Starts from an offset that is not a multiple of 128, with a layer so small that a pixel lost in
// the re-fit would be noticed at once.
TEST_F(LayerGeometryTest, ResampleReFitsTruncatedOffsetsToTiles)
{
    CLayer layer;
    layer.Create(kLayer32bpp, 3, 3, &doc);
    layer.GetTiles32().SetPixel(0, 0, 0xFF112233u);
    layer.SetOffset(-3, 5);
    layer.Resample(0.5, 0.5, nullptr);
    // "offset x scale" truncated is (-1, 2); the layer keeps its pixel there at aligned offsets.
    EXPECT_EQ(layer.GetOffsetX(), -128);
    EXPECT_EQ(layer.GetOffsetY(), 0);
    uint32_t v = 0;
    // The offset of -128 is taken away from canvas x -1, which gives image x 127. The y offset is
    // 0, so row 2 stays row 2.
    layer.GetTiles32().GetPixel(&v, -1 + 128, 2);
    // Halving may average the single pixel with empty ones, so its exact value is left open.
    EXPECT_NE(v, 0u);
}

// Covers the kinds whose content is not a plain pixel image: what gets scaled is the text offset,
// the stroke points or just the layer size.
TEST_F(LayerGeometryTest, ResampleOfKindsWithoutPixels)
{
    CLayer folder;
    folder.Create(kLayerFolder, kW, kH, &doc);
    folder.Resample(2.0, 2.0, nullptr);
    // Resample brings a folder down to 1 x 1, while Rotate leaves its size alone, as a later test
    // checks.
    EXPECT_EQ(folder.GetWidth(), 1);
    EXPECT_EQ(folder.GetHeight(), 1);

    CLayer text;
    text.Create(kLayerText, kW, kH, &doc);
    text.GetText().SetTextOffset(-7, 9);
    text.Resample(1.5, 0.5, nullptr);
    // Truncation goes toward zero: -7 x 1.5 = -10.5 gives -10, not -11, and 9 x 0.5 = 4.5 gives 4.
    EXPECT_EQ(text.GetText().GetTextOffsetX(), -10);  // int(-10.5)
    EXPECT_EQ(text.GetText().GetTextOffsetY(), 4);

    CLayer pen;
    pen.Create(kLayerPen, kW, kH, &doc);
    TPenStroke stroke = TPenStroke::FromPoints({TPointD(10, 20), TPointD(-4, 3)}, 1.0);
    pen.GetPenStrokes().Strokes().push_back(stroke);
    pen.Resample(1.5, 0.5, nullptr);
    // The size is exactly 200 x 1.5 by 100 x 0.5, without the tile-aligned growth of the pixel
    // layers. Stroke points stay fractional and are not rounded.
    EXPECT_EQ(pen.GetWidth(), 300);
    EXPECT_EQ(pen.GetHeight(), 50);
    EXPECT_EQ(pen.GetTiles32().Width(), 300);
    const std::vector<TPointD> points = pen.GetPenStrokes().Strokes()[0].Positions();
    EXPECT_DOUBLE_EQ(points[0].x, 15.0);
    EXPECT_DOUBLE_EQ(points[0].y, 10.0);
    EXPECT_DOUBLE_EQ(points[1].x, -6.0);

    CLayer vector;
    vector.Create(kLayerVector, kW, kH, &doc);
    vector.Resample(0.25, 3.0, nullptr);
    EXPECT_EQ(vector.GetWidth(), 50);
    EXPECT_EQ(vector.GetTiles32().Width(), 50);
    EXPECT_EQ(vector.GetTiles32().Height(), 300);
}

// ---- Rotation ----

TEST_F(LayerGeometryTest, QuarterTurnIsExactForEveryPixelKind)
{
    // A block whose every pixel is distinct; a quarter turn with bilinear asked still samples nearest.
    constexpr int bw = 6, bh = 4;
    for (int kind : {kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp}) {
        for (const double angle : {kPi / 2, -kPi / 2}) {
            CLayer layer;
            layer.Create(kind, kW, kH, &doc);
            WithKindImage(layer, [&](auto& image) {
                for (int j = 0; j < bh; ++j)
                    for (int i = 0; i < bw; ++i)
                        image.SetPixel(90 + i, 40 + j, Distinct<std::decay_t<decltype(image)>>(i, j));
            });
            // Interpolation 1 asks for bilinear. Any blending would mix neighbouring values and
            // break the exact comparison below.
            layer.Rotate(angle, 1, nullptr);
            const std::string where = "kind " + std::to_string(kind) + " angle " + std::to_string(angle);
            EXPECT_LE(layer.GetOffsetX(), 0) << where;
            EXPECT_GE(layer.GetWidth() + layer.GetOffsetX(), kW) << where;
            EXPECT_GE(layer.GetHeight() + layer.GetOffsetY(), kH) << where;
            WithKindImage(layer, [&](auto& image) {
                using V = typename std::decay_t<decltype(image)>::Value;
                const TRect c = image.GetContentRect();
                ASSERT_EQ(c.w, bh) << where;
                ASSERT_EQ(c.h, bw) << where;
                // The pixels turn as the strokes do (the test below): by +pi/2 the top row goes to the left
                // column, read bottom-up.
                for (int j = 0; j < bh; ++j)
                    for (int i = 0; i < bw; ++i) {
                        // For +pi/2 the source pixel (0, 0) ends at the bottom left and (5, 0) at
                        // the top left. For -pi/2 (0, 0) ends at the top right and (5, 0) at the
                        // bottom right.
                        const int x = angle > 0 ? c.x + j : c.Right() - 1 - j;
                        const int y = angle > 0 ? c.Bottom() - 1 - i : c.y + i;
                        V v = 0;
                        image.GetPixel(&v, x, y);
                        EXPECT_EQ(v, Distinct<std::decay_t<decltype(image)>>(i, j)) << where << " at " << i << ","
                                                                                   << j;
                    }
            });
        }
    }
}

// Pixels, mask and strokes are turned by separate code paths and have to agree on direction and
// centre. A point 50 to the right of the centre must end 50 above it.
TEST_F(LayerGeometryTest, StrokesAndTheMaskTurnWithThePixels)
{
    CLayer layer;
    layer.Create(kLayer32bpp, kW, kH, &doc);
    layer.GetTiles32().SetPixel(150, 50, 0xFF0000FFu);  // right of the centre (100, 50)
    CLayerMask* mask = layer.CreateMask();
    ASSERT_TRUE(mask);
    mask->GetImage().SetPixel(150, 50, 0xFFFF);
    layer.Rotate(kPi / 2, 0, nullptr);
    const TRect c = layer.GetTiles32().GetContentRect().Translated(layer.GetOffsetX(), layer.GetOffsetY());
    // Pixels may land slightly off because they are resampled on a grid. The stroke below is
    // computed in floating point and gets a far tighter limit.
    EXPECT_NEAR(c.x, 100, 2);
    EXPECT_NEAR(c.y, 0, 2);  // above the centre
    const TRect m = mask->GetImage().GetContentRect().Translated(mask->GetOffsetX(), mask->GetOffsetY());
    // The mask must match the pixels exactly, not just within the tolerance, or it would no longer
    // cover what it covered before.
    EXPECT_EQ(m.x, c.x);
    EXPECT_EQ(m.y, c.y);

    CLayer pen;
    pen.Create(kLayerPen, kW, kH, &doc);
    TPenStroke stroke = TPenStroke::FromPoints({TPointD(150, 50)}, 1.0);
    pen.GetPenStrokes().Strokes().push_back(stroke);
    pen.Rotate(kPi / 2, 0, nullptr);
    const TPointD p = pen.GetPenStrokes().Strokes()[0].Positions()[0];
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    EXPECT_EQ(pen.GetWidth(), kW);  // a pen layer keeps its size
    EXPECT_EQ(pen.GetHeight(), kH);
}

// Turns a 20 x 20 square by 30 degrees and checks centre, width and area instead of single pixels,
// whose values depend on the interpolation.
TEST_F(LayerGeometryTest, ArbitraryAngleTurnsAboutTheImageCentre)
{
    for (const int interpolation : {0, 1}) {
        CLayer layer;
        layer.Create(kLayer32bpp, 64, 64, &doc);
        FillBlock(layer.GetTiles32(), TRect(22, 22, 20, 20));
        layer.Rotate(30.0 / 360.0 * 2.0 * kPi, interpolation, nullptr);
        const CImageTile32& image = layer.GetTiles32();
        const TRect c = image.GetContentRect();
        // Centred where it was, about 20 (cos 30 + sin 30) wide.
        EXPECT_NEAR(c.x + c.w * 0.5 + layer.GetOffsetX(), 32.0, 1.5) << interpolation;
        EXPECT_NEAR(c.y + c.h * 0.5 + layer.GetOffsetY(), 32.0, 1.5) << interpolation;
        EXPECT_NEAR(c.w, 27.3, 1.5) << interpolation;
        int partial = 0;
        double area = 0.0;
        for (int y = c.y; y < c.Bottom(); ++y)
            for (int x = c.x; x < c.Right(); ++x) {
                uint32_t v = 0;
                image.GetPixel(&v, x, y);
                const uint32_t a = v >> 24;
                // Counts pixels that are neither empty nor opaque. Nearest sampling (0) copies
                // whole pixels and must give none, while bilinear (1) must soften the edges.
                partial += a != 0 && a != 255;
                area += a / 255.0;
            }
        // Rotation keeps the area, 20 x 20 = 400. Summing alpha / 255 counts partly covered edge
        // pixels by their share.
        EXPECT_NEAR(area, 400.0, 30.0) << interpolation;
        if (interpolation == 0)
            EXPECT_EQ(partial, 0);
        else
            EXPECT_GT(partial, 0);
    }
}

// The first part takes the angles 0 and pi, where the block must keep its size and place. The rest
// covers vector, text and folder layers.
TEST_F(LayerGeometryTest, RotationSizesAndOtherKinds)
{
    // By 0 the box grows by 4 and the offset moves by (-2, -2) before the re-fit, which places the content
    // back where it was; by pi the block stays in place within the pixel the raster core turns about.
    for (const double angle : {0.0, kPi}) {
        CLayer layer;
        layer.Create(kLayer8bpp, 100, 50, &doc);
        FillBlock(layer.GetTiles8(), TRect(40, 20, 20, 10));
        layer.Rotate(angle, angle == 0.0 ? 0 : 1, nullptr);
        if (angle == 0.0) {
            EXPECT_EQ(CheckCanvasBlock(layer, TRect(40, 20, 20, 10)), "");
        } else {
            const TRect c = layer.GetTiles8().GetContentRect().Translated(layer.GetOffsetX(), layer.GetOffsetY());
            EXPECT_EQ(c.w, 20);
            EXPECT_EQ(c.h, 10);
            EXPECT_NEAR(c.x, 40, 1);
            EXPECT_NEAR(c.y, 20, 1);
        }
    }

    CLayer vector;
    vector.Create(kLayerVector, kW, kH, &doc);
    vector.Rotate(1.0, 1, nullptr);
    EXPECT_EQ(vector.GetWidth(), kW);
    // A vector layer is left untouched, so it must not be marked as changed either.
    EXPECT_FALSE(vector.IsChanged());

    CLayer text;
    text.Create(kLayerText, kW, kH, &doc);
    text.Rotate(kPi / 6, 1, nullptr);
    text.Rotate(kPi / 6, 1, nullptr);
    // Text stores an angle instead of turned pixels. It runs against the rotation's sign and adds
    // up: two turns of pi / 6 give -pi / 3.
    EXPECT_NEAR(text.GetText().text.angle, -kPi / 3, 1e-12);
    text.GetText().text.angle = -3.0;
    // An angle below -pi gains a full turn, so -4 ends at about 2.28.
    text.Rotate(1.0, 1, nullptr);  // -4 folds to 2 pi - 4
    EXPECT_NEAR(text.GetText().text.angle, 2 * kPi - 4.0, 1e-12);

    CLayer folder;
    folder.Create(kLayerFolder, kW, kH, &doc);
    folder.Rotate(0.5, 1, nullptr);
    EXPECT_EQ(folder.GetWidth(), kW);
    EXPECT_EQ(folder.GetHeight(), kH);
}

// ---- Crop ----

TEST_F(LayerGeometryTest, CropWithClipCutsEveryPixelKindAndItsMask)
{
    struct Case {
        bool shifted;  // the layer at offset (-128, -128) with the block at (-10, -10, 16, 12)
        TRect r;
        TRect block;   // on the new canvas
        TRect mask;    // in the new mask
    };
    // Positions are canvas positions minus the rectangle's corner. First case: the block (5, 15,
    // 10, 10) keeps the 5 x 5 pixels beyond (10, 20). Second case: (-10, -10) minus (-15, -12) is
    // (5, 2), and the mask's (12, 30) becomes (27, 42).
    const Case cases[] = {
        {false, TRect(10, 20, 50, 60), TRect(0, 0, 5, 5), TRect(2, 10, 4, 4)},
        {true, TRect(-15, -12, 50, 60), TRect(5, 2, 16, 12), TRect(27, 42, 4, 4)},
    };
    for (int kind : kLayerGeometryPixelKinds) {
        for (const Case& c : cases) {
            CLayer layer;
            if (c.shifted) {
                MakeShifted(layer, kind);
            } else {
                layer.Create(kind, kW, kH, &doc);
                PutCanvasBlock(layer, TRect(5, 15, 10, 10));
            }
            CLayerMask* mask = layer.CreateMask();
            ASSERT_TRUE(mask);
            mask->SetOffset(-128, 0);
            FillBlock(mask->GetImage(), TRect(140, 30, 4, 4));  // canvas (12, 30)
            layer.Crop(c.r, true);
            const std::string where = "kind " + std::to_string(kind) + (c.shifted ? " shifted" : "");
            EXPECT_TRUE(layer.HasNoOffset()) << where;
            EXPECT_EQ(layer.GetWidth(), c.r.w) << where;
            EXPECT_EQ(layer.GetHeight(), c.r.h) << where;
            EXPECT_EQ(CheckCanvasBlock(layer, c.block), "") << where;
            EXPECT_TRUE(mask->HasNoOffset()) << where;
            EXPECT_EQ(mask->GetWidth(), c.r.w) << where;
            EXPECT_EQ(CheckBlock(mask->GetImage(), c.mask), "") << where;
        }
    }
}

// Without clip, the crop shifts the layer and keeps what falls outside. It has to take pixels and
// mask along even when the settings would move just one of them.
TEST_F(LayerGeometryTest, CropWithoutClipShiftsWhateverTheEditTarget)
{
    for (int kind : kLayerGeometryPixelKinds) {
        CLayer layer;
        MakeShifted(layer, kind);
        CLayerMask* mask = layer.CreateMask();
        ASSERT_TRUE(mask);
        FillBlock(mask->GetImage(), TRect(30, 30, 4, 4));
        // Unlinks the mask so that the edit target below takes effect. Crop has to work around
        // both settings and leave them as they were, which the last two checks confirm.
        layer.Props().maskLink = 0;
        layer.SetMaskEditTarget(1);  // a move would take the mask only
        layer.Crop(TRect(-100, 10, 400, 300), false);
        const std::string where = "kind " + std::to_string(kind);
        // Block (-10, -10) minus the corner (-100, 10) is (90, -20). It lies above the new canvas
        // and must still be complete.
        EXPECT_EQ(CheckCanvasBlock(layer, TRect(90, -20, 16, 12)), "") << where;
        const TRect m = mask->GetImage().GetContentRect().Translated(mask->GetOffsetX(), mask->GetOffsetY());
        EXPECT_EQ(m, TRect(130, 20, 4, 4)) << where;
        EXPECT_EQ(layer.GetProps().maskTarget, 1) << where;
        EXPECT_EQ(layer.GetProps().maskLink, 0) << where;
    }
}

// Content kept as coordinates moves by the rectangle's corner and is not cut, so both values of
// clip give the same result.
TEST_F(LayerGeometryTest, CropMovesTextStrokesAndFrames)
{
    for (const bool clip : {false, true}) {
        CLayer text;
        text.Create(kLayerText, kW, kH, &doc);
        text.GetText().SetTextOffset(30, 40);
        text.Crop(TRect(10, 20, 50, 60), clip);
        // Offset (30, 40) minus the corner (10, 20) is (20, 20). The stroke point below starts at
        // the same place and lands there too.
        EXPECT_EQ(text.GetText().GetTextOffsetX(), 20);
        EXPECT_EQ(text.GetText().GetTextOffsetY(), 20);

        CLayer pen;
        pen.Create(kLayerPen, kW, kH, &doc);
        TPenStroke stroke = TPenStroke::FromPoints({TPointD(30, 40)}, 1.0);
        pen.GetPenStrokes().Strokes().push_back(stroke);
        TComicFrameDesc frame;
        frame.x0 = 15;
        ASSERT_TRUE(pen.GetFrameList().AddFrame(frame, true, false));
        pen.Crop(TRect(10, 20, 50, 60), clip);
        EXPECT_DOUBLE_EQ(pen.GetPenStrokes().Strokes()[0].points.PointAt(0).x, 20.0);
        EXPECT_DOUBLE_EQ(pen.GetPenStrokes().Strokes()[0].points.PointAt(0).y, 20.0);
        EXPECT_EQ(pen.GetWidth(), 50);
        EXPECT_EQ(pen.GetTiles32().Height(), 60);
        // Frames on the layer move along: 15 - 10 = 5.
        EXPECT_DOUBLE_EQ(pen.GetFrameList().GetAt(0)->desc.x0, 5.0);
    }
}
