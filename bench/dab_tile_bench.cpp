// Tile dabs: DrawDabTile16 and DrawDabTile64 on the small (radius < 50), large (radius >= 50) and
// whole-tile paths, tiles per second, beside a plain fill of the same tile's bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "brush/dab_tile.h"
#include "core/image/image.h"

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

}  // namespace
