// Tile dabs: DrawDabTile16 and DrawDabTile64 on the small (radius < 50), large (radius >= 50) and
// whole-tile paths, tiles per second, beside a plain fill of the same tile's bytes in the same run.
//
// The run ends with one line per target: soft round dabs of radius 1,200 through the tile-wise disc dab
// into a 4,000 x 4,000 16-bit buffer, dabs per second on all threads over the same on one thread.
// `--targets` measures only that.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "brush/dab_tile.h"
#include "brush/disc_dab_tiles.h"
#include "core/image/image.h"
#include "core/util/parallel_for.h"

#include "bench/bench_targets.h"

namespace {

enum EPath { kSmall, kLarge, kWhole };

TDabTile MakeDab(EPath path)
{
    TDabTile d;
    d.clip = TRect(0, 0, 128, 128);
    d.x = 64.3;
    d.y = 63.8;
    d.radius = path == kSmall ? 30.0 : 60.0;
    if (path == kWhole) {
        d.radius = 400.0;
        d.fillWhole = 1;
    }
    return d;
}

template <class TImage, class TParams, class TDraw>
void RunDab(benchmark::State& state, TParams params, TDraw draw)
{
    const TDabTile dab = MakeDab(EPath(state.range(0)));
    TImage tile(128, 128);
    tile.Fill(0);
    for (auto _ : state) {
        draw(params, tile, dab);
        benchmark::ClobberMemory();
    }
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == kSmall ? "small r30" : state.range(0) == kLarge ? "large r60" : "whole");
}

void BM_DrawDabTile16(benchmark::State& state)
{
    TDabParams16 p;
    p.colour = 65535;
    p.opacity = 50000;
    p.antialias = 1;
    RunDab<koru::CImage16>(state, p, [](const TDabParams16& q, koru::CImage16& t, const TDabTile& d) {
        DrawDabTile16(q, t, d);
    });
}
BENCHMARK(BM_DrawDabTile16)->Arg(kSmall)->Arg(kLarge)->Arg(kWhole);

void BM_DrawDabTile64(benchmark::State& state)
{
    TDabParams64 p;
    p.colour = 0xFFFF123456789ABCull;
    p.opacity = 50000;
    p.antialias = 1;
    RunDab<koru::CImage64>(state, p, [](const TDabParams64& q, koru::CImage64& t, const TDabTile& d) {
        DrawDabTile64(q, t, d);
    });
}
BENCHMARK(BM_DrawDabTile64)->Arg(kSmall)->Arg(kLarge)->Arg(kWhole);

// The reference: the same tile's bytes written by memset, per pixel size.
void BM_TileMemset(benchmark::State& state)
{
    const size_t bytes = size_t(128) * 128 * size_t(state.range(0));
    std::vector<unsigned char> tile(bytes);
    for (auto _ : state) {
        std::memset(tile.data(), 0x5A, bytes);
        benchmark::ClobberMemory();
    }
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 2 ? "16-bit tile" : "64-bit tile");
}
BENCHMARK(BM_TileMemset)->Arg(2)->Arg(8);

// ---- Targets ----

// Soft dabs of radius 1,200 along a short line into a 16-bit buffer of 4,000 x 4,000, emptied before each
// run as at the start of a stroke (so the first dab creates its tiles); the best of a few runs, in dabs
// per second. stats: the last dab's.
double SoftDabsPerSecond(bool threads, TDiscDabStats* stats)
{
    constexpr int kDabs = 24;
    koru::CImageTile<koru::CImage16, 128> target;
    target.Resize(4000, 4000);
    TDiscPainter16 p;
    p.colour = 65535;
    p.opacity = 40000;
    p.antialias = 1;
    p.useProfile = 1;
    SetMultiThreadEnabled(threads);
    double best = 1e30;
    for (int run = 0; run < 4; ++run) {
        target.Clear();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kDabs; ++i)
            DrawDiscDabTiles16(p, target, TDisc{1900.3 + 10.0 * i, 2000.7 + 7.0 * i, 1200.0}, TDabMaskTexture(),
                               stats);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    SetMultiThreadEnabled(true);
    return kDabs / best;
}

void PrintTargets()
{
    TDiscDabStats stats;
    const double one = SoftDabsPerSecond(false, &stats);
    std::printf("soft dab r1200 on one thread: %d tiles queued, classify %d ms, table %d ms, draw %d ms\n",
                int(stats.queued), int(stats.classifyMs), int(stats.tableMs), int(stats.drawMs));
    const double all = SoftDabsPerSecond(true, nullptr);
    std::printf("soft dab r1200: %.1f dabs/s on all threads, %.1f on one\n", all, one);
    std::printf("target soft_dab_r1200_all_vs_1t: %.2f (goal >= 4)\n", all / one);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunThenPrintTargets(argc, argv, [](bool) { PrintTargets(); }); }
