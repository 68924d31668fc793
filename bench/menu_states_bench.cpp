// The thirteen menu state routines together, as the main window runs them before every key event, on a
// canvas of 1, 100 and 1,000 layers; mangaUpdate for a few masks. The reference in the same run sets the
// enabled and checked state of every one of the form's 305 actions once, the least any full pass costs.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "bench/bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer_props.h"
#include "document/undo/undo_manager.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// One window with one canvas of 512 x 512 and the given number of layers of mixed kinds.
struct TBenchWindow {
    MainWindow window;
    WidgetCanvas* canvas = nullptr;

    explicit TBenchWindow(int layers)
    {
        canvas = new WidgetCanvas(CAppCore::Get());
        window.addCanvasWindow(canvas, QStringLiteral("bench"));
        canvas->GetController()->ResetCanvas(512, 512, kLayer32bpp, 350);
        CToolController* tools = canvas->GetController()->GetToolController();
        const int kinds[] = {CToolController::kAdd32bpp, CToolController::kAdd8bpp, CToolController::kAdd1bpp,
                             CToolController::kAddFolder, CToolController::kAdd64bpp};
        for (int i = 1; i < layers; ++i)
            tools->AddLayer(kinds[i % 5]);
        canvas->GetController()->GetHolder()->undo->Clear();
    }
    // Left behind without the start tick, the start-up marker would open the data folder next time.
    ~TBenchWindow() { QFile::remove(window.abortMarkerPath()); }
};

void BM_MenuStates(benchmark::State& state)
{
    TBenchWindow w(int(state.range(0)));
    state.counters["layers"] = w.canvas->GetController()->GetDocument()->GetLayerCount();
    for (auto _ : state)
        w.window.updateMenuStates();
}

// One routine of the thirteen (File ... Help) on 1,000 layers, to show where a pass goes.
void BM_OneMenuState(benchmark::State& state)
{
    static TBenchWindow* w = new TBenchWindow(1000);
    using TRoutine = void (MainWindow::*)();
    static const TRoutine routines[] = {
        &MainWindow::onFileMenu,  &MainWindow::onEditMenu,  &MainWindow::onLayerMenu,  &MainWindow::onFilterMenu,
        &MainWindow::onSelectMenu, &MainWindow::onSnapMenu, &MainWindow::onColorMenu, &MainWindow::onBrushMenu,
        &MainWindow::onToolMenu,  &MainWindow::onViewMenu,  &MainWindow::onAnimeMenu,  &MainWindow::onWindowMenu,
        &MainWindow::onHelpMenu};
    const TRoutine routine = routines[state.range(0)];
    for (auto _ : state)
        (w->window.*routine)();
}

void BM_MangaUpdate(benchmark::State& state)
{
    TBenchWindow w(10);
    const int mask = int(state.range(0));
    for (auto _ : state)
        w.window.mangaUpdate(mask);
}

void BM_ReferenceTouchEveryAction(benchmark::State& state)
{
    TBenchWindow w(1);
    const Ui_MainWindow& ui = w.window.form();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
            if (!row.action)
                continue;
            QAction* action = ui.*row.action;
            action->setEnabled(on);
            action->setChecked(on);
        }
    }
}

BENCHMARK(BM_MenuStates)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneMenuState)->DenseRange(0, 12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceTouchEveryAction)->Unit(benchmark::kMicrosecond);
// 0, LAYER, LAYER | NAVI_R | CHILD_R, every bit.
BENCHMARK(BM_MangaUpdate)->Arg(0)->Arg(0x1)->Arg(0x221)->Arg(0x3FFFFF)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
