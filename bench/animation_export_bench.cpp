// The animation exports of a 1,000 x 1,000 document of 24 frames (each a 32-bit layer of noise) in frames per
// second: the GIF and APNG commands without their dialogs (render, flatten, copy, encode, the save rule)
// beside the encoders alone on the already rendered frames, measured in the same run; and the video export's
// frame pictures rendered as tasks on the pool beside the same on one thread, with the peak resident memory
// each run reached (counter "peak_MiB", from the process's high-water mark reset before the run).
#include <benchmark/benchmark.h>

#include <QDialog>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "bench/bench_document.h"
#include "bench/bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_system.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "fileio/apng_writer.h"
#include "fileio/gif_encoder.h"
#include "fileio/gif_export.h"
#include "render/band_composition.h"
#include "ui/canvas/animation_frames.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"

namespace {

constexpr int kSide = 1000;
constexpr int kFrames = 24;

struct TAnimationFixture {
    CAppCore core;
    TMainWindowHost host;
    std::unique_ptr<WidgetCanvas> canvas;
    QTemporaryDir dir;
    std::vector<koru::CImage32> frames;
    std::vector<std::vector<uint8_t>> rgba;

    TAnimationFixture()
    {
        canvas = std::make_unique<WidgetCanvas>(&core, &host);
        canvas->GetController()->ResetCanvas(kSide, kSide, kLayer32bpp, 350);
        CDocument& doc = *canvas->GetController()->GetDocument();
        for (int i = 1; i < kFrames; ++i) {
            int index = 0;
            doc.AddLayer32bpp(index, false, false);
        }
        for (int i = 0; i < kFrames; ++i)
            bench::FillNoise(doc.GetLayer(i)->GetTiles32(), 20 * i, 10 * i, 500, uint32_t(i + 1));
        TCanvasPrompts& p = CanvasPrompts();
        p.exec = [](QDialog*) { return int(QDialog::Accepted); };
        p.warn = [](QWidget*, const QString&) {};
        std::vector<int> list;
        int base = 0;
        for (int i = 0; i < kFrames; ++i)
            list.push_back(i);
        frames.resize(kFrames);
        rgba.resize(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            koru::CImageTile32 tiles;
            CompositeLayerFrame(tiles, doc, list, i, base);
            tiles.CopyToImage(frames[size_t(i)]);
            PackGifRgba(frames[size_t(i)], rgba[size_t(i)]);
        }
    }
    QString Target(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
};

TAnimationFixture& Fixture()
{
    static TAnimationFixture* fixture = new TAnimationFixture;
    return *fixture;
}

// Frames per second of the whole run (its inverse is the time per frame).
void PerFrame(benchmark::State& state)
{
    state.counters["frames"] = benchmark::Counter(double(kFrames) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_GifCommand(benchmark::State& state)
{
    TAnimationFixture& f = Fixture();
    const QString target = f.Target("out.gif");
    CanvasPrompts().saveFile = [target](QWidget*, const QString&, const QString&, const QString&) { return target; };
    for (auto _ : state)
        f.canvas->exportAnimatedGif();
    PerFrame(state);
}

void BM_GifEncoderAlone(benchmark::State& state)
{
    TAnimationFixture& f = Fixture();
    const QString target = f.Target("alone.gif");
    for (auto _ : state) {
        CGifEncoder encoder;
        encoder.Begin(OpenFileW(target, "wb"), kSide, kSide, 1, false);
        for (const std::vector<uint8_t>& frame : f.rgba)
            encoder.WriteFrame(frame.data(), kSide, kSide, 4, 8, false);
        benchmark::DoNotOptimize(encoder.Finish());
    }
    PerFrame(state);
}

void BM_ApngCommand(benchmark::State& state)
{
    TAnimationFixture& f = Fixture();
    const QString target = f.Target("out.png");
    CanvasPrompts().saveFile = [target](QWidget*, const QString&, const QString&, const QString&) { return target; };
    for (auto _ : state)
        f.canvas->exportApng();
    PerFrame(state);
}

void BM_ApngWriterAlone(benchmark::State& state)
{
    TAnimationFixture& f = Fixture();
    const QString target = f.Target("alone.png");
    for (auto _ : state) {
        CApngWriter writer;
        writer.Open(target, 24, 0);
        for (const koru::CImage32& frame : f.frames)
            writer.AddWholeFrame(frame, 1);
        benchmark::DoNotOptimize(writer.Close());
    }
    PerFrame(state);
}

// The resident high-water mark in MiB (VmHWM), after resetting it when reset is set.
double PeakResidentMiB(bool reset)
{
    if (reset) {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Mp4Pictures(benchmark::State& state, int threads)
{
    TAnimationFixture& f = Fixture();
    CDocument& doc = *f.canvas->GetController()->GetDocument();
    SetThreadCountOverride(threads);
    double peak = 0;
    for (auto _ : state) {
        const double before = PeakResidentMiB(true);
        std::vector<QImage> pictures;
        benchmark::DoNotOptimize(RenderAnimationPictures(doc, pictures));
        peak = std::max(peak, PeakResidentMiB(false) - before);
    }
    SetThreadCountOverride(0);
    state.counters["peak_MiB"] = peak;
    PerFrame(state);
}

void BM_Mp4PicturesOnThePool(benchmark::State& state) { Mp4Pictures(state, 0); }
void BM_Mp4PicturesOneThread(benchmark::State& state) { Mp4Pictures(state, 1); }

}  // namespace

BENCHMARK(BM_Mp4PicturesOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mp4PicturesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifEncoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApngCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApngWriterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
