// The brush control bar: its texts and mappings, the size edit's repair, the option rows, the idle commit
// and the refusal while the canvas's input thread is busy.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "tests/ui/shown_canvas_window.h"
#include "tests/ui/ui_application.h"
#include "ui/brush/widget_brush_control.h"

namespace {

// The time that ControlTestClock reports once a test installs it. A test moves it by hand, so rest
// time passes without waiting. TearDown removes the clock source but leaves this value as it is,
// so a test that uses the clock has to set its own start.
int64_t g_controlClock = 0;
int64_t ControlTestClock() { return g_controlClock; }

TEST(BrushControlRules, TextsStepsAndStabiliserMappings)
{
    // Small sizes show one rounded decimal without a trailing ".0": 14.94 reads 14.9, 14.96 reads
    // 15 and 0.25 reads 0.3. From 15 on the fraction is dropped, not rounded, so 15.9 also reads
    // 15.
    struct SizeCase {
        double size;
        const char* text;
    } sizes[] = {{14.96, "15"}, {15.9, "15"}, {0.25, "0.3"}, {1.5, "1.5"}, {10, "10"}, {0.1, "0.1"}, {14.94, "14.9"}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(WidgetBrushControl::sizeText(c.size), QString::fromLatin1(c.text)) << c.size;
    // Opacity rounds to whole percent, halves up: 0.4 percent gives 0 and 50.5 percent gives 51.
    EXPECT_EQ(WidgetBrushControl::opacityText(0.004), QStringLiteral("0 %"));
    EXPECT_EQ(WidgetBrushControl::opacityText(0.505), QStringLiteral("51 %"));

    // A comma counts as the decimal point and a doubled point as one. Text without a usable number
    // gives 0, "nan" included. There is no clamping at this stage: 3000 comes back as 3000, and
    // the size edit limits it later.
    struct ParseCase {
        const char* text;
        double value;
    } parses[] = {{"1.5", 1.5}, {"1,5", 1.5}, {"1..5", 1.5}, {"", 0}, {"abc", 0}, {"nan", 0}, {"3000", 3000}};
    for (const ParseCase& c : parses)
        EXPECT_EQ(WidgetBrushControl::parseSizeText(QString::fromLatin1(c.text)), c.value) << c.text;

    // The step width depends on the direction at the edge of a band: 15 goes down by 0.5 but up by
    // 1, and 1 goes down by 0.1 but up by 0.5. Results stay within 0.1 and 2000, so a step
    // outwards at either end changes nothing, and 0, the value of unreadable text, steps up to
    // 0.1.
    struct StepCase {
        double from;
        bool down;
        double to;
    } steps[] = {{15, true, 14.5}, {15, false, 16}, {1, true, 0.9}, {1, false, 1.5}, {0.1, true, 0.1},
                 {0, false, 0.1}, {2000, false, 2000}, {14.5, false, 15}};
    for (const StepCase& c : steps)
        EXPECT_DOUBLE_EQ(WidgetBrushControl::steppedSize(c.from, c.down), c.to) << c.from << " " << c.down;

    // Index 0 stands for level -1, indexes 1 to 41 for levels 0 to 40 one by one, and 42 to 47 for
    // 50 to 100 in tens. A level between two entries takes the lower one, so 45 lands on index 41,
    // which is level 40.
    struct LevelCase {
        int level, index;
    } levels[] = {{-1, 0}, {0, 1}, {40, 41}, {45, 41}, {50, 42}, {100, 47}};
    for (const LevelCase& c : levels)
        EXPECT_EQ(stabilizerIndexFromLevel(c.level), c.index) << c.level;
    // The way back, which is exact for levels that have an entry. An index past the last entry,
    // such as 60, gives the top level 100.
    struct IndexCase {
        int index, level;
    } indexes[] = {{0, -1}, {1, 0}, {41, 40}, {42, 50}, {47, 100}, {60, 100}};
    for (const IndexCase& c : indexes)
        EXPECT_EQ(stabilizerLevelFromIndex(c.index), c.level) << c.index;
}

// A bar over a brush of the test's own, current in the paint context.
struct ControlFixture : ::testing::Test {
    // The paint context points at this member while a test runs, so the earlier brush has to be
    // current again before the fixture is destroyed.
    CBrushInfo brush;
    CBrushInfo* saved = nullptr;
    TMainWindowHost savedHost;
    TCanvasRecord canvas;
    // Read by the inputBusy hook at the moment of the call, so a test can switch it in the middle
    // and the bar sees the change.
    bool busy = false;
    std::unique_ptr<WidgetBrushControl> bar;

    // The application comes first because Qt cannot create a widget without one. The brush and the
    // host hooks are in place before the bar is built, so whatever it reads while being built
    // comes from this fixture.
    void SetUp() override
    {
        UiTestApplication();
        SetDisplayScale(1.0);
        CPaintContext& paint = CAppCore::Get()->GetPaintContext();
        saved = paint.strokeList.brush;
        brush.SetDefaults();
        paint.SetCurrentBrush(&brush);
        savedHost = MainWindowHost();
        canvas.inputBusy = [this] { return busy; };
        MainWindowHost().currentCanvas = [this] { return &canvas; };
        bar = std::make_unique<WidgetBrushControl>();
        bar->resize(240, 300);
    }
    // The bar goes first, while the brush and the hooks it works with still exist. The host is put
    // back because its hook captures this fixture and would otherwise point at a destroyed object.
    // The clock source is cleared here too, so a test that leaves early on a failed assertion
    // cannot pass it on.
    void TearDown() override
    {
        bar.reset();
        MainWindowHost() = savedHost;
        CAppCore::Get()->GetPaintContext().SetCurrentBrush(saved);
        SetClockSourceForTest(nullptr);
    }
    // Stands in for the user's typing. QLineEdit::setText does not emit textEdited, so the edit
    // handler is called directly with the same text.
    void type(const QString& text)
    {
        bar->sizeEdit()->setText(text);
        bar->onEditChange(text);
    }
};

TEST_F(ControlFixture, SizeEditRepairsClampsAndKeepsWhatWasTyped)
{
    // The size is held within 0.1 and 2000. A nonzero number outside that range is also rewritten
    // in the edit: 3000 becomes 2000 and 0.05 becomes 0.1. Text that parses to 0 stays as typed
    // while the brush takes 0.1, so an edit can pass through "" or "0" on its way to "0.5".
    struct Case {
        const char* typed;
        double size;
        const char* shown;
    } cases[] = {{"1,5", 1.5, "1,5"}, {"1..5", 1.5, "1..5"}, {"3000", 2000, "2000"},
                 {"0", 0.1, "0"},     {"", 0.1, ""},         {"0.05", 0.1, "0.1"}};
    for (const Case& c : cases) {
        // Each case starts from base size 10, so the check of R below shows that typing moves curR
        // alone.
        brush.SetRadius(10, true);
        type(QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(brush.curR, c.size) << c.typed;
        EXPECT_DOUBLE_EQ(brush.R, 10) << c.typed;  // the base size stays
        EXPECT_EQ(bar->sizeEdit()->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(bar->sizeTrackbar()->model().value(), c.size) << c.typed;
    }
}

TEST_F(ControlFixture, RefreshShowsTheBrushAndWritesBackWhatTheCombosHold)
{
    // Chosen so that text and value differ: 0.95 rounds to 1.0 and is shown as "1", which the step
    // further down starts from.
    brush.SetCurrentRadius(0.95);
    brush.alpha = 0.004;
    brush.correction = 45;  // read from a file
    brush.blocks[0].uAA = 2;
    bar->updateControl();
    EXPECT_EQ(bar->sizeEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(bar->opacityLabel()->text(), QStringLiteral("0 %"));
    // The label gives the rounded opacity, 0 %, but the bar stands at 1: the 0.4 percent of the
    // brush is raised to the bar's low end.
    EXPECT_EQ(bar->opacityTrackbar()->model().TrackbarValue(0), 1.0);
    EXPECT_EQ(bar->stabilizerCombo()->currentText(), QStringLiteral("40"));
    // 45 has no entry of its own, so the combo settles on 40 and the refresh writes that level
    // back. Refreshing the bar can therefore change the brush.
    EXPECT_EQ(brush.correction, 40);
    EXPECT_EQ(bar->antialiasCombo()->currentIndex(), 2);
    // One entry for -1, 41 for the levels 0 to 40 and 6 for 50 to 100 make 48, so 47 is the last
    // index used below.
    EXPECT_EQ(bar->stabilizerCombo()->count(), 48);

    // A step starts from the text: "1" steps up to 1.5, not 0.95 + 0.1.
    bar->increaseBrushSize();
    EXPECT_DOUBLE_EQ(brush.curR, 1.5);
    EXPECT_EQ(bar->sizeEdit()->text(), QStringLiteral("1.5"));

    bar->stabilizerCombo()->setCurrentIndex(0);
    EXPECT_EQ(brush.correction, -1);
    bar->stabilizerCombo()->setCurrentIndex(47);
    EXPECT_EQ(brush.correction, 100);

    bar->setBrushSize(1500);
    EXPECT_EQ(bar->sizeEdit()->text(), QStringLiteral("1500"));
    EXPECT_DOUBLE_EQ(brush.curR, 1500);
    // Sizes set by code have the same low limit as typed ones: 0.01 ends as 0.1.
    bar->setBrushSize(0.01);
    EXPECT_DOUBLE_EQ(brush.curR, 0.1);
}

TEST_F(ControlFixture, WheelStepsOncePerNotchAcrossEvents)
{
    brush.SetCurrentRadius(20);
    bar->updateControl();
    // Qt reports wheel turns in eighths of a degree, and 120 is one notch of a common mouse wheel.
    const auto wheel = [this](int dy) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar.get(), &e);
    };
    // Half a notch moves nothing but is remembered. The second -60 completes -120 and takes the
    // size from 20 to 19.
    wheel(-60);
    EXPECT_DOUBLE_EQ(brush.curR, 20);
    wheel(-60);
    EXPECT_DOUBLE_EQ(brush.curR, 19);
    wheel(240);  // one step, however large
    EXPECT_DOUBLE_EQ(brush.curR, 20);
}

TEST_F(ControlFixture, OptionRowsByKindAndTheirCaptions)
{
    // The option that runs from 0 to 1 gets a check box, the one from 0 to 10 a slider. The 5 is
    // an offset added for display only, so the value 3 is shown as 8. The final true marks the
    // option as needing several tip images.
    brush.options = TBrushOptions();
    brush.options.count = 2;
    brush.options.Set(0, "flag", 0, 1, 1);
    brush.options.Set(1, "amount", 0, 10, 3, 5, true);
    bar->updateOptionRows();
    // The bar is never shown here, so isVisible would be false for every child. isHidden tells
    // only whether a widget itself was hidden, which is what the rows differ in.
    EXPECT_FALSE(bar->optionArea()->isHidden());
    EXPECT_FALSE(bar->optionCheck(0)->isHidden());
    EXPECT_TRUE(bar->optionSlider(0)->isHidden());
    EXPECT_TRUE(bar->optionValue(0)->isHidden());
    EXPECT_TRUE(bar->optionCheck(0)->isChecked());
    EXPECT_FALSE(bar->optionSlider(1)->isHidden());
    EXPECT_EQ(bar->optionValue(1)->text(), QStringLiteral("8"));
    EXPECT_EQ(bar->optionCaption(1)->text(), QStringLiteral("amount"));
    // Needs several tip images and the brush has none.
    EXPECT_FALSE(bar->optionSlider(1)->isEnabled());
    EXPECT_TRUE(bar->optionCaption(2)->isHidden());
    EXPECT_TRUE(bar->hintLabel()->isHidden());

    // The built-in kinds take the editor's captions and tooltips.
    brush.SetKind(kBrushBitmap);
    bar->updateOptionRows();
    EXPECT_EQ(bar->optionCaption(0)->text(), QStringLiteral("Brush Spacing"));
    EXPECT_EQ(bar->optionCaption(3)->toolTip(), QStringLiteral("Rotation of Drawing Unit"));
    brush.SetKind(kBrushEdge2);
    bar->updateOptionRows();
    EXPECT_EQ(bar->optionCaption(0)->text(), QStringLiteral("Edge Width (px)"));

    brush.SetKind(kBrushPen);
    // With no options the whole area is hidden, not just its rows.
    brush.options.count = 0;
    bar->updateOptionRows();
    EXPECT_TRUE(bar->optionArea()->isHidden());
}

TEST_F(ControlFixture, SliderCommitsAtRestOrReleaseAndWaitsForTheInputThread)
{
    // The clock has to be in place before the slider moves, because the rest time is counted from
    // the time of that move, here 1000.
    SetClockSourceForTest(&ControlTestClock);
    g_controlClock = 1000;
    brush.options = TBrushOptions();
    brush.options.count = 1;
    brush.options.Set(0, "amount", 0, 100, 10);
    bar->updateOptionRows();

    // The caption follows the slider at once, but the brush keeps 10 until the commit.
    bar->optionSlider(0)->setValue(40);
    EXPECT_TRUE(bar->optionsPending());
    EXPECT_EQ(bar->optionValue(0)->text(), QStringLiteral("40"));
    EXPECT_EQ(brush.options.value[0], 10);
    // 499 after the move is too early. At 1500 the slider has rested for 500 and the value is
    // written.
    g_controlClock = 1499;
    bar->checkOptionIdle();
    EXPECT_EQ(brush.options.value[0], 10);
    g_controlClock = 1500;
    bar->checkOptionIdle();
    EXPECT_EQ(brush.options.value[0], 40);
    EXPECT_FALSE(bar->optionsPending());

    // While the input thread holds events nothing is written; the commit waits and lands afterwards.
    busy = true;
    bar->optionSlider(0)->setValue(70);
    // Asks for the commit directly, without a rest. It finds the input thread busy, writes nothing
    // and keeps the change pending.
    bar->onOption();
    EXPECT_EQ(brush.options.value[0], 40);
    EXPECT_TRUE(bar->optionsPending());
    // Both ways to set the size, typing and the call, are refused as well, so curR stays at 10.
    type(QStringLiteral("33"));
    bar->setBrushSize(50);
    EXPECT_DOUBLE_EQ(brush.curR, 10);
    busy = false;
    // Well over 500 after the second move at 1500, so the first check with the thread free writes
    // the waiting 70.
    g_controlClock = 3000;
    bar->checkOptionIdle();
    EXPECT_EQ(brush.options.value[0], 70);
}

// The wheel over a bar of the shown window's brush control: that bar's value moves one step per notch, or
// nothing at its end; never another setting.
TEST(BrushControlWheel, OverABarStepsThatBarOnly)
{
    koru::CImage32 white(200, 150);
    white.Fill(0xFFFFFFFFu);
    // A shown window is needed because childAt, used below to find the widget under the pointer,
    // passes over hidden widgets.
    ShownCanvasWindow w(white);
    w.window->resize(1600, 1000);
    WidgetBrushControl* bar = w.window->brushControlPanel();
    ASSERT_NE(bar, nullptr);
    CBrushInfo& brush = CAppCore::Get()->GetPaintContext().CurrentBrush();
    brush.options = TBrushOptions();
    brush.options.count = 1;
    brush.options.Set(0, "amount", 0, 100, 50);
    // Writes the state straight into the brush and lets updateControl bring the bars into line
    // with it. Settling the events afterwards lets pending layout work finish before positions are
    // taken from the widgets.
    const auto reset = [&](double size, double alpha, int option) {
        brush.SetCurrentRadius(size);
        brush.alpha = alpha;
        brush.options.value[0] = option;
        bar->updateControl();
        SettleEvents(100);
    };
    reset(20, 0.5, 50);
    QSlider* option = bar->optionSlider(0);
    ASSERT_TRUE(option->isVisible());
    ASSERT_TRUE(option->isEnabled());

    // Delivered as the window system's: to the widget under the pointer, then up its parents until taken.
    const auto wheel = [&w](QWidget* over, int dy) {
        const QPoint global = over->mapToGlobal(over->rect().center());
        QWidget* under = w.window->childAt(w.window->mapFromGlobal(global));
        // The centre of the bar must really belong to that bar, not to a child or a widget lying
        // over it. A failed ASSERT leaves only this lambda, and the calling test goes on.
        ASSERT_EQ(under, over) << (under ? under->metaObject()->className() : "nothing");
        QWheelEvent e(QPointF(over->rect().center()), QPointF(global), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Qt hands a spontaneous wheel event on to the parents when a widget ignores it. That
        // climb is what could change another setting, so the test has to reproduce it.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(under, &e);  // as QTest sends its mouse events: sendEvent would make it not spontaneous
    };
    QWidget* opacityBar = bar->opacityTrackbar();
    QWidget* sizeBar = bar->sizeTrackbar();
    // Each row checks size, opacity and option together, so a wheel over one bar that also moves
    // another fails. One notch is 0.01 of opacity, 1 of size at 20 and 1 of the option. A turn of
    // 360, three notches in one event, still makes a single step.
    const struct Case {
        const char* what;
        double size, alpha;
        int option;  // the state before
        QWidget* over;
        int dy;
        double sizeAfter, alphaAfter;
        int optionAfter;  // the slider's value
    } cases[] = {
        {"opacity up", 20, 0.5, 50, opacityBar, 120, 20, 0.51, 50},
        {"opacity down", 20, 0.5, 50, opacityBar, -120, 20, 0.49, 50},
        {"opacity, a big notch", 20, 0.5, 50, opacityBar, 360, 20, 0.51, 50},
        {"opacity at its top", 20, 1.0, 50, opacityBar, 120, 20, 1.0, 50},
        {"opacity at its bottom", 20, 0.01, 50, opacityBar, -120, 20, 0.01, 50},
        {"size up", 20, 0.5, 50, sizeBar, 120, 21, 0.5, 50},
        {"size down", 20, 0.5, 50, sizeBar, -120, 19, 0.5, 50},
        {"option up", 20, 0.5, 50, option, 120, 20, 0.5, 51},
        {"option down", 20, 0.5, 50, option, -120, 20, 0.5, 49},
        {"option at its top", 20, 0.5, 100, option, 120, 20, 0.5, 100},
        {"option at its bottom", 20, 0.5, 0, option, -120, 20, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(c.size, c.alpha, c.option);
        wheel(c.over, c.dy);
        EXPECT_DOUBLE_EQ(brush.curR, c.sizeAfter);
        EXPECT_NEAR(brush.alpha, c.alphaAfter, 1e-9);
        EXPECT_EQ(bar->opacityLabel()->text().toStdString(), WidgetBrushControl::opacityText(c.alphaAfter).toStdString());
        // The slider is read here and not the brush, because a moved option reaches the brush only
        // after a rest.
        EXPECT_EQ(option->value(), c.optionAfter);
    }

    // Half notches add up over the bar; the moved option reaches the brush once it rests.
    reset(20, 0.5, 50);
    wheel(opacityBar, 60);
    EXPECT_NEAR(brush.alpha, 0.5, 1e-9);
    wheel(opacityBar, 60);
    EXPECT_NEAR(brush.alpha, 0.51, 1e-9);
    wheel(option, 120);
    // No test clock is installed in this test, so the commit needs real time and a running event
    // loop. The wait allows up to 3000 for it.
    EXPECT_TRUE(WaitForEvents([&brush] { return brush.options.value[0] == 51; }, 3000));
    EXPECT_DOUBLE_EQ(brush.curR, 20);

    // A disabled option (it needs several tip images): nothing.
    brush.options.needsSeveralTips[0] = true;
    // The updateControl inside reset is what turns the slider off for the new flag.
    reset(20, 0.5, 50);
    ASSERT_FALSE(option->isEnabled());
    wheel(option, 120);
    EXPECT_EQ(option->value(), 50);
    // A wheel event that reaches the control bar itself steps the size. The unchanged 20 shows
    // that an event over a disabled slider does not end up there.
    EXPECT_DOUBLE_EQ(brush.curR, 20);
}

}  // namespace
