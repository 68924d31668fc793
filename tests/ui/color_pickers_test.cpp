/*
 * Drives the colour pickers with synthetic mouse events and checks where and when a picked colour
 * lands: in the current layer, the document background, the foreground of the paint context or a
 * callback. Most tests build a CommandWindow, size a picker by hand, send press, move and release,
 * and compare the target with the picker's own grid, so few colours are hard-coded. The paint
 * context, the prompt hooks and the recording globals are shared state, so tests reset or restore
 * what they rely on.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QMouseEvent>
#include <QTest>

#include "brush/base/paint_context.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/panels/widget_palette.h"
#include "command_window.h"

namespace {

// sendEvent delivers before it returns, so checks right after a call see its effect. The held
// buttons go in separately: NoButton makes a hover, LeftButton a drag step.
void PickerMove(QWidget* widget, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Fetches the current layer anew on each call. The window needs a canvas, because Doc() goes
// through it.
uint32_t LayerColour(const CommandWindow& w) { return w.Doc()->GetCurrentLayer()->GetProps().color; }

// These globals outlive a test, so each test zeroes the counter it checks before its first event.
int g_calls = 0;
uint32_t g_colour = 0;
uint64_t g_data = 0;
void RecordChange(uint32_t colour, uint64_t data)
{
    ++g_calls;
    g_colour = colour;
    g_data = data;
}

int g_released = 0;
void RecordRelease() { ++g_released; }

}  // namespace

TEST(ColorPickers, LayerPickerWritesOnlyWhilePressedWithoutAnUndoStep)
{
    CommandWindow w;
    w.Doc()->GetCurrentLayer()->Props().color = 0xFF123456u;
    WidgetColorLayer picker;
    picker.resize(128, 100);
    // Qt holds back the resize event of a widget that is not shown, so the grid is laid out
    // explicitly, at scale 1.0.
    picker.grid().resize(128, 100, 1.0);
    picker.syncFromLayer();
    picker.setReleaseCallback(&RecordRelease);
    g_released = 0;
    // Cleared after the setup, so a modified flag seen later comes from the picker.
    w.Doc()->ClearModified();

    PickerMove(&picker, QPoint(40, 30), Qt::NoButton);  // a hover writes nothing
    EXPECT_EQ(LayerColour(w), 0xFF123456u);
    EXPECT_FALSE(w.Doc()->IsModified());
    EXPECT_FALSE(w.canvas->settingsChanged);
    EXPECT_FALSE(w.canvas->GetRecord().unsaved);

    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(LayerColour(w), picker.grid().color());
    PickerMove(&picker, QPoint(70, 10), Qt::LeftButton);
    EXPECT_EQ(LayerColour(w), picker.grid().color());
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(70, 10));
    const uint32_t picked = picker.grid().color();
    EXPECT_EQ(LayerColour(w), picked);
    EXPECT_EQ(g_released, 1);
    EXPECT_TRUE(w.Doc()->IsModified());
    EXPECT_TRUE(w.canvas->settingsChanged);
    EXPECT_TRUE(w.canvas->GetRecord().unsaved);
    // The colour change marks the document and its record as unsaved, yet the undo position stays
    // at 0.
    EXPECT_EQ(w.Steps(), 0);

    PickerMove(&picker, QPoint(5, 90), Qt::NoButton);  // after the release hovering writes nothing again
    EXPECT_EQ(LayerColour(w), picked);
}

TEST(ColorPickers, BackgroundPickerWritesAtReleaseAndOnlyWithItsCanvas)
{
    CommandWindow w;
    const uint32_t before = w.Doc()->GetBgColor();
    w.Doc()->ClearModified();
    {
        // A canvas is open in the window, but this picker was given none and must not fall back to
        // it.
        WidgetColorBG alone(nullptr);
        alone.resize(128, 100);
        alone.grid().resize(128, 100, 1.0);
        QTest::mouseClick(&alone, Qt::LeftButton, {}, QPoint(60, 10));
        EXPECT_EQ(w.Doc()->GetBgColor(), before);
        EXPECT_FALSE(w.Doc()->IsModified());
    }
    WidgetColorBG picker(w.canvas);
    picker.resize(128, 100);
    picker.grid().resize(128, 100, 1.0);
    picker.grid().setColor(before);
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(60, 10));
    PickerMove(&picker, QPoint(80, 20), Qt::LeftButton);
    EXPECT_EQ(w.Doc()->GetBgColor(), before);  // nothing until the release
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(80, 20));
    EXPECT_EQ(w.Doc()->GetBgColor(), picker.grid().color());
    EXPECT_NE(w.Doc()->GetBgColor(), before);
    // Closing asks: the document is modified and the record marked, with no undo step.
    EXPECT_TRUE(w.Doc()->IsModified());
    EXPECT_TRUE(w.canvas->GetRecord().unsaved);
    EXPECT_TRUE(w.canvas->settingsChanged);
    EXPECT_TRUE(w.canvas->hasUnsavedChanges());
    EXPECT_EQ(w.Steps(), 0);
}

TEST(ColorPickers, LayerPickerWithoutACanvasWritesNothing)
{
    // Without a canvas w.canvas stays null, so Doc() and LayerColour must not be called in this
    // test.
    CommandWindow w(false);
    WidgetColorLayer picker;
    picker.resize(128, 100);
    picker.grid().resize(128, 100, 1.0);
    picker.syncFromLayer();
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_FALSE(picker.grid().isDragging());
}

TEST(ColorPickers, SelectorRunsTheDialogOnlyWhenEnabled)
{
    // Comes before the selector because Qt needs an application object before any widget exists.
    UiTestApplication();
    WidgetColorSelector selector;
    selector.resize(24, 24);
    selector.colour = 0xFF102030u;
    selector.callback = &RecordChange;
    selector.userData = 7;
    g_calls = 0;
    selector.renderImage();
    uint32_t p = 0;
    selector.image().GetPixel(&p, 12, 12);
    EXPECT_EQ(p, 0xFF808080u);  // disabled: plain grey

    // The colour dialog runs through the canvas windows' dialog runner.
    const TCanvasPrompts saved = CanvasPrompts();
    int runs = 0;
    bool accept = false;
    // The lambda reads accept by reference, so setting it later changes the answer of the next
    // dialog.
    CanvasPrompts().exec = [&](QDialog* dialog) {
        ++runs;
        auto* colours = dynamic_cast<QColorDialog*>(dialog);
        EXPECT_NE(colours, nullptr);
        if (colours && accept) {
            colours->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
            colours->accept();  // the dialog takes its selected colour
        }
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // With no position given, QTest clicks the centre of the widget.
    QTest::mouseClick(&selector, Qt::LeftButton);  // disabled: no dialog, no report
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(g_calls, 0);

    selector.enabled = true;
    QTest::mouseClick(&selector, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(g_calls, 1);  // a cancel still reports, with the old colour
    EXPECT_EQ(g_colour, 0xFF102030u);
    EXPECT_EQ(g_data, 7u);

    accept = true;
    QTest::mouseClick(&selector, Qt::LeftButton);
    // The hook refers to this test's locals, so it must be put back before they go out of scope.
    CanvasPrompts() = saved;
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(selector.colour, 0xFFABCDEFu);
    selector.renderImage();
    selector.image().GetPixel(&p, 12, 12);
    EXPECT_EQ(p, 0xFFABCDEFu);
    selector.image().GetPixel(&p, 1, 1);
    EXPECT_EQ(p, 0xFF808080u);  // the 2-pixel frame
}

TEST(ColorPickers, PanelsRefusePressesWhileTheCanvasInputIsBusy)
{
    CommandWindow w;
    const std::function<bool()> idle = w.canvas->GetRecord().inputBusy;
    w.canvas->GetRecord().inputBusy = [] { return true; };
    WidgetColorLayer layerPicker;
    layerPicker.resize(128, 100);
    layerPicker.grid().resize(128, 100, 1.0);
    w.Doc()->GetCurrentLayer()->Props().color = 0xFF123456u;
    QTest::mousePress(&layerPicker, Qt::LeftButton, {}, QPoint(40, 30));
    // Checked before the release, which would end a drag anyway and hide a press that was wrongly
    // accepted.
    EXPECT_FALSE(layerPicker.grid().isDragging());
    QTest::mouseRelease(&layerPicker, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(LayerColour(w), 0xFF123456u);

    WidgetColorPicker picker;
    picker.resize(200, 160);
    picker.layoutPicker();
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // This picker is checked against the application-wide foreground colour instead of the layer,
    // so the value is read before the press.
    const uint32_t fore = paint.ForeColor();
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(paint.ForeColor(), fore);
    w.canvas->GetRecord().inputBusy = idle;
}

TEST(ColorPickers, PickerReleaseSyncsThePalette)
{
    CommandWindow w;
    WidgetPalette* palette = w.window->palettePanel();
    palette->selectGroup(0);
    ASSERT_FALSE(palette->page(0)->empty());
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    paint.SetForeColor(0xFF123457u);
    palette->syncPalette();
    // The starting colour must match no swatch; otherwise the -1 expected during the drag would
    // not show that syncing waits for the release.
    ASSERT_EQ(palette->list()->model().selectedIndex(), -1);

    WidgetColorPicker* picker = w.window->colorPanel()->picker();
    picker->resize(200, 160);
    picker->layoutPicker();
    const TRect square = picker->grid().squareRect();
    // The bottom row is black at any hue and column, so the result is exactly 0xFF000000 whatever
    // the square's size.
    const QPoint black(square.x + 2, square.y + square.h + 20);  // dragged below the square: its bottom row
    QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(square.x + 2, square.y + 2));
    PickerMove(picker, black, Qt::LeftButton);
    EXPECT_EQ(palette->list()->model().selectedIndex(), -1);  // a drag step does not sync
    QTest::mouseRelease(picker, Qt::LeftButton, {}, black);
    EXPECT_EQ(paint.ForeColor(), 0xFF000000u);
    EXPECT_EQ(palette->list()->model().selectedIndex(), 0);
}
