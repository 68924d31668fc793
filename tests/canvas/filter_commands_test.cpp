// The colour filter commands of a canvas: which layers and images an apply changes, its one undo step, the
// filter areas, the enable tests of the Filter menu and the previews that change only copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "canvas_fixture.h"
#include "core/tile/filter_area.h"
#include "document/undo/undo_manager.h"
#include "canvas/base/view_options.h"
#include "filters/base/gaussian_blur.h"
#include "filters/base/histogram.h"
#include "filters/lens_blur.h"
#include "filters/motion_blur.h"
#include "filters/base/pattern_stamp.h"
#include "filters/mosaic.h"
#include "filters/noise.h"
#include "filters/tone.h"
#include "filters/unsharp_mask.h"
#include "recording_view.h"
#include "render/compositor.h"
#include "tests/canvas/doc_compare.h"
#include "tools/base/gradient.h"

namespace {

// Runs the commands through a real canvas controller with a recording view, so document, undo
// history and tool mode are the ones a command really uses. The canvas is 300 x 200 on purpose
// unlike a multiple of 128: the last column of tiles is 300 - 256 = 44 pixels wide and the second
// row is 200 - 128 = 72 high, which is where the height 72 in the expected areas comes from.
struct FilterCommandsTest : ::testing::Test {
    static constexpr int kW = 300;
    static constexpr int kH = 200;

    // Declared before the canvas, which is created with a plain pointer to it: members are
    // destroyed in reverse order, so the core outlives the canvas.
    std::unique_ptr<CAppCore> core = std::make_unique<CAppCore>();
    std::unique_ptr<CCanvasController> canvas;
    // Not owned. The factory in SetUp sets it while it hands the owning pointer to the controller,
    // so it is usable only as long as the canvas exists.
    CRecordingView* view = nullptr;

    void SetUp() override
    {
        // The factory has to run inside Create, since the view is asserted directly afterwards. It
        // takes the plain pointer before returning, because the return moves the ownership out of
        // the local variable.
        canvas = CCanvasController::Create(core.get(), [this](CDocument* d) {
            auto v = std::make_unique<CRecordingView>(d);
            view = v.get();
            return v;
        });
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(view, nullptr);
    }
    CDocument& Doc() { return *canvas->GetDocument(); }
    CUndoManager& History() { return *canvas->GetHolder()->undo; }
    CLayer* Layer(int i) { return Doc().GetLayer(i); }

    // The stack bottom-up (flags as CanvasFixture's); every pixel layer filled with a pattern, every mask
    // with a 16-bit pattern; current made current and the only selected layer.
    void Build(const std::vector<TCanvasLayerSpec>& stack, int current)
    {
        // Starting from a reset document lets a test call Build once per case of its table without
        // layers, masks or selections of the previous case remaining.
        Doc().Reset(kW, kH);
        for (size_t i = 0; i < stack.size(); ++i) {
            const TCanvasLayerSpec& s = stack[i];
            // A spec without an id gets its index plus 1. Parents are named by id, not by index: a
            // folder with id 4 may well stand at index 3. Children come before their folder,
            // because the stack is listed bottom-up.
            CLayer* layer = AppendStackLayer(Doc(), s.kind, s.id ? s.id : int(i) + 1, s.parentId, s.flags, kW, kH);
            ASSERT_NE(layer, nullptr);
            if (layer->IsPixelLayer())
                CanvasFixture::FillPattern(*layer, 1);
            // The mask must exist before the pattern is written, and its smaller levels are
            // rebuilt after that, since they can only show pixels already there.
            if (HasFlag(s.flags, 'M')) {
                ASSERT_NE(layer->GetOrCreateMask(0), nullptr);
                CanvasFixture::FillMaskPattern(*layer, 1);
                layer->GetMask()->RebuildMipmaps();
            }
            layer->RefreshAll();
        }
        Doc().SetCurrentLayer(current);
        // Cleared last, so that a step count of 1 in a test means the command under test and
        // nothing from the setup.
        History().Clear();
    }
    // Adds r to whatever is selected already and expects it to lie inside the canvas. Pixels go
    // straight into the mask, so the state is set explicitly afterwards. Call it after Build,
    // which resets the document.
    void Select(const TRect& r)
    {
        CSelection* selection = Doc().GetCurrentSelection();
        ASSERT_NE(selection, nullptr);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                selection->GetMask().SetPixel(x, y, 255);
        selection->SetState(1);
    }
    // The position counts the steps that are done, so the newest one has the index position minus
    // 1. With an empty history there is no such step, which is why the tests that walk a table
    // assert the step count before they read the caption.
    const TUndoRecord& LastStep() { return History().UndoSide(History().GetPosition() - 1); }
};

TEST_F(FilterCommandsTest, ApplyChangesTheTargetImagesInOneStepThatUndoAndRedoRestore)
{
    // 0 top 1-bit; 1 64-bit and 2 locked 1-bit in folder G (id 4); 3 G inside folder F (id 5); 4 8-bit and
    // 5 hidden 32-bit in F; 6 F with a mask; 7 a 32-bit layer with a mask.
    const std::vector<TCanvasLayerSpec> stack = {
        {kLayer1bpp, 1},          {kLayer64bpp, 3, 4},      {kLayer1bpp, 6, 4, "l"},   {kLayerFolder, 4, 5},
        {kLayer8bpp, 2, 5},       {kLayer32bpp, 7, 5, "h"}, {kLayerFolder, 5, -1, "M"}, {kLayer32bpp, 8, -1, "M"},
    };
    // All numbers here are layer indices, not ids. The two lists are complete: a layer that is not
    // in them must keep its pixels or its mask. The layers of alsoSelected join the current one as
    // targets.
    struct Case {
        const char* what;
        int current;
        bool editMask;
        std::vector<int> alsoSelected;
        std::vector<int> pixelsChanged;
        std::vector<int> masksChanged;
    };
    // In the first case folder F at index 6 is current. Of its contents, 1 (through the inner
    // folder G) and 4 change, while 2 is locked and 5 is hidden; 3 and 6 are folders without
    // pixels of their own, and F's mask stays because it is not the edit target. Layers 0 and 7
    // are outside F. Editing F's mask turns this round: the mask changes and the contents do not.
    const Case cases[] = {
        {"a folder: its visible unlocked contents at every depth", 6, false, {}, {1, 4}, {}},
        {"a folder whose mask is edited: only that mask", 6, true, {}, {}, {6}},
        {"a layer whose mask is edited: the mask, not the pixels", 7, true, {}, {}, {7}},
        {"two selected layers of different kinds", 0, false, {7}, {0, 7}, {}},
        {"the selected folder and the masked layer", 7, false, {6}, {1, 4, 7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(stack, c.current);
        if (c.editMask)
            Layer(c.current)->SetMaskEditTarget(1);
        Doc().SelectLayers(c.alsoSelected);
        // Taken after the edit target and the selected layers are set, so it is exactly the state
        // the command starts from and undo has to bring back.
        const TDocState before = Capture(Doc());

        canvas->FilterNegaPosi(nullptr);

        // One step even where several layers change, so that a single undo takes back the whole
        // command.
        ASSERT_EQ(History().GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, "Filter (NegaPosi)");
        const TDocState after = Capture(Doc());
        for (int i = 0; i < Doc().GetLayerCount(); ++i) {
            const bool pixels = std::find(c.pixelsChanged.begin(), c.pixelsChanged.end(), i) != c.pixelsChanged.end();
            const bool mask = std::find(c.masksChanged.begin(), c.masksChanged.end(), i) != c.masksChanged.end();
            // Compares "did it change" with "should it change", so an unwanted change fails just
            // like a missing one.
            EXPECT_EQ(before.layers[size_t(i)].image.pixels != after.layers[size_t(i)].image.pixels, pixels)
                << "pixels of layer " << i;
            EXPECT_EQ(before.layers[size_t(i)].mask.pixels != after.layers[size_t(i)].mask.pixels, mask)
                << "mask of layer " << i;
        }
        // Undo is compared with the state before and redo with the state after, over the whole
        // document, which also catches side effects on layers that were no target.
        canvas->GetToolController()->Undo();
        EXPECT_TRUE(SameDocument(before, Capture(Doc())));
        canvas->GetToolController()->Redo();
        EXPECT_TRUE(SameDocument(after, Capture(Doc())));
    }
}

TEST_F(FilterCommandsTest, EachKindGetsItsEngineAndCaption)
{
    // Brightness on an 8-bit layer runs with the opposite sign; mono by its mode; an 8-bit layer is no
    // target of the hue filter, which changes only colour layers.
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer64bpp}}, 0);
    Doc().SelectLayers({1, 2});
    const TDocState before = Capture(Doc());

    // The area is filled in by hand rather than by the controller, and the engines run on copies
    // made before the command. The expected images therefore depend on the engines alone, and the
    // test checks which engine the command picks and with what arguments.
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kW, kH);
    koru::CImageTile8 want8;
    ASSERT_TRUE(want8.CopyFrom(Layer(1)->GetTiles8()));
    // The command gets brightness 40 and contrast 10; the 8-bit layer is expected to see -40 and
    // 10, so only the brightness changes its sign.
    BrightnessContrast8(area, want8, -40, 10);
    koru::CImageTile32 want32;
    ASSERT_TRUE(want32.CopyFrom(Layer(0)->GetTiles32()));
    BrightnessContrast32(area, want32, 40, 10);
    canvas->FilterBrightContrast(40, 10, nullptr);
    EXPECT_EQ(LastStep().caption, "Filter (Brightness/Contrast)");
    EXPECT_EQ(doc_compare_detail::CaptureImage(Layer(1)->GetTiles8()).pixels,
              doc_compare_detail::CaptureImage(want8).pixels);
    EXPECT_EQ(doc_compare_detail::CaptureImage(Layer(0)->GetTiles32()).pixels,
              doc_compare_detail::CaptureImage(want32).pixels);
    // Back to the captured state, which the loop over the captions takes as its starting point.
    canvas->GetToolController()->Undo();

    // A plain function pointer is enough here because the lambdas capture nothing.
    struct Caption {
        void (*run)(CCanvasController&);
        const char* caption;
    };
    // Static, so that the lambdas below can take its address without a capture; with a capture
    // they would no longer convert to function pointers.
    static const TLevelParams levels{0.1, 0.5, 0.9, 0.0, 1.0, 1.0};
    const Caption captions[] = {
        {[](CCanvasController& c) { c.FilterMono(0, nullptr); }, "Filter (Mono/Y)"},
        {[](CCanvasController& c) { c.FilterMono(1, nullptr); }, "Filter (Mono/RGB)"},
        {[](CCanvasController& c) { c.FilterHue(30, 100, 100, nullptr); }, "Filter (HLS2)"},
        {[](CCanvasController& c) { c.FilterLevel(&levels, nullptr); }, "Filter (Level)"},
        {[](CCanvasController& c) { c.FilterLineExtract(&levels, nullptr); }, "Filter (LineExt)"},
        {[](CCanvasController& c) { c.FilterPoster(3, nullptr); }, "Filter (Poster)"},
        {[](CCanvasController& c) { c.FilterChannelOp(0, 3, 2, 1); }, ""},
        {[](CCanvasController& c) { c.FilterChromaticAberration(3, 0); }, "Filter (ChromaticAb)"},
    };
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.caption);
        // Clears the step of the case before, so the count of 1 belongs to this command alone.
        History().Clear();
        c.run(*canvas);
        ASSERT_EQ(History().GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, c.caption);
        // Undoing each command keeps the document at the captured state, so every command starts
        // from the same pixels and the hue check after the loop can still compare with it.
        canvas->GetToolController()->Undo();
        EXPECT_TRUE(SameDocument(before, Capture(Doc())));
    }
    // Hue leaves the 8-bit layer alone.
    canvas->FilterHue(30, 150, 100, nullptr);
    EXPECT_EQ(doc_compare_detail::CaptureImage(Layer(1)->GetTiles8()).pixels, before.layers[1].image.pixels);
    EXPECT_NE(doc_compare_detail::CaptureImage(Layer(0)->GetTiles32()).pixels, before.layers[0].image.pixels);
}

TEST_F(FilterCommandsTest, ToneCurveRunsTheReducedTablesAndRecordsAnEmptyCaption)
{
    Build({{kLayer32bpp}}, 0);
    // Tables over the 16-bit range: rising maps a value to itself, falling inverts it. The
    // whole-image curve is given falling as well, so if it did act on 32 bits, green and blue
    // would change and the last check would fail.
    std::vector<double> rising(65536), falling(65536);
    for (int i = 0; i < 65536; ++i) {
        rising[size_t(i)] = i;
        falling[size_t(i)] = 65535 - i;
    }
    const uint32_t before = CanvasFixture::TilePixel(Layer(0)->GetTiles32(), 7, 9);
    // Red falls, green and blue rise: only red is inverted; the whole-image curve does not touch 32 bits.
    canvas->FilterToneCurve(falling.data(), falling.data(), rising.data(), rising.data(), nullptr);
    ASSERT_EQ(History().GetStepCount(), 1);
    EXPECT_EQ(LastStep().caption, "");
    const uint32_t after = CanvasFixture::TilePixel(Layer(0)->GetTiles32(), 7, 9);
    // falling[256 j] / 256 = 255.996 - j, truncated: 255 - j.
    EXPECT_EQ((after >> 16) & 0xFF, 255 - ((before >> 16) & 0xFF));
    // The mask leaves out the red byte, so this compares alpha, green and blue together.
    EXPECT_EQ(after & 0xFF00FFFFu, before & 0xFF00FFFFu);
}

TEST_F(FilterCommandsTest, ChromaticAberrationWithoutShiftRecordsNothing)
{
    Build({{kLayer32bpp}}, 0);
    canvas->FilterChromaticAberration(0, 0);
    // With both shifts at 0 no undo step may appear, whereas a shift of (3, 0) records one in the
    // caption test. A step here would make the user undo a command that changed nothing.
    EXPECT_EQ(History().GetStepCount(), 0);
}

TEST_F(FilterCommandsTest, GradientMapChangesTheCurrentLayerOnly)
{
    Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
    // Layer 1 is selected too, so the test can tell a command for the current layer from one for
    // all selected layers.
    Doc().SelectLayers({1});
    CGradient gradient;
    gradient.AddKindStop(0, 1.0, kStopCurveLinear, 0.0);
    gradient.AddKindStop(1, 1.0, kStopCurveLinear, 1.0);
    const TDocState before = Capture(Doc());
    canvas->FilterGradMap(&gradient, nullptr);
    ASSERT_EQ(History().GetStepCount(), 1);
    EXPECT_EQ(LastStep().caption, "Filter (GradMap)");
    const TDocState after = Capture(Doc());
    EXPECT_NE(after.layers[0].image.pixels, before.layers[0].image.pixels);
    EXPECT_EQ(after.layers[1].image.pixels, before.layers[1].image.pixels);
    canvas->GetToolController()->Undo();
    EXPECT_TRUE(SameDocument(before, Capture(Doc())));
}

TEST_F(FilterCommandsTest, FilterAreaFollowsTheEditTargetTheOffsetsAndTheSelection)
{
    struct Case {
        const char* what;
        bool editMask;
        bool select;
        // The bounds are in pixels of the image being edited, not of the canvas, and the offsets
        // say where that image lies on the canvas.
        TRect expected;
        int offsetX, offsetY;
    };
    // The layer lies at (10, -8), its mask at (-4, 6); the selection (140, 130, 30, 20) uses the cell
    // (128, 128, 128, 72) of the canvas.
    const Case cases[] = {
        {"whole image", false, false, TRect(0, 0, kW, kH), 10, -8},
        {"selection, moved by minus the layer offset", false, true, TRect(118, 136, 128, 72), 10, -8},
        {"whole mask", true, false, TRect(0, 0, kW, kH), -4, 6},
        {"selection, moved by minus the mask offset", true, true, TRect(132, 122, 128, 72), -4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build({{kLayer32bpp, 1, -1, "M"}}, 0);
        // Layer and mask get different offsets in every case, so using the offset of the wrong one
        // shows up in the bounds as well as in offsetX and offsetY.
        Layer(0)->SetOffset(10, -8);
        Layer(0)->GetMask()->SetOffset(-4, 6);
        Layer(0)->SetMaskEditTarget(c.editMask ? 1 : 0);
        if (c.select)
            Select(TRect(140, 130, 30, 20));
        TFilterArea area;
        area.Init();
        canvas->SetupFilterArea(area, Layer(0), nullptr);
        // The selected cell moves from canvas to image pixels by subtracting the offset. For the
        // layer that is 128 - 10 = 118 and 128 + 8 = 136; for the mask 128 + 4 = 132 and 128 - 6 =
        // 122. The size 128 x 72 stays. The bounds follow the whole cell, not the tighter
        // rectangle that was selected.
        EXPECT_EQ(area.bounds, c.expected);
        EXPECT_EQ(area.offsetX, c.offsetX);
        EXPECT_EQ(area.offsetY, c.offsetY);
        // Without a selection the area has no mask at all; code that reads the mask has to expect
        // null.
        EXPECT_EQ(area.mask != nullptr, c.select);
    }
}

TEST_F(FilterCommandsTest, EnableTestsFollowDepthEditTargetSelectionAndTargetCount)
{
    struct Case {
        const char* what;
        std::vector<TCanvasLayerSpec> stack;
        int current;
        std::vector<int> alsoSelected;
        bool editMask;
        bool select;
        // Depth8, AnyDepth, Pixels8, Pixels32, PixelsAnyDepth, ChannelOp, GradMap, CloudSand(0)
        bool expected[8];
    };
    // Editing the mask leaves only the first two tests on, since the others ask for pixels. With
    // two targets, one fitting layer is enough for the tests on several layers, so the 8-bit one
    // does not turn off Pixels32 or ChannelOp, while GradMap and CloudSand go off. A folder is
    // judged by its contents: its 8-bit layer turns on Depth8 and Pixels8, its 1-bit layer alone
    // would not.
    const Case cases[] = {
        {"32 bits", {{kLayer32bpp}}, 0, {}, false, false, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"64 bits, mask edited", {{kLayer64bpp, 1, -1, "M"}}, 0, {}, true, false, {1, 1, 0, 0, 0, 0, 0, 0}},
        {"8 bits", {{kLayer8bpp}}, 0, {}, false, false, {1, 1, 1, 0, 1, 0, 0, 1}},
        {"16 bits count as 8", {{kLayer16bpp}}, 0, {}, false, false, {1, 1, 1, 0, 1, 0, 0, 1}},
        {"1 bit", {{kLayer1bpp}}, 0, {}, false, false, {0, 1, 0, 0, 1, 0, 0, 0}},
        {"32 bits under a selection", {{kLayer32bpp}}, 0, {}, false, true, {1, 1, 1, 1, 1, 0, 1, 1}},
        {"two targets", {{kLayer32bpp}, {kLayer8bpp}}, 0, {1}, false, false, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"a folder of 8 and 1 bits", {{kLayer8bpp, 1, 3}, {kLayer1bpp, 2, 3}, {kLayerFolder, 3}}, 2, {}, false,
         false, {1, 1, 1, 0, 1, 0, 0, 0}},
        {"hidden", {{kLayer32bpp, 1, -1, "h"}}, 0, {}, false, false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"vector", {{kLayerVector}}, 0, {}, false, false, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.stack, c.current);
        Doc().SelectLayers(c.alsoSelected);
        if (c.editMask)
            Layer(c.current)->SetMaskEditTarget(1);
        if (c.select)
            Select(TRect(10, 10, 5, 5));
        // Must keep the order of the names above the expected array. A failure prints only the
        // index, so "test 5" means the channel operation.
        const bool got[8] = {canvas->CanFilterDepth8(),    canvas->CanFilterAnyDepth(),
                             canvas->CanFilterPixels8(),   canvas->CanFilterPixels32(),
                             canvas->CanFilterPixelsAnyDepth(), canvas->CanFilterChannelOp(),
                             canvas->CanFilterGradMap(),   canvas->CanFilterCloudSand(0)};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "test " << i;
    }
    // The argument is the kind of cloud or sand: 3 is the last one accepted, 4 is refused even on
    // a layer that takes the others.
    Build({{kLayer32bpp}}, 0);
    EXPECT_TRUE(canvas->CanFilterCloudSand(3));
    EXPECT_FALSE(canvas->CanFilterCloudSand(4));
}

TEST_F(FilterCommandsTest, PreviewAndCancelLeaveDocumentAndHistoryUnchanged)
{
    Build({{kLayer32bpp}, {kLayer32bpp, 2, -1, "M"}}, 0);
    Doc().SelectLayers({1});
    Layer(1)->SetMaskEditTarget(1);
    // View rectangle and zoom are set before the tool starts, because the preview copies are made
    // for the level that fits the zoom. A zoom of 0.3 gives level 1, half the size in both
    // directions.
    view->visibleRect = TRect(0, 0, kW, kH);
    view->GetTransform().SetZoom(0.3);
    const TDocState before = Capture(Doc());

    canvas->StartFilterTool(nullptr);
    EXPECT_EQ(canvas->GetToolController()->GetMode(), CToolController::kModeFilter);
    canvas->PreviewHue(120, 100, 100);
    // The reference is kept beyond ClearFilterPreview, so the same object can be seen to become
    // inactive and empty.
    const CFilterPreview& preview = view->GetFilterPreview();
    ASSERT_TRUE(preview.IsActive());
    // One entry for the current layer and one for the other selected layer.
    ASSERT_EQ(preview.GetCount(), 2);
    // Layer 0's level copy changed; layer 1 edits its mask, whose copy hue does not touch (no pixel copy).
    const TFilterPreviewEntry* e0 = preview.EntryAt(0);
    ASSERT_TRUE(e0->image32);
    // The copy is compared with level 1 of the layer's pyramid. Against the full-size image it
    // would differ by its size alone and prove nothing.
    EXPECT_NE(doc_compare_detail::CaptureImage(*e0->image32).pixels,
              doc_compare_detail::CaptureImage(*Layer(0)->GetPyramid32().GetLevel(1)).pixels);
    const TFilterPreviewEntry* e1 = preview.EntryAt(1);
    EXPECT_FALSE(e1->image32);
    ASSERT_TRUE(e1->mask16);
    canvas->PreviewLevel(nullptr);  // no record: nothing happens
    // Further previews run on top of the first without a restore between them; one comparison
    // afterwards shows that none of them wrote into the document or the history.
    canvas->PreviewPoster(2);
    canvas->PreviewChromaticAberration(8, 8);
    EXPECT_TRUE(SameDocument(before, Capture(Doc())));
    EXPECT_EQ(History().GetStepCount(), 0);

    // Ends the whole filter session: the entries are dropped and the tool controller goes back
    // from filter mode to normal mode.
    canvas->ClearFilterPreview();
    EXPECT_FALSE(preview.IsActive());
    EXPECT_EQ(preview.GetCount(), 0);
    EXPECT_EQ(canvas->GetToolController()->GetMode(), CToolController::kModeNormal);
    EXPECT_TRUE(SameDocument(before, Capture(Doc())));
    EXPECT_EQ(History().GetStepCount(), 0);
}

}  // namespace

// ---- Blur, distortion, noise, generator and pattern commands ----

namespace {

// Derives from the other fixture to reuse its canvas, Build and Select, and adds a pattern for the
// stamp tests.
struct BlurCommandsTest : FilterCommandsTest {
    // A 48 x 48 two-colour checker repeat tile.
    static void Checker(koru::CImageTile32& tile)
    {
        // The XOR of the two square indices picks the colour: (30, 10) gives 1 ^ 0 = 1, the dark
        // one, and (30, 30) gives 1 ^ 1 = 0, the light one. Squares of 24 pixels halve exactly, so
        // the pattern at preview level 1 can be written down without mixed colours at the edges.
        tile.Resize(48, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                tile.SetPixel(x, y, ((x / 24) ^ (y / 24)) ? 0xFF102030u : 0xFFE0D0C0u);
    }
};

TEST_F(BlurCommandsTest, CommandsChangeTheirKindsAndMasksInOneStep)
{
    // 0 a 32-bit layer, 1 an 8-bit layer, 2 a 1-bit layer, 3 a 64-bit layer, 4 a 32-bit layer with a mask.
    const std::vector<TCanvasLayerSpec> stack = {
        {kLayer32bpp, 1}, {kLayer8bpp, 2}, {kLayer1bpp, 3}, {kLayer64bpp, 4}, {kLayer32bpp, 5, -1, "M"},
    };
    // pixelsChanged lists layer indices and is complete. maskChanged is a single flag because
    // layer 4 is the only one with a mask.
    struct Case {
        const char* caption;
        void (*run)(CCanvasController&);
        bool editMask;
        std::vector<int> pixelsChanged;
        bool maskChanged;
    };
    // Layer 4 shows the edit target: Gauss and mosaic move from its pixels to its mask when the
    // mask is edited. The unsharp mask then leaves layer 4 alone altogether, both its pixels and
    // its mask. The 1-bit layer 2 appears only with noise, and the 64-bit layer 3 is missing
    // there.
    const Case cases[] = {
        {"Filter (Gauss)", [](CCanvasController& c) { c.FilterGauss(3.0, nullptr); }, false, {0, 1, 3, 4}, false},
        {"Filter (Gauss)", [](CCanvasController& c) { c.FilterGauss(12.0, nullptr); }, true, {0, 1, 3}, true},
        {"Filter (UnsharpMask)", [](CCanvasController& c) { c.FilterUnsharpMask(2.0, 80, nullptr); }, true,
         {0, 1, 3}, false},
        {"Filter (Mosaic)", [](CCanvasController& c) { c.FilterMosaic(8, 8, 1); }, true, {0, 1, 3}, true},
        // No 64-bit noise.
        {"Filter (Noise)", [](CCanvasController& c) { c.FilterNoise(0.5, 0); }, true, {0, 1, 2}, true},
        {"Filter (Noise)", [](CCanvasController& c) { c.FilterNoise(0.5, 1); }, false, {0, 1, 2, 4}, false},
        // Any edit target: the masked layer's pixels swirl while its mask is edited; 8 bits stay.
        {"Filter (Swirl)", [](CCanvasController& c) { c.FilterSwirl(1.0); }, true, {0, 4}, false},
    };
    for (const Case& c : cases) {
        // Some captions occur twice in the table, so the trace also says which edit target was
        // used.
        SCOPED_TRACE(std::string(c.caption) + (c.editMask ? " mask edited" : ""));
        Build(stack, 4);
        // Together with the current layer 4 this makes all five layers targets, so a layer that
        // stays unchanged was passed over because of its kind or its edit target.
        Doc().SelectLayers({0, 1, 2, 3});
        Layer(4)->SetMaskEditTarget(c.editMask ? 1 : 0);
        const TDocState before = Capture(Doc());

        c.run(*canvas);

        ASSERT_EQ(History().GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, c.caption);
        const TDocState after = Capture(Doc());
        for (int i = 0; i < 5; ++i) {
            const bool pixels = std::find(c.pixelsChanged.begin(), c.pixelsChanged.end(), i) != c.pixelsChanged.end();
            EXPECT_EQ(before.layers[size_t(i)].image.pixels != after.layers[size_t(i)].image.pixels, pixels)
                << "pixels of layer " << i;
        }
        EXPECT_EQ(before.layers[4].mask.pixels != after.layers[4].mask.pixels, c.maskChanged);
        canvas->GetToolController()->Undo();
        EXPECT_TRUE(SameDocument(before, Capture(Doc())));
        canvas->GetToolController()->Redo();
        EXPECT_TRUE(SameDocument(after, Capture(Doc())));
    }
}

TEST_F(BlurCommandsTest, PreviewsScaleTheirLengthsAndChangeOnlyCopies)
{
    // Zoom 0.3 previews at level 1, scale 0.5: the copy equals a fresh capture filtered at half length.
    Build({{kLayer32bpp}}, 0);
    view->visibleRect = TRect(0, 0, kW, kH);
    view->GetTransform().SetZoom(0.3);
    const TDocState before = Capture(Doc());
    canvas->StartFilterTool(nullptr);
    CFilterPreview& preview = view->GetFilterPreview();
    // Pairs a preview command, given full-size lengths, with the engine call it should amount to,
    // given the lengths of the preview level.
    struct Case {
        const char* what;
        void (*preview)(CCanvasController&);
        void (*engine)(const TFilterArea&, koru::CImageTile32&);
    };
    // Lengths are multiplied by 0.5. For the mosaic 9 becomes 4.5 and is cut to 4, while 1 would
    // become 0 and is held at 1, so a block never loses its width or height. Noise has no length,
    // so its arguments go through unchanged.
    const Case cases[] = {
        {"Gauss 10 as 5", [](CCanvasController& c) { c.PreviewGauss(10.0); },
         [](const TFilterArea& a, koru::CImageTile32& i) { GaussBlur32(a, i, 5.0); }},
        {"unsharp 4 as 2", [](CCanvasController& c) { c.PreviewUnsharpMask(4.0, 50); },
         [](const TFilterArea& a, koru::CImageTile32& i) { UnsharpMask32(a, i, 2.0, 50); }},
        {"mosaic 9 as 4, 1 as 1", [](CCanvasController& c) { c.PreviewMosaic(9, 1, 1); },
         [](const TFilterArea& a, koru::CImageTile32& i) {
             // The mosaic engine reads one image and writes another, so it needs a copy of the
             // unfiltered pixels as its source.
             koru::CImageTile32 source;
             ASSERT_TRUE(source.CopyFrom(i));
             Mosaic32(a, source, i, 4, 1, 1);
         }},
        {"noise unscaled", [](CCanvasController& c) { c.PreviewNoise(0.3, 0); },
         [](const TFilterArea& a, koru::CImageTile32& i) { Noise32(a, i, 0.3, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts unfiltered copies back. Without it each case would start from the result of the one
        // before, and the expected image copied just below would already be filtered.
        canvas->RestoreFilterPreview();
        ASSERT_EQ(preview.GetCount(), 1);
        koru::CImageTile32 want;
        ASSERT_TRUE(want.CopyFrom(*preview.EntryAt(0)->image32));
        TFilterArea area;
        area.Init();
        // The area comes from the view, so the engine works in the coordinates of the preview copy
        // rather than in those of the full layer.
        view->GetSelectionOutlineInfo(Layer(0), area);
        EXPECT_EQ(preview.GetScale(), 0.5);
        c.engine(area, want);

        // Runs only after the expected image was copied, because the preview changes the pixels of
        // the entry.
        c.preview(*canvas);
        ASSERT_EQ(preview.GetCount(), 1);
        EXPECT_EQ(doc_compare_detail::CaptureImage(*preview.EntryAt(0)->image32).pixels,
                  doc_compare_detail::CaptureImage(want).pixels);
    }
    canvas->ClearFilterPreview();
    EXPECT_TRUE(SameDocument(before, Capture(Doc())));
    EXPECT_EQ(History().GetStepCount(), 0);
}

TEST_F(BlurCommandsTest, CloudAndSandFillTheCurrentLayerOnly)
{
    struct Case {
        int kind;
        const char* caption;
        int layerKind;
        bool select;
    };
    // Even kinds are clouds and odd ones sand, as the captions show. Kinds 2 and 3 are run under a
    // selection, 0 and 1 without one.
    const Case cases[] = {
        {0, "Filter (Cloud)", kLayer32bpp, false}, {1, "Filter (Sand)", kLayer8bpp, false},
        {2, "Filter (Cloud)", kLayer32bpp, true},  {3, "Filter (Sand)", kLayer8bpp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Build({{c.layerKind}, {kLayer32bpp}}, 0);
        // The second layer is selected but not current; it must keep its pixels, since only the
        // current layer is filled.
        Doc().SelectLayers({1});
        if (c.select)
            Select(TRect(140, 130, 30, 20));
        const TDocState before = Capture(Doc());
        canvas->FilterCloudSand(c.kind, nullptr);
        ASSERT_EQ(History().GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, c.caption);
        const TDocState after = Capture(Doc());
        EXPECT_NE(after.layers[0].image.pixels, before.layers[0].image.pixels);
        EXPECT_EQ(after.layers[1].image.pixels, before.layers[1].image.pixels);
        if (c.select) {
            // Outside the selection's used cell (128, 128, 128, 72) nothing changes.
            const auto& image = Layer(0)->GetTiles32();
            // (20, 20) lies in the first tile, well outside the selected cell, so it still has to
            // hold the pattern value that Build wrote with seed 1.
            if (c.layerKind == kLayer32bpp)
                EXPECT_EQ(CanvasFixture::TilePixel(image, 20, 20),
                          uint32_t(CanvasFixture::PatternValue(kLayer32bpp, 20, 20, 1)));
        }
        canvas->GetToolController()->Undo();
        EXPECT_TRUE(SameDocument(before, Capture(Doc())));
        canvas->GetToolController()->Redo();
        EXPECT_TRUE(SameDocument(after, Capture(Doc())));
    }
    // A 64-bit layer takes no cloud and records nothing.
    Build({{kLayer64bpp}}, 0);
    // The call is simply ignored: no step is recorded for a layer that the command cannot fill.
    canvas->FilterCloudSand(0, nullptr);
    EXPECT_EQ(History().GetStepCount(), 0);
}

TEST_F(BlurCommandsTest, PatternsStampThroughTheTextureFill)
{
    koru::CImageTile32 pattern;
    Checker(pattern);
    struct Case {
        const char* what;
        int layerKind;
        bool select;
        double angle;
    };
    // One case for each image type the stamp can write to, so each of its three image arguments is
    // used once.
    const Case cases[] = {
        {"32 bits, whole canvas", kLayer32bpp, false, 0.0},
        {"8 bits, turned, in the selection", kLayer8bpp, true, 0.5},
        {"1 bit, in the selection", kLayer1bpp, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build({{c.layerKind}}, 0);
        // An offset other than 0 is needed to see whether the command converts canvas to layer
        // coordinates.
        Layer(0)->SetOffset(6, -3);
        if (c.select)
            Select(TRect(140, 130, 30, 20));
        const TDocState before = Capture(Doc());

        // The same stamp by hand: the rectangle in layer pixels, the layer offset as the mask offset.
        TTextureFillParams params;
        params.angle = c.angle;
        // Interpolation is expected only for a turned pattern; at angle 0 the pattern's pixels are
        // taken as they are.
        params.bilinear = c.angle != 0.0;
        params.maskOffsetX = 6;
        params.maskOffsetY = -3;
        // Subtracting the offset (6, -3) moves the rectangle by (-6, 3): the selected cell becomes
        // (122, 131, 128, 72), and the whole canvas becomes (-6, 3, 300, 200), which reaches past
        // the layer's image on the left and at the bottom.
        const TRect rect = (c.select ? TRect(128, 128, 128, 72) : TRect(0, 0, kW, kH)).Translated(-6, 3);
        // The selection's mask stays in canvas coordinates, which is why the layer offset is
        // passed as mask offset. Null means that no selection limits the stamp.
        const koru::CImageTile8* mask = c.select ? &Doc().GetCurrentSelection()->GetMask() : nullptr;
        const CScreentone* tone = &Doc().GetViewOptions()->GetScreentones();
        // Only the image of its one layer is filled in, so it may be compared by pixels but not as
        // a whole document.
        TDocState want;
        {
            koru::CImageTile32 t32;
            koru::CImageTile8 t8;
            koru::CImageTile1 t1;
            CLayer& l = *Layer(0);
            // The stamp goes onto a copy of the layer, so the layer is still unchanged when the
            // command runs. Exactly one of the three image pointers is set, the one that matches
            // the layer's kind.
            if (c.layerKind == kLayer32bpp) {
                ASSERT_TRUE(t32.CopyFrom(l.GetTiles32()));
                StampTexture32(&t32, nullptr, nullptr, rect, mask, &pattern, &params, tone);
                want.layers.push_back({});
                want.layers[0].image = doc_compare_detail::CaptureImage(t32);
            } else if (c.layerKind == kLayer8bpp) {
                ASSERT_TRUE(t8.CopyFrom(l.GetTiles8()));
                StampTexture32(nullptr, &t8, nullptr, rect, mask, &pattern, &params, tone);
                want.layers.push_back({});
                want.layers[0].image = doc_compare_detail::CaptureImage(t8);
            } else {
                ASSERT_TRUE(t1.CopyFrom(l.GetTiles1()));
                StampTexture32(nullptr, nullptr, &t1, rect, mask, &pattern, &params, tone);
                want.layers.push_back({});
                want.layers[0].image = doc_compare_detail::CaptureImage(t1);
            }
        }

        canvas->FilterWagara(&pattern, c.angle);
        ASSERT_EQ(History().GetStepCount(), 1);
        // The step carries the caption of a texture fill, not one beginning with "Filter".
        EXPECT_EQ(LastStep().caption, "Fill (Texture)");
        const TDocState after = Capture(Doc());
        // Makes sure something was stamped. Without it the next check would also pass if both the
        // command and the stamp by hand did nothing.
        EXPECT_NE(after.layers[0].image.pixels, before.layers[0].image.pixels);
        EXPECT_EQ(after.layers[0].image.pixels, want.layers[0].image.pixels);
        canvas->GetToolController()->Undo();
        EXPECT_TRUE(SameDocument(before, Capture(Doc())));
        canvas->GetToolController()->Redo();
        EXPECT_TRUE(SameDocument(after, Capture(Doc())));
    }
    // A locked layer takes no pattern.
    Build({{kLayer32bpp, 1, -1, "l"}}, 0);
    canvas->FilterWagara(&pattern, 0.0);
    EXPECT_EQ(History().GetStepCount(), 0);
}

TEST_F(BlurCommandsTest, PatternPreviewStampsThePatternOfThePreviewLevel)
{
    koru::CImageTile32 pattern;
    Checker(pattern);
    Build({{kLayer32bpp}}, 0);
    view->visibleRect = TRect(0, 0, kW, kH);
    view->GetTransform().SetZoom(0.3);
    const TDocState before = Capture(Doc());
    canvas->StartFilterTool(nullptr);
    CFilterPreview& preview = view->GetFilterPreview();
    koru::CImageTile32 want;
    // Copied straight after the tool starts, when the entry still holds the unfiltered level.
    ASSERT_TRUE(want.CopyFrom(*preview.EntryAt(0)->image32));
    TRect rect;
    // The target rectangle in pixels of the preview level, taken from the preview so that it fits
    // the copy being stamped.
    preview.GetLevelRect(rect, Layer(0), CFilterPreview::kOffsetEdit);
    // Level 1 of the checker: 24 x 24, each square 12 pixels.
    koru::CImageTile32 half;
    ASSERT_TRUE(half.Resize(24, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            half.SetPixel(x, y, ((x / 12) ^ (y / 12)) ? 0xFF102030u : 0xFFE0D0C0u);
    TTextureFillParams params;
    // The parameters stay as constructed: the pattern is not turned, and with no selection there
    // is no mask whose offset could matter.
    StampTexture32(&want, nullptr, nullptr, rect, nullptr, &half, &params,
                   &Doc().GetViewOptions()->GetScreentones());

    // Gets the full 48 x 48 pattern and has to reduce it to the preview level by itself. The
    // expected image used the half-size checker drawn by hand, so stamping the unreduced pattern
    // would give squares twice as large and fail.
    canvas->PreviewWagara(&pattern, 0.0);
    ASSERT_EQ(preview.GetCount(), 1);
    EXPECT_EQ(doc_compare_detail::CaptureImage(*preview.EntryAt(0)->image32).pixels,
              doc_compare_detail::CaptureImage(want).pixels);
    canvas->ClearFilterPreview();
    EXPECT_TRUE(SameDocument(before, Capture(Doc())));
    EXPECT_EQ(History().GetStepCount(), 0);
}

}  // namespace

namespace {

TEST_F(FilterCommandsTest, LevelHistogramsCountTheCurrentLayersPixels)
{
    // The folder case needs its contents composed into one image, so the compositor is installed
    // before any histogram is computed.
    InstallCompositor();
    struct Case {
        const char* what;
        int kind;
        int w, h;
        uint64_t value;  // every pixel of the layer (a folder: of the layer inside it)
        // {table (0 all, 1 red, 2 green, 3 blue), bin, count}; every other bin of the four tables is 0.
        std::vector<std::array<uint64_t, 3>> bins;
    };
    // 0xFF0A141E has red 10, green 20 and blue 30, so each of the 100 x 100 pixels counts once in
    // its own channel table and three times in the first table, once per channel. An 8-bit pixel
    // counts once, in the first table only: 200 x 100 = 20000. Of a 64-bit pixel the high byte of
    // each channel counts: 0x1234 goes to bin 0x12. Fully transparent pixels are left out.
    const Case cases[] = {
        {"transparent 32 bits", kLayer32bpp, 100, 100, 0x00123456u, {}},
        {"opaque 32 bits: exactly the image's pixels", kLayer32bpp, 100, 100, 0xFF0A141Eu,
         {{0, 10, 10000}, {0, 20, 10000}, {0, 30, 10000}, {1, 10, 10000}, {2, 20, 10000}, {3, 30, 10000}}},
        {"8 bits of value 0", kLayer8bpp, 200, 100, 0, {{0, 0, 20000}}},
        {"64 bits count the high bytes", kLayer64bpp, 10, 10, 0xFFFF123456789ABCull,
         {{0, 0x12, 100}, {0, 0x56, 100}, {0, 0x9A, 100}, {1, 0x12, 100}, {2, 0x56, 100}, {3, 0x9A, 100}}},
        {"a folder composes its contents alone", kLayerFolder, 10, 10, 0xFF0A141Eu,
         {{0, 10, 100}, {0, 20, 100}, {0, 30, 100}, {1, 10, 100}, {2, 20, 100}, {3, 30, 100}}},
        {"1 bit: nothing", kLayer1bpp, 10, 10, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up without Build, because each case needs its own canvas size and a single value in
        // every pixel. The sizes are not multiples of the tile size, so counting whole tiles would
        // give too many pixels.
        Doc().Reset(c.w, c.h);
        if (c.kind == kLayerFolder) {
            // A layer outside the folder does not count.
            CLayer* outside = AppendStackLayer(Doc(), kLayer32bpp, 3, -1, "", c.w, c.h);
            ASSERT_NE(outside, nullptr);
            // Opaque white would show up in bin 255, where this case expects 0, if the layer
            // outside the folder were counted.
            CanvasFixture::FillValue(*outside, 0xFFFFFFFFu);
            // The parent is given by its id 2, before that folder is appended. SetCurrentLayer
            // below takes an index, and the folder has index 2 as the third layer added.
            CLayer* inner = AppendStackLayer(Doc(), kLayer32bpp, 1, 2, "", c.w, c.h);
            ASSERT_NE(inner, nullptr);
            CanvasFixture::FillValue(*inner, c.value);
            ASSERT_NE(AppendStackLayer(Doc(), kLayerFolder, 2, -1, "", c.w, c.h), nullptr);
            Doc().SetCurrentLayer(2);
        } else {
            CLayer* layer = AppendStackLayer(Doc(), c.kind, 1, -1, "", c.w, c.h);
            ASSERT_NE(layer, nullptr);
            CanvasFixture::FillValue(*layer, c.value);
            Doc().SetCurrentLayer(0);
        }
        THistogramSet set;
        // No case expects a count in bin 7, so a function that only added to the tables would
        // leave the 99 there and fail.
        set.red[7] = 99;  // cleared first
        canvas->ComputeLevelHistograms(set);
        uint64_t want[4][256] = {};
        for (const auto& b : c.bins)
            want[b[0]][b[1]] += b[2];
        const THistogram* tables[4] = {&set.all, &set.red, &set.green, &set.blue};
        for (int t = 0; t < 4; ++t)
            for (int b = 0; b < 256; ++b)
                ASSERT_EQ((*tables[t])[size_t(b)], want[t][b]) << "table " << t << " bin " << b;
    }
}

}  // namespace

namespace {

// The dialogs of lens and motion blur: an empty-caption step of the current layer, the area over the layer's
// image with the selection's mask, the engine on the layer, the refresh.
void DialogLensBlur(CCanvasController& canvas, int radius)
{
    CDocument& doc = *canvas.GetDocument();
    CLayer& layer = *doc.GetCurrentLayer();
    // Recorded before the blur writes to the layer, since undo has to restore the pixels as they
    // are now.
    canvas.GetToolController()->RecordCurrentLayerUndo("");
    TFilterArea area;
    area.Init();
    area.Setup(layer.GetTiles32().Size(), layer.GetOffsetX(), layer.GetOffsetY(),
               doc.GetCurrentSelection()->GetMask(), nullptr);
    CLensBlur job;
    // If Init fails, the layer keeps its pixels; Release and the refresh run either way.
    if (job.Init(area, layer.GetTiles32(), radius, 2.0)) {
        // The blur advances in portions, so the loop repeats until the job reports that it is done
        // or cancelled.
        while (!job.IsDone() && !job.IsCancelled())
            job.StepParallel(100);
        // The job writes to an image of its own. The result has to be copied into the layer before
        // Release gives up what the job holds.
        layer.GetTiles32().CopyFrom(job.GetDestination());
    }
    job.Release();
    canvas.GetToolController()->RefreshCurrentLayer();
}

void DialogMotionBlur(CCanvasController& canvas, double distance, double angle)
{
    CDocument& doc = *canvas.GetDocument();
    CLayer& layer = *doc.GetCurrentLayer();
    canvas.GetToolController()->RecordCurrentLayerUndo("");
    TFilterArea area;
    area.Init();
    area.Setup(layer.GetTiles32().Size(), layer.GetOffsetX(), layer.GetOffsetY(),
               doc.GetCurrentSelection()->GetMask(), nullptr);
    // The blur writes into the layer's image, so it reads from a copy; otherwise it would take in
    // pixels it had already blurred. If the copy fails, the layer stays as it is.
    koru::CImageTile32 source;
    if (source.CopyFrom(layer.GetTiles32()))
        MotionBlurFrom32(area, source, layer.GetTiles32(), distance, angle);
    canvas.GetToolController()->RefreshCurrentLayer();
}

TEST_F(BlurCommandsTest, DialogSideBlursKeepToATileAlignedSelection)
{
    // A selection of exactly one uniform tile counts as a selection: only its tile changes.
    const std::function<void(CCanvasController&)> runs[] = {
        [](CCanvasController& c) { DialogLensBlur(c, 5); },
        [](CCanvasController& c) { DialogMotionBlur(c, 8, 0.3); },
    };
    for (const auto& run : runs) {
        Build({{kLayer32bpp}}, 0);
        // Exactly the second tile of the first row, so every pixel of that tile is 255.
        Select(TRect(128, 0, 128, 128));
        // Optimize turns the full tile into a single stored value, and the assertion confirms that
        // no tile with pixels is left. Code that asks HasTiles whether something is selected would
        // now find nothing and blur the whole layer.
        Doc().GetCurrentSelection()->GetMask().Optimize();
        ASSERT_FALSE(Doc().GetCurrentSelection()->GetMask().HasTiles());
        const TDocState before = Capture(Doc());
        run(*canvas);
        ASSERT_EQ(History().GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, "");
        const auto& image = Layer(0)->GetTiles32();
        // (100, 50) lies in the tile left of the selection and (200, 150) in the one below it, so
        // both keep the pattern. (200, 50) lies inside the selected tile and has to change, which
        // shows that the blur ran at all.
        EXPECT_EQ(CanvasFixture::TilePixel(image, 100, 50), uint32_t(CanvasFixture::PatternValue(kLayer32bpp, 100, 50, 1)));
        EXPECT_EQ(CanvasFixture::TilePixel(image, 200, 150), uint32_t(CanvasFixture::PatternValue(kLayer32bpp, 200, 150, 1)));
        EXPECT_NE(CanvasFixture::TilePixel(image, 200, 50), uint32_t(CanvasFixture::PatternValue(kLayer32bpp, 200, 50, 1)));
        const TDocState after = Capture(Doc());
        canvas->GetToolController()->Undo();
        EXPECT_TRUE(SameDocument(before, Capture(Doc())));
        canvas->GetToolController()->Redo();
        EXPECT_TRUE(SameDocument(after, Capture(Doc())));
    }
}

}  // namespace
