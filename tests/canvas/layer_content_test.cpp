// Clear, fill, border fill, mask apply and removal, and conversions of the tool controller.

#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "doc_compare.h"

namespace {

struct LayerContentTest : CanvasFixture {
    // The newest applied step sits just below the position, so at least one step must have been
    // recorded before this is called.
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }

    // The kind's pixel at (x, y) of layer i, widened.
    uint64_t Pixel(int i, int x, int y) const
    {
        // Coordinates are the layer's own pixels, so a test on an offset layer has to subtract the
        // offset first. Each kind is read into a variable of its own pixel width, because GetPixel
        // gets only an untyped-looking address. Every kind without a case of its own is read from
        // the 32-bit tiles.
        CLayer& layer = *Layer(i);
        switch (layer.GetKind()) {
        case kLayer1bpp: { uint8_t v = 0; layer.GetTiles1().GetPixel(&v, x, y); return v; }
        case kLayer8bpp: { uint8_t v = 0; layer.GetTiles8().GetPixel(&v, x, y); return v; }
        case kLayer16bpp: { uint16_t v = 0; layer.GetTiles16().GetPixel(&v, x, y); return v; }
        case kLayer64bpp: { uint64_t v = 0; layer.GetTiles64().GetPixel(&v, x, y); return v; }
        default: { uint32_t v = 0; layer.GetTiles32().GetPixel(&v, x, y); return v; }
        }
    }
    // Takes the mask's own pixels, not the canvas or the layer. The layer must have a mask, as the
    // pointer is used unchecked.
    uint16_t MaskPixel(int i, int x, int y) const
    {
        uint16_t v = 0;
        Layer(i)->GetMask()->GetImage().GetPixel(&v, x, y);
        return v;
    }
};

// The undo kind of a rectangle step per layer kind.
struct TKindCase {
    int kind;
    int undoKind;
    uint64_t full;  // a value FillValue writes everywhere
};
// Each kind keeps its pixels in a different tile image and is recorded under its own undo kind, so
// tests that loop over this table cover all four storage paths.
const TKindCase kKinds[] = {
    {kLayer64bpp, 8, 0xFFFF123456789ABCull},
    {kLayer32bpp, 4, 0xFF336699u},
    {kLayer8bpp, 5, 200},
    {kLayer1bpp, 6, 1},
};

TEST_F(LayerContentTest, ClearSelectedErasesAtTheSelectionsCanvasPlaceOnAnOffsetLayer)
{
    for (const TKindCase& c : kKinds) {
        SCOPED_TRACE(c.kind);
        Build({{c.kind}}, 0);
        FillValue(*Layer(0), c.full);
        // From here on layer pixel = canvas pixel - (10, 20), for the erased area as well as for
        // the recorded rectangle.
        Layer(0)->SetOffset(10, 20);
        FillSelection(TRect(50, 60, 40, 30), 255);
        const int steps = undo.GetStepCount();
        // ClearSelected and FillSelected return 545 when they did their work; the refusal test
        // below gets 0 from FillSelected.
        EXPECT_EQ(controller.ClearSelected(), 545);
        ASSERT_EQ(undo.GetStepCount(), steps + 1);
        EXPECT_EQ(Last().kind, c.undoKind);
        EXPECT_EQ(Last().caption, "Clear (Selected)");
        EXPECT_EQ(Last().index, 0);
        // The selection's used tiles (0, 0, 128, 128) in layer pixels.
        EXPECT_EQ(Last().rect.x, -10);
        // The selection covers canvas 50 to 89 by 60 to 89, all within the first 128-pixel tile,
        // which starts at 0. Subtracting the offset gives 0 - 10 and 0 - 20.
        EXPECT_EQ(Last().rect.y, -20);
        // Canvas (50, 60) is layer (40, 40); canvas (89, 89) is layer (79, 69).
        EXPECT_EQ(Pixel(0, 40, 40), 0u);
        EXPECT_EQ(Pixel(0, 79, 69), 0u);
        // One pixel beyond the selection on the left, right and bottom; a wrong sign or a missed
        // offset would erase these or spare the corners above.
        EXPECT_EQ(Pixel(0, 39, 40), c.full);
        EXPECT_EQ(Pixel(0, 80, 69), c.full);
        EXPECT_EQ(Pixel(0, 79, 70), c.full);
    }
}

TEST_F(LayerContentTest, ClearSelectedWithoutSelectionRecordsOnlyTheUsedTiles)
{
    for (const TKindCase& c : kKinds) {
        SCOPED_TRACE(c.kind);
        Build({{c.kind}}, 0);
        // The patch starts at x = 130, so it lies in the second tile across (128 to 255) and the
        // first one down. The step has to record just that tile, not the canvas.
        FillValue(*Layer(0), c.full, TRect(130, 10, 5, 5));
        EXPECT_EQ(controller.ClearSelected(), 545);
        EXPECT_EQ(Last().kind, c.undoKind);
        EXPECT_EQ(Last().rect, TRect(128, 0, 128, 128));
        // Asking all four images lets one check serve every kind.
        EXPECT_FALSE(HasTileContent(Layer(0)->GetTiles64()) || HasTileContent(Layer(0)->GetTiles32()) ||
                     HasTileContent(Layer(0)->GetTiles8()) || HasTileContent(Layer(0)->GetTiles1()));
    }
}

TEST_F(LayerContentTest, ClearOnTheMaskIsPlacedByTheMasksOwnOffset)
{
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    FillValue(*Layer(0), 0xFF112233u);
    CLayerMask* mask = Layer(0)->GetMask();
    // Sends the clear to the mask; without it the layer's pixels would be erased.
    Layer(0)->SetMaskEditTarget(1);
    ASSERT_TRUE(Layer(0)->IsEditingMask());
    FillMaskPattern(*Layer(0), 1);
    // Has to follow the pattern, or the checks for 40000 below would meet pattern values. The
    // value lies well inside the 16-bit range, so a clear shows as a lower number.
    mask->GetImage().FillUniform16(40000);
    mask->SetOffset(-5, 7);
    FillSelection(TRect(20, 20, 10, 10), 255);
    EXPECT_EQ(controller.ClearSelected(), 545);
    EXPECT_EQ(Last().kind, 9);
    // The tile origin in mask pixels: 0 - (-5) = 5 and 0 - 7 = -7. The layer's own offset has no
    // part in it.
    EXPECT_EQ(Last().rect.x, 5);
    EXPECT_EQ(Last().rect.y, -7);
    // Canvas (20, 20) is mask (25, 13).
    EXPECT_LT(MaskPixel(0, 25, 13), 40000);
    // The last selected canvas pixel is (29, 29), which is mask (34, 22).
    EXPECT_LT(MaskPixel(0, 34, 22), 40000);
    EXPECT_EQ(MaskPixel(0, 24, 13), 40000);
    EXPECT_EQ(MaskPixel(0, 25, 12), 40000);
    EXPECT_EQ(Pixel(0, 25, 13), 0xFF112233u);  // the pixels stay
}

TEST_F(LayerContentTest, ClearSeveralLayers)
{
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}}, 1);
    // With more than one layer selected, ClearLayer records all of them in one step, so a single
    // undo brings back the whole group.
    doc.SelectLayers({0, 1});
    for (int i = 0; i < 3; ++i)
        FillValue(*Layer(i), i == 1 ? 90 : 0xFF00FF00u);
    FillSelection(TRect(10, 10, 20, 20), 255);
    // ClearLayer returns 0 here although it cleared, so its result can't tell success from
    // refusal; the undo record and the pixels have to.
    EXPECT_EQ(controller.ClearLayer(), 0);
    EXPECT_EQ(Last().kind, 15);
    EXPECT_EQ(Last().caption, "Clear (Many R)");
    EXPECT_EQ(Pixel(0, 15, 15), 0u);
    EXPECT_EQ(Pixel(1, 15, 15), 0u);
    EXPECT_EQ(Pixel(2, 15, 15), 0xFF00FF00u);  // not selected
    // The selection spans x = 10 to 29, so 30 is the first column past it and 9 the last before
    // it.
    EXPECT_EQ(Pixel(0, 30, 15), 0xFF00FF00u);  // outside the selection
    EXPECT_EQ(Pixel(1, 9, 15), 90u);

    doc.GetCurrentSelection()->Clear();
    EXPECT_EQ(controller.ClearLayer(), 0);
    // Without a selection the same command records kind 14 and clears whole layers; with one it
    // was kind 15 and a rectangle.
    EXPECT_EQ(Last().kind, 14);
    EXPECT_EQ(Last().caption, "Clear (Many)");
    EXPECT_FALSE(HasTileContent(Layer(0)->GetTiles32()));
    EXPECT_FALSE(HasTileContent(Layer(1)->GetTiles8()));
    EXPECT_TRUE(HasTileContent(Layer(2)->GetTiles32()));
}

TEST_F(LayerContentTest, ClearThroughTakesTheLayersWithPixelsInTheSelection)
{
    Build({{kLayer32bpp}, {kLayer32bpp}, {kLayer32bpp, 0, -1, "h"}, {kLayer32bpp}}, 0);
    // All 25 pixels lie inside the selection, so clearing it leaves this layer with no content at
    // all, which is what the check below asks for.
    FillValue(*Layer(0), 0xFF0000FFu, TRect(10, 10, 5, 5));
    FillValue(*Layer(1), 0xFF0000FFu, TRect(200, 150, 5, 5));  // another tile
    FillValue(*Layer(2), 0xFF0000FFu, TRect(10, 10, 5, 5));    // hidden
    FillSelection(TRect(0, 0, 50, 50), 255);
    controller.ClearLayerThrough();
    EXPECT_EQ(Last().caption, "Clear (Many R)");
    EXPECT_FALSE(HasTileContent(Layer(0)->GetTiles32()));
    // Visible, but its pixels start at (200, 150), far from the selection, so it is left out.
    EXPECT_TRUE(HasTileContent(Layer(1)->GetTiles32()));
    EXPECT_TRUE(HasTileContent(Layer(2)->GetTiles32()));

    // Empty selection: no step.
    doc.GetCurrentSelection()->Clear();
    // Layer 1 still has pixels here, so the missing step is due to the empty selection and not to
    // a lack of something to clear.
    const int steps = undo.GetStepCount();
    EXPECT_EQ(controller.ClearLayerThrough(), 0);
    EXPECT_EQ(undo.GetStepCount(), steps);
}

// A refusal must leave no undo step and no change in the document. Each row gives one reason on
// its own: a layer flag, or the move tool having the mouse down.
TEST_F(LayerContentTest, ClearAndFillRefusals)
{
    struct TRefusal {
        const char* flags;
        bool mouseDown;
    };
    const TRefusal cases[] = {{"h", false}, {"l", false}, {"", true}};
    for (const TRefusal& r : cases) {
        SCOPED_TRACE(r.flags);
        Build({{kLayer32bpp, 0, -1, r.flags}}, 0);
        FillValue(*Layer(0), 0xFF123456u);
        controller.GetMoveTool().SetMouseDown(r.mouseDown);
        const TDocState before = Capture(doc);
        EXPECT_EQ(controller.ClearLayer(), 0);
        EXPECT_EQ(controller.FillSelected(0xFF000000u), 0);
        // FillBorder also refuses when nothing is selected, so a selection is needed for the
        // refusal to come from the layer's flag.
        FillSelection(TRect(0, 0, 10, 10), 255);
        // In the mouse-down row FillBorder is not called and 0 is compared with 0; that row covers
        // ClearLayer and FillSelected only.
        EXPECT_EQ(r.mouseDown ? 0 : controller.FillBorder(0xFF000000u, 0, 2, false, nullptr), 0);
        EXPECT_EQ(undo.GetStepCount(), 0);
        // The state was captured before the selection was made, so it has to go before the two are
        // compared.
        doc.GetCurrentSelection()->Clear();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        controller.GetMoveTool().SetMouseDown(false);
    }
}

TEST_F(LayerContentTest, FillSelectedWritesEachFormatsForm)
{
    struct TFillCase {
        int kind;
        uint32_t colour;
        uint64_t expected;
        int undoKind;
    };
    // On 8-bit layers the value is ink density: white gives 0 and black 255. Mid grey on a 1-bit
    // layer sets the pixel. A 32-bit layer gets full alpha even when the colour carries alpha 0.
    // For 64-bit each byte is repeated to make 16 bits, so 0x10 becomes 0x1010.
    const TFillCase cases[] = {
        {kLayer8bpp, 0xFFFFFFFFu, 0, 5},
        {kLayer8bpp, 0xFF000000u, 255, 5},
        {kLayer1bpp, 0xFF808080u, 1, 6},
        {kLayer32bpp, 0x00102030u, 0xFF102030u, 4},
        {kLayer64bpp, 0xFF102030u, 0xFFFF101020203030ull, 8},
    };
    for (const TFillCase& c : cases) {
        for (bool withSelection : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.kind << " " << withSelection);
            Build({{c.kind}}, 0);
            // White writes 0, the same as an empty layer. Starting from 77 makes that fill visible
            // and keeps the pixel outside the selection different from the expected value.
            if (c.kind == kLayer8bpp)
                FillValue(*Layer(0), 77);
            if (withSelection)
                FillSelection(TRect(5, 5, 10, 10), 255);
            EXPECT_EQ(controller.FillSelected(c.colour), 545);
            EXPECT_EQ(Last().kind, c.undoKind);
            EXPECT_EQ(Last().caption, "Fill (Selected)");
            EXPECT_EQ(Pixel(0, 5, 5), c.expected);
            EXPECT_EQ(Pixel(0, 14, 14), c.expected);
            // (14, 14) is the last selected pixel and (15, 15) the first outside. With no
            // selection the fill covers, and the step records, the whole canvas.
            if (withSelection)
                EXPECT_NE(Pixel(0, 15, 15), c.expected);
            else
                EXPECT_EQ(Last().rect, TRect(0, 0, kWidth, kHeight));
        }
    }
}

TEST_F(LayerContentTest, FillOnProtectedAlphaKeepsEveryAlpha)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0x80FF0000u, TRect(0, 0, 10, 10));
    Layer(0)->SetProtectAlpha(true);
    // The colour is replaced where there are pixels, but alpha stays: 0x80 inside the patch and 0
    // elsewhere, so empty areas remain empty. The colour is stored at full strength next to alpha
    // 0x80, not scaled by it.
    EXPECT_EQ(controller.FillSelected(0xFF00FF00u), 545);
    EXPECT_EQ(Pixel(0, 3, 3) >> 24, 0x80u);
    EXPECT_EQ(Pixel(0, 3, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(0, 50, 50), 0u);
}

TEST_F(LayerContentTest, FillOnTheMaskUsesInkDensity)
{
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    Layer(0)->SetMaskEditTarget(1);
    FillSelection(TRect(0, 0, 4, 4), 255);
    EXPECT_EQ(controller.FillSelected(0xFF000000u), 545);
    EXPECT_EQ(Last().kind, 9);
    // Black is full ink, which on a 16-bit mask is 65535. The selection covers 0 to 3, so (4, 4)
    // stays untouched.
    EXPECT_EQ(MaskPixel(0, 2, 2), 65535);
    EXPECT_EQ(MaskPixel(0, 4, 4), 0);
}

TEST_F(LayerContentTest, FillBorderBands)
{
    // A 40 x 40 square at (100, 60); x = 100 is its first column and 139 its last.
    struct TBorderCase {
        int mode;
        int width;
        int firstX;  // first painted column on row 80
        int lastX;   // last painted column left of the centre
    };
    // For the centred mode the band grows outwards by half the width rounded up and shrinks
    // inwards by the rest. Width 3 covers 100 - 2 = 98 up to 100 + 1 - 1 = 100.
    const TBorderCase cases[] = {
        {0, 4, 100, 103},  // inside
        {1, 4, 96, 99},    // outside
        {2, 3, 98, 100},   // centred: grow 2, shrink 1
        {2, 1, 99, 99},    // grow 1, shrink 0
    };
    // The flag must not move the band: both values are held to the same columns.
    for (bool second : {false, true}) {
        for (const TBorderCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.mode << " " << c.width << " " << second);
            Build({{kLayer8bpp}}, 0);
            FillSelection(TRect(100, 60, 40, 40), 255);
            EXPECT_EQ(controller.FillBorder(0xFF000000u, c.mode, c.width, second, nullptr), 545);
            EXPECT_EQ(Last().kind, 5);
            EXPECT_EQ(Last().caption, "Fill (Border)");
            // The columns on either side of the band have to be empty, so the width is checked
            // exactly. Row 80 runs through the middle of the square, far from the bands along its
            // top and bottom edges.
            EXPECT_EQ(Pixel(0, c.firstX - 1, 80), 0u);
            EXPECT_EQ(Pixel(0, c.firstX, 80), 255u);
            EXPECT_EQ(Pixel(0, c.lastX, 80), 255u);
            EXPECT_EQ(Pixel(0, c.lastX + 1, 80), 0u);
            EXPECT_EQ(Pixel(0, 120, 80), 0u);  // the centre
        }
    }
}

TEST_F(LayerContentTest, FillBorderRefusesVectorLayersAndAnEmptySelection)
{
    Build({{kLayerVector}, {kLayer32bpp}}, 0);
    FillSelection(TRect(10, 10, 10, 10), 255);
    EXPECT_EQ(controller.FillBorder(0xFF000000u, 0, 2, false, nullptr), 0);
    // A pixel layer this time, so that the empty selection is the only reason left to refuse.
    doc.SetCurrentLayer(1);
    doc.GetCurrentSelection()->Clear();
    EXPECT_EQ(controller.FillBorder(0xFF000000u, 0, 2, false, nullptr), 0);
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(LayerContentTest, ApplyAndRemoveMask)
{
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    FillValue(*Layer(0), 0xFF0000FFu);
    // A mask at 65535 hides the layer completely, so applying it takes an opaque pixel to alpha 0.
    Layer(0)->GetMask()->GetImage().FillUniform16(65535);
    controller.ApplyMask();
    EXPECT_EQ(Last().kind, 10);
    EXPECT_EQ(Last().caption, "Apply Mask");
    EXPECT_FALSE(Layer(0)->HasMask());
    EXPECT_EQ(Pixel(0, 5, 5) >> 24, 0u);

    // ApplyMask used up the first mask, so RemoveMask needs a new one to act on.
    ASSERT_NE(Layer(0)->CreateMask(), nullptr);
    controller.RemoveMask();
    EXPECT_EQ(Last().kind, 23);
    EXPECT_EQ(Last().caption, "Remove Mask");
    EXPECT_FALSE(Layer(0)->HasMask());
}

TEST_F(LayerContentTest, ConversionsTakeOnlyTheLayersTheyChange)
{
    Build({{kLayerText}, {kLayer32bpp}}, 0);
    doc.SelectLayers({0, 1});
    // The text layer becomes a 32-bit pixel layer; the other one already has that format.
    controller.ConvertLayer32();
    EXPECT_EQ(Last().kind, 14);
    EXPECT_EQ(Last().caption, "Layer (to 32bpp)");
    EXPECT_EQ(Layer(0)->GetKind(), kLayer32bpp);
    EXPECT_TRUE(doc.IsModified());

    Build({{kLayerText}, {kLayer32bpp}}, 0);
    doc.SelectLayers({0, 1});
    controller.ConvertLayer8();
    EXPECT_EQ(Last().caption, "Layer (to 8bpp)");
    // Conversion to 8 bits passes over the text layer and still converts the pixel layer selected
    // with it, unlike the conversion to 32 bits above.
    EXPECT_EQ(Layer(0)->GetKind(), kLayerText);
    EXPECT_EQ(Layer(1)->GetKind(), kLayer8bpp);

    // Nothing to convert: the step is recorded all the same.
    Build({{kLayer1bpp}}, 0);
    const int steps = undo.GetStepCount();
    controller.ConvertLayer1();
    EXPECT_EQ(undo.GetStepCount(), steps + 1);
    EXPECT_EQ(Last().caption, "Layer (to 1bpp)");
    controller.ConvertLayer64();
    EXPECT_EQ(Last().caption, "Layer (to 64bpp)");
    EXPECT_EQ(Layer(0)->GetKind(), kLayer64bpp);
}

}  // namespace

namespace {

// Undo gives back the document from before the command, redo the one after it, byte for byte.
struct TRoundTrip {
    const char* name;
    std::vector<TCanvasLayerSpec> stack;
    int current;
    // May be null. Runs after the layers are filled and before the command, so what it sets up
    // belongs to the state that undo must return to.
    void (*prepare)(LayerContentTest&);
    void (*run)(CToolController&);
};

TEST_F(LayerContentTest, UndoThenRedoGivesBackTheDocument)
{
    const TRoundTrip cases[] = {
        {"clear 64 in selection", {{kLayer64bpp}}, 0, [](LayerContentTest& t) {
             // Covers x = 40 to 189 and y = 30 to 129, so it crosses the 128-pixel tile border
             // both ways and the step has to restore several tiles. Other cases use the same
             // rectangle.
             t.FillSelection(TRect(40, 30, 150, 100), 255);
         }, [](CToolController& c) { c.ClearLayer(); }},
        {"clear 8 whole", {{kLayer8bpp}}, 0, nullptr, [](CToolController& c) { c.ClearLayer(); }},
        {"clear 1 offset", {{kLayer1bpp}}, 0, [](LayerContentTest& t) {
             t.Layer(0)->SetOffset(10, 20);
             t.FillSelection(TRect(40, 30, 150, 100), 255);
         }, [](CToolController& c) { c.ClearLayer(); }},
        {"clear mask", {{kLayer32bpp, 0, -1, "M"}}, 0, [](LayerContentTest& t) {
             // Turns ClearLayer into a clear of the mask, so this case goes through the mask's
             // undo step.
             t.Layer(0)->SetMaskEditTarget(1);
             t.FillMaskPattern(*t.Layer(0), 4);
             t.FillSelection(TRect(40, 30, 150, 100), 255);
         }, [](CToolController& c) { c.ClearLayer(); }},
        {"clear many R", {{kLayer32bpp}, {kLayer8bpp}}, 1, [](LayerContentTest& t) {
             t.doc.SelectLayers({0});
             t.FillSelection(TRect(40, 30, 150, 100), 255);
         }, [](CToolController& c) { c.ClearLayer(); }},
        {"clear many", {{kLayer32bpp}, {kLayer64bpp}}, 1, [](LayerContentTest& t) { t.doc.SelectLayers({0}); },
         [](CToolController& c) { c.ClearLayer(); }},
        {"fill 32 locked alpha", {{kLayer32bpp}}, 0, [](LayerContentTest& t) { t.Layer(0)->SetProtectAlpha(true); },
         [](CToolController& c) { c.FillSelected(0xFF3366CCu); }},
        {"fill 8 selection", {{kLayer8bpp}}, 0, [](LayerContentTest& t) {
             // Strength 128 instead of 255 makes this a partial fill, where the old values still
             // matter to the result.
             t.FillSelection(TRect(40, 30, 150, 100), 128);
         }, [](CToolController& c) { c.FillSelected(0xFF000000u); }},
        {"fill border 64", {{kLayer64bpp}}, 0, [](LayerContentTest& t) {
             // Mode 2 also paints outside the selection, so the recorded area has to reach beyond
             // the selection's own bounds.
             t.FillSelection(TRect(40, 30, 150, 100), 255);
         }, [](CToolController& c) { c.FillBorder(0xFF00FF00u, 2, 5, false, nullptr); }},
        {"apply mask", {{kLayer32bpp, 0, -1, "M"}}, 0, [](LayerContentTest& t) {
             t.FillMaskPattern(*t.Layer(0), 4);
         }, [](CToolController& c) { c.ApplyMask(); }},
        // The step keeps no edit target: undo gives the mask back as the target, as it was here.
        {"remove mask", {{kLayer8bpp, 0, -1, "M"}}, 0, [](LayerContentTest& t) {
             t.Layer(0)->SetMaskEditTarget(1);
             t.FillMaskPattern(*t.Layer(0), 4);
         }, [](CToolController& c) { c.RemoveMask(); }},
        {"to 8bpp", {{kLayer32bpp}, {kLayer1bpp}}, 1, [](LayerContentTest& t) { t.doc.SelectLayers({0}); },
         [](CToolController& c) { c.ConvertLayer8(); }},
        {"to 64bpp", {{kLayer8bpp}}, 0, nullptr, [](CToolController& c) { c.ConvertLayer64(); }},
    };
    for (const TRoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.stack, c.current);
        // Each pixel layer gets a different pattern, so a step that restored one layer's content
        // into another would not go unnoticed.
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            if (Layer(i)->IsPixelLayer())
                FillPattern(*Layer(i), i + 1, TRect(0, 0, 200, 150));
        if (c.prepare)
            c.prepare(*this);
        // The helper runs the command itself, as it needs the document from before and after it to
        // compare with undo and redo.
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.run(controller); });
    }
}

}  // namespace
