// The colour filter dialogs: their value mappings, previews against the engines on fresh captures, applies
// against the front-ends with undo and redo, the histogram's forms, the tone-curve editor's mouse rules and
// the channel operation's remembered choices.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/tile/filter_area.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "filters/base/filter_preview.h"
#include "filters/colour_tasks.h"
#include "filters/hue_saturation.h"
#include "filters/monochrome.h"
#include "filters/tone.h"
#include "render/compositor.h"
#include "tests/document/layer_stack.h"
#include "tools/base/selection.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/dialog_filter_channel_op.h"
#include "ui/dialogs/filter/dialog_filter_color_balance.h"
#include "ui/dialogs/filter/dialog_filter_hue.h"
#include "ui/dialogs/filter/dialog_filter_level.h"
#include "ui/dialogs/filter/dialog_filter_tone_curve.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/dialogs/filter/widget_histogram.h"
#include "ui/dialogs/filter/widget_tone_curve.h"
#include "ui/main_window.h"
#include "ui/panels/widget_trackbar.h"
#include "ui_application.h"

namespace {

// Time in milliseconds for everything that waits for a quiet spell. It is shared by the tests and
// only moves forward, so a test adds to it and never relies on its absolute value.
int64_t g_colorFilterNow = 1000;
int64_t ColorFilterClock() { return g_colorFilterNow; }

using TPixels = std::vector<uint32_t>;

// Pixels come out row by row, so pixel (x, y) sits at y * width + x. The selection and corner
// tests below index the result that way.
TPixels ColorFilterPixels(const koru::CImageTile32& image)
{
    TPixels out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uint32_t v = 0;
            image.GetPixel(&v, x, y);
            out.push_back(v);
        }
    return out;
}

std::vector<uint8_t> ColorFilterPixels8(const koru::CImageTile8& image)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uint8_t v = 0;
            image.GetPixel(&v, x, y);
            out.push_back(v);
        }
    return out;
}

// A main window shown with one canvas of kW x kH whose layer 0 is a 32-bit pattern; the test clock runs.
struct ColorFilterCanvas : TestDataHome {
    static constexpr int kW = 64;
    static constexpr int kH = 48;

    // A copy taken before a test can replace a prompt, put back by the destructor, so a test's own
    // exec handler does not outlive the objects it refers to.
    TCanvasPrompts savedPrompts = CanvasPrompts();
    std::unique_ptr<MainWindow> window;
    // A plain pointer for access. The canvas is handed to the window, and the fixture itself never
    // deletes it.
    WidgetCanvas* canvas = nullptr;

    ColorFilterCanvas()
    {
        // At scale 1 the pixel positions and sizes written in the tests can be used as they stand.
        SetDisplayScale(1);
        // The test clock goes in before the window and dialogs exist, so no timestamp taken by
        // them comes from the real one.
        SetClockSourceForTest(&ColorFilterClock);
        InstallCompositor();
        window = std::make_unique<MainWindow>();
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        Controller()->ResetCanvas(kW, kH, kLayer32bpp, 350);
        Fill32(*Doc().GetLayer(0), 1);
        window->resize(900, 700);
        QApplication::processEvents();
        // Cleared last, after the events are processed, so the tests can count undo steps from 0.
        History().Clear();
    }
    ~ColorFilterCanvas()
    {
        // The window goes first, while the test clock is still in place; only then are the prompts
        // and the real clock restored.
        window.reset();
        CanvasPrompts() = savedPrompts;
        SetClockSourceForTest(nullptr);
    }
    CCanvasController* Controller() const { return canvas->GetController(); }
    CDocument& Doc() const { return *Controller()->GetDocument(); }
    CUndoManager& History() const { return *Controller()->GetHolder()->undo; }
    CToolController* Tools() const { return Controller()->GetToolController(); }
    CFilterPreview& Preview() const { return Controller()->GetView()->GetFilterPreview(); }
    // The position counts the steps done, so the last one is at position - 1. At least one step
    // must exist, which is why callers check the step count with ASSERT before they ask for this.
    const TUndoRecord& LastStep() const { return History().UndoSide(History().GetPosition() - 1); }

    // Red rises across, green rises downwards and blue along the diagonal, each cut to 8 bits.
    // With seed 1, pixel (10, 4) gets red 41, green 27 and blue 42. The seed shifts red and green,
    // so layers with different seeds hold different pixels.
    static void Fill32(CLayer& layer, int seed)
    {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                layer.GetTiles32().SetPixel(x, y, 0xFF000000u | uint32_t((x * 4 + seed) & 0xFF) << 16 |
                                                      uint32_t((y * 5 + seed * 7) & 0xFF) << 8 |
                                                      uint32_t(((x + y) * 3) & 0xFF));
        // The tiles were written directly, behind the layer's back, so it is refreshed as a whole
        // afterwards.
        layer.RefreshAll();
    }
    static void Fill8(CLayer& layer)
    {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                layer.GetTiles8().SetPixel(x, y, uint8_t((x * 3 + y * 2) & 0xFF));
        // Values wrap here too: the last pixel gives 63 * 3 + 47 * 2 = 283, stored as 27.
        layer.RefreshAll();
    }
    // A layer of the kind appended on top (pattern-filled), made current and the only selected layer.
    CLayer* AddLayer(int kind, const char* flags = "")
    {
        CLayer* layer = AppendStackLayer(Doc(), kind, Doc().GetLayerCount() + 1, -1, flags, kW, kH);
        // The layer count serves as the seed. It is already 2 for the first added layer, so its
        // pattern differs from that of layer 0, filled with seed 1.
        if (layer && kind == kLayer32bpp)
            Fill32(*layer, Doc().GetLayerCount());
        if (layer && kind == kLayer8bpp)
            Fill8(*layer);
        Doc().SetCurrentLayer(Doc().GetLayerCount() - 1);
        return layer;
    }
    void Select(const TRect& r)
    {
        CSelection* selection = Doc().GetCurrentSelection();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(selection, nullptr);
        // The right and bottom edges are excluded: TRect(8, 8, 16, 16) covers 8 to 23 both ways.
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                selection->GetMask().SetPixel(x, y, 255);
        // The state says that a selection exists and the mask says where. A state of 1 over an
        // empty mask is treated as no selection, which a later test relies on.
        selection->SetState(1);
    }
    // What the opener does before its dialog runs.
    void StartFilter() { Controller()->StartFilterTool(nullptr); }

    // The 32-bit copy of the preview entry of layer index.
    TPixels PreviewOf(int layerIndex)
    {
        const TFilterPreviewEntry* e = Preview().EntryAt(Preview().FindLayer(layerIndex));
        // A layer without an entry or a 32-bit copy gives an empty list. Two empty lists compare
        // equal, so a test should first make sure that the list has pixels.
        return e && e->image32 ? ColorFilterPixels(*e->image32) : TPixels();
    }
    // The layers captured afresh and the engine run on the 32-bit copy of layerIndex with its area.
    TPixels FreshEngine(const std::vector<int>& layers, int layerIndex,
                        const std::function<void(const TFilterArea&, koru::CImageTile32&)>& engine)
    {
        // Capturing replaces the copies in the preview, so a picture to be compared has to be
        // fetched before this call. Afterwards the preview holds the engine's result and no longer
        // what the dialog drew.
        Preview().Capture(layers, CCanvasController::kFilterMargin);
        TFilterPreviewEntry* e = Preview().EntryAt(Preview().FindLayer(layerIndex));
        if (!e || !e->image32)
            return TPixels();
        TFilterArea area;
        area.Init();
        // The area is filled from the current selection for this layer, so the engine run here is
        // limited to the selection.
        Controller()->GetView()->GetSelectionOutlineInfo(Doc().GetLayer(layerIndex), area);
        // The engine works in place on the captured copy; the layer in the document is not
        // written.
        engine(area, *e->image32);
        return ColorFilterPixels(*e->image32);
    }
    TPixels Layer32(int i) const { return ColorFilterPixels(Doc().GetLayer(i)->GetTiles32()); }

    // apply() leaves one undo step with the caption; undo restores the layer, redo the result, and the
    // front-end run on the restored document gives the same pixels.
    void ExpectApplyMatchesFrontEnd(const std::function<void()>& apply, const char* caption,
                                    const std::function<void()>& frontEnd, int layer = 0)
    {
        const TPixels before = Layer32(layer);
        const int steps = History().GetStepCount();
        apply();
        // The later undo calls depend on this step. Without it they would revert something older,
        // so the helper stops here.
        ASSERT_EQ(History().GetStepCount(), steps + 1);
        EXPECT_EQ(LastStep().caption, caption);
        const TPixels after = Layer32(layer);
        Tools()->Undo();
        EXPECT_EQ(Layer32(layer), before);
        Tools()->Redo();
        EXPECT_EQ(Layer32(layer), after);
        // The second undo puts the original pixels back, so the front-end starts from the same
        // input as the dialog did. On return the document holds the front-end's result, not the
        // original.
        Tools()->Undo();
        frontEnd();
        EXPECT_EQ(Layer32(layer), after);
    }
};

}  // namespace

// ---- Without a canvas ----

TEST(ColorFilterNoCanvas, PreviewsAndAppliesDoNothing)
{
    // Only the data folder is set up. No window or canvas exists, so the dialogs have nothing to
    // work on.
    TestDataHome home;
    ASSERT_EQ(filterDialogCanvas(), nullptr);
    DialogFilterHue hue;
    DialogFilterColorBalance balance;
    DialogFilterLevel level(0);
    DialogFilterToneCurve curve;
    DialogFilterChannelOp channels;
    // The value -1 stands for no layer, and the histogram still has its 256 bins, so drawing code
    // may index it without a check.
    EXPECT_EQ(level.histogram()->layerKind(), -1);
    EXPECT_EQ(level.histogram()->histogram().all, THistogram(256));
    // Showing and hiding run whatever a dialog does when it opens and closes, which must also work
    // without a canvas.
    for (QDialog* d : std::initializer_list<QDialog*>{&hue, &balance, &level, &curve, &channels}) {
        d->show();
        d->hide();
    }
    hue.preview();
    balance.preview();
    curve.preview();
    channels.preview();
    level.levelTrackbarChanged();
    hue.apply();
    balance.apply();
    level.apply();
    curve.apply();
    channels.apply();
    // The channel choices outlive the dialog object, so they are set back for the tests that
    // follow.
    DialogFilterChannelOp::resetRemembered();
}

// ---- Value mappings ----

TEST(ColorFilterValues, HueWrapSignedLabelsAndBalanceAmounts)
{
    // Negative slider values get 360 added: -90 becomes 270 and -1 becomes 359. Both ends of the
    // slider therefore meet at 180, and 0 stays 0 instead of becoming 360.
    struct HueCase {
        int slider, core;
    } hues[] = {{-180, 180}, {180, 180}, {-1, 359}, {0, 0}, {-90, 270}, {90, 90}};
    for (const HueCase& c : hues)
        EXPECT_EQ(DialogFilterHue::coreHue(c.slider), c.core) << c.slider;

    // Only values above zero get a sign added; zero stands bare and a negative number brings its
    // own.
    EXPECT_EQ(signedValueText(25), QStringLiteral("+25"));
    EXPECT_EQ(signedValueText(0), QStringLiteral("0"));
    EXPECT_EQ(signedValueText(-40), QStringLiteral("-40"));

    // Each slider serves two opposite colours and fills one of them with its absolute value: the
    // first cyan or red, the second magenta or green, the third yellow or blue, with the negative
    // side named first. So (0, 70, -30) gives green 70 and yellow 30, and the other four amounts
    // stay 0.
    struct BalanceCase {
        int s1, s2, s3;
        int red, yellow, green, cyan, blue, magenta;
    } balances[] = {
        {-50, 0, 0, 0, 0, 0, 50, 0, 0},     {50, 0, 0, 50, 0, 0, 0, 0, 0},
        {0, 70, -30, 0, 30, 70, 0, 0, 0},   {0, -255, 255, 0, 0, 0, 0, 255, 255},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const BalanceCase& c : balances) {
        const TColorBalance b = DialogFilterColorBalance::amounts(c.s1, c.s2, c.s3);
        EXPECT_EQ(b.red, c.red);
        EXPECT_EQ(b.yellow, c.yellow);
        EXPECT_EQ(b.green, c.green);
        EXPECT_EQ(b.cyan, c.cyan);
        EXPECT_EQ(b.blue, c.blue);
        EXPECT_EQ(b.magenta, c.magenta);
    }
}

TEST(ColorFilterValues, GammaFromTheInputKnobs)
{
    // With t = (middle - black) / (white - black + 1), the lower half gives 2 t and the upper half
    // 1 + 8 (t - 0.5). For t = 200 / 256 = 0.78125 that is 1 + 8 * 0.28125 = 3.25. Both meet at 1
    // for t = 0.5, and a small band around the centre is set to exactly 1, as 127 would otherwise
    // give 0.992.
    struct Case {
        double black, middle, white, gamma;
    } cases[] = {
        {0, 128, 255, 1.0},         // the start: centred
        {20, 137.5, 255, 1.0},      // re-centred after the black knob moved
        {20, 100, 255, 0.678},      // t = 80 / 236
        {0, 127, 255, 1.0},         // one unit off centre still counts as centred
        {0, 100, 255, 0.78125},     // t = 100 / 256
        {0, 200, 255, 3.25},        // t = 200 / 256 above one half
        {0, 0, 255, 0.0},           // the middle on the black knob: 0, which the engine guards
        {0, 255, 255, 4.96875},     // the middle on the white knob
    };
    for (const Case& c : cases) {
        const double g = DialogFilterLevel::gammaOf(c.black, c.middle, c.white);
        EXPECT_TRUE(std::isfinite(g));
        EXPECT_NEAR(g, c.gamma, 5e-4) << c.black << " " << c.middle << " " << c.white;
    }
}

// ---- Hue ----

TEST(ColorFilterHue, LabelsDebouncedPreviewAndApply)
{
    ColorFilterCanvas w;
    // The filter is started before the dialog is built, in the order the menu commands use, so
    // that a captured preview is ready when the dialog shows.
    w.StartFilter();
    DialogFilterHue dialog;
    dialog.show();
    ASSERT_EQ(filterDialogCanvas(), w.canvas);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hue Saturation Brightness"));
    const TPixels unfiltered = w.PreviewOf(0);
    // This guards the comparisons below: with no preview entry all of them would compare empty
    // lists and pass.
    ASSERT_EQ(unfiltered.size(), size_t(w.kW * w.kH));

    // The saturation and brightness sliders run from 0 with 100 as neutral, and their labels show
    // the distance from it: 0 reads -100 and 150 reads +50. The hue label shows the slider value
    // as it is, while hue() returns the wrapped angle.
    dialog.saturationSlider()->setValue(0);
    EXPECT_EQ(dialog.valueLabel(1)->text(), QStringLiteral("-100"));
    dialog.brightnessSlider()->setValue(150);
    EXPECT_EQ(dialog.valueLabel(2)->text(), QStringLiteral("+50"));
    dialog.hueSlider()->setValue(-180);
    EXPECT_EQ(dialog.valueLabel(0)->text(), QStringLiteral("-180"));
    EXPECT_EQ(dialog.hue(), 180);

    // Rest at the quiet time: nothing; beyond it: one preview, then nothing more.
    g_colorFilterNow += DialogFilterHue::kQuietMs;
    dialog.tick();
    EXPECT_EQ(w.PreviewOf(0), unfiltered);
    g_colorFilterNow += 1;
    dialog.tick();
    // Fetched into a variable before the fresh engine run further down overwrites the same entry.
    const TPixels previewed = w.PreviewOf(0);
    EXPECT_NE(previewed, unfiltered);
    EXPECT_FALSE(dialog.debounce().pending());
    EXPECT_EQ(previewed, w.FreshEngine(w.Doc().GetTargetLayerIndices(), 0, [](const TFilterArea& a, koru::CImageTile32& i) {
        // The engine takes factors, so 150 becomes 1.5, with brightness before saturation. The
        // front-end used for the apply takes the slider values themselves, saturation first: (180,
        // 0, 150).
        Hls32(a, i, 180.0, 150 / 100.0, 0.0);
    }));
    EXPECT_EQ(w.History().GetStepCount(), 0);  // a preview never touches the document

    // Hue -180 and 180 give the same result.
    dialog.hueSlider()->setValue(180);
    g_colorFilterNow += 100;
    dialog.tick();
    EXPECT_EQ(w.PreviewOf(0), previewed);

    // The dialog is hidden before it applies, the same order as in a real run, where the filter is
    // applied after the dialog has closed.
    dialog.hide();
    w.ExpectApplyMatchesFrontEnd([&] { dialog.apply(); }, "Filter (HLS2)",
                                 [&] { w.Controller()->FilterHLS(180, 0, 150, nullptr); });
}

// ---- Colour balance ----

TEST(ColorFilterColorBalance, QuietTimeResetPreviewAndApplyOnTheTargetLayers)
{
    ColorFilterCanvas w;
    // A grey layer between two colour layers: the filter has to change both colour layers and pass
    // over the grey one, all in a single undo step.
    w.AddLayer(kLayer8bpp);
    w.AddLayer(kLayer32bpp);
    w.Doc().SelectLayers({0, 1, 2});
    // Cleared again after the layers are in place, so the step count of 1 checked after the apply
    // covers the apply alone.
    w.History().Clear();
    w.StartFilter();
    DialogFilterColorBalance dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Balance"));
    // Captured by hand to make sure that layer 2 has an unfiltered copy to compare with.
    w.Preview().Capture(w.Doc().GetTargetPixelLayers(), CCanvasController::kFilterMargin);
    const TPixels unfiltered = w.PreviewOf(2);

    dialog.slider(0)->setValue(-50);
    dialog.slider(2)->setValue(120);
    EXPECT_EQ(dialog.valueLabel(0)->text(), QStringLiteral("-50"));
    // After 300 ms the change is still waiting, and after 401 ms in total it has been drawn. The
    // tick itself does not restart the wait.
    g_colorFilterNow += 300;
    dialog.tick();
    EXPECT_TRUE(dialog.debounce().pending());
    g_colorFilterNow += 101;
    dialog.tick();
    EXPECT_FALSE(dialog.debounce().pending());
    const TColorBalance amounts = DialogFilterColorBalance::amounts(-50, 0, 120);
    // Both colour layers are compared against a capture of the same target list, so layer order
    // and selection are equal on both sides.
    const std::vector<int> targets = w.Doc().GetTargetPixelLayers();
    EXPECT_NE(w.PreviewOf(2), unfiltered);
    for (int layer : {0, 2}) {
        SCOPED_TRACE(layer);
        dialog.preview();  // again: the fresh capture below replaces the copies
        const TPixels previewed = w.PreviewOf(layer);
        EXPECT_EQ(previewed, w.FreshEngine(targets, layer, [&](const TFilterArea& a, koru::CImageTile32& i) {
            ColorBalanceTiles(a, i, amounts);
        }));
    }
    // The last comparison left the engine's copies in the preview, so the dialog draws once more
    // before the reset is tried.
    dialog.preview();

    // Reset previews at once with all sliders at 0.
    dialog.slider(0)->setValue(-50);
    // The clock is not moved after the click: a reset draws at once and does not wait for the
    // quiet time.
    dialog.resetButton()->click();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.slider(row)->value(), 0);
    const TPixels reset = w.PreviewOf(2);
    const TColorBalance zero;
    // The expected picture also comes from the engine, run with all amounts at zero, and not from
    // the unfiltered copy. The test so makes no claim that a zero balance leaves pixels unchanged.
    EXPECT_EQ(reset, w.FreshEngine(targets, 2, [&](const TFilterArea& a, koru::CImageTile32& i) {
        ColorBalanceTiles(a, i, zero);
    }));

    // Apply: one step with an empty caption for all three; the 8-bit layer stays.
    dialog.slider(1)->setValue(200);
    dialog.hide();
    // The grey pixels and layer 0 are saved before the apply: one must stay the same and the other
    // must change.
    const std::vector<uint8_t> grey = ColorFilterPixels8(w.Doc().GetLayer(1)->GetTiles8());
    const TPixels layer0 = w.Layer32(0);
    dialog.apply();
    // Three selected layers give one step, so a single undo reverts all of them.
    ASSERT_EQ(w.History().GetStepCount(), 1);
    EXPECT_EQ(w.LastStep().caption, "");
    EXPECT_NE(w.Layer32(0), layer0);
    EXPECT_EQ(ColorFilterPixels8(w.Doc().GetLayer(1)->GetTiles8()), grey);
    const TPixels applied2 = w.Layer32(2);
    w.Tools()->Undo();
    EXPECT_EQ(w.Layer32(0), layer0);
    w.Tools()->Redo();
    EXPECT_EQ(w.Layer32(2), applied2);

    // The engine on a copy of the layer gives the same pixels.
    w.Tools()->Undo();
    koru::CImageTile32 copy;
    ASSERT_TRUE(copy.CopyFrom(w.Doc().GetLayer(2)->GetTiles32()));
    TFilterArea area;
    area.Init();
    // No selection exists here, so the bounds are set by hand to the whole layer. A slider value
    // of 200 in the middle row means green 200.
    area.bounds = TRect(0, 0, w.kW, w.kH);
    const TColorBalance green = DialogFilterColorBalance::amounts(0, 200, 0);
    ColorBalanceTiles(area, copy, green);
    EXPECT_EQ(ColorFilterPixels(copy), applied2);
}

TEST(ColorFilterColorBalance, SelectionLimitsTheApplyAndZeroStillRecords)
{
    ColorFilterCanvas w;
    w.Select(TRect(8, 8, 16, 16));
    DialogFilterColorBalance dialog;
    // With all sliders at zero the apply still records a step, which is undone below so that the
    // real change starts from the same document.
    dialog.apply();  // all zero
    ASSERT_EQ(w.History().GetStepCount(), 1);
    EXPECT_EQ(w.LastStep().caption, "");
    w.Tools()->Undo();

    const TPixels before = w.Layer32(0);
    dialog.slider(0)->setValue(255);
    dialog.apply();
    const TPixels after = w.Layer32(0);
    int changedInside = 0;
    for (int y = 0; y < w.kH; ++y)
        for (int x = 0; x < w.kW; ++x) {
            const size_t i = size_t(y * w.kW + x);
            // The upper limit is 8 + 16 = 24 and is itself outside, matching the rectangle filled
            // by the helper.
            const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            if (!inside) {
                EXPECT_EQ(after[i], before[i]) << x << "," << y;
            }
            // Changes inside are only counted, and one is enough. Outside, every single pixel must
            // be unchanged.
            changedInside += inside && after[i] != before[i];
        }
    EXPECT_GT(changedInside, 0);
}

TEST(ColorFilterColorBalance, AnEmptySelectionCountsAsNone)
{
    ColorFilterCanvas w;
    CSelection* selection = w.Doc().GetCurrentSelection();
    ASSERT_NE(selection, nullptr);
    selection->SetState(1);  // a selection whose mask holds nothing
    DialogFilterColorBalance dialog;
    // If the empty mask were obeyed, no pixel could change, so the four corners tell the two
    // readings apart.
    dialog.slider(0)->setValue(255);
    const TPixels before = w.Layer32(0);
    dialog.apply();
    const TPixels after = w.Layer32(0);
    // A pixel in each corner changed: the whole layer was balanced.
    for (size_t i : {size_t(0), size_t(w.kW - 1), size_t(w.kW * (w.kH - 1)), size_t(w.kW * w.kH - 1)})
        EXPECT_NE(after[i], before[i]) << i;
}

// ---- Levels and the histogram ----

TEST(ColorFilterLevel, HistogramFormsPerLayerKind)
{
    ColorFilterCanvas w;
    // Layer 0: 32-bit, every pixel pure red 0xFF at full alpha; 1: 8-bit all 64; 2: 1-bit; 3: a folder
    // holding a 32-bit layer of blue 0x80.
    CLayer& colour = *w.Doc().GetLayer(0);
    // One flat colour puts all pixels of a channel into a single bin, so the places of the bars
    // are known in advance: red in bin 255, green and blue in bin 0.
    colour.GetTiles32().FillUniform(0xFFFF0000u);
    colour.RefreshAll();
    CLayer* grey = w.AddLayer(kLayer8bpp);
    grey->GetTiles8().FillUniform(64);
    grey->RefreshAll();
    w.AddLayer(kLayer1bpp);
    // The layer names 11 as its parent, the number the folder gets two lines below. It is appended
    // first, so it has index 3 and the folder index 4, which is why the folder case uses 4.
    CLayer* inner = AppendStackLayer(w.Doc(), kLayer32bpp, 10, 11, "", w.kW, w.kH);
    inner->GetTiles32().FillUniform(0xFF000080u);
    inner->RefreshAll();
    AppendStackLayer(w.Doc(), kLayerFolder, 11, -1, "", w.kW, w.kH);

    // Columns of bins 0, 64, 128 and 255 on a 256-wide graph: for the colour form which of red, green and
    // blue have a bar in the bottom row (each adds to the 0x40 grey), for the grey form the pixel half-way
    // up (an empty bin still marks the bottom row).
    struct Case {
        const char* what;
        int layer;
        bool colourForm;
        const char* bars[4];
        uint32_t pixels[4];
    };
    const Case cases[] = {
        {"32-bit, pure red: red at 255, green and blue at 0", 0, true, {"gb", "", "", "r"}, {}},
        {"8-bit, all 64: one grey bar on white", 1, false, {}, {0xFFFFFFFFu, 0xFFA0A0A0u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"1-bit: nothing drawn", 2, false, {}, {0, 0, 0, 0}},
        {"folder, composited: blue at 128, red and green at 0", 4, true, {"rg", "", "b", ""}, {}},
    };
    // The graph is 256 pixels wide, so bin and column are the same number and each can be sampled
    // without scaling.
    const int bins[4] = {0, 64, 128, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The histogram reads the current layer, so the layer is chosen before the widget is built
        // and computed.
        w.Doc().SetCurrentLayer(c.layer);
        WidgetHistogram histogram;
        histogram.resize(256, 120);
        histogram.show();
        histogram.computeHistogram();
        histogram.drawHistogram(0, 255);
        ASSERT_EQ(histogram.image().Width(), 256);
        for (int k = 0; k < 4; ++k) {
            uint32_t p = 0;
            // Row 119 is the last of 120, where even a low bar shows. Row 60 is half-way up, clear
            // of the mark that an empty grey bin leaves at the bottom.
            histogram.image().GetPixel(&p, bins[k], c.colourForm ? 119 : 60);
            if (!c.colourForm) {
                EXPECT_EQ(p, c.pixels[k]) << bins[k];
                continue;
            }
            const std::string bars = c.bars[k];
            // The background is grey 0x40, so a channel above that value has a bar in this column.
            // For the red layer, column 0 shows green and blue, as both are 0 in every pixel.
            EXPECT_EQ(((p >> 16) & 0xFF) > 0x40, bars.find('r') != std::string::npos) << bins[k];
            EXPECT_EQ(((p >> 8) & 0xFF) > 0x40, bars.find('g') != std::string::npos) << bins[k];
            EXPECT_EQ((p & 0xFF) > 0x40, bars.find('b') != std::string::npos) << bins[k];
        }
    }
}

TEST(ColorFilterLevel, RangeMarksVeilTheColumnsOutsideTheInputKnobs)
{
    ColorFilterCanvas w;
    WidgetHistogram histogram;
    histogram.resize(256, 120);
    histogram.show();
    histogram.computeHistogram();
    // The low mark at 20.5 falls between two columns: 20 lies below it and is veiled, 21 is above
    // it and stays clear. On the other side 201 is the first column past 200.
    histogram.drawHistogram(20.5, 200);
    uint32_t inside = 0, below = 0, at = 0, above = 0;
    histogram.image().GetPixel(&below, 20, 0);
    histogram.image().GetPixel(&at, 21, 0);
    histogram.image().GetPixel(&inside, 100, 0);
    histogram.image().GetPixel(&above, 201, 0);
    EXPECT_EQ(inside, at);
    EXPECT_NE(below, inside);
    // Both sides get the same veil, so the two outer columns match each other as well as differing
    // from the inside.
    EXPECT_EQ(below, above);
}

TEST(ColorFilterLevel, PreviewFollowsTheKnobsAndApplyRecordsTheMode)
{
    ColorFilterCanvas w;
    w.StartFilter();
    {
        // The argument picks the mode: 0 is levels and 1 line extraction. Each dialog lives in its
        // own scope, so the first is gone before the second opens.
        DialogFilterLevel dialog(0);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Levels"));
        dialog.show();
        // Knob values run from 0 to 255 and the parameters from 0 to 1, so untouched bars give the
        // identity: full range in and out, with gamma 1.
        const TLevelParams identity = dialog.params();
        EXPECT_EQ(identity.inputLow, 0.0);
        EXPECT_EQ(identity.inputHigh, 1.0);
        EXPECT_EQ(identity.outputLow, 0.0);
        EXPECT_EQ(identity.outputHigh, 1.0);
        EXPECT_EQ(identity.gamma, 1.0);
        EXPECT_TRUE(dialog.outputBar()->isVisible());

        // On the input bar knob 0 is black, 1 the middle and 2 white; on the output bar knob 1 is
        // the upper end. The values go into the bar models directly, and the dialog is then told
        // by hand that they changed.
        dialog.inputBar()->model().SetTrackbarValue(0, 40);
        dialog.inputBar()->model().SetTrackbarValue(1, 90);
        dialog.outputBar()->model().SetTrackbarValue(1, 200);
        dialog.levelTrackbarChanged();
        const TLevelParams p = dialog.params();
        // For 40, 90 and 255 the ratio is 50 / 216 = 0.231, below one half, so gamma is twice
        // that, about 0.463.
        EXPECT_DOUBLE_EQ(p.gamma, DialogFilterLevel::gammaOf(40, 90, 255));
        EXPECT_EQ(w.PreviewOf(0), w.FreshEngine(w.Doc().GetTargetLayerIndices(), 0,
                                                [&](const TFilterArea& a, koru::CImageTile32& i) {
                                                    Levels32(a, i, p, p, p);
                                                }));
        dialog.hide();
        // The parameters were copied out while the dialog was open, so the front-end gets the same
        // values as the dialog's own apply.
        w.ExpectApplyMatchesFrontEnd([&] { dialog.apply(); }, "Filter (Level)",
                                     [&] { w.Controller()->FilterLevel(&p, nullptr); });
    }
    {
        DialogFilterLevel dialog(1);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Extracting Lines"));
        dialog.show();
        // Without the output bar the output range cannot be changed, so it stays at 0 to 1 in the
        // parameters checked below.
        EXPECT_FALSE(dialog.outputBar()->isVisible());
        dialog.inputBar()->model().SetTrackbarValue(2, 180);
        dialog.levelTrackbarChanged();
        const TLevelParams p = dialog.params();
        EXPECT_EQ(p.outputLow, 0.0);
        EXPECT_EQ(p.outputHigh, 1.0);
        EXPECT_EQ(w.PreviewOf(0), w.FreshEngine(w.Doc().GetTargetLayerIndices(), 0,
                                                [&](const TFilterArea& a, koru::CImageTile32& i) {
                                                    LineExtract32(a, p, i);
                                                }));
        dialog.hide();
        w.ExpectApplyMatchesFrontEnd([&] { dialog.apply(); }, "Filter (LineExt)",
                                     [&] { w.Controller()->FilterLineExtract(&p, nullptr); });
    }
}

// ---- Tone curve ----

namespace {

void ToneCurveMouse(WidgetToneCurve& editor, QEvent::Type type, int x, int y, Qt::MouseButtons buttons)
{
    // Qt separates the button that caused an event from those held during it. A move has no
    // causing button, so a drag shows only in the buttons argument, and a release passes none
    // held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&editor, &event);
}

using TToneCurvePoints = std::vector<CEditCurve::TPoint>;

}  // namespace

TEST(ColorFilterToneCurve, EditorMouseRulesOnA256Square)
{
    UiTestApplication();
    SetDisplayScale(1);
    WidgetToneCurve editor;
    // At 256 pixels a mouse step is 1/256 of the curve's range, so the expected values below are
    // exact fractions.
    editor.resize(256, 256);
    editor.show();
    QApplication::processEvents();
    ASSERT_EQ(editor.model().view().width(), 256);
    int releases = 0;
    editor.onReleased = [&] { ++releases; };
    // A reference to the RGB curve's points. It follows every edit of that curve and still means
    // RGB after another channel is chosen.
    const TToneCurvePoints& points = editor.model().Current().Points();

    // A press on the curve inserts a point and drags it; it follows within the square.
    ToneCurveMouse(editor, QEvent::MouseButtonPress, 128, 127, Qt::LeftButton);
    ASSERT_EQ(points.size(), 3u);
    // Screen y grows downwards, so the height is (255 - y) / 256: y = 127 gives 128 / 256 = 0.5,
    // and y = 200 gives 55 / 256.
    EXPECT_DOUBLE_EQ(points[1].first, 0.5);
    EXPECT_DOUBLE_EQ(points[1].second, 0.5);
    ToneCurveMouse(editor, QEvent::MouseMove, 64, 200, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(points[1].first, 0.25);
    EXPECT_DOUBLE_EQ(points[1].second, 55.0 / 256.0);
    EXPECT_EQ(editor.cursor().shape(), Qt::SizeAllCursor);
    // It cannot pass its neighbour: x stays 0.0001 right of the first point.
    ToneCurveMouse(editor, QEvent::MouseMove, 0, 200, Qt::LeftButton);
    // Strictly rising x values keep the curve a function of x. The small gap stops two points from
    // sharing one place.
    EXPECT_DOUBLE_EQ(points[1].first, 0.0001);
    // Out of the square it is deleted and the drag ends.
    ToneCurveMouse(editor, QEvent::MouseMove, -3, 200, Qt::LeftButton);
    EXPECT_EQ(points.size(), 2u);
    // The drag ends with the deletion although the button is still held, so further moves cannot
    // act on a point that is gone.
    EXPECT_FALSE(editor.model().view().isDragging());
    ToneCurveMouse(editor, QEvent::MouseButtonRelease, -3, 200, Qt::NoButton);
    // The callback runs on the button's release even when the dragged point was deleted before it.
    // The dialog needs this to draw the curve without the point.
    EXPECT_EQ(releases, 1);

    // The first point dragged out stays clamped at the corner.
    ToneCurveMouse(editor, QEvent::MouseButtonPress, 1, 254, Qt::LeftButton);
    // The press one pixel from the corner takes hold of the first point and inserts none. The end
    // points cannot be deleted, so a move outside the square only clamps.
    ToneCurveMouse(editor, QEvent::MouseMove, -20, 300, Qt::LeftButton);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].first, 0.0);
    EXPECT_DOUBLE_EQ(points[0].second, 0.0);
    ToneCurveMouse(editor, QEvent::MouseButtonRelease, -20, 300, Qt::NoButton);

    // A press far from the curve adds nothing; the cursor tells the three zones apart.
    ToneCurveMouse(editor, QEvent::MouseButtonPress, 30, 40, Qt::LeftButton);
    // At x = 30 the straight curve is 30 / 256 high, while y = 40 means 215 / 256, much too far
    // away to count as a press on the curve.
    EXPECT_EQ(points.size(), 2u);
    ToneCurveMouse(editor, QEvent::MouseButtonRelease, 30, 40, Qt::NoButton);
    ToneCurveMouse(editor, QEvent::MouseMove, 30, 40, Qt::NoButton);
    EXPECT_EQ(editor.cursor().shape(), Qt::ArrowCursor);
    ToneCurveMouse(editor, QEvent::MouseMove, 128, 127, Qt::NoButton);
    // A cross means that a press here would insert a point. The arrow above means it would do
    // nothing, and the four-way arrow belongs to a point being held.
    EXPECT_EQ(editor.cursor().shape(), Qt::CrossCursor);

    // The red curve edited alone; with RGB chosen again, a plain move copies RGB into the channels.
    editor.model().setCurrentIndex(1);
    ToneCurveMouse(editor, QEvent::MouseButtonPress, 128, 127, Qt::LeftButton);
    ToneCurveMouse(editor, QEvent::MouseMove, 128, 60, Qt::LeftButton);
    ToneCurveMouse(editor, QEvent::MouseButtonRelease, 128, 60, Qt::NoButton);
    EXPECT_EQ(editor.model().Curve(1).Points().size(), 3u);
    EXPECT_EQ(editor.model().Curve(0).Points().size(), 2u);
    editor.model().setCurrentIndex(0);
    // The copy is made on the next mouse move, not when the index changes, so this move without
    // any button is needed before the comparison. It also discards the red edit above.
    ToneCurveMouse(editor, QEvent::MouseMove, 10, 10, Qt::NoButton);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(editor.model().Curve(i) == editor.model().Curve(0)) << i;
}

TEST(ColorFilterToneCurve, ChannelComboPreviewOnReleaseAndApply)
{
    ColorFilterCanvas w;
    w.StartFilter();
    {
        // A current grey layer has no separate colour channels, so the combo is disabled. This is
        // checked with a dialog of its own because the state is read while it is shown.
        CLayer* grey = w.AddLayer(kLayer8bpp);
        ASSERT_NE(grey, nullptr);
        DialogFilterToneCurve dialog;
        dialog.show();
        EXPECT_FALSE(dialog.channelCombo()->isEnabled());
        dialog.hide();
        // The colour layer becomes current again and the selection is emptied, so the rest of the
        // test works on layer 0 alone.
        w.Doc().SetCurrentLayer(0);
        w.Doc().SelectLayers({});
    }
    DialogFilterToneCurve dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tone Curve"));
    dialog.show();
    EXPECT_TRUE(dialog.channelCombo()->isEnabled());
    WidgetToneCurve& editor = *dialog.editor();
    QApplication::processEvents();
    ASSERT_EQ(editor.model().view().width(), editor.width());
    // The dialog's layout decides the editor's size, so it is read here and the mouse points are
    // derived from it.
    const int size = editor.width();

    // Bend the RGB curve: a point at the middle lifted to 3/4; the release previews.
    ToneCurveMouse(editor, QEvent::MouseButtonPress, size / 2, size - size / 2 - 1, Qt::LeftButton);
    // For a size of 256 the press is at y = 127, height 0.5, and the move goes to y = 63, height
    // 192 / 256 = 0.75.
    ToneCurveMouse(editor, QEvent::MouseMove, size / 2, size - size * 3 / 4 - 1, Qt::LeftButton);
    ToneCurveMouse(editor, QEvent::MouseButtonRelease, size / 2, size - size * 3 / 4 - 1, Qt::NoButton);
    // The release draws at once: the clock has not moved and no tick was called.
    const TPixels previewed = w.PreviewOf(0);
    std::vector<double> t[4];
    // All four tables are built from the RGB curve, because editing RGB gives the three channels
    // the same shape.
    for (int i = 0; i < 4; ++i)
        editor.model().Curve(0).BuildTable65536(t[i]);
    w.Controller()->PreviewToneCurve(t[0].data(), t[1].data(), t[2].data(), t[3].data());
    EXPECT_EQ(previewed, w.PreviewOf(0));
    // This rules out the case in which both previews agree only because neither changed anything.
    EXPECT_NE(previewed, w.Layer32(0));

    dialog.hide();
    w.ExpectApplyMatchesFrontEnd([&] { dialog.apply(); }, "", [&] {
        w.Controller()->FilterToneCurve(t[0].data(), t[1].data(), t[2].data(), t[3].data(), nullptr);
    });

    // Reset: straight curves, RGB chosen, the identity previewed.
    editor.model().setCurrentIndex(2);
    dialog.channelCombo()->setCurrentIndex(2);
    dialog.resetButton()->click();
    EXPECT_EQ(dialog.channelCombo()->currentIndex(), 0);
    EXPECT_EQ(editor.model().currentIndex(), 0);
    EXPECT_EQ(editor.model().Curve(0).Points().size(), 2u);
    // Straight curves must reproduce the layer exactly, so this compares with the layer itself and
    // not with an engine run.
    EXPECT_EQ(w.PreviewOf(0), w.Layer32(0));
}

// ---- Channel operation ----

TEST(ColorFilterChannelOp, PresetsResetAndChoicesRememberedAfterCancel)
{
    ColorFilterCanvas w;
    // The remembered choices are shared by all dialogs in the program. They are reset first,
    // whatever an earlier test chose, and once more at the end.
    DialogFilterChannelOp::resetRemembered();
    w.StartFilter();
    auto choices = [](const DialogFilterChannelOp& d) {
        return std::vector<int>{d.channelCombo(0)->currentIndex(), d.channelCombo(1)->currentIndex(),
                                d.channelCombo(2)->currentIndex(), d.channelCombo(3)->currentIndex()};
    };
    {
        DialogFilterChannelOp dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Channel Operation"));
        // Sources 0 to 3 feed each channel from itself, which is the identity that the opening
        // preview shows.
        EXPECT_EQ(choices(dialog), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(dialog.channelCombo(0)->itemText(10), QStringLiteral("RGB Average"));
        dialog.show();
        EXPECT_EQ(w.PreviewOf(0), w.Layer32(0));  // the opening preview of the identity

        struct Case {
            int preset;
            std::vector<int> sources;
        } cases[] = {
            {1, {9, 1, 8, 8}}, {2, {9, 8, 2, 8}}, {3, {9, 8, 8, 3}}, {4, {11, 8, 8, 8}}, {5, {0, 10, 10, 10}},
        };
        // Choosing a preset sets all four combos and stores them at once, with no need for OK.
        // That is why a cancelled dialog still leaves them behind.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.preset);
            dialog.presetCombo()->setCurrentIndex(c.preset);
            EXPECT_EQ(choices(dialog), c.sources);
            const int* remembered = DialogFilterChannelOp::rememberedSources();
            EXPECT_EQ(std::vector<int>(remembered, remembered + 4), c.sources);
        }
        // The loop ended on preset 5, so this is a real change of the box and sends its signal.
        dialog.presetCombo()->setCurrentIndex(1);
        EXPECT_EQ(w.PreviewOf(0), w.FreshEngine(w.Doc().GetTargetLayerIndices(), 0,
                                                [](const TFilterArea& a, koru::CImageTile32& i) {
                                                    // The sources are 9, 1, 8 and 8, the row of preset 1
                                                    // in the table above.
                                                    ChannelOp32(a, i, 9, 1, 8, 8);
                                                }));
        dialog.reject();
    }
    {
        // Cancel kept the choices; the preset box opens at "---".
        DialogFilterChannelOp dialog;
        EXPECT_EQ(choices(dialog), (std::vector<int>{9, 1, 8, 8}));
        EXPECT_EQ(dialog.presetCombo()->currentIndex(), 0);
        dialog.show();
        // A single combo changed by hand turns the remembered 9, 1, 8, 8 into 9, 1, 8, 7, the
        // values the front-end is given below.
        dialog.channelCombo(3)->setCurrentIndex(7);
        dialog.hide();
        w.ExpectApplyMatchesFrontEnd([&] { dialog.apply(); }, "",
                                     [&] { w.Controller()->FilterChannelOp(9, 1, 8, 7); });
        // The same dialog object is shown again after its apply, so preset and reset are also
        // tried on a reused dialog.
        dialog.show();
        dialog.presetCombo()->setCurrentIndex(4);
        dialog.resetButton()->click();
        EXPECT_EQ(choices(dialog), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(dialog.presetCombo()->currentIndex(), 0);
        // The apply check left a filtered layer behind, so the identity preview is compared with
        // that layer as it is now.
        EXPECT_EQ(w.PreviewOf(0), w.Layer32(0));
        dialog.hide();
    }
    DialogFilterChannelOp::resetRemembered();
}

// ---- Screenshot ----

// The levels dialog over a known picture (red rising across, green at 128, blue falling): the histogram
// spans the dialog's width above the two track bars, the green spike stands out in the middle, and the
// grab is kept as levels_dialog_screenshot.png in the working folder.
TEST(ColorFilterScreenshot, LevelsDialogShowsTheHistogramOverTheBars)
{
    ColorFilterCanvas w;
    CLayer& layer = *w.Doc().GetLayer(0);
    for (int y = 0; y < w.kH; ++y)
        for (int x = 0; x < w.kW; ++x) {
            // Dividing by kW - 1 makes the last column exactly 255, so red covers the full range
            // from 0 to 255 in 64 steps.
            const uint32_t v = uint32_t(x * 255 / (w.kW - 1));
            // Every pixel has green 128, so that bin holds all 64 * 48 = 3072 of them. Each red or
            // blue value occurs in one column only, 48 pixels, which leaves the green bar 64 times
            // as high.
            layer.GetTiles32().SetPixel(x, y, 0xFF000000u | v << 16 | 0x8000u | (255 - v));
        }
    layer.RefreshAll();
    w.StartFilter();
    DialogFilterLevel dialog(0);
    // Only the width matters here; the layout raises the height of 10 to what the dialog needs
    // when it is shown.
    dialog.resize(520, 10);
    dialog.show();
    QApplication::processEvents();
    dialog.inputBar()->model().SetTrackbarValue(0, 40);
    dialog.inputBar()->model().SetTrackbarValue(2, 220);
    dialog.levelTrackbarChanged();
    // Pending repaints run before the grab, so the picture shows the knobs at 40 and 220.
    QApplication::processEvents();
    // A fixed format lets the pixel values below be read the same way on every platform.
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.save(QStringLiteral("levels_dialog_screenshot.png"), "PNG");

    WidgetHistogram* histogram = dialog.histogram();
    EXPECT_EQ(histogram->height(), 120);
    EXPECT_GT(histogram->width(), 400);
    // The parts are compared by position, top to bottom, so the test does not depend on margins or
    // font sizes.
    EXPECT_LT(histogram->geometry().bottom(), dialog.inputBar()->geometry().top());
    EXPECT_LT(dialog.inputBar()->geometry().bottom(), dialog.outputBar()->geometry().top());
    // The green spike: the column of bin 128 is green up to the top, its neighbours are not.
    const QPoint origin = histogram->mapTo(&dialog, QPoint(0, 0));
    // The graph is stretched to the widget, so the bin is scaled: at a width of 500, bin 128
    // starts at 250. One more pixel lands inside the bar and not on its edge.
    const int spike = origin.x() + 128 * histogram->width() / 256 + 1;
    // Two pixels below the top edge, a height that only the tallest bar reaches.
    const QRgb top = shot.pixel(spike, origin.y() + 2);
    EXPECT_GT(qGreen(top), 0x80) << std::hex << top;
    EXPECT_LT(qRed(top), 0x80) << std::hex << top;
    // Columns below the black mark are veiled: lighter than those inside the range.
    const QRgb veiled = shot.pixel(origin.x() + 10 * histogram->width() / 256, origin.y() + 2);
    // Bin 10 lies below the black knob at 40, and bin 100 between it and the white knob at 220.
    // Summing the three channels compares brightness whatever the tint.
    const QRgb open = shot.pixel(origin.x() + 100 * histogram->width() / 256, origin.y() + 2);
    EXPECT_GT(qRed(veiled) + qGreen(veiled) + qBlue(veiled), qRed(open) + qGreen(open) + qBlue(open));
}

// ---- Through the menu commands ----

TEST(ColorFilterOpener, OkAppliesOneStepAndClearsThePreview)
{
    ColorFilterCanvas w;
    using Slot = void (MainWindow::*)();
    struct Case {
        Slot slot;
        const char* caption;
    } cases[] = {
        {&MainWindow::onFilterHue, "Filter (HLS2)"},   {&MainWindow::onFilterColorBalance, ""},
        {&MainWindow::onFilterLevel, "Filter (Level)"}, {&MainWindow::onFilterExtract, "Filter (LineExt)"},
        {&MainWindow::onFilterToneCurve, ""},           {&MainWindow::onFilterChannelOp, ""},
    };
    // The tool mode is noted before the first command; each filter must return to it when it is
    // done.
    const int mode = w.Tools()->GetMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int runs = 0;
        // This takes the place of the modal loop, which would wait for a user. It refers to locals
        // of the loop body, so it is replaced on each round, and the fixture puts the original
        // back at the end.
        CanvasPrompts().exec = [&](QDialog* dialog) {
            ++runs;
            dialog->show();
            // The preview has to be active before the dialog runs, since the dialog draws into it
            // as soon as it is shown.
            EXPECT_TRUE(w.Preview().IsActive());
            dialog->hide();
            // The dialog is accepted with its opening values. The command reads this result to
            // decide whether to apply, and even an unchanged filter records its step.
            return int(QDialog::Accepted);
        };
        const int steps = w.History().GetStepCount();
        (w.window.get()->*c.slot)();
        // Exactly one run shows that the command went through the prompt and did not open a dialog
        // of its own.
        EXPECT_EQ(runs, 1);
        ASSERT_EQ(w.History().GetStepCount(), steps + 1);
        EXPECT_EQ(w.LastStep().caption, c.caption);
        // The preview is over once the command returns, so the canvas shows the document itself
        // again.
        EXPECT_FALSE(w.Preview().IsActive());
        EXPECT_EQ(w.Tools()->GetMode(), mode);
    }
}
