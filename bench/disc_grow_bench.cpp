// Disc-shaped grow and shrink of a 4,000 x 4,000 8-bit mask (a disc of radius 1,800) at radii 10 and 100,
// beside the square forms of the same radius measured in the same run (the disc forms run the square
// passes first and compute the disc only where the results can differ). Items per second count mask
// pixels over wall time.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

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
