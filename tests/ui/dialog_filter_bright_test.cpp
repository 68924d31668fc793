/*
 * Checks the brightness/contrast dialog from its layout to the finished undo step. Preview tests
 * start the filter tool on the controller themselves, drive the dialog directly and read the
 * view's preview copy of layer 0. Command tests queue a handler with Expect and go through
 * onFilterBright, then compare document captures, history and tool mode. Both kinds rest on the
 * rule that previews touch the copy and that the document changes on OK alone. Time comes from the
 * test clock, which the tests advance by hand.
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
#include "core/tile/filter_area.h"
#include "filters/base/filter_preview.h"
#include "filters/tone.h"
#include "tests/canvas/doc_compare.h"
#include "tools/base/selection.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/filter/dialog_filter_bright.h"
#include "dialog_fixture.h"

namespace {

constexpr int kBrightW = 300;
constexpr int kBrightH = 200;

// A window with one ramp canvas whose viewport has the size of the document, so at zoom 1 the
// canvas fills it and at 0.25 it takes up 75 by 50.
struct BrightWindow : DialogTestWindow {
    BrightWindow(double zoom = 1.0)
    {
        // The canvas comes first because the view belongs to it. Centering comes last because the
        // centered position depends on both viewport size and zoom.
        AddCanvas(DialogRampImage(kBrightW, kBrightH));
        CCanvasView* view = Controller()->GetView();
        view->SetViewportSize(kBrightW, kBrightH);
        view->GetTransform().SetZoom(zoom);
        view->CenterCanvas();
    }
    CFilterPreview& Preview() const { return Controller()->GetView()->GetFilterPreview(); }
    // The pixels of the preview's copy of layer 0.
    std::vector<uint64_t> CopyPixels() const
    {
        // The entry is looked up on each call, so the result reflects the latest capture. A
        // missing entry is reported with EXPECT and an empty vector, as the ASSERT macros cannot
        // be used in a function that returns a value. Two empty results would compare equal, but
        // the test has failed by then.
        const TFilterPreviewEntry* entry = Preview().EntryAt(Preview().FindLayer(0));
        EXPECT_TRUE(entry && entry->image32);
        return entry && entry->image32 ? doc_compare_detail::CaptureImage(*entry->image32).pixels
                                       : std::vector<uint64_t>();
    }
};

// Reads the document's own tiles, not the preview copy, so it shows whether a command really
// changed the layer.
uint32_t BrightPixel(const CDocument& doc, int x, int y)
{
    uint32_t p = 0;
    doc.GetLayer(0)->GetTiles32().GetPixel(&p, x, y);
    return p;
}

}  // namespace

TEST(FilterBrightDialog, RowsTextsAndValueLabels)
{
    BrightWindow w;
    DialogFilterBright dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Brightness/Contrast"));
    EXPECT_EQ(dialog.sizeHint(), QSize(500, 1));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    ASSERT_NE(layout, nullptr);
    // Two slider rows (label 2, slider 6, value 1), the Preview box, the buttons.
    for (int row = 0; row < 2; ++row) {
        auto* line = qobject_cast<QHBoxLayout*>(layout->itemAt(row)->layout());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(line->itemAt(0)->widget())->text(),
                  row == 0 ? QStringLiteral("Brightness") : QStringLiteral("Contrast"));
        auto* slider = qobject_cast<QSlider*>(line->itemAt(1)->widget());
        ASSERT_NE(slider, nullptr);
        // Ties the accessors to the visual order: brightness is the upper row, contrast the lower.
        EXPECT_EQ(slider, row == 0 ? dialog.brightSlider() : dialog.contrastSlider());
        EXPECT_EQ(slider->minimum(), -100);
        EXPECT_EQ(slider->maximum(), 100);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(line->stretch(0), 2);
        EXPECT_EQ(line->stretch(1), 6);
        EXPECT_EQ(line->stretch(2), 1);
    }
    EXPECT_EQ(layout->itemAt(2)->widget(), dialog.previewBox());
    EXPECT_EQ(dialog.previewBox()->text(), QStringLiteral("Preview"));
    EXPECT_TRUE(dialog.previewBox()->isChecked());

    // Positive values carry a plus sign, zero has none. The order matters: the slider starts at 0
    // and reports no change for an equal value, so 25 goes first to make the step to 0 a real
    // change.
    const struct {
        int value;
        const char* text;
    } labels[] = {{25, "+25"}, {0, "0"}, {-40, "-40"}, {100, "+100"}};
    for (const auto& c : labels) {
        dialog.contrastSlider()->setValue(c.value);
        EXPECT_EQ(dialog.contrastLabel()->text(), QString::fromLatin1(c.text));
    }
}

// One preview per rest past 50 ms, at a tick, while the box is checked; the box previews at once.
TEST(FilterBrightDialog, DebounceOnTheTestClock)
{
    BrightWindow w;
    w.Controller()->StartFilterTool(nullptr);
    DialogFilterBright dialog;
    dialog.show();
    enum Step { kSlide, kTick, kUncheck, kCheck };
    // The second slide restarts the rest. It comes 60 ms after the first, so the tick 50 ms later
    // is 110 ms after the first slide yet must stay silent, and one more millisecond makes 51 and
    // previews. In the third row 10 + 41 = 51 does the same. Unchecking counts as a preview too,
    // since it puts up the unfiltered copy.
    const struct {
        Step step;
        int64_t advance;  // before the step
        int previews;     // wait cursors the step showed
    } steps[] = {
        {kSlide, 0, 0},   {kTick, 30, 0},  {kSlide, 30, 0}, {kTick, 50, 0},  // 50 ms is not past the quiet time
        {kTick, 1, 1},    {kTick, 200, 0},                                  // once per change
        {kSlide, 0, 0},   {kTick, 10, 0},  {kTick, 41, 1},
        {kUncheck, 0, 1}, {kSlide, 0, 0},  {kTick, 100, 0},                 // unchecked: the tick previews nothing
        {kCheck, 0, 1},   {kTick, 100, 0},
    };
    int value = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        DialogTestWindow::Advance(steps[i].advance);
        // Counting from just before the step keeps wait cursors shown by the opening or by earlier
        // steps out of the result.
        const int before = GetWaitCursorCallCount();
        switch (steps[i].step) {
        // The value grows with each slide because setting an equal one would emit no change and
        // leave nothing to debounce. The four slides end at 40, well inside the range.
        case kSlide: dialog.brightSlider()->setValue(value += 10); break;
        case kTick: dialog.onPreviewTick(); break;
        case kUncheck:
        case kCheck:
            // A click toggles the box, so both steps share the code, and the table must alternate
            // them, starting from the checked state.
            dialog.previewBox()->click();
            break;
        }
        EXPECT_EQ(GetWaitCursorCallCount() - before, steps[i].previews);
    }
    dialog.hide();
    w.Controller()->ClearFilterPreview();
}

// The preview is the engine on a fresh capture, at full and at a reduced display level, limited to the
// selection; the document never changes.
TEST(FilterBrightDialog, PreviewIsTheEngineOnAFreshCaptureInsideTheSelection)
{
    for (double zoom : {1.0, 0.25}) {
        SCOPED_TRACE(zoom);
        BrightWindow w(zoom);
        w.Tools()->SelectRect(40, 40, 100, 80, 100, 80, 0);
        // Empties the history after the selection is made, so that the zero steps expected at the
        // end speak for the preview alone.
        w.Undo().Clear();
        const TDocState before = Capture(*w.Doc());
        w.Controller()->StartFilterTool(nullptr);
        DialogFilterBright dialog;
        dialog.brightSlider()->setValue(40);
        dialog.contrastSlider()->setValue(-30);
        // Called directly, so no clock or tick is involved. The pixels are copied out at once
        // because the capture below replaces them.
        dialog.preview();
        const std::vector<uint64_t> shown = w.CopyPixels();

        CFilterPreview& preview = w.Preview();
        // Captures layer 0 again from the unchanged document, with the margin the controller
        // defines. This gives both the unfiltered reference and the input for the engine.
        preview.Capture({0}, CCanvasController::kFilterMargin);
        const std::vector<uint64_t> unfiltered = w.CopyPixels();
        // Fetched after the capture, as the entry has to belong to the new copy. With a single
        // layer captured, its index is 0.
        TFilterPreviewEntry* entry = preview.EntryAt(0);
        TFilterArea area;
        area.Init();
        w.Controller()->GetView()->GetSelectionOutlineInfo(w.Doc()->GetLayer(0), area);
        // Without a mask the engine call would not be limited to the selection, and the comparison
        // would no longer test that limit.
        ASSERT_NE(area.mask, nullptr);
        // Works in place on the captured image, so the next CopyPixels call returns the expected
        // result.
        BrightnessContrast32(area, *entry->image32, 40, -30);
        EXPECT_EQ(shown, w.CopyPixels());
        EXPECT_NE(shown, unfiltered);
        // Outside the selection the copy is unfiltered.
        size_t same = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            same += shown[i] == unfiltered[i];
        // A coarse check that the filter left more than half of the copy alone; the exact match is
        // covered by the comparison with the engine above.
        EXPECT_GT(same, shown.size() / 2);

        EXPECT_TRUE(SameDocument(before, Capture(*w.Doc())));
        EXPECT_EQ(w.Steps(), 0);
        w.Controller()->ClearFilterPreview();
    }
}

// OK through the Filter menu is the canvas's filter run on the same document: one step, undone and redone
// exactly; Cancel after previews leaves document, history and display as they were.
TEST(FilterBrightDialog, OkAppliesOneStepAndCancelLeavesNoTrace)
{
    BrightWindow w;
    const TDocState original = Capture(*w.Doc());

    w.Expect<DialogFilterBright>(QDialog::Rejected, [](DialogFilterBright& d) {
        d.brightSlider()->setValue(70);
        d.preview();
        // Two clicks turn the preview off and on again, so both the unfiltered and the filtered
        // path have run before Cancel.
        d.previewBox()->click();
        d.previewBox()->click();
    });
    w.window->onFilterBright();
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    EXPECT_EQ(w.Undo().GetStepCount(), 0);
    // The command has to close what it opened: no preview stays active and the tool mode is back
    // to normal, after Cancel as after OK.
    EXPECT_FALSE(w.Preview().IsActive());
    EXPECT_EQ(w.Tools()->GetMode(), CToolController::kModeNormal);

    w.window->showBenchLog();
    w.Expect<DialogFilterBright>(QDialog::Accepted, [](DialogFilterBright& d) {
        d.brightSlider()->setValue(35);
        d.contrastSlider()->setValue(20);
    });
    w.window->onFilterBright();
    // The timing line, on the test clock that stood still.
    EXPECT_TRUE(w.window->benchLog()->logText().contains(QStringLiteral("Bright: 0 [ms]")));
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Filter (Brightness/Contrast)");
    EXPECT_FALSE(w.Preview().IsActive());
    EXPECT_EQ(w.Tools()->GetMode(), CToolController::kModeNormal);
    const TDocState filtered = Capture(*w.Doc());
    EXPECT_FALSE(SameDocument(original, filtered));

    // Back to the original pixels, so that the direct call with the same 35 and 20 has the same
    // input as the dialog had. Undoing and redoing that call must then give the filtered document
    // again.
    w.Tools()->Undo();
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    w.Controller()->FilterBrightContrast(35, 20, nullptr);
    EXPECT_TRUE(SameDocument(filtered, Capture(*w.Doc())));
    w.Tools()->Undo();
    w.Tools()->Redo();
    EXPECT_TRUE(SameDocument(filtered, Capture(*w.Doc())));

    // Neutral values still record their step.
    w.Expect<DialogFilterBright>(QDialog::Accepted);
    w.window->onFilterBright();
    EXPECT_EQ(w.LastCaption(), "Filter (Brightness/Contrast)");
    EXPECT_TRUE(SameDocument(filtered, Capture(*w.Doc())));
}

// A second opening starts at 0 with the box checked, where the first was closed.
TEST(FilterBrightDialog, SecondOpeningStartsNeutralWhereTheFirstClosed)
{
    BrightWindow w;
    // Declared outside the handlers because the first one writes it and the second one, run by a
    // later command, reads it.
    QPoint closedAt;
    w.Expect<DialogFilterBright>(QDialog::Rejected, [&](DialogFilterBright& d) {
        // Moving away from the default place matters: a dialog that forgot its position would
        // otherwise open in the same spot and pass. The slider and the box are changed for the
        // same reason, to show that they are not remembered.
        d.move(d.pos() + QPoint(37, 21));
        closedAt = d.pos();
        d.brightSlider()->setValue(-60);
        d.previewBox()->setChecked(false);
    });
    w.window->onFilterBright();
    w.Expect<DialogFilterBright>(QDialog::Rejected, [&](DialogFilterBright& d) {
        EXPECT_EQ(d.pos(), closedAt);
        EXPECT_EQ(d.brightSlider()->value(), 0);
        EXPECT_EQ(d.contrastSlider()->value(), 0);
        EXPECT_TRUE(d.previewBox()->isChecked());
    });
    w.window->onFilterBright();
}

// A refused menu or no canvas opens nothing; hidden and locked layers stay as they were.
TEST(FilterBrightDialog, RefusedOrEmptyCommandsAndHiddenTargetsChangeNothing)
{
    BrightWindow w;
    // The lock makes the menu command return before a dialog is run, so no handler is queued and
    // the run count stays 0.
    w.Tools()->SetEventLocked(true);
    w.window->onFilterBright();
    w.Tools()->SetEventLocked(false);
    EXPECT_EQ(w.runs, 0);

    const uint32_t pixel = BrightPixel(*w.Doc(), 10, 10);
    // State 0 is hidden and unlocked, state 1 visible and locked, so each pass tests one reason
    // for leaving the layer alone.
    for (int state = 0; state < 2; ++state) {
        CLayer* layer = w.Doc()->GetLayer(0);
        layer->SetVisible(state != 0);
        layer->SetLocked(state == 0 ? false : true);
        w.Expect<DialogFilterBright>(QDialog::Accepted, [](DialogFilterBright& d) {
            d.brightSlider()->setValue(90);
            // The preview is run as well as OK, so both paths meet the hidden or locked layer at a
            // strong setting of 90.
            d.preview();
        });
        w.window->onFilterBright();
        EXPECT_EQ(BrightPixel(*w.Doc(), 10, 10), pixel) << state;
    }

    // No canvas is added to this window, so the command has no target and must not open a dialog.
    DialogTestWindow empty;
    empty.window->onFilterBright();
    EXPECT_EQ(empty.runs, 0);
    // Built without the menu command, which would have stopped earlier. No expectation follows:
    // the test passes when both calls return.
    DialogFilterBright orphan;
    orphan.preview();
    orphan.apply();
}
