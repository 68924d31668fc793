/*
 * Drives the pattern fill dialog through its widgets: the scrolling pattern strip, the colour
 * buttons, the sliders, and the preview that waits for size changes to settle. Pattern, size and
 * density live in static memory that a new dialog reads when it is built, while the colours are
 * read from the paint context when it is shown. A test therefore creates its window first, then
 * the dialog, and calls show() only where colours or the delayed preview matter. Time for that
 * delay comes from a clock the test moves by hand.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <set>

#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "core/util/progress.h"
#include "tests/ui/filter_dialog_canvas.h"
#include "ui/dialogs/filter/dialog_filter_wagara.h"

namespace {

// Stands still unless a test changes it, so a delay can be checked to the millisecond however
// slowly the machine runs.
int64_t g_wagaraClock = 1000;
int64_t WagaraTestClock() { return g_wagaraClock; }

void WagaraTestResetMemory()
{
    DialogFilterWagara::TMemory& m = DialogFilterWagara::memory();
    m.index = 0;
    m.size = 32;
    m.density = 40;
}

void WagaraTestPress(QWidget* widget, int x, int y)
{
    // Only the press is sent, with no release, so the picker has to react to the press itself.
    // sendEvent delivers it before returning, and the caller can check the result at once.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// A hidden widget gets its resize event only when shown: sent here at once.
void WagaraTestResize(QWidget* widget, int w)
{
    widget->resize(w, widget->sizeHint().height());
    QResizeEvent event(widget->size(), QSize());
    QApplication::sendEvent(widget, &event);
}

// Lets the event loop run for about ms of real time.
void WagaraTestSpin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Real time passes here so that Qt's timers can fire; the test clock does not move. The 10
    // caps each round of event handling in milliseconds.
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Resets the dialog memory at both ends of its life, so a test neither inherits a pattern from an
// earlier one nor leaves its own behind. Red as foreground and blue as background are easy to tell
// apart from the white or green ground.
struct WagaraTestWindow : FilterDialogCanvas {
    explicit WagaraTestWindow(uint32_t ground = 0xFFFFFFFFu) : FilterDialogCanvas(96, 64, ground)
    {
        WagaraTestResetMemory();
        CPaintContext* paint = Tools()->GetPaintContext();
        paint->SetForeColor(0xFFFF0000u);
        paint->SetBackColor(0xFF0000FFu);
    }
    ~WagaraTestWindow() { WagaraTestResetMemory(); }
};

}  // namespace

TEST(WagaraDialog, PickerChoosesTheCellUnderThePointerAtItsScroll)
{
    WagaraTestWindow w;
    DialogFilterWagara d;
    WidgetWagara* picker = d.picker();
    // 19 patterns in cells 64 wide make a strip of 1216 pixels. A picker 200 wide can thus scroll
    // by at most 1016.
    ASSERT_EQ(picker->strip().Width(), 19 * 64);
    WagaraTestResize(picker, 200);
    QScrollBar* bar = picker->scrollBar();
    EXPECT_EQ(bar->maximum(), 19 * 64 - 200);
    EXPECT_EQ(bar->pageStep(), 200);
    // The cell is (x + scroll) / 64 cut down: 63 + 1 = 64 is already cell 1, 130 + 500 = 630 is
    // cell 9, and 199 + 1016 = 1215 is the last pixel of cell 18.
    struct Case {
        int x, scroll, cell;
    } cases[] = {{10, 0, 0}, {70, 0, 1}, {10, 64, 1}, {63, 1, 1}, {199, 19 * 64 - 200, 18}, {130, 500, 9}};
    for (const Case& c : cases) {
        bar->setValue(c.scroll);
        EXPECT_EQ(picker->cellAt(c.x), c.cell) << c.x << " " << c.scroll;
    }
    // A press picks the pattern everywhere: combo, memory and the density row.
    bar->setValue(500);
    WagaraTestPress(picker, 130, 10);
    EXPECT_EQ(d.combo()->currentIndex(), 9);
    EXPECT_EQ(DialogFilterWagara::memory().index, 9);
    EXPECT_TRUE(d.densitySlider()->isEnabled());
    EXPECT_TRUE(d.densityLabel()->isEnabled());
    // 10 + 0 falls in cell 0, a pattern without a density setting, so its slider is disabled.
    bar->setValue(0);
    WagaraTestPress(picker, 10, 10);
    EXPECT_EQ(d.combo()->currentIndex(), 0);
    EXPECT_FALSE(d.densitySlider()->isEnabled());
    // Emits the signal of a user's choice by hand. That alone does not move the combo box, so the
    // dialog's handler has to, as the later check for index 9 confirms.
    d.combo()->activated(9);
    EXPECT_EQ(DialogFilterWagara::memory().index, 9);
    EXPECT_TRUE(d.densitySlider()->isEnabled());

    // Wider than the strip: no scrolling, and beyond the last cell nothing is chosen.
    WagaraTestResize(picker, 19 * 64 + 100);
    EXPECT_EQ(bar->maximum(), 0);
    // 1216 + 50 = 1266 would be cell 19, one past the last, so the answer is -1 and the press
    // leaves pattern 9 chosen.
    EXPECT_EQ(picker->cellAt(19 * 64 + 50), -1);
    WagaraTestPress(picker, 19 * 64 + 50, 10);
    EXPECT_EQ(d.combo()->currentIndex(), 9);
    // The chosen cell carries the accent frame.
    picker->render();
    uint32_t mark = 0;
    // With the scroll at 0, cell 9 starts at x 576, so this reads its left edge. The alpha bits
    // are forced on because only the colour matters.
    picker->picture().GetPixel(&mark, 9 * 64, 30);
    EXPECT_EQ(mark | 0xFF000000u, 0xFF3399FFu);
}

TEST(WagaraDialog, TransparentGroundStampsOnlyThePattern)
{
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        WagaraTestWindow w(0xFF00FF00u);
        DialogFilterWagara d;
        d.show();  // the colours come from the paint context
        EXPECT_EQ(d.colour1(), 0xFFFF0000u);
        EXPECT_EQ(d.colour2(), 0xFF0000FFu);
        d.combo()->setCurrentIndex(12);  // the checker board: no antialiased edges
        d.sizeSlider()->setValue(8);
        d.transparentBox()->setChecked(transparent);
        d.apply();
        d.hide();
        // Collects every pixel of the layer, so one blended edge pixel would add a third colour
        // and fail. The green ground may survive only with the transparent box on; otherwise the
        // background blue replaces it.
        std::set<uint32_t> colours;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                colours.insert(FilterDialogCanvas::Pixel(w.Current()->GetTiles32(), x, y));
        const std::set<uint32_t> expected = transparent ? std::set<uint32_t>{0xFF00FF00u, 0xFFFF0000u}
                                                        : std::set<uint32_t>{0xFF0000FFu, 0xFFFF0000u};
        EXPECT_EQ(colours, expected);
        EXPECT_EQ(w.Steps(), 1);
        EXPECT_EQ(w.Undo().UndoSide(0).caption, "Fill (Texture)");
    }
}

TEST(WagaraDialog, ColoursSwapRandomiseAndReturnToTheContextAtTheNextShowing)
{
    WagaraTestWindow w;
    DialogFilterWagara d;
    d.show();
    d.exchangeButton()->click();
    EXPECT_EQ(d.colour1(), 0xFF0000FFu);
    d.exchangeButton()->click();
    EXPECT_EQ(d.colour1(), 0xFFFF0000u);
    d.randomButton()->click();
    // Random colours cannot be predicted, so only their full opacity is checked.
    EXPECT_EQ(d.colour1() >> 24, 0xFFu);
    EXPECT_EQ(d.colour2() >> 24, 0xFFu);
    d.hide();
    d.show();
    EXPECT_EQ(d.colour1(), 0xFFFF0000u);
    EXPECT_EQ(d.colour2(), 0xFF0000FFu);
    d.hide();
}

TEST(WagaraDialog, ReopeningKeepsPatternSizeAndDensityButNotAngleOrGround)
{
    WagaraTestWindow w;
    {
        DialogFilterWagara d;
        d.choosePattern(9);
        d.sizeSlider()->setValue(100);
        d.densitySlider()->setValue(70);
        d.angleSlider()->setValue(90);
        // The slider counts in degrees, the dialog reports radians: 90 becomes pi / 2.
        EXPECT_DOUBLE_EQ(d.angleRadians(), M_PI / 2);
        d.transparentBox()->setChecked(true);
    }
    DialogFilterWagara d;
    EXPECT_EQ(d.combo()->currentIndex(), 9);
    EXPECT_EQ(d.combo()->count(), 19);
    EXPECT_EQ(d.combo()->itemText(9), QStringLiteral("Polka Dot"));
    EXPECT_EQ(d.sizeSlider()->value(), 100);
    EXPECT_EQ(d.densitySlider()->value(), 70);
    EXPECT_EQ(d.angleSlider()->value(), 0);
    EXPECT_FALSE(d.transparentBox()->isChecked());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Japanese Pattern"));

    koru::CImageTile32 tile;
    // Valid indexes run from 0 to 18. Outside them buildTile returns false and the tile stays
    // empty.
    EXPECT_FALSE(DialogFilterWagara::buildTile(tile, 19, 32, 0xFF000000u, 0xFFFFFFFFu, 40, false));
    EXPECT_FALSE(DialogFilterWagara::buildTile(tile, -1, 32, 0xFF000000u, 0xFFFFFFFFu, 40, false));
    EXPECT_EQ(tile.Width() * tile.Height(), 0);
    ASSERT_TRUE(DialogFilterWagara::buildTile(tile, 12, 8, 0xFF000000u, 0xFFFFFFFFu, 40, true));
    EXPECT_EQ(FilterDialogCanvas::Pixel(tile, 15, 0) >> 24, 0u);  // the ground of a checker board is clear
}

TEST(WagaraDialog, AHiddenLayerIsPreviewedButLeftAloneOnOk)
{
    WagaraTestWindow w;
    // apply() has to check visibility itself: no undo step is recorded and the white ground stays.
    w.Current()->SetVisible(false);
    DialogFilterWagara d;
    d.combo()->setCurrentIndex(12);
    d.preview();
    d.apply();
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(FilterDialogCanvas::Pixel(w.Current()->GetTiles32(), 0, 0), 0xFFFFFFFFu);
}

TEST(WagaraDialog, SizeChangesPreviewOnceTheyRestedUnderTheWaitCursor)
{
    WagaraTestWindow w;
    SetClockSourceForTest(WagaraTestClock);
    g_wagaraClock = 1000;
    DialogFilterWagara d;
    d.show();
    // Showing may preview by itself and the cursor count is cumulative, so both are compared with
    // their values from here.
    const int shown = d.previewCount();
    const int cursors = GetWaitCursorCallCount();
    d.sizeSlider()->setValue(40);
    d.sizeSlider()->setValue(48);
    // Both size changes happened at 1000, so the clock now reads exactly 500 later, which must not
    // trigger yet. One more millisecond does, and the two changes share a single preview.
    g_wagaraClock += 500;  // not more than the quiet time
    WagaraTestSpin(250);
    EXPECT_EQ(d.previewCount(), shown);
    g_wagaraClock += 1;
    WagaraTestSpin(250);
    EXPECT_EQ(d.previewCount(), shown + 1);
    EXPECT_GT(GetWaitCursorCallCount(), cursors);
    WagaraTestSpin(150);
    EXPECT_EQ(d.previewCount(), shown + 1);
    d.hide();
    // The clock source is global, so it is put back for the tests that follow.
    SetClockSourceForTest(nullptr);
}
