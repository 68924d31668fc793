// applyToolOptions, as the main window's 200 ms timer runs it, with and without a canvas and for the tool
// kinds whose branches differ. The reference in the same run reads the state of every check box, combo box,
// slider and spin box of the option bars once, the least a full copy of the controls costs.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

#include "bench/bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "document/layer_props.h"
#include "ui/main_window.h"
#include "ui/tool_bars.h"
#include "ui/canvas/widget_canvas.h"

namespace {

struct TBenchWindow {
    MainWindow window;
    explicit TBenchWindow(bool withCanvas)
    {
        if (!withCanvas)
            return;
        auto* canvas = new WidgetCanvas(CAppCore::Get());
        window.addCanvasWindow(canvas, QStringLiteral("bench"));
        canvas->GetController()->ResetCanvas(512, 512, kLayer32bpp, 350);
    }
    ~TBenchWindow() { QFile::remove(window.abortMarkerPath()); }
};

// 0 brush, 7 fill, 9 select, 6 gradient.
void BM_ApplyToolOptions(benchmark::State& state)
{
    TBenchWindow w(state.range(1) != 0);
    w.window.setTool(int(state.range(0)));
    for (auto _ : state)
        w.window.applyToolOptions();
}

void BM_ReferenceReadEveryControl(benchmark::State& state)
{
    TBenchWindow w(true);
    std::vector<QCheckBox*> checks;
    std::vector<QComboBox*> combos;
    std::vector<QSlider*> sliders;
    std::vector<QSpinBox*> spins;
    for (QToolBar* bar : w.window.findChildren<QToolBar*>()) {
        for (QCheckBox* c : bar->findChildren<QCheckBox*>())
            checks.push_back(c);
        for (QComboBox* c : bar->findChildren<QComboBox*>())
            combos.push_back(c);
        for (QSlider* c : bar->findChildren<QSlider*>())
            sliders.push_back(c);
        for (QSpinBox* c : bar->findChildren<QSpinBox*>())
            spins.push_back(c);
    }
    state.counters["controls"] = double(checks.size() + combos.size() + sliders.size() + spins.size());
    for (auto _ : state) {
        int sum = 0;
        for (QCheckBox* c : checks)
            sum += c->isChecked();
        for (QComboBox* c : combos)
            sum += c->currentIndex();
        for (QSlider* c : sliders)
            sum += c->value();
        for (QSpinBox* c : spins)
            sum += c->value();
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ApplyToolOptions)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({7, 1})
    ->Args({9, 1})
    ->Args({6, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceReadEveryControl)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
