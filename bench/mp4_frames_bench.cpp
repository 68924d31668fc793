// The MP4 export's frame writing: 100 frames of 1920 x 1080 written as numbered PNG files on the global
// thread pool, measured from start to finished with a stand-in for ffmpeg that exits at once.
//   mp4_frames_bench [--benchmark_filter=...]
// Reference in the same run: the same frames saved one after another with QImage::save. The parallel writing
// should reach at least 0.5 x the pool's worker count as speed-up (counter "workers").

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <vector>

#include "fileio/mp4_encoder.h"

namespace {

constexpr int kMp4BenchFrames = 100;

void Mp4BenchApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "mp4_frames_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// Gradients with a moving bar, as an animation's frames are.
const std::vector<QImage>& Mp4BenchFrames()
{
    static const std::vector<QImage> frames = [] {
        std::vector<QImage> all;
        QImage base(1920, 1080, QImage::Format_ARGB32);
        for (int y = 0; y < base.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(base.scanLine(y));
            for (int x = 0; x < base.width(); ++x)
                row[x] = qRgb(x * 255 / 1919, 40 + int(60 * std::sin(y * 0.01)), y * 255 / 1079);
        }
        for (int f = 0; f < kMp4BenchFrames; ++f) {
            QImage frame = base.copy();
            for (int y = 300; y < 500; ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
                for (int x = f * 16; x < f * 16 + 120; ++x)
                    row[x] = qRgb(250, 250 - f, 20);
            }
            all.push_back(frame);
        }
        return all;
    }();
    return frames;
}

void BM_Mp4ParallelFrameWriting(benchmark::State& state)
{
    Mp4BenchApplication();
    const auto& frames = Mp4BenchFrames();
    QTemporaryDir dir;
    const QString program = dir.path() + "/ffmpeg";
    {
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    for (auto _ : state) {
        Mp4Encoder encoder;
        for (const QImage& frame : frames)
            encoder.appendFrame(frame);
        QEventLoop loop;
        bool done = false;
        QObject::connect(&encoder, &Mp4Encoder::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        encoder.start(dir.path() + "/out.mp4", 12, program);
        if (!done)
            loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * kMp4BenchFrames);
    state.counters["workers"] = QThreadPool::globalInstance()->maxThreadCount();
}

void BM_Mp4SerialSave(benchmark::State& state)
{
    const auto& frames = Mp4BenchFrames();
    QTemporaryDir dir;
    for (auto _ : state)
        for (int i = 0; i < kMp4BenchFrames; ++i)
            frames[size_t(i)].save(dir.path() + QStringLiteral("/%1.png").arg(i, 6, 10, QLatin1Char('0')));
    state.SetItemsProcessed(state.iterations() * kMp4BenchFrames);
}

}  // namespace

BENCHMARK(BM_Mp4ParallelFrameWriting)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Mp4SerialSave)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
