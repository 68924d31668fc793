/*
 * Runs the edit commands of the tool controller on small documents and checks the pixels, the undo
 * records and the clipboard they leave. A test builds its layers, fills them with a pattern that
 * can be computed again for a given pixel, usually sets a selection and calls one command. Copied
 * pixels go to an in-memory clipboard and are read back into images held by the fixture, while
 * their origin and source document are kept in the document's view options. The last test puts the
 * commands through an undo and redo round trip.
 */
#include <gtest/gtest.h>

#include "canvas/base/view_options.h"
#include "canvas/rasterize_settings.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "core/util/system_clipboard.h"
#include "render/compositor.h"
#include "tools/base/selection.h"

namespace {

// Replaces the system clipboard with a member of the fixture. The output images are members too
// and keep their last content, so a test checks the result of ReadClipboard before looking at
// them.
struct CanvasEditTest : CanvasFixture {
    CMemoryClipboard clipboard;
    koru::CImageTile32 out32;
    koru::CImageTile8 out8;
    koru::CImageTile1 out1;
    // Says which image ReadClipboard filled: 32 for out32, 8 for out8 and 1 for out1.
    int depth = 0;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        SetSystemClipboard(&clipboard);
    }
    // The global pointer must be cleared before the clipboard member is destroyed, or it would
    // dangle after the test.
    void TearDown() override { SetSystemClipboard(nullptr); }

    // The step that undo would take back next. It needs at least one recorded step, since position
    // 0 would give index -1.
    const TUndoRecord& Newest() const { return undo.UndoSide(undo.GetPosition() - 1); }
    bool ReadClipboard() { return GetClipboardImage(out32, out8, out1, depth); }
    void Origin(int& x, int& y) const { doc.GetViewOptions()->GetClipboardOrigin(&doc, x, y); }
    static uint32_t At(const koru::CImageTile32& image, int x, int y)
    {
        // Starts at 0, so a read that writes nothing counts as an empty pixel.
        uint32_t v = 0;
        image.GetPixel(&v, x, y);
        return v;
    }
};

// ---- Copy ----

TEST_F(CanvasEditTest, CopyWithASelectionTakesItsContentRectangleAndOrigin)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1);
    FillSelection(TRect(100, 50, 20, 10), 255);
    doc.SetDpi(350);
    controller.Copy();
    ASSERT_TRUE(ReadClipboard());
    ASSERT_EQ(depth, 32);
    EXPECT_EQ(out32.Width(), 20);
    EXPECT_EQ(out32.Height(), 10);
    EXPECT_EQ(At(out32, 0, 0), uint32_t(PatternValue(kLayer32bpp, 100, 50, 1)));
    // The last copied pixel: 100 + 19 and 50 + 9 give (119, 59) on the canvas.
    EXPECT_EQ(At(out32, 19, 9), uint32_t(PatternValue(kLayer32bpp, 119, 59, 1)));
    int x = -1, y = -1;
    Origin(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(doc.GetViewOptions()->GetClipboardDpi(), 350);
    // Copying changes no pixels and must not record a step.
    EXPECT_EQ(undo.GetStepCount(), 0);

    // Pasted back into the same document it lands where it came from; elsewhere at (0, 0).
    EXPECT_EQ(controller.PasteFromSystemClipboard(), CToolController::kRefreshPaste);
    EXPECT_EQ(Newest().caption, "Paste (32bpp)");
    EXPECT_EQ(At(doc.GetCurrentLayer()->GetTiles32(), 100, 50), uint32_t(PatternValue(kLayer32bpp, 100, 50, 1)));
    // The column just left of the paste stays empty, which shows that the pixels landed exactly at
    // 100.
    EXPECT_EQ(At(doc.GetCurrentLayer()->GetTiles32(), 99, 50), 0u);
}

TEST_F(CanvasEditTest, CopyKeepsOnlyWhatLiesUnderASoftSelection)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF204060u);
    FillSelection(TRect(10, 10, 4, 4), 255);
    // Adjoins the full selection, so the two together span columns 10 to 17 and the copy is 8
    // wide. Pixel 5 of the copy is canvas column 15, in the half-selected part, where alpha 255
    // becomes 255 * 128 / 255 = 128.
    FillSelection(TRect(14, 10, 4, 4), 128);
    controller.Copy();
    ASSERT_TRUE(ReadClipboard());
    ASSERT_EQ(out32.Width(), 8);
    EXPECT_EQ(At(out32, 0, 0), 0xFF204060u);
    EXPECT_EQ(At(out32, 5, 0) >> 24, 128u);
}

TEST_F(CanvasEditTest, CopyOfALayerLeftOfTheCanvasStartsAtItsContent)
{
    Build({{kLayer32bpp}}, 0);
    CLayer* layer = Layer(0);
    layer->SetOffset(-10, -5);
    FillValue(*layer, 0xFF0000FFu, TRect(30, 20, 5, 5));
    controller.Copy();
    ASSERT_TRUE(ReadClipboard());
    EXPECT_EQ(At(out32, 0, 0), 0xFF0000FFu);
    // Without a selection the copy starts at the first content, here (30, 20) in the layer, but
    // runs to the far edge of the layer's tiles rather than stopping after the 5 filled pixels.
    EXPECT_EQ(out32.Width(), layer->GetTiles32().Width() - 30);
    EXPECT_EQ(out32.Height(), layer->GetTiles32().Height() - 20);
    int x = -1, y = -1;
    Origin(x, y);
    // The origin is expected at (0, 0), not at the content's place on the canvas, which would be
    // (30 - 10, 20 - 5) = (20, 15).
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(CanvasEditTest, CopyGivesEachKindItsClipboardDepth)
{
    struct Case {
        int kind;
        int depth;
    };
    for (const Case c : {Case{kLayer8bpp, 8}, Case{kLayer1bpp, 1}}) {
        Build({{c.kind}}, 0);
        FillPattern(*Layer(0), 2);
        FillSelection(TRect(3, 4, 40, 30), 255);
        // Without this, the image of the previous kind could satisfy the read if the copy put
        // nothing there.
        clipboard.Clear();
        controller.Copy();
        ASSERT_TRUE(ReadClipboard());
        EXPECT_EQ(depth, c.depth);
        // The selection starts at (3, 4), so pixel (2, 2) of the copy is (5, 6) in the layer.
        uint8_t v = 0, expect = uint8_t(PatternValue(c.kind, 5, 6, 2));
        if (c.kind == kLayer8bpp) {
            ASSERT_EQ(out8.Width(), 40);
            out8.GetPixel(&v, 2, 2);
        } else {
            ASSERT_EQ(out1.Width(), 40);
            out1.GetPixel(&v, 2, 2);
        }
        EXPECT_EQ(v, expect);
    }
}

TEST_F(CanvasEditTest, CopyOfAnEditedMaskGoesAsGrey)
{
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    // Makes the mask the target of the edit commands, so Copy takes the mask instead of the
    // layer's colours.
    Layer(0)->Props().maskTarget = 1;
    Layer(0)->GetMask()->GetImage().SetPixel(7, 8, 0xAB00);
    controller.Copy();
    ASSERT_TRUE(ReadClipboard());
    ASSERT_EQ(depth, 8);
    uint8_t v = 0;
    out8.GetPixel(&v, 7, 8);
    // The mask holds 16 bits per pixel and the clipboard 8; the high byte is kept, so 0xAB00
    // arrives as 0xAB.
    EXPECT_EQ(v, 0xAB);
}

TEST_F(CanvasEditTest, CopyOfSeveralLayersLeavesSixtyFourBitLayersOut)
{
    Build({{kLayer32bpp}, {kLayer64bpp}}, 1);
    FillValue(*Layer(0), 0xFF112233u, TRect(0, 0, 10, 10));
    // Fills the whole 64-bit layer, so if it took part in the copy it would show at (50, 50),
    // where the other layer is empty.
    FillValue(*Layer(1), 0xFFFF0000FFFF0000ull);
    doc.GetLayers().SetSelected(0, true);
    doc.GetLayers().SetSelected(1, true);
    controller.Copy();
    ASSERT_TRUE(ReadClipboard());
    ASSERT_EQ(depth, 32);
    EXPECT_EQ(out32.Width(), kWidth);
    EXPECT_EQ(At(out32, 5, 5), 0xFF112233u);
    EXPECT_EQ(At(out32, 50, 50), 0u);
}

TEST_F(CanvasEditTest, CopyOfAKindWithoutPixelsLeavesTheClipboardAlone)
{
    Build({{kLayer32bpp}, {kLayerPen}}, 1);
    // Known values with this document as their source, so a copy that touched the origin before
    // refusing the layer would be noticed.
    doc.GetViewOptions()->SetClipboardOrigin(7, 9);
    doc.GetViewOptions()->SetClipboardSource(&doc);
    controller.Copy();
    EXPECT_FALSE(ReadClipboard());
    int x = 0, y = 0;
    Origin(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(CanvasEditTest, CopyMergedTakesTheCompositeUnderTheSelection)
{
    Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF0000FFu);
    // Covers columns 0 to 59 only. The selection starts at 50, so copied column 0 shows this layer
    // and copied column 15, canvas column 65, shows the one below.
    FillValue(*Layer(1), 0xFFFF0000u, TRect(0, 0, 60, 300));
    FillSelection(TRect(50, 40, 20, 5), 255);
    controller.CopyMerged();
    ASSERT_TRUE(ReadClipboard());
    ASSERT_EQ(out32.Width(), 20);
    EXPECT_EQ(At(out32, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(out32, 15, 0), 0xFF0000FFu);
    int x = 0, y = 0;
    Origin(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 40);
}

// ---- Cut ----

TEST_F(CanvasEditTest, CutMovesTheSelectedPixelsToTheClipboard)
{
    // A layer kind and the kind of pixel record its cut should leave.
    struct Case {
        int kind;
        int undoKind;
    };
    for (const Case c : {Case{kLayer32bpp, kUndoPixels32}, Case{kLayer64bpp, kUndoPixels64},
                         Case{kLayer8bpp, kUndoPixels8}, Case{kLayer1bpp, kUndoPixels1}}) {
        SCOPED_TRACE(c.kind);
        Build({{c.kind}}, 0);
        FillPattern(*Layer(0), 5);
        FillSelection(TRect(20, 30, 16, 8), 255);
        clipboard.Clear();
        ASSERT_EQ(controller.Cut(), CToolController::kRefreshCut);
        EXPECT_EQ(Newest().kind, c.undoKind);
        EXPECT_EQ(Newest().caption, "Cut");
        ASSERT_TRUE(ReadClipboard());
        // A 64-bit layer goes to the clipboard as 32-bit; the other kinds keep their depth.
        EXPECT_EQ(depth, c.kind == kLayer8bpp ? 8 : c.kind == kLayer1bpp ? 1 : 32);
        int x = 0, y = 0;
        Origin(x, y);
        EXPECT_EQ(x, 20);
        EXPECT_EQ(y, 30);
        // Erased inside, kept outside.
        const CLayer& layer = *Layer(0);
        // Reads a pixel of whichever kind the case uses and widens it to 64 bits, so the checks
        // below can be shared.
        const auto pixel = [&](int px, int py) -> uint64_t {
            switch (c.kind) {
            case kLayer64bpp: {
                uint64_t v = 0;
                layer.GetTiles64().GetPixel(&v, px, py);
                return v;
            }
            case kLayer8bpp:
            case kLayer1bpp: {
                uint8_t v = 0;
                c.kind == kLayer8bpp ? layer.GetTiles8().GetPixel(&v, px, py) : layer.GetTiles1().GetPixel(&v, px, py);
                return v;
            }
            default:
                return At(layer.GetTiles32(), px, py);
            }
        };
        // For the colour kinds only the alpha is looked at, in the top 16 bits of a 64-bit pixel
        // and the top 8 of a 32-bit one. The 8-bit and 1-bit kinds have to be 0 as a whole.
        EXPECT_EQ(pixel(25, 33) >> (c.kind == kLayer64bpp ? 48 : c.kind == kLayer32bpp ? 24 : 0), 0u);
        // The selection covers columns 20 to 35, so 19 and 36 are the nearest pixels that must
        // survive.
        EXPECT_EQ(pixel(19, 33), PatternValue(c.kind, 19, 33, 5));
        EXPECT_EQ(pixel(36, 33), PatternValue(c.kind, 36, 33, 5));
    }
}

TEST_F(CanvasEditTest, CutWithoutSelectionDoesNothing)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 6);
    EXPECT_EQ(controller.Cut(), 0);
    EXPECT_EQ(undo.GetStepCount(), 0);
    EXPECT_FALSE(ReadClipboard());
    // A cut with nothing selected must give up before it registers a clipboard source, or a later
    // paste would trust an origin that belongs to no copied image.
    EXPECT_EQ(doc.GetViewOptions()->GetClipboardSource(), nullptr);
}

TEST_F(CanvasEditTest, CutOfAKindThatCannotBeCutChangesNothing)
{
    Build({{kLayer16bpp}}, 0);
    FillPattern(*Layer(0), 7);
    FillSelection(TRect(0, 0, 10, 10), 255);
    EXPECT_EQ(controller.Cut(), 0);
    EXPECT_EQ(undo.GetStepCount(), 0);
    // A 16-bit layer is refused before the clipboard's source is set, even though there is a
    // selection.
    EXPECT_EQ(doc.GetViewOptions()->GetClipboardSource(), nullptr);
    uint16_t v = 0;
    Layer(0)->GetTiles16().GetPixel(&v, 5, 5);
    EXPECT_EQ(v, uint16_t(PatternValue(kLayer16bpp, 5, 5, 7)));
}

TEST_F(CanvasEditTest, CutFromTheMaskWhenTheMaskIsEdited)
{
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    FillPattern(*Layer(0), 8);
    FillMaskPattern(*Layer(0), 9);
    Layer(0)->Props().maskTarget = 1;
    FillSelection(TRect(10, 10, 5, 5), 255);
    ASSERT_EQ(controller.Cut(), CToolController::kRefreshCut);
    EXPECT_EQ(Newest().kind, kUndoMaskPixels);
    // Starts at 1, so the 0 expected below has to come from the mask itself.
    uint16_t m = 1;
    Layer(0)->GetMask()->GetImage().GetPixel(&m, 12, 12);
    EXPECT_EQ(m, 0);
    // The layer's own pixels under the selection stay, because only the mask was the target.
    EXPECT_EQ(At(Layer(0)->GetTiles32(), 12, 12), uint32_t(PatternValue(kLayer32bpp, 12, 12, 8)));
    ASSERT_TRUE(ReadClipboard());
    EXPECT_EQ(depth, 8);
}

TEST_F(CanvasEditTest, WholeCutWithoutSelectionTakesTheWholeLayer)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 10);
    ASSERT_EQ(controller.CutSelection(true), CToolController::kRefreshCut);
    // The whole layer is emptied, so the step is a layer record and not the pixel record that a
    // cut with a selection leaves.
    EXPECT_EQ(Newest().kind, kUndoLayer);
    EXPECT_FALSE(Layer(0)->HasPixels());
    ASSERT_TRUE(ReadClipboard());
    EXPECT_EQ(At(out32, 3, 3), uint32_t(PatternValue(kLayer32bpp, 3, 3, 10)));
}

// ---- Resolution, turns, trimming, rasterize ----

TEST_F(CanvasEditTest, ChangeResolutionResamplesAndSetsTheDpi)
{
    Build({{kLayer32bpp}}, 0);
    // Both times start at -1, so the checks for 0 or more show that the command wrote them.
    int64_t pushTime = -1, changeTime = -1;
    controller.ChangeResolution(150, 100, 0, pushTime, changeTime, nullptr);
    EXPECT_EQ(doc.GetWidth(), 150);
    EXPECT_EQ(doc.GetHeight(), 100);
    // The resolution was passed as 0, which ends as 600.
    EXPECT_EQ(doc.GetDpi(), 600);
    EXPECT_EQ(Newest().kind, kUndoDocument);
    EXPECT_EQ(Newest().caption, "Resolution");
    EXPECT_GE(pushTime, 0);
    EXPECT_GE(changeTime, 0);
}

TEST_F(CanvasEditTest, RotateCanvasRecordsTheCodeAndItsCaption)
{
    const char* const captions[] = {"Rotate (Right)", "Rotate (Left)", "Rotate (180deg)", "Rotate (Mirror)",
                                    "Rotate (Upside Down)"};
    for (int code = 0; code < 5; ++code) {
        Build({{kLayer32bpp}}, 0);
        controller.RotateCanvas(code, nullptr);
        EXPECT_EQ(Newest().kind, kUndoCanvasRotate);
        EXPECT_EQ(Newest().caption, captions[code]);
        // Codes 0 and 1 are quarter turns and swap width and height; the half turn and the two
        // mirrorings keep the size.
        EXPECT_EQ(doc.GetWidth(), code < 2 ? kHeight : kWidth);
    }
    const int steps = undo.GetStepCount();
    // One past the last code: nothing is recorded.
    controller.RotateCanvas(5, nullptr);
    EXPECT_EQ(undo.GetStepCount(), steps);
}

TEST_F(CanvasEditTest, TrimCutsTheCanvasToTheSelection)
{
    // The same trim with the selection in two states; afterwards its mask still has content only
    // in state 3.
    for (int state : {1, 3}) {
        Build({{kLayer32bpp}}, 0);
        FillSelection(TRect(30, 40, 50, 20), 255, state);
        controller.Trim(true, nullptr);
        EXPECT_EQ(doc.GetWidth(), 50);
        EXPECT_EQ(doc.GetHeight(), 20);
        EXPECT_EQ(Newest().caption, "Trimming");
        EXPECT_EQ(HasTileContent(doc.GetCurrentSelection()->GetMask()), state == 3);
        EXPECT_FALSE(controller.IsBusy());
    }
}

TEST_F(CanvasEditTest, RasterizeToTomboAddsTwoCentimetresAroundTheCanvas)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF000000u);
    doc.SetDpi(600);
    TRasterizeSettings settings;
    settings.area = TRasterizeSettings::kAreaTombo;
    controller.Rasterize(settings);
    // At 600 dpi two centimetres are 2 / 2.54 * 600 = 472.4 pixels, taken as 472 on each side, so
    // both dimensions grow by 944.
    EXPECT_EQ(settings.image32.Width(), kWidth + 944);
    EXPECT_EQ(settings.image32.Height(), kHeight + 944);
    // The canvas's first pixel moves to (472, 472), and the column before it is still margin.
    EXPECT_EQ(At(settings.image32, 472, 472), 0xFF000000u);
    EXPECT_EQ(At(settings.image32, 471, 472), 0u);
    // With a guide of the canvas's size the crop marks land around the page: the top centre mark covers
    // columns 622 and 623 above the bleed edge.
    TComicGuide& guide = doc.GetComicGuide();
    guide.outerWidth = kWidth;
    guide.outerHeight = kHeight;
    guide.outerWidthUnit = guide.outerHeightUnit = TComicGuide::kUnitPixels;
    guide.nuritashi = 0.3;
    controller.Rasterize(settings);
    EXPECT_EQ(At(settings.image32, 622, 300), 0xFF000000u);
    EXPECT_EQ(At(settings.image32, 623, 300), 0xFF000000u);
    // The column beside the mark is empty, which fixes the mark's left edge at 622. Row 300 lies
    // above the page, which starts at row 472.
    EXPECT_EQ(At(settings.image32, 621, 300), 0u);
    EXPECT_EQ(At(settings.image32, 471, 472), 0u);

    settings.depth = TRasterizeSettings::kDepth8;
    settings.area = TRasterizeSettings::kAreaCanvas;
    controller.Rasterize(settings);
    EXPECT_EQ(settings.image8.Width(), kWidth);
    // The settings object is used again, so the 32-bit image from the earlier runs must be emptied
    // when the result goes to the 8-bit one.
    EXPECT_FALSE(HasTileContent(settings.image32));
}

TEST_F(CanvasEditTest, RasterizeToTheOuterFrameReadsTheGuidesUnits)
{
    Build({{kLayer32bpp}}, 0, 100, 100);
    doc.SetDpi(100);
    // The two sides carry separate units: the width is 3 inches at 100 dpi, or 300 pixels, while
    // the height of 50 is taken as pixels directly.
    TComicGuide& guide = doc.GetComicGuide();
    guide.outerWidth = 3.0;  // inches: 300 pixels
    guide.outerWidthUnit = TComicGuide::kUnitInch;
    guide.outerHeight = 50.0;  // pixels
    guide.outerHeightUnit = TComicGuide::kUnitPixels;
    TRasterizeSettings settings;
    settings.area = TRasterizeSettings::kAreaOuterFrame;
    controller.Rasterize(settings);
    EXPECT_EQ(settings.image32.Width(), 300);
    EXPECT_EQ(settings.image32.Height(), 50);
}

TEST_F(CanvasEditTest, CopyCanvasSettingsHidesTheGuide)
{
    Build({{kLayer32bpp}}, 0);
    doc.SetDpi(300);
    // Shown in the source, so a hidden guide in the target cannot simply be a copied flag.
    doc.GetComicGuide().visible = true;
    doc.GetComicGuide().outerWidth = 21.0;
    // Declared before the document that is built on it, so it is destroyed after it.
    TDocumentContext otherContext;
    CDocument other{otherContext};
    controller.CopyCanvasSettingsTo(&other);
    EXPECT_EQ(other.GetDpi(), 300);
    EXPECT_EQ(other.GetComicGuide().outerWidth, 21.0);
    EXPECT_FALSE(other.GetComicGuide().visible);
}

// ---- Undo and redo ----

TEST_F(CanvasEditTest, EveryCommandUndoesAndRedoesByteForByte)
{
    struct Case {
        const char* name;
        int kind;
        // Passed on to Build for the upper layer and read again by the loop: "M" gives the layer a
        // mask, which then becomes the edit target, and "-" leaves the selection out.
        const char* flags;
        std::function<void(CanvasEditTest&)> command;
    };
    // Shared by the cut rows. A failed ASSERT returns only from this lambda, so the round trip
    // goes on after it.
    const auto cut = [](CanvasEditTest& t) { ASSERT_EQ(t.controller.Cut(), CToolController::kRefreshCut); };
    const Case cases[] = {
        {"resolution", kLayer32bpp, "",
         [](CanvasEditTest& t) {
             int64_t a, b;
             t.controller.ChangeResolution(170, 90, 350, a, b, nullptr);
         }},
        {"trimming", kLayer8bpp, "", [](CanvasEditTest& t) { t.controller.Trim(true, nullptr); }},
        {"rotate right", kLayer32bpp, "", [](CanvasEditTest& t) { t.controller.RotateCanvas(0, nullptr); }},
        {"cut 32-bit", kLayer32bpp, "", cut},
        {"cut 64-bit", kLayer64bpp, "", cut},
        {"cut 8-bit", kLayer8bpp, "", cut},
        {"cut 1-bit", kLayer1bpp, "", cut},
        {"cut mask", kLayer32bpp, "M", cut},
        {"whole cut", kLayer8bpp, "-", [](CanvasEditTest& t) { t.controller.CutSelection(true); }},
        {"paste from the clipboard", kLayer32bpp, "",
         [](CanvasEditTest& t) {
             // The copy belongs to the command but records no step, so the paste is the only
             // change to be undone.
             t.controller.Copy();
             ASSERT_EQ(t.controller.PasteFromSystemClipboard(), CToolController::kRefreshPaste);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of the previous row refer to a document state that the next Build replaces.
        undo.Clear();
        // The commands act on layer 1; layer 0 lies below it with its own pattern, so a change
        // that reaches the wrong layer is caught as well.
        Build({{kLayer32bpp}, {c.kind, 0, -1, c.flags}}, 1);
        FillPattern(*Layer(0), 1);
        FillPattern(*Layer(1), 2);
        if (Layer(1)->HasMask()) {
            FillMaskPattern(*Layer(1), 3);
            Layer(1)->Props().maskTarget = 1;
        }
        if (std::string(c.flags) != "-") {  // "-": no selection
            FillSelection(TRect(100, 50, 70, 60), 255);
            // A partly selected patch inside the full selection, so the soft edges of a cut or
            // paste are also restored exactly.
            FillSelection(TRect(120, 60, 10, 10), 100);
        }
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.command(*this); });
    }
}

}  // namespace
