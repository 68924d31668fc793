// The still-image export of a 4,000 x 4,000 document of ten 32-bit layers on a transparent background, stage
// by stage in MB/s of canvas pixels (4 bytes each): the composite into tiles, the flatten onto white, the
// resample into a 2,000 x 2,000 limit, the copy into the QImage, the encode into memory and the commit by
// the save rule, for PNG, JPEG and BMP; then the whole command without its dialogs beside QImage::save of the
// finished picture alone, measured in the same run.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "bench/bench_document.h"
#include "bench/bench_qt_main.h"
#include "document/document.h"
#include "render/composite_option_sets.h"
#include "render/compositor.h"
#include "ui/canvas/still_export.h"

namespace {

// The stages share one fixture, built once: its document is the source for the composite, and its
// stored tiles and two pictures are the input for the resample, copy, encode and save stages. So
// most stages start from a finished result of the one before and time only their own work.
// BM_WholeCommand starts again from the document and runs the chain from end to end. The three
// formats are picked by an index that each benchmark receives as its argument.
constexpr int kSide = 4000;
constexpr int kLayers = 10;
constexpr int kLimit = 2000;
// 4000 x 4000 x 4 is 64,000,000 bytes. The product still fits an int, but multiplied by 34
// iterations it no longer would, so the constant is 64-bit from the start.
constexpr int64_t kCanvasBytes = int64_t(kSide) * kSide * 4;

// Parallel to kFormats: the benchmark argument indexes both arrays, so a new format needs an entry
// at the same position in each and a wider DenseRange at the registrations.
const char* const kFormatNames[] = {"png", "jpg", "bmp"};
const int kFormats[] = {kExportPngAlpha, kExportJpeg, kExportBmp};

struct TExportFixture {
    TDocumentContext context;
    // The document is constructed from the context, so context has to stay declared before it;
    // members are initialised in declaration order.
    CDocument document{context};
    TCompositeOptions options;
    koru::CImageTile32 composite;
    QImage pictureAlpha, pictureRgb;
    QTemporaryDir dir;

    TExportFixture()
    {
        InstallCompositor();
        bench::ResetEmpty(document, kSide, kSide);
        document.SetCheckerBg(true);
        for (int l = 0; l < kLayers; ++l) {
            CLayer* layer = bench::AppendLayer(document, kLayer32bpp, kSide, kSide);
            // The arguments vary with l, so no two layers are filled by the same call: the first
            // gets 0, 0 and 1, the tenth 2304, 2700 and 10.
            bench::FillNoise(layer->GetTiles32(), 256 * l, 300 * l, 1600, uint32_t(l + 1));
        }
        // Kept in the fixture because BM_Composite, BM_Flatten and BM_WholeCommand compose again
        // and must do it with the same options.
        options = ExportCompositeOptions(document, false);
        ComposeExportTiles(document, options, composite);
        FlattenTilesOntoWhite(composite);
        pictureAlpha = ExportPicture(composite, true, 350);
        pictureRgb = ExportPicture(composite, false, 350);
    }
    const QImage& Picture(int format) const { return format == kExportPngAlpha ? pictureAlpha : pictureRgb; }
    // The path depends on the format alone, so repeated saves of a format, also from different
    // benchmarks, go to the same file.
    QString Target(int format) const { return dir.path() + "/export." + ExportFormatName(format); }
};

TExportFixture& Fixture()
{
    // Built on the first call, which happens inside a benchmark and so after main has started.
    // Callers fetch it before their timed loop, which keeps the costly set-up out of the figures.
    static TExportFixture* fixture = new TExportFixture;
    return *fixture;
}

// Counts the canvas, not the output: the resample and the encoders are also rated at 64,000,000
// bytes per iteration, so the MB/s of all stages can be compared directly. Call it after the loop,
// when the iteration count is final.
void Bytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * kCanvasBytes); }

void BM_Composite(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    for (auto _ : state) {
        // New tiles in each iteration, so their allocation and release are part of the measured
        // time.
        koru::CImageTile32 tiles;
        benchmark::DoNotOptimize(ComposeExportTiles(f.document, f.options, tiles));
    }
    Bytes(state);
}

void BM_Flatten(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    koru::CImageTile32 tiles;
    ComposeExportTiles(f.document, f.options, tiles);
    for (auto _ : state)
        benchmark::DoNotOptimize(FlattenTilesOntoWhite(tiles));
    Bytes(state);
}

void BM_Resample(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    for (auto _ : state) {
        koru::CImageTile32 fitted;
        benchmark::DoNotOptimize(ResampleExportTiles(f.composite, kLimit, kLimit, fitted));
    }
    Bytes(state);
}

void BM_CopyToQImage(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    // Argument 0 copies without alpha, 1 with it.
    const bool alpha = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportPicture(f.composite, alpha, 350).width());
    Bytes(state);
}

void BM_Encode(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    const int format = kFormats[state.range(0)];
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Only JPEG gets an explicit quality, 90; -1 leaves the choice to Qt. The commit and
        // whole-command benchmarks pass the same values, so their times can be set against this
        // one.
        f.Picture(format).save(&buffer, ExportFormatName(format), format == kExportJpeg ? 90 : -1);
        benchmark::DoNotOptimize(bytes.size());
    }
    state.SetLabel(kFormatNames[state.range(0)]);
    Bytes(state);
}

void BM_Commit(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    const int format = kFormats[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveExportPicture(f.Picture(format), f.Target(format), ExportFormatName(format),
                                                   format == kExportJpeg ? 90 : -1));
    state.SetLabel(kFormatNames[state.range(0)]);
    Bytes(state);
}

// Same picture, path and quality as BM_Commit, so the difference between the two is what
// SaveExportPicture costs beyond a plain save.
void BM_QImageSaveAlone(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    const int format = kFormats[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Picture(format).save(f.Target(format), ExportFormatName(format),
                                                        format == kExportJpeg ? 90 : -1));
    state.SetLabel(kFormatNames[state.range(0)]);
    Bytes(state);
}

// Composite, flatten (not for the transparent PNG), picture, commit.
void BM_WholeCommand(benchmark::State& state)
{
    TExportFixture& f = Fixture();
    const int format = kFormats[state.range(0)];
    for (auto _ : state) {
        auto tiles = std::make_unique<koru::CImageTile32>();
        ComposeExportTiles(f.document, f.options, *tiles);
        if (format != kExportPngAlpha)
            FlattenTilesOntoWhite(*tiles);
        const QImage picture = ExportPicture(*tiles, format == kExportPngAlpha, 350);
        // Frees the composite before the save, so its memory is not held while the picture is
        // encoded. The picture is still used afterwards and therefore must not refer to pixels
        // owned by the tiles.
        tiles.reset();
        benchmark::DoNotOptimize(SaveExportPicture(picture, f.Target(format), ExportFormatName(format),
                                                   format == kExportJpeg ? 90 : -1));
    }
    state.SetLabel(kFormatNames[state.range(0)]);
    Bytes(state);
}

}  // namespace

// UseRealTime rates a benchmark by wall clock. The default, CPU time of the main thread, would
// leave out work done on other threads and waiting for the disk.
BENCHMARK(BM_Composite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToQImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so this runs indices 0, 1 and 2: png, jpg and bmp.
BENCHMARK(BM_Encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageSaveAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeCommand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
