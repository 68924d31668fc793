// Square grow and shrink of a 4,000 x 4,000 8-bit mask at radii 1, 15 and 100, on a disc of radius 1,800
// and on 50 % noise (each pixel 0 or 255), single-threaded and on the parallel-for.
//
// References in the same run: memcpy of the 16 MB mask between two flat buffers (bandwidth), and a plain
// loop that takes the largest of three neighbours along every row of a flat copy of the mask once (the
// least work of one pass). Items per second count mask pixels over wall time; compare the serial and
// threaded lines of one case for the speed-up.
//
// Each run allocates two temporary masks and frees the old tiles; where the allocator gives freed pages
// back to the system every time, page faults can outweigh the pixel work. Run also with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=2000000000:glibc.malloc.mmap_threshold=2000000000
// for the figures of a warm heap.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

constexpr int kSide = 4000;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

const CImageTile8& Disc()
{
    static CImageTile8 img;
    if (img.Width() == 0) {
        img.Resize(kSide, kSide);
        const int64_t r2 = 1800LL * 1800;
        for (int y = 0; y < kSide; ++y) {
            const int64_t dy = y - kSide / 2;
            for (int x = 0; x < kSide; ++x) {
                const int64_t dx = x - kSide / 2;
                if (dx * dx + dy * dy <= r2)
                    img.SetPixel(x, y, 255);
            }
        }
        img.CompactAllTiles();
    }
    return img;
}

const CImageTile8& Noise()
{
    static CImageTile8 img;
    if (img.Width() == 0) {
        img.Resize(kSide, kSide);
        std::mt19937 rng(3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (rng() & 1)
                    img.SetPixel(x, y, 255);
    }
    return img;
}

// range(0): 0 disc, 1 noise; range(1): radius; range(2): 0 extend, 1 shrink; range(3): 1 threaded.
void BM_SquareMorph(benchmark::State& state)
{
    const CImageTile8& src = state.range(0) ? Noise() : Disc();
    const int r = int(state.range(1));
    const bool shrink = state.range(2) != 0;
    SetMultiThreadEnabled(state.range(3) != 0);
    CImageTile8 mask;
    for (auto _ : state) {
        state.PauseTiming();
        mask.CopyFrom(src);
        state.ResumeTiming();
        const bool ok = shrink ? mask.ShrinkSquare(r, nullptr) : mask.ExtendSquare(r, nullptr);
        if (!ok)
            state.SkipWithError("failed");
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    state.SetLabel(std::string(state.range(0) ? "noise " : "disc ") + (shrink ? "shrink" : "extend") +
                   (state.range(3) ? " threads" : " serial"));
}
BENCHMARK(BM_SquareMorph)
    ->ArgsProduct({{0, 1}, {1, 15, 100}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

void BM_MemcpyMask(benchmark::State& state)
{
    std::vector<uint8_t> a(static_cast<size_t>(kPixels), 1), b(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_MemcpyMask)->Unit(benchmark::kMillisecond);

void BM_PlainMax3Rows(benchmark::State& state)
{
    std::vector<uint8_t> a(static_cast<size_t>(kPixels)), b(static_cast<size_t>(kPixels));
    std::mt19937 rng(3);
    for (auto& v : a)
        v = rng() & 1 ? 255 : 0;
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* s = a.data() + size_t(y) * kSide;
            uint8_t* d = b.data() + size_t(y) * kSide;
            d[0] = std::max(s[0], s[1]);
            for (int x = 1; x < kSide - 1; ++x)
                d[x] = std::max(std::max(s[x - 1], s[x]), s[x + 1]);
            d[kSide - 1] = std::max(s[kSide - 2], s[kSide - 1]);
        }
        benchmark::DoNotOptimize(b.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_PlainMax3Rows)->Unit(benchmark::kMillisecond);

}  // namespace
