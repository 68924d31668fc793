// Disc-shaped grow and shrink of a 4,000 x 4,000 8-bit mask (a disc of radius 1,800) at radii 10 and 100,
// beside the square forms of the same radius measured in the same run. Items per second count mask
// pixels over wall time.
//
// The run ends with one line per target, the disc form's time over the square form's at radius 100;
// `--targets` measures only those.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/tile/tiled_disc.h"
#include "core/tile/tiled_image.h"

#include "bench/bench_targets.h"

using namespace koru;

namespace {

constexpr int kSide = 4000;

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

// range(0): radius; range(1): 0 extend, 1 shrink; range(2): 0 square, 1 disc.
void BM_Morph(benchmark::State& state)
{
    const int r = int(state.range(0));
    const bool shrink = state.range(1) != 0, disc = state.range(2) != 0;
    CImageTile8 mask;
    for (auto _ : state) {
        state.PauseTiming();
        mask.CopyFrom(Disc());
        state.ResumeTiming();
        bool ok;
        if (disc)
            ok = shrink ? mask.ShrinkDisc(r, nullptr) : mask.ExtendDisc(r, nullptr);
        else
            ok = shrink ? mask.ShrinkSquare(r, nullptr) : mask.ExtendSquare(r, nullptr);
        if (!ok)
            state.SkipWithError("failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetLabel(std::string(disc ? "disc " : "square ") + (shrink ? "shrink" : "extend"));
}

}  // namespace

BENCHMARK(BM_Morph)
    ->ArgsProduct({{10, 100}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The former pixel-by-pixel disc form (the tests' reference), for the record. range(0): 0 extend, 1 shrink.
void BM_MorphReference(benchmark::State& state)
{
    const bool shrink = state.range(0) != 0;
    CImageTile8 mask;
    for (auto _ : state) {
        state.PauseTiming();
        mask.CopyFrom(Disc());
        state.ResumeTiming();
        if (!(shrink ? tiled_disc_reference::ShrinkDisc(mask, 100, nullptr)
                     : tiled_disc_reference::ExtendDisc(mask, 100, nullptr)))
            state.SkipWithError("failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetLabel(shrink ? "reference disc shrink r100" : "reference disc extend r100");
}
BENCHMARK(BM_MorphReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

namespace {

// One run of a form on a fresh copy of the mask, in seconds.
double RunSeconds(CImageTile8& mask, int r, bool shrink, bool disc)
{
    mask.CopyFrom(Disc());
    const auto t0 = std::chrono::steady_clock::now();
    if (disc)
        shrink ? mask.ShrinkDisc(r, nullptr) : mask.ExtendDisc(r, nullptr);
    else
        shrink ? mask.ShrinkSquare(r, nullptr) : mask.ExtendSquare(r, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The square and the disc form taking turns, so that both meet the same load; the best run of each.
void PrintTargets()
{
    CImageTile8 mask;
    for (bool shrink : {false, true}) {
        double square = 1e30, disc = 1e30;
        for (int round = 0; round < 9; ++round) {
            square = std::min(square, RunSeconds(mask, 100, shrink, false));
            disc = std::min(disc, RunSeconds(mask, 100, shrink, true));
        }
        if (!shrink)
            bench::PrintLoadAverage();
        const char* name = shrink ? "shrink" : "extend";
        std::printf("%s r100: disc %.1f ms, square %.1f ms\n", name, disc * 1e3, square * 1e3);
        std::printf("target %s_disc_r100_vs_square: %.2f (goal <= 4)\n", name, disc / square);
    }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunThenPrintTargets(argc, argv, [](bool) { PrintTargets(); }); }
