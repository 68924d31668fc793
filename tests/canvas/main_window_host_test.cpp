/*
 * Checks the layer of optional callbacks between the canvas code and the main window, along with
 * two pieces of shared state set from there. Each host method forwards to a std::function member
 * and does nothing, or answers empty, when that member is not set. The canvas for a command is the
 * current canvas unless its input is busy. The shown symmetry and the script language are reached
 * through free functions and outlive a test, so the tests that change them put them back at the
 * end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "brush/base/paint_context.h"
#include "brush/script_globals.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/curve_ruler_icons.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/shown_symmetry.h"
#include "canvas/base/tool_state.h"
#include "canvas/main_window_startup.h"

TEST(MainWindowHost, EmptyCallbacksDoNothingAndAnswerEmpty)
{
    // No member is set, so each call below has to cope with an empty std::function, which would
    // throw if invoked.
    const TMainWindowHost host;
    host.MangaUpdate(0xAA0);
    host.AddDebugLogLines({QStringLiteral("a")});
    host.AddBenchLog(QStringLiteral("b"));
    host.AddBenchLogLines({QStringLiteral("c")});
    host.SetBsEditorFolder(QStringLiteral("/tmp/"));
    host.RefreshBsEditor();
    EXPECT_TRUE(host.GetBsEditorFolder().isEmpty());
    EXPECT_EQ(host.CurrentCanvas(), nullptr);
    EXPECT_EQ(host.CanvasForCommand(), nullptr);
}

TEST(MainWindowHost, CallbacksReachTheirSinks)
{
    TMainWindowHost host;
    int flags = 0;
    QStringList debug, bench;
    QString folder;
    int refreshes = 0;
    // Flags are gathered with OR, so both calls below must arrive: 0x20 | 0x80 = 0xA0.
    host.mangaUpdate = [&](int f) { flags |= f; };
    host.addDebugLogLines = [&](const QStringList& lines) { debug += lines; };
    host.addBenchLog = [&](const QString& line) { bench << line; };
    host.addBenchLogLines = [&](const QStringList& lines) { bench += lines; };
    // Getter and setter share one variable, so the folder read back later proves that both were
    // called.
    host.getBsEditorFolder = [&] { return folder; };
    host.setBsEditorFolder = [&](const QString& f) { folder = f; };
    host.refreshBsEditor = [&] { ++refreshes; };

    host.MangaUpdate(0x20);
    host.MangaUpdate(0x80);
    host.AddDebugLogLines({QStringLiteral("d1"), QStringLiteral("d2")});
    // The single-line and the list form feed the same list, which also shows that the order of
    // calls is kept.
    host.AddBenchLog(QStringLiteral("b1"));
    host.AddBenchLogLines({QStringLiteral("b2"), QStringLiteral("b3")});
    host.SetBsEditorFolder(QStringLiteral("/scripts/"));
    host.RefreshBsEditor();

    EXPECT_EQ(flags, 0xA0);
    EXPECT_EQ(debug, QStringList({"d1", "d2"}));
    EXPECT_EQ(bench, QStringList({"b1", "b2", "b3"}));
    EXPECT_EQ(host.GetBsEditorFolder(), QStringLiteral("/scripts/"));
    EXPECT_EQ(refreshes, 1);
}

TEST(MainWindowHost, CanvasCommandsAreRefusedWhileTheInputThreadIsBusy)
{
    TCanvasRecord canvas;
    TMainWindowHost host;
    host.currentCanvas = [&] { return &canvas; };
    EXPECT_EQ(host.CanvasForCommand(), &canvas);  // no input thread: never busy

    bool busy = true;
    // The callback is asked on each lookup, so changing busy is enough to change the answer.
    // CurrentCanvas does not ask it.
    canvas.inputBusy = [&] { return busy; };
    EXPECT_EQ(host.CanvasForCommand(), nullptr);
    EXPECT_EQ(host.CurrentCanvas(), &canvas);
    busy = false;
    EXPECT_EQ(host.CanvasForCommand(), &canvas);
}

TEST(MainWindowHost, ShownSymmetryFollowsTheCurrentTool)
{
    CAppCore core;
    // The brush and shape settings differ in mode, so the mode shown tells which of them was
    // taken.
    core.GetPaintContext().brushSymmetry.mode = CSymmetry::kMirror;
    core.GetPaintContext().brushSymmetry.axis = 1;
    core.GetPaintContext().shapeSymmetry.mode = CSymmetry::kRotation;
    core.GetPaintContext().shapeSymmetry.count = 5;

    struct Case {
        std::function<void(TToolState&)> set;
        // Decides only for the path tool here: brush symmetry on a pen layer, none elsewhere. The
        // selection tool stays off even with true.
        bool penLayer;
        int mode;
    };
    const Case cases[] = {
        {[](TToolState& t) { t.SetBrush(); }, false, CSymmetry::kMirror},
        {[](TToolState& t) { t.SetFillEllipse(); }, false, CSymmetry::kRotation},
        {[](TToolState& t) { t.SetPath(); }, true, CSymmetry::kMirror},
        {[](TToolState& t) { t.SetPath(); }, false, CSymmetry::kOff},
        {[](TToolState& t) { t.SetBucket(); }, false, CSymmetry::kOff},
        {[](TToolState& t) { t.SetSelectRect(); }, true, CSymmetry::kOff},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].set(core.GetToolState());
        core.UpdateShownSymmetry(cases[i].penLayer);
        EXPECT_EQ(ShownSymmetry().mode, cases[i].mode) << i;
    }
    core.GetToolState().SetBrush();
    core.UpdateShownSymmetry(false);
    // Axis and count show that the values of the chosen symmetry come along, not just its mode.
    EXPECT_EQ(ShownSymmetry().axis, 1);
    core.GetToolState().SetFillRect();
    core.UpdateShownSymmetry(false);
    EXPECT_EQ(ShownSymmetry().count, 5);
    // Cleared before core, which holds the settings, goes out of scope.
    SetShownSymmetry(nullptr);
}

TEST(MainWindowHost, StartupSetsTheScriptLanguage)
{
    const std::string before = GetLanguageCode();
    ApplyMainWindowStartup(QStringLiteral("ja"));
    EXPECT_EQ(GetLanguageCode(), "ja");
    // Icons that cannot be read leave their slots null; out-of-range slots answer null.
    EXPECT_TRUE(CurveRulerIcon(-1).isNull());
    // Valid slots run from 0 to kCurveIconCount - 1, so the count itself is the first one past the
    // end.
    EXPECT_TRUE(CurveRulerIcon(kCurveIconCount).isNull());
    SetLanguageCode(before);
}
