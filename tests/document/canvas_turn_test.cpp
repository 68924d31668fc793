/*
 * Checks that turning, mirroring or flipping a document moves its pixel layers, masks, selections
 * and pen strokes together, and that a turn refused for lack of memory leaves it as it was. The
 * fixture builds a canvas with marks placed so that a wrong direction shows. Capture flattens the
 * document into planes before and after a turn; the two are compared pixel by pixel through
 * MapPixel, or whole after turns that cancel out. Tests that need a fresh document for each round
 * call SetUp again themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "kind_images.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

// The sides differ, so a quarter turn that fails to exchange width and height shows up as a wrong
// size.
constexpr int kW = 200;
constexpr int kH = 100;

// Where canvas pixel (x, y) of a w x h canvas goes.
void MapPixel(int code, int w, int h, int x, int y, int& outX, int& outY)
{
    // Here w and h are the sizes before the turn. On 200 x 100, a right turn takes (0, 99) to (0,
    // 0) and (0, 0) to (99, 0). The - 1 is there because these are pixel indices, not positions on
    // the edges.
    switch (code) {
    case CDocument::kTurnRight:
        outX = h - 1 - y, outY = x;
        break;
    case CDocument::kTurnLeft:
        outX = y, outY = w - 1 - x;
        break;
    case CDocument::kTurnMirror:
        outX = w - 1 - x, outY = y;
        break;
    case CDocument::kTurnFlipVertical:
        outX = x, outY = h - 1 - y;
        break;
    default:
        // Code 4 ends up here, the half turn that reverses both axes: (0, 0) goes to (199, 99).
        outX = w - 1 - x, outY = h - 1 - y;
        break;
    }
}

template <class TTiles>
uint64_t Read(const TTiles& image, int x, int y)
{
    // Starting from 0 keeps the result defined if GetPixel writes nothing. Capture also asks for
    // canvas positions outside the small layer's 50 x 40 image.
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return uint64_t(v);
}

// Every canvas pixel of every layer's kind image and mask and of every selection, plane by plane.
struct TCanvasPixels {
    int w = 0, h = 0;
    std::vector<std::vector<uint64_t>> planes;

    // Planes are stored row by row: (3, 99) on a canvas 200 wide is element 99 * 200 + 3 = 19803.
    // The range is not checked, so x and y must lie inside w x h.
    uint64_t At(size_t plane, int x, int y) const { return planes[plane][size_t(y) * size_t(w) + size_t(x)]; }
};

// Planes follow the layer order, a layer's image before its mask, with the selections last. Two
// captures match up by plane index only while layers, masks and selections keep their number and
// order.
TCanvasPixels Capture(CDocument& doc)
{
    TCanvasPixels out;
    out.w = doc.GetWidth();
    out.h = doc.GetHeight();
    auto plane = [&](auto read) {
        std::vector<uint64_t> p(size_t(out.w) * size_t(out.h));
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                p[size_t(y) * size_t(out.w) + size_t(x)] = read(x, y);
        out.planes.push_back(std::move(p));
    };
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer& layer = *doc.GetLayer(i);
        if (layer.IsPixelLayer()) {
            WithKindImage(layer, [&](const auto& image) {
                // Subtracting the offset turns canvas into image coordinates: at offset -128,
                // canvas (0, 0) is image (128, 128). A turn may thus choose another origin for the
                // layer as long as the canvas shows the same pixels.
                plane([&](int x, int y) { return Read(image, x - layer.GetOffsetX(), y - layer.GetOffsetY()); });
            });
        }
        if (const CLayerMask* mask = layer.GetMask())
            plane([&](int x, int y) { return Read(mask->GetImage(), x - mask->GetOffsetX(), y - mask->GetOffsetY()); });
    }
    for (int j = 0; j < doc.GetSelectionCount(); ++j)
        plane([&](int x, int y) { return Read(doc.GetSelection(j)->GetMask(), x, y); });
    return out;
}

template <class TTiles>
void Mark(TTiles& image, int x, int y, uint64_t v)
{
    image.SetPixel(x, y, typename TTiles::Value(v));
}

// A 200 x 100 canvas: a layer of every pixel kind at (-128, -128) covering the canvas with a mask, a small
// 8-bit layer at (10, 20), a vector, a text and a pen layer, and a selection. Marks sit on corners and edges.
struct CanvasTurnTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override
    {
        // Tests call SetUp again in mid-run, so the reset has to clear the previous round's
        // layers; leftovers would change the number of planes.
        doc.Reset(kW, kH);
        int index = 0;
        const int kinds[] = {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp};
        const uint64_t values[] = {1, 0x80, 0x9000, 0xFF112233u, 0xFFFF111122223333ull};
        for (int k = 0; k < 5; ++k) {
            CLayer* layer = nullptr;
            switch (kinds[k]) {
            case kLayer1bpp:
                layer = doc.AddLayer1bpp(index, false);
                break;
            case kLayer8bpp:
                layer = doc.AddLayer8bpp(index, false, 0);
                break;
            case kLayer16bpp:
                layer = doc.AddLayer16bpp(index, false, 0);
                break;
            case kLayer32bpp:
                layer = doc.AddLayer32bpp(index, false, false);
                break;
            default:
                layer = doc.AddLayer64bpp(index, false, false);
                break;
            }
            ASSERT_NE(layer, nullptr);
            WithKindImage(*layer, [&](auto& image) {
                // This leaves a margin of 128 pixels on each side of the canvas, 456 x 356 in all,
                // once the offset of -128 is set below.
                ASSERT_TRUE(image.Resize(kW + 256, kH + 256));
                const uint64_t v = values[k];
                // The mark at (-5, 10) lies in the margin, which Capture does not read. Column 129
                // + k differs from layer to layer, and odd columns get v + 1, so the 8-bit corners
                // hold 0x80 at x = 0 but 0x81 at x = 199 and cannot pass for each other.
                for (const auto& p : {std::pair<int, int>{0, 0}, {kW - 1, 0}, {3, kH - 1}, {kW - 1, kH - 1},
                                      {129 + k, 57}, {-5, 10}})
                    Mark(image, p.first + 128, p.second + 128, v + uint64_t(p.first & 1));
            });
            layer->SetOffset(-128, -128);
            layer->SetSize(layer->GetWidth(), layer->GetHeight());
            // No layer is passed, so this counts on the layer just added being the current one.
            doc.AddCurrentMask();
            CLayerMask* mask = layer->GetMask();
            ASSERT_NE(mask, nullptr);
            Mark(mask->GetImage(), 7 + k, 90, 0xFFFF);
            Mark(mask->GetImage(), 199, 1, 0x1234);
        }
        CLayer* small = doc.AddLayer8bpp(index, false, 0);
        ASSERT_TRUE(small->GetTiles8().Resize(50, 40));
        Mark(small->GetTiles8(), 0, 0, 0x11);
        Mark(small->GetTiles8(), 49, 39, 0x22);
        // The layer covers only x 10 to 59 and y 20 to 59 of the canvas, so a turn has to enlarge
        // it to pass ExpectLayersCoverCanvas.
        small->SetOffset(10, 20);
        small->SetSize(50, 40);
        vector = doc.AddVectorLayer(index, false);
        text = doc.AddTextLayer(index, false);
        pen = doc.AddPenLayer(index, false);
        TPenStroke stroke = TPenStroke::FromPoints({TPointD(1.5, 2.0), TPointD(150.0, 99.0)}, 1.0);
        pen->GetPenStrokes().Strokes().push_back(stroke);
        CSelection* selection = doc.GetCurrentSelection();
        ASSERT_NE(selection, nullptr);
        for (int x = 190; x < 200; ++x)
            Mark(selection->GetMask(), x, 5, 255);
        Mark(selection->GetMask(), 0, 99, 77);
    }

    // Every layer of kinds 1-5 covers the canvas.
    void ExpectLayersCoverCanvas()
    {
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            const CLayer& layer = *doc.GetLayer(i);
            if (!layer.IsPixelLayer())
                continue;
            SCOPED_TRACE("layer " + std::to_string(i));
            EXPECT_LE(layer.GetOffsetX(), 0);
            EXPECT_LE(layer.GetOffsetY(), 0);
            EXPECT_GE(layer.GetOffsetX() + layer.GetWidth(), doc.GetWidth());
            EXPECT_GE(layer.GetOffsetY() + layer.GetHeight(), doc.GetHeight());
        }
    }

    // Each SetUp points these at the layers it has just added.
    CLayer* vector = nullptr;
    CLayer* text = nullptr;
    CLayer* pen = nullptr;
};

TEST_F(CanvasTurnTest, EveryTurnMovesEveryCanvasPixelOfLayersMasksAndSelections)
{
    const TCanvasPixels before = Capture(doc);
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        // Every code starts from a rebuilt document, so errors of one turn cannot carry over into
        // the next.
        SetUp();
        ASSERT_TRUE(doc.RotateCanvas(code, nullptr));
        const bool quarter = code <= 1;
        EXPECT_EQ(doc.GetWidth(), quarter ? kH : kW);
        EXPECT_EQ(doc.GetHeight(), quarter ? kW : kH);
        EXPECT_FALSE(doc.IsBusy());
        const TCanvasPixels after = Capture(doc);
        ASSERT_EQ(after.planes.size(), before.planes.size());
        int wrong = 0;
        for (size_t p = 0; p < before.planes.size(); ++p)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    int tx = 0, ty = 0;
                    MapPixel(code, kW, kH, x, y, tx, ty);
                    // The count rises only on a mismatch; the first four are reported singly and
                    // the rest only counted.
                    if (after.At(p, tx, ty) != before.At(p, x, y) && ++wrong < 5)
                        ADD_FAILURE() << "plane " << p << " at " << x << "," << y;
                }
        EXPECT_EQ(wrong, 0);
        ExpectLayersCoverCanvas();
        for (int j = 0; j < doc.GetSelectionCount(); ++j) {
            EXPECT_EQ(doc.GetSelection(j)->GetMask().Width(), doc.GetWidth());
            EXPECT_EQ(doc.GetSelection(j)->GetMask().Height(), doc.GetHeight());
        }
    }
}

TEST_F(CanvasTurnTest, SmallLayerGetsTurnedOffsetAndIsRefittedToTheTurnedCanvas)
{
    ASSERT_TRUE(doc.RotateCanvasRight(nullptr));
    const CLayer& small = *doc.GetLayer(5);
    ASSERT_EQ(small.GetKind(), kLayer8bpp);
    // (10, 20) -> canvas (100 - 1 - 20, 10); (59, 59) -> (100 - 1 - 59, 59).
    EXPECT_EQ(Read(small.GetTiles8(), 79 - small.GetOffsetX(), 10 - small.GetOffsetY()), 0x11u);
    EXPECT_EQ(Read(small.GetTiles8(), 40 - small.GetOffsetX(), 59 - small.GetOffsetY()), 0x22u);
    // Turned alone, the image would be 40 x 50 and end at x = 80 and y = 60, so these two checks
    // need the refit.
    EXPECT_GE(small.GetOffsetX() + small.GetWidth(), 100);
    EXPECT_GE(small.GetOffsetY() + small.GetHeight(), 200);
    EXPECT_EQ(small.GetNominalWidth(), small.GetWidth());
}

TEST_F(CanvasTurnTest, FourQuarterTurnsOrTwoHalfTurnsRestoreTheDocument)
{
    const TCanvasPixels before = Capture(doc);
    // Each row adds up to no change, for example 0, 4, 0 is a quarter, a half and a quarter turn.
    // The -1 entries are padding and are skipped.
    const int sequences[][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, -1, -1}, {3, 3, -1, -1}, {4, 4, -1, -1},
                                {0, 1, -1, -1}, {0, 4, 0, -1}};
    for (const auto& seq : sequences) {
        SetUp();
        for (int code : seq) {
            if (code >= 0) {
                ASSERT_TRUE(doc.RotateCanvas(code, nullptr));
            }
        }
        const TCanvasPixels after = Capture(doc);
        EXPECT_EQ(after.w, kW);
        EXPECT_EQ(after.h, kH);
        EXPECT_TRUE(after.planes == before.planes) << "sequence starting " << seq[0] << "," << seq[1];
        const std::vector<TPointD> expected = {TPointD(1.5, 2.0), TPointD(150.0, 99.0)};
        // Exact comparison works because coordinates such as 1.5 and 198.5 have no rounding error
        // in binary.
        EXPECT_EQ(pen->GetPenStrokes().Strokes()[0].Positions(), expected);
    }
}

TEST_F(CanvasTurnTest, OtherLayerKindsPenStrokesAndComicGuide)
{
    ASSERT_TRUE(vector->GetTiles32().Resize(kW, kH));
    ASSERT_TRUE(text->GetTiles32().Resize(kW, kH));
    Mark(text->GetTiles32(), 3, 4, 0xFF0000FFu);
    text->GetText().tofsx = 3;
    text->GetText().tofsy = 4;
    TComicGuide& guide = doc.GetComicGuide();
    guide.present = true;
    guide.innerWidth = 1, guide.innerHeight = 2, guide.outerWidth = 3, guide.outerHeight = 4;

    ASSERT_TRUE(doc.RotateCanvasLeft(nullptr));
    EXPECT_EQ(vector->GetTiles32().Width(), kH);
    EXPECT_EQ(vector->GetTiles32().Height(), kW);
    // The text stays as it was drawn.
    EXPECT_EQ(Read(text->GetTiles32(), 3, 4), 0xFF0000FFu);
    EXPECT_EQ(text->GetText().tofsx, 3);
    EXPECT_EQ(text->GetText().tofsy, 4);
    // (x, y) -> (y, W - x).
    const std::vector<TPointD> left = {TPointD(2.0, 198.5), TPointD(99.0, 50.0)};
    // Strokes use W - x without the - 1 of pixels, as their points are continuous positions: 200 -
    // 1.5 = 198.5.
    EXPECT_EQ(pen->GetPenStrokes().Strokes()[0].Positions(), left);
    EXPECT_EQ(guide.innerWidth, 2);
    EXPECT_EQ(guide.innerHeight, 1);
    EXPECT_EQ(guide.outerWidth, 4);
    EXPECT_EQ(guide.outerHeight, 3);

    // A spread keeps its sizes; so does a mirror.
    guide.spread = true;
    ASSERT_TRUE(doc.RotateCanvasRight(nullptr));
    // An exchange would have given 1 here, since the left turn made the inner size 2 x 1.
    EXPECT_EQ(guide.innerWidth, 2);
    guide.spread = false;
    ASSERT_TRUE(doc.MirrorCanvas(nullptr));
    EXPECT_EQ(guide.innerWidth, 2);
    EXPECT_EQ(vector->GetTiles32().Width(), kW);
}

TEST_F(CanvasTurnTest, UniformNonZeroTilesKeepTheirValue)
{
    CImageTile8& image = doc.GetLayer(1)->GetTiles8();
    image.FillUniform8(255);
    ASSERT_TRUE(doc.RotateCanvasRight(nullptr));
    const CLayer& layer = *doc.GetLayer(1);
    // The point (50, 130) exists only on the turned canvas of 100 x 200.
    for (const auto& p : {std::pair<int, int>{0, 0}, {99, 199}, {50, 130}})
        EXPECT_EQ(Read(layer.GetTiles8(), p.first - layer.GetOffsetX(), p.second - layer.GetOffsetY()), 255u);
}

TEST_F(CanvasTurnTest, RunningOutOfMemoryChangesNothing)
{
    const TCanvasPixels before = Capture(doc);
    std::vector<std::pair<int, int>> offsets;
    // Offsets are kept apart from the planes, because an image and its offset shifted together
    // would look the same to Capture.
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        offsets.emplace_back(doc.GetLayer(i)->GetOffsetX(), doc.GetLayer(i)->GetOffsetY());
    for (int code : {0, 2, 4}) {
        {
            SCOPED_TRACE("code " + std::to_string(code));
            // Clearing the flag first ensures that the check after the turn sees a failure raised
            // by this turn.
            SetOutOfMemory(false);
            FailTileAllocationsForTest(1);
            EXPECT_FALSE(doc.RotateCanvas(code, nullptr));
            // The forced failure is switched off before anything else runs, since it is set
            // outside the document and would outlast this round.
            FailTileAllocationsForTest(0);
            EXPECT_TRUE(IsOutOfMemory());
            SetOutOfMemory(false);
            // The refused turn must also give up the busy state. There is no SetUp between codes,
            // so the next one runs on this same document.
            EXPECT_FALSE(doc.IsBusy());
            EXPECT_EQ(doc.GetWidth(), kW);
            EXPECT_EQ(doc.GetHeight(), kH);
            EXPECT_TRUE(Capture(doc).planes == before.planes);
            for (int i = 0; i < doc.GetLayerCount(); ++i) {
                EXPECT_EQ(doc.GetLayer(i)->GetOffsetX(), offsets[size_t(i)].first);
                EXPECT_EQ(doc.GetLayer(i)->GetOffsetY(), offsets[size_t(i)].second);
            }
        }
    }
}

}  // namespace
