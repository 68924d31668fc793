// Start-up of the main window: construction to the first exposed window, then destruction, beside an
// empty QMainWindow shown the same way in the same run. Runs on the offscreen platform without a display;
// the data folder is a fresh temporary XDG_DATA_HOME.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

#include "bench/bench_qt_main.h"
#include "ui/main_window.h"

namespace {

// Shows the window and lets the event loop run until its native window is exposed.
void ShowUntilExposed(QWidget& window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_MainWindowFirstExpose(benchmark::State& state)
{
    for (auto _ : state) {
        QString marker;
        {
            MainWindow window;
            ShowUntilExposed(window);
            marker = window.abortMarkerPath();
            state.PauseTiming();
        }
        // Left behind by a run without its start tick: it would open the data folder next time.
        QFile::remove(marker);
        state.ResumeTiming();
    }
}

void BM_EmptyQMainWindowFirstExpose(benchmark::State& state)
{
    for (auto _ : state) {
        QMainWindow window;
        window.resize(1024, 768);
        ShowUntilExposed(window);
    }
}

BENCHMARK(BM_MainWindowFirstExpose)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyQMainWindowFirstExpose)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
