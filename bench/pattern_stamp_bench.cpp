// StampTexture32 of a 256 x 256 opaque pattern over a 4,096 x 4,096 32-bit tiled image (tiles created
// once): nearest at angle 0 and at 0.5 radians, bilinear at 0.5 radians (as the pattern filter stamps a
// turned pattern), on every thread and on one. Items per second count target pixels.
//
// Reference: a plain nearest repeat fill of a contiguous 4,096 x 4,096 buffer from the same pattern on one
// thread (row pointer per row, modulo per pixel by the pattern size known at run time).
// Target lines: the nearest stamp at angle 0 on one thread against the reference (at most 3), and the
// speed-up on every thread over one for each kind of stamp (at least 0.5 per worker, so the goal is half
// the worker count). `--targets` measures only those.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_targets.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/base/pattern_stamp.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;
constexpr int kPattern = 256;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

uint32_t PatternPixel(int x, int y) { return 0xFF000000u | (uint32_t(x * 0x10101 ^ y * 0x3F1F) & 0xFFFFFFu); }

void MakePattern(CImageTile32& pattern)
{
    pattern.Resize(kPattern, kPattern);
    for (int y = 0; y < kPattern; ++y)
        for (int x = 0; x < kPattern; ++x)
            pattern.SetPixel(x, y, PatternPixel(x, y));
}

// range(0): angle in milliradians; range(1): bilinear; range(2): every thread (1) or one (0).
void BM_StampTexture32(benchmark::State& state)
{
    CImageTile32 pattern, target;
    MakePattern(pattern);
    target.Resize(kSide, kSide);
    target.AllocateAllTiles();
    TTextureFillParams params;
    params.angle = double(state.range(0)) / 1000.0;
    params.bilinear = state.range(1) != 0;
    SetMultiThreadEnabled(state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StampTexture32(&target, nullptr, nullptr, TRect(0, 0, kSide, kSide), nullptr, &pattern, &params, nullptr));
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_StampTexture32)
    ->Args({0, 0, 1})
    ->Args({0, 0, 0})
    ->Args({500, 0, 1})
    ->Args({500, 0, 0})
    ->Args({500, 1, 1})
    ->Args({500, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlainRepeatFill(benchmark::State& state)
{
    std::vector<uint32_t> pattern(size_t(kPattern) * kPattern), target(static_cast<size_t>(kPixels));
    for (int y = 0; y < kPattern; ++y)
        for (int x = 0; x < kPattern; ++x)
            pattern[size_t(y) * kPattern + size_t(x)] = PatternPixel(x, y);
    // The pattern's size as the stamp gets it, at run time.
    volatile int sizeSource = kPattern;
    const int n = sizeSource;
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const uint32_t* row = pattern.data() + size_t((y + n / 2) % n) * size_t(n);
            uint32_t* out = target.data() + size_t(y) * kSide;
            for (int x = 0; x < kSide; ++x)
                out[x] = row[(x + n / 2) % n];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_PlainRepeatFill)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The speed-up over one thread on every thread, at least half a worker's worth per worker.
    const double workers = GetMaxThreadCount();
    auto run = [](const char* args) { return std::string("BM_StampTexture32/") + args + "/real_time"; };
    return bench::RunWithTargets(
        argc, argv,
        {{"nearest stamp on one thread over a plain repeat fill", "<=", 3.0, run("0/0/0"),
          "BM_PlainRepeatFill/real_time"},
         {"speed-up on every thread, nearest at angle 0", ">=", 0.5 * workers, run("0/0/0"), run("0/0/1")},
         {"speed-up on every thread, nearest turned", ">=", 0.5 * workers, run("500/0/0"), run("500/0/1")},
         {"speed-up on every thread, bilinear turned", ">=", 0.5 * workers, run("500/1/0"), run("500/1/1")}});
}
