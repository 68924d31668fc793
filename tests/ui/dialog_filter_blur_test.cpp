/*
 * Checks the Gaussian, unsharp mask and chromatic aberration dialogs, and the radius maps they
 * share with the lens blur, against the same operations called directly on the canvas controller.
 * The command tests queue a handler with Expect, call the window's menu slot, then compare
 * document captures, step counts and captions. The preview test skips the menu: it moves the
 * sliders, advances the test clock and calls onPreviewTick by hand. Remembered slider values live
 * in static state that outlasts a window, so each test that opens dialogs builds its
 * BlurDialogWindow first, which resets that state.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdint>
#include <iterator>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_transform.h"
#include "filters/base/filter_preview.h"
#include "tests/canvas/doc_compare.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/filter/dialog_filter_blur.h"
#include "ui/dialogs/filter/dialog_filter_lens_blur.h"
#include "dialog_fixture.h"

namespace {

constexpr int kBlurW = 300;
constexpr int kBlurH = 200;

// The resets keep the tests independent of their order. The preview test, for instance, leaves an
// unsharp amount of 200 behind in its first zoom pass, and the window built for the second pass
// sets it back to 100.
struct BlurDialogWindow : PreviewDialogWindow {
    explicit BlurDialogWindow(double zoom = 1.0) : PreviewDialogWindow(kBlurW, kBlurH, zoom)
    {
        // The remembered values as at the start of a run.
        DialogFilterGauss::place() = TDialogPlace();
        DialogFilterUnsharpMask::place() = TDialogPlace();
        DialogFilterUnsharpMask::rememberedAmount() = 100;
        DialogFilterChromaticAbe::rememberedX() = 5;
        DialogFilterChromaticAbe::rememberedY() = 0;
    }
};

}  // namespace

// Positions to radius and label for the three maps, both ends, the pairs' fractions and the defaults.
TEST(BlurDialogs, SliderMapsAndRadiusLabels)
{
    // Each map is piecewise linear in these samples. Gauss climbs 9.5 over its first 80 positions,
    // so position 29 gives 0.5 + 29 * 0.11875 = 3.94375, while from 80 to 120 one position adds
    // exactly 1. Labels carry two decimals below 10 and none from 10 up. The tie 7.625 is exact in
    // binary and is expected as 7.62, so a change of the rounding method shows up here.
    const struct {
        ERadiusMap map;
        int position;
        double radius;
        const char* label;
    } cases[] = {
        {ERadiusMap::kGauss, 0, 0.5, "0.50"},      {ERadiusMap::kGauss, 29, 3.94375, "3.94"},
        {ERadiusMap::kGauss, 80, 10, "10"},        {ERadiusMap::kGauss, 100, 30, "30"},
        {ERadiusMap::kGauss, 120, 50, "50"},       {ERadiusMap::kGauss, 170, 150, "150"},
        {ERadiusMap::kGauss, 200, 500, "500"},     {ERadiusMap::kUnsharp, 0, 0.5, "0.50"},
        {ERadiusMap::kUnsharp, 4, 0.975, "0.97"},  {ERadiusMap::kUnsharp, 60, 7.625, "7.62"},
        {ERadiusMap::kUnsharp, 199, 293.333333, "293"}, {ERadiusMap::kUnsharp, 200, 300, "300"},
        {ERadiusMap::kLens, 0, 1, "1.00"},         {ERadiusMap::kLens, 26, 3.925, "3.93"},
        {ERadiusMap::kLens, 79, 9.8875, "9.89"},   {ERadiusMap::kLens, 200, 300, "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.map) << " at " << c.position);
        // The tolerance also covers the table's own rounding: 293.333333 stands for 293 and a
        // third, about 3.3e-7 away.
        EXPECT_NEAR(RadiusAt(c.map, c.position), c.radius, 1e-6);
        EXPECT_EQ(RadiusText(RadiusAt(c.map, c.position)), QString::fromLatin1(c.label));
    }
    // The defaults are slider positions, not radii; by the table above they mean 3.94375, 0.975
    // and 3.925.
    EXPECT_EQ(RadiusDefaultPosition(ERadiusMap::kGauss), 29);
    EXPECT_EQ(RadiusDefaultPosition(ERadiusMap::kUnsharp), 4);
    EXPECT_EQ(RadiusDefaultPosition(ERadiusMap::kLens), 26);
    // The preview radius is the radius times the zoom, rounded to a whole number: 3.925 gives 4,
    // 300 / 512 = 0.586 gives 1, and 1 * 0.25 gives 0, so a small radius can vanish in a
    // zoomed-out preview.
    EXPECT_EQ(DialogFilterLensBlur::PreviewRadius(3.925, 1.0), 4);
    EXPECT_EQ(DialogFilterLensBlur::PreviewRadius(5.0, 0.5), 3);  // halves away from zero
    EXPECT_EQ(DialogFilterLensBlur::PreviewRadius(300, 1.0 / 512), 1);
    EXPECT_EQ(DialogFilterLensBlur::PreviewRadius(1, 0.25), 0);
}

TEST(BlurDialogs, RowsTitlesAndFirstOpening)
{
    // Built before the dialogs, because they read the remembered values when they are constructed.
    BlurDialogWindow w;
    DialogFilterGauss gauss;
    EXPECT_EQ(gauss.windowTitle(), QStringLiteral("Gaussian Blur"));
    EXPECT_EQ(gauss.sizeHint(), QSize(350, 1));
    EXPECT_EQ(gauss.radiusSlider()->value(), 29);
    EXPECT_EQ(gauss.radiusLabel()->text(), QStringLiteral("3.94"));
    EXPECT_EQ(gauss.previewBox()->text(), QStringLiteral("Preview"));
    EXPECT_TRUE(gauss.previewBox()->isChecked());
    // Each row is a layout nested in the dialog's layout. The cast yields null for any other kind
    // of item, and the assertion stops the test before the row is dereferenced.
    auto* row = qobject_cast<QHBoxLayout*>(gauss.layout()->itemAt(0)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(row->itemAt(0)->widget())->text(), QStringLiteral("Value"));
    // Label, slider and value share the width 1 : 5 : 1.
    EXPECT_EQ(row->stretch(0), 1);
    EXPECT_EQ(row->stretch(1), 5);
    EXPECT_EQ(row->stretch(2), 1);

    DialogFilterUnsharpMask unsharp;
    EXPECT_EQ(unsharp.windowTitle(), QStringLiteral("Unsharp Mask"));
    EXPECT_EQ(unsharp.radiusSlider()->value(), 4);
    EXPECT_EQ(unsharp.amountSlider()->minimum(), 1);
    EXPECT_EQ(unsharp.amountSlider()->maximum(), 300);
    EXPECT_EQ(unsharp.amountLabel()->text(), QStringLiteral("100 %"));
    auto* amountRow = qobject_cast<QHBoxLayout*>(unsharp.layout()->itemAt(1)->layout());
    ASSERT_NE(amountRow, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(amountRow->itemAt(0)->widget())->text(), QStringLiteral("Amount"));

    DialogFilterChromaticAbe chromatic;
    EXPECT_EQ(chromatic.windowTitle(), QStringLiteral("Chromatic Aberration"));
    EXPECT_EQ(chromatic.xSlider()->value(), 5);
    EXPECT_EQ(chromatic.ySlider()->minimum(), -64);
    EXPECT_EQ(chromatic.ySlider()->maximum(), 64);
    // Index 0 is the X label; index 1, used further down, is the Y label.
    EXPECT_EQ(chromatic.valueLabel(0)->text(), QStringLiteral("5"));
}

// The position and amount are kept at every change, so Cancel keeps them as OK does; the chromatic offsets
// too. OK runs the front-end with the mapped radius and records its caption.
TEST(BlurDialogs, RememberedValuesAfterOkAndCancel)
{
    BlurDialogWindow w;
    const TDocState original = Capture(*w.Doc());
    // The handler has to be queued before the menu call, since that call opens the dialog and
    // returns after it has closed with the given result.
    w.Expect<DialogFilterGauss>(QDialog::Rejected, [](DialogFilterGauss& d) { d.radiusSlider()->setValue(60); });
    w.window->onFilterGauss();
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    EXPECT_EQ(w.Steps(), 0);
    w.window->showBenchLog();
    // The second opening must show the 60 that was set before Cancel. Going back to 29 gives OK a
    // radius known exactly, 3.94375, which the direct call below repeats.
    w.Expect<DialogFilterGauss>(QDialog::Accepted, [](DialogFilterGauss& d) {
        EXPECT_EQ(d.radiusSlider()->value(), 60);
        d.radiusSlider()->setValue(29);
    });
    w.window->onFilterGauss();
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Filter (Gauss)");
    EXPECT_TRUE(w.window->benchLog()->logText().contains(QStringLiteral("Gaussian Blur: 0 [ms]")));
    const TDocState blurred = Capture(*w.Doc());
    // The direct filter call must start from the same pixels as the dialog did. Without the undo
    // it would blur an already blurred image and the captures would differ.
    w.Tools()->Undo();
    w.Controller()->FilterGauss(3.94375, nullptr);
    EXPECT_TRUE(SameDocument(blurred, Capture(*w.Doc())));
    w.Expect<DialogFilterGauss>(QDialog::Rejected,
                                [](DialogFilterGauss& d) { EXPECT_EQ(d.radiusSlider()->value(), 29); });
    w.window->onFilterGauss();

    w.Expect<DialogFilterUnsharpMask>(QDialog::Rejected, [](DialogFilterUnsharpMask& d) {
        d.radiusSlider()->setValue(50);
        d.amountSlider()->setValue(240);
        EXPECT_EQ(d.amountLabel()->text(), QStringLiteral("240 %"));
    });
    w.window->onFilterUnsharpMask();
    // Taken after the cancelled run as the baseline for the rest of the test. The chromatic check
    // expects steps + 2, which also requires that the cancelled chromatic run in between adds
    // nothing.
    const int steps = w.Steps();
    w.Expect<DialogFilterUnsharpMask>(QDialog::Accepted, [](DialogFilterUnsharpMask& d) {
        EXPECT_EQ(d.radiusSlider()->value(), 50);
        EXPECT_EQ(d.amountSlider()->value(), 240);
    });
    w.window->onFilterUnsharpMask();
    EXPECT_EQ(w.Steps(), steps + 1);
    EXPECT_EQ(w.LastCaption(), "Filter (UnsharpMask)");

    w.Expect<DialogFilterChromaticAbe>(QDialog::Rejected, [](DialogFilterChromaticAbe& d) {
        d.xSlider()->setValue(-12);
        d.ySlider()->setValue(7);
    });
    w.window->onFilterChromaticAberration();
    // Read straight from the static values, before a second dialog could change them.
    EXPECT_EQ(DialogFilterChromaticAbe::rememberedX(), -12);
    EXPECT_EQ(DialogFilterChromaticAbe::rememberedY(), 7);
    w.Expect<DialogFilterChromaticAbe>(QDialog::Accepted, [](DialogFilterChromaticAbe& d) {
        EXPECT_EQ(d.xSlider()->value(), -12);
        EXPECT_EQ(d.valueLabel(1)->text(), QStringLiteral("7"));
    });
    w.window->onFilterChromaticAberration();
    EXPECT_EQ(w.Steps(), steps + 2);
    EXPECT_EQ(w.LastCaption(), "Filter (ChromaticAb)");
}

// Zero offsets: OK records nothing and writes no timing line.
TEST(BlurDialogs, ZeroChromaticOffsetsRecordNothing)
{
    BlurDialogWindow w;
    w.window->showBenchLog();
    // The whole text is kept and compared afterwards, so an added line of any wording would fail
    // the test.
    const QString log = w.window->benchLog()->logText();
    const TDocState original = Capture(*w.Doc());
    w.Expect<DialogFilterChromaticAbe>(QDialog::Accepted, [](DialogFilterChromaticAbe& d) {
        // X opens at 5, so it has to be moved to reach the zero case; Y is at 0 already.
        d.xSlider()->setValue(0);
        d.ySlider()->setValue(0);
    });
    w.window->onFilterChromaticAberration();
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    EXPECT_EQ(w.window->benchLog()->logText(), log);
}

// The tick previews only with the box checked, after 500 ms of rest; unchecked, the change stays pending
// and checking previews at once. Each preview is the front-end's copy for the current values.
TEST(BlurDialogs, RadiusPreviewsOnlyWithTheBoxCheckedOnTheTestClock)
{
    // At half zoom the same slider positions are checked against the front-end's preview at that
    // zoom, so a dialog that ignored the view's scale would fail in the second pass.
    for (double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        BlurDialogWindow w(zoom);
        w.Controller()->StartFilterTool(nullptr);
        DialogFilterUnsharpMask unsharp;
        DialogFilterGauss gauss;
        // The expected copies come from calling the controller directly, before the dialog is
        // shown.
        const std::vector<uint64_t> unfiltered = w.FrontEndCopy([](CCanvasController& c) { c.PreviewUnfiltered(); });
        const std::vector<uint64_t> blurred = w.FrontEndCopy([&](CCanvasController& c) {
            c.PreviewGauss(RadiusAt(ERadiusMap::kGauss, 90));
        });
        // If the blur left the copy unchanged, the comparisons below could not tell a filtered
        // preview from an unfiltered one.
        ASSERT_NE(unfiltered, blurred);
        gauss.show();  // the opening preview
        EXPECT_EQ(w.CopyPixels(),
                  w.FrontEndCopy([](CCanvasController& c) { c.PreviewGauss(RadiusAt(ERadiusMap::kGauss, 29)); }));
        w.Controller()->PreviewUnfiltered();

        gauss.radiusSlider()->setValue(60);
        DialogTestWindow::Advance(500);
        // A preview shows a wait cursor, so an unchanged call count means that the tick ran none.
        // The count is taken again before each tick it is used for.
        int before = GetWaitCursorCallCount();
        gauss.onPreviewTick();  // 500 ms is not past the quiet time
        EXPECT_EQ(GetWaitCursorCallCount(), before);
        gauss.previewBox()->click();  // unchecked: the unfiltered copy at once
        EXPECT_EQ(w.CopyPixels(), unfiltered);
        gauss.radiusSlider()->setValue(90);
        DialogTestWindow::Advance(501);
        before = GetWaitCursorCallCount();
        gauss.onPreviewTick();  // the box unchecked: nothing, the change stays pending
        EXPECT_EQ(GetWaitCursorCallCount(), before);
        // The pending flag is what lets a change made with the box unchecked survive the tick;
        // checking the box then uses 90, the latest position, and clears it.
        EXPECT_TRUE(gauss.debounce().pending());
        EXPECT_EQ(w.CopyPixels(), unfiltered);
        gauss.previewBox()->click();  // checked: previews at once, the change taken
        EXPECT_EQ(w.CopyPixels(), blurred);
        EXPECT_FALSE(gauss.debounce().pending());
        gauss.radiusSlider()->setValue(29);
        DialogTestWindow::Advance(501);
        gauss.onPreviewTick();
        // The tick replaced the blur of position 90 with that of 29, which shows that ticks work
        // again once the box is checked.
        EXPECT_NE(w.CopyPixels(), blurred);
        gauss.hide();

        // This dialog is never shown: its tick is called by hand, and the preview must carry both
        // the mapped radius and the amount.
        unsharp.radiusSlider()->setValue(40);
        unsharp.amountSlider()->setValue(200);
        DialogTestWindow::Advance(501);
        unsharp.onPreviewTick();
        EXPECT_EQ(w.CopyPixels(), w.FrontEndCopy([](CCanvasController& c) {
            c.PreviewUnsharpMask(RadiusAt(ERadiusMap::kUnsharp, 40), 200);
        }));
        // However many previews ran, none of them may enter the undo history.
        EXPECT_EQ(w.Steps(), 0);
        w.Controller()->ClearFilterPreview();
    }
}
