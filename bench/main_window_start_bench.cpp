// Start-up of the main window: construction to the first exposed window, then destruction, beside an
// empty QMainWindow shown the same way in the same run. Runs on the offscreen platform without a display,
// with an empty data folder and with a full one (every settings file written by a closed window, recent
// files and gradients); each data folder is a fresh temporary XDG_DATA_HOME. The counter "vs_empty" is the
// ratio of the main window's time to an empty QMainWindow's, measured in the same iterations.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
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

// A data folder that a window has filled: its close writes the settings files.
void FillDataFolder()
{
    MainWindow window;
    ShowUntilExposed(window);
    window.close();
}

void BM_MainWindowFirstExpose(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (state.range(0) != 0)
        FillDataFolder();
    int64_t mainNs = 0, emptyNs = 0;
    for (auto _ : state) {
        QString marker;
        QElapsedTimer timer;
        timer.start();
        {
            MainWindow window;
            ShowUntilExposed(window);
            marker = window.abortMarkerPath();
            state.PauseTiming();
            mainNs += timer.nsecsElapsed();
        }
        // Left behind by a run without its start tick: it would open the data folder next time.
        QFile::remove(marker);
        timer.restart();
        {
            QMainWindow empty;
            empty.resize(1024, 768);
            ShowUntilExposed(empty);
        }
        emptyNs += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    state.counters["vs_empty"] = emptyNs > 0 ? double(mainNs) / double(emptyNs) : 0.0;
    state.SetLabel(state.range(0) != 0 ? "full data folder" : "empty data folder");
    qputenv("XDG_DATA_HOME", previous);
}

BENCHMARK(BM_MainWindowFirstExpose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
