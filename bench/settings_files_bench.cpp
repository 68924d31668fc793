// The main window's settings files: Config.ini read and written through the window's key table (the
// loadConfig and saveConfig steps, written to disk), beside a plain QSettings pass over the same keys in
// the same run; the first-start brush lists; and the list files (the sixteen palettes, a full colour history, the brush sizes) loaded
// and saved, beside plain QSettings reads and writes of files of the same size. Counters: ms per call
// (the time column) and us per key ("us_per_key"). Runs on the offscreen platform in a fresh data folder.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "bench/bench_qt_main.h"
#include "app/qt_settings_store.h"
#include "ui/main_window.h"
#include "ui/settings_lists.h"
#include "ui/settings_table.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/panels/widget_palette.h"

namespace {

MainWindow* g_window = nullptr;

MainWindow& Window()
{
    if (!g_window) {
        g_window = new MainWindow;
        QCoreApplication::processEvents();
    }
    return *g_window;
}

// Every key of the table written once, so that a load finds a full Config.ini.
std::vector<QString> FullConfigKeys()
{
    MainWindow& w = Window();
    WriteSettingsRows(MainWindow::configRows(), w, *w.configSettings());
    w.configSettings()->Sync();
    return w.configSettings()->Settings()->allKeys().toVector().toStdVector();
}

void SetPerKey(benchmark::State& state, size_t keys)
{
    state.counters["us_per_key"] = benchmark::Counter(double(state.iterations() * keys) / 1e6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["keys"] = double(keys);
}

void BM_LoadConfig(benchmark::State& state)
{
    MainWindow& w = Window();
    const size_t keys = FullConfigKeys().size();
    for (auto _ : state) {
        ReadSettingsRows(MainWindow::configRows(), w, w.configSettings());
        state.PauseTiming();
        QCoreApplication::processEvents();  // the settle pass each load queues
        state.ResumeTiming();
    }
    SetPerKey(state, keys);
}

void BM_SaveConfig(benchmark::State& state)
{
    MainWindow& w = Window();
    const size_t keys = FullConfigKeys().size();
    for (auto _ : state) {
        WriteSettingsRows(MainWindow::configRows(), w, *w.configSettings());
        w.configSettings()->Sync();
        // A change, so that the next sync writes the file again.
        state.PauseTiming();
        w.configSettings()->SetValue(QStringLiteral("bench/dirty"), int(state.iterations()));
        state.ResumeTiming();
    }
    SetPerKey(state, keys);
}

// Reference: the same keys read from and written to a plain QSettings file.
void BM_QSettingsReadSameKeys(benchmark::State& state)
{
    const std::vector<QString> keys = FullConfigKeys();
    QSettings s(Window().configIniPath(), QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    int sum = 0;
    for (auto _ : state)
        for (const QString& key : keys)
            sum += s.value(key).toString().size();
    benchmark::DoNotOptimize(sum);
    SetPerKey(state, keys.size());
}

void BM_QSettingsWriteSameKeys(benchmark::State& state)
{
    const std::vector<QString> keys = FullConfigKeys();
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("ref.ini")), QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (const QString& key : keys)
            s.setValue(key, n);
        s.sync();
    }
    SetPerKey(state, keys.size());
}

// ---- List files ----

void FillPalettes(MainWindow& w)
{
    for (auto& page : w.palettePanel()->palettes())
        page = BuiltinPalette();
}

void BM_SavePalettes(benchmark::State& state)
{
    MainWindow& w = Window();
    FillPalettes(w);
    for (auto _ : state)
        for (int slot = 0; slot < 16; ++slot)
            w.savePaletteFile(w.paletteFilePath(slot), slot);
    SetPerKey(state, 16 * 110 * 4);
}

void BM_LoadPalettes(benchmark::State& state)
{
    MainWindow& w = Window();
    FillPalettes(w);
    for (int slot = 0; slot < 16; ++slot)
        w.savePaletteFile(w.paletteFilePath(slot), slot);
    for (auto _ : state)
        for (int slot = 0; slot < 16; ++slot)
            w.loadPaletteFile(w.paletteFilePath(slot), slot);
    SetPerKey(state, 16 * 110 * 4);
}

// Reference: the sixteen palette files read key by key through plain QSettings.
void BM_QSettingsReadPaletteFiles(benchmark::State& state)
{
    MainWindow& w = Window();
    FillPalettes(w);
    for (int slot = 0; slot < 16; ++slot)
        w.savePaletteFile(w.paletteFilePath(slot), slot);
    int sum = 0;
    for (auto _ : state)
        for (int slot = 0; slot < 16; ++slot) {
            QSettings s(w.paletteFilePath(slot), QSettings::IniFormat);
            s.setIniCodec("UTF-8");
            for (const QString& key : s.allKeys())
                sum += s.value(key).toInt();
        }
    benchmark::DoNotOptimize(sum);
    SetPerKey(state, 16 * 110 * 4);
}

std::vector<TPaletteColor> FullHistory()
{
    std::vector<TPaletteColor> colors;
    for (uint32_t i = 0; i < 256; ++i)
        colors.push_back({0xFF000000u | i * 0x010203u, QStringLiteral("NONAME")});
    return colors;
}

void BM_ColorHistorySaveLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ColorHistory.ini"));
    const std::vector<TPaletteColor> colors = FullHistory();
    std::vector<TPaletteColor> back;
    for (auto _ : state) {
        WriteColorHistoryFile(path, colors);
        ReadColorHistoryFile(path, back, 256);
    }
    SetPerKey(state, 2 * 256 * 3);
}

void BM_BrushSizesSaveLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BrushSize.ini"));
    const std::vector<double> sizes = {0.5, 0.7, 1,   1.5, 2,   3,   4,   5,   7,   10,   12,   15,   20,   25,
                                       30,  40,  50,  70,  100, 150, 200, 300, 400, 500, 700, 1000, 1500, 2000};
    std::vector<double> back;
    for (auto _ : state) {
        WriteBrushSizeFile(path, sizes);
        back.clear();
        ReadBrushSizeFile(path, back);
    }
    SetPerKey(state, 2 * sizes.size());
}

// The first-start brush lists: the 41 built-in brushes (nine of them run their scripts once) and the
// seven erasers, beside copying 48 brush records.
void BM_BuiltinBrushLists(benchmark::State& state)
{
    Window();
    for (auto _ : state) {
        WidgetBrushList list;
        list.setDefaultBrushes();
        list.setDefaultErasers();
        benchmark::DoNotOptimize(list.count());
    }
}

void BM_CopyBrushRecords(benchmark::State& state)
{
    const CBrushInfo brush;
    for (auto _ : state) {
        std::vector<CBrushInfo> copies(48, brush);
        benchmark::DoNotOptimize(copies.data());
    }
}

BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettingsReadSameKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettingsWriteSameKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPalettes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettingsReadPaletteFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePalettes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorHistorySaveLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushSizesSaveLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltinBrushLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBrushRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv, [] { delete g_window; });
}
