// The QImage bridges and the clipboard writers' pictures on 4,000 x 4,000 images, dense (argument 1: every
// tile written) and sparse (argument 0: 16 of the 1,024 tiles), in bytes of the QImage per second beside a
// memcpy of the same bytes (argument: bits per pixel).

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>
#include <vector>

#include "app/interface_helpers.h"
#include "app/qt_clipboard.h"

namespace {

// Measures conversions between tiled images and QImage in both directions, at several pixel
// depths. The source images come from BridgeBenchImage, which builds them on first use and shares
// them between benchmarks, so their construction stays out of the timed loops. Each benchmark
// reports throughput from the size of the QImage, which puts it on the same scale as the memcpy
// run of matching depth.
constexpr int kBridgeBenchSide = 4000;

template <class TTiles>
const TTiles& BridgeBenchImage(bool dense)
{
    // Each tile type gets its own pair, sparse at 0 and dense at 1, which lives until the program
    // ends. A width of 0 marks an image not yet built. Callers share it, hence the const
    // reference.
    static TTiles images[2];
    TTiles& image = images[dense ? 1 : 0];
    if (image.Width() == 0) {
        image.Resize(kBridgeBenchSide, kBridgeBenchSide);
        // The sparse steps hit 0, 1280, 2560 and 3840 on each axis, giving 16 pixels in 16
        // different tiles. The dense image writes every row but only every seventh column, which
        // is still close enough to reach every tile.
        for (int y = 0; y < kBridgeBenchSide; y += dense ? 1 : 1280)
            for (int x = 0; x < kBridgeBenchSide; x += dense ? 7 : 1280)
                image.SetPixel(x, y, typename TTiles::Value(1));
    }
    return image;
}

void BM_Memcpy(benchmark::State& state)
{
    // The division by 8 comes last because one bit per pixel would otherwise round to 0 bytes; in
    // this order it gives 2,000,000.
    const size_t bytes = size_t(kBridgeBenchSide) * kBridgeBenchSide * size_t(state.range(0)) / 8;
    std::vector<char> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Memcpy)->Arg(32)->Arg(8)->Arg(1);

void BM_Tile32ToQImage(benchmark::State& state)
{
    const auto& image = BridgeBenchImage<koru::CImageTile32>(state.range(0) != 0);
    // Allocated once and overwritten on each iteration, so the timing covers the copy without the
    // allocation.
    QImage picture(kBridgeBenchSide, kBridgeBenchSide, QImage::Format_ARGB32);
    for (auto _ : state)
        benchmark::DoNotOptimize(copyTile32ToQImage(image, picture, 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * picture.sizeInBytes());
}
BENCHMARK(BM_Tile32ToQImage)->Arg(1)->Arg(0);

void BM_QImageToTile32(benchmark::State& state)
{
    const auto& image = BridgeBenchImage<koru::CImageTile32>(state.range(0) != 0);
    QImage picture(kBridgeBenchSide, kBridgeBenchSide, QImage::Format_ARGB32);
    // Fills the picture before the timing, so the loop measures only the way back into tiles.
    copyTile32ToQImage(image, picture, 0);
    koru::CImageTile32 back;
    for (auto _ : state)
        benchmark::DoNotOptimize(copyQImageToTile32(picture, back));
    state.SetBytesProcessed(int64_t(state.iterations()) * picture.sizeInBytes());
}
BENCHMARK(BM_QImageToTile32)->Arg(1)->Arg(0);

void BM_ClipboardPicture32(benchmark::State& state)
{
    const auto& image = BridgeBenchImage<koru::CImageTile32>(state.range(0) != 0);
    // The picture is gone after each iteration, so its size is saved here for the throughput.
    // Unlike BM_Tile32ToQImage, this timing includes creating and releasing the picture.
    int64_t bytes = 0;
    for (auto _ : state) {
        const QImage picture = ClipboardPicture32(image);
        bytes = picture.sizeInBytes();
        // constBits never detaches, whereas bits could add a deep copy to the timing.
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ClipboardPicture32)->Arg(1)->Arg(0);

void BM_ClipboardPicture8(benchmark::State& state)
{
    const auto& image = BridgeBenchImage<koru::CImageTile8>(state.range(0) != 0);
    int64_t bytes = 0;
    for (auto _ : state) {
        const QImage picture = ClipboardPicture8(image);
        bytes = picture.sizeInBytes();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ClipboardPicture8)->Arg(1)->Arg(0);

void BM_QImageToTile8(benchmark::State& state)
{
    const QImage picture = ClipboardPicture8(BridgeBenchImage<koru::CImageTile8>(state.range(0) != 0));
    koru::CImageTile8 back;
    for (auto _ : state)
        benchmark::DoNotOptimize(copyQImageToTile8(picture, back));
    state.SetBytesProcessed(int64_t(state.iterations()) * picture.sizeInBytes());
}
BENCHMARK(BM_QImageToTile8)->Arg(1)->Arg(0);

void BM_ClipboardPicture1(benchmark::State& state)
{
    const auto& image = BridgeBenchImage<koru::CImageTile1>(state.range(0) != 0);
    int64_t bytes = 0;
    for (auto _ : state) {
        const QImage picture = ClipboardPicture1(image);
        bytes = picture.sizeInBytes();
        benchmark::DoNotOptimize(picture.constBits());
    }
    // The size is taken from the returned picture, so the rate also counts any padding at the row
    // ends.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ClipboardPicture1)->Arg(1)->Arg(0);

}  // namespace
