/*
 * Runs the filter commands of the main window on a small canvas and compares undo count, edit
 * counter, tool mode and panel refreshes before and after. Commands with a dialog go through the
 * replaceable exec hook of the canvas prompts, which lets a test answer them without a modal loop.
 * Commands without a dialog are expected to change the document at once. The hook is shared by the
 * whole process, so a test that replaces it saves it first and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>

#include <memory>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/dialog_filter_bright.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// A main window with one 32 x 32 canvas and a count of navigator rebuilds. Deriving from
// TestDataHome sets up the data home before the window is built and keeps it until the window is
// gone.
struct FilterWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;
    int refreshes = 0;

    FilterWindow()
    {
        window = std::make_unique<MainWindow>();
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        canvas->GetController()->ResetCanvas(32, 32, kLayer32bpp, 350);
        // This replaces the window's own rebuild hook, so refreshes counts the requests and no
        // navigator work is done.
        window->panelRefresh().naviRebuild = [this] { ++refreshes; };
    }
    ~FilterWindow()
    {
        // The window goes first, while refreshes, which its hook increments, still exists.
        window.reset();
    }
    CToolController* Tools() const { return canvas->GetController()->GetToolController(); }
    CUndoManager& Undo() const { return *Tools()->GetUndoManager(); }
};

}  // namespace

// Cancelling has to undo whatever a dialog did while open: the same mode, step count and edit
// counter are expected after each slot, and no navigator rebuild over the whole run.
TEST(FilterCommands, CancelledDialogFiltersLeaveDocumentHistoryAndModeAlone)
{
    FilterWindow w;
    const int mode = w.Tools()->GetMode();
    const int steps = w.Undo().GetStepCount();
    const int64_t edits = w.canvas->GetController()->GetDocument()->GetEditCounter();
    // The dialogs are shown and cancelled at once.
    const TCanvasPrompts saved = CanvasPrompts();
    // Showing the dialog runs its show handling, and rejecting it directly returns without an
    // event loop, so nothing waits for input.
    CanvasPrompts().exec = [](QDialog* d) {
        d->show();
        d->reject();
        return int(QDialog::Rejected);
    };
    using Slot = void (MainWindow::*)();
    for (Slot slot : {&MainWindow::onFilterLevel, &MainWindow::onFilterExtract, &MainWindow::onFilterBright,
                      &MainWindow::onFilterHue, &MainWindow::onFilterColorBalance, &MainWindow::onFilterToneCurve,
                      &MainWindow::onFilterChannelOp, &MainWindow::onFilterGauss, &MainWindow::onFilterWave,
                      &MainWindow::onFilterLineRyusen, &MainWindow::onFilterLineConcent,
                      &MainWindow::onFilterLineUrchin, &MainWindow::onFilterMotionBlur,
                      &MainWindow::onFilterWagara, &MainWindow::onFilterGradMap,
                      &MainWindow::onFilterRadialBlur, &MainWindow::onFilterMedian,
                      &MainWindow::onFilterLensBlur, &MainWindow::onFilterUnsharpMask,
                      &MainWindow::onFilterChromaticAberration, &MainWindow::onFilterMosaic,
                      &MainWindow::onFilterNoise, &MainWindow::onFilterPoster, &MainWindow::onFilterSwirl}) {
        (w.window.get()->*slot)();
        EXPECT_EQ(w.Tools()->GetMode(), mode);
        EXPECT_EQ(w.Undo().GetStepCount(), steps);
        EXPECT_EQ(w.canvas->GetController()->GetDocument()->GetEditCounter(), edits);
    }
    CanvasPrompts() = saved;
    EXPECT_EQ(w.refreshes, 0);
}

// The gradient editor is one shared window, so the gradient map has to put it away before its own
// dialog starts, and it stays hidden after a cancel.
TEST(FilterCommands, GradientMapHidesTheSharedEditor)
{
    FilterWindow w;
    const TCanvasPrompts saved = CanvasPrompts();
    // Starts as true, so the test also fails if the command never reaches exec.
    bool editorShownDuringMap = true;
    CanvasPrompts().exec = [&](QDialog*) {
        editorShownDuringMap = GradientEditor::isShown();
        return int(QDialog::Rejected);
    };
    GradientEditor::show();
    ASSERT_TRUE(GradientEditor::isShown());
    w.window->onFilterGradMap();
    CanvasPrompts() = saved;
    EXPECT_FALSE(editorShownDuringMap);
    EXPECT_FALSE(GradientEditor::isShown());
}

// Each of these filters is expected to add exactly one undo step under its own caption, ask for a
// navigator rebuild and leave the tool mode alone.
TEST(FilterCommands, DirectFiltersPushTheirCaptionAndRefresh)
{
    FilterWindow w;
    using Slot = void (MainWindow::*)();
    struct Case {
        Slot slot;
        const char* caption;
    } cases[] = {
        {&MainWindow::onFilterNegaPosi, "Filter (NegaPosi)"}, {&MainWindow::onFilterMonoY, "Filter (Mono/Y)"},
        {&MainWindow::onFilterMonoRGB, "Filter (Mono/RGB)"},  {&MainWindow::onFilterCloud, "Filter (Cloud)"},
        {&MainWindow::onFilterSand, "Filter (Sand)"},
    };
    const int mode = w.Tools()->GetMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const int steps = w.Undo().GetStepCount();
        const int refreshes = w.refreshes;
        (w.window.get()->*c.slot)();
        // An assertion, because the next line indexes the step that was just pushed.
        ASSERT_EQ(w.Undo().GetStepCount(), steps + 1);
        // The position counts the steps done, so the newest one is at position - 1: after the
        // first filter on an empty history that is index 0.
        EXPECT_EQ(w.Undo().UndoSide(w.Undo().GetPosition() - 1).caption, c.caption);
        EXPECT_GT(w.refreshes, refreshes);
        EXPECT_EQ(w.Tools()->GetMode(), mode);
    }
}
