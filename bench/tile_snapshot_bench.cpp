// Undo snapshots of a stroke over an 8,000 x 8,000 32-bit layer: a diagonal band of about 2,000 dirty tiles,
// every other one painted (gradients with runs and noise, opaque and translucent) and the rest of one colour.
//   Capture: CaptureTiles of the stroke's dirty grid.
//   Restore: Restore of that capture onto the layer.
// Argument: the mode, 0 raw or 1 FastLZ. Counters: seconds per tile and stream bytes per tile.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/image/dirty_grid.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/tile_snapshot.h"

using namespace koru;

namespace {

constexpr int kSide = 8000;
constexpr int kBand = 18;  // tiles either side of the diagonal

struct TFixture {
    TDocumentContext context;
    CDocument doc{context};
    CLayer layer;
    CDirtyGrid grid{kSide, kSide, 128};
    int tiles = 0;
};

TFixture& Stroke()
{
    static std::unique_ptr<TFixture> f;
    if (!f) {
        f = std::make_unique<TFixture>();
        f->doc.Reset(kSide, kSide);
        f->layer.Create(kLayer32bpp, kSide, kSide, &f->doc);
        CImageTile32& image = f->layer.GetTiles32();
        uint32_t state = 12345;
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col) {
                if (std::abs(col - row) > kBand)
                    continue;
                CImage32* tile = image.TileAllocChecked(col, row);
                f->grid.MarkRect(col * 128, row * 128, 128, 128);
                if (f->tiles++ % 2 == 1) {
                    tile->Fill(0xFF2040A0u);
                    continue;
                }
                uint32_t* p = tile->Data();
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x) {
                        state = state * 214013u + 2531011u;
                        const uint32_t alpha = (x + y) < 96 ? 255u : 255u - uint32_t((x + y) - 96) / 2;
                        const uint32_t rgb = uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | ((state >> 24) & 3);
                        p[y * 128 + x] = (x & 3) ? p[y * 128 + x - 1] : (alpha << 24 | rgb);
                    }
            }
    }
    return *f;
}

void SetCounters(benchmark::State& state, const TFixture& f, const TTileSnapshot& snap)
{
    state.counters["s_per_tile"] =
        benchmark::Counter(f.tiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_tile"] = double(snap.GetLength()) / f.tiles;
    state.counters["tiles"] = f.tiles;
}

void BM_Capture(benchmark::State& state)
{
    TFixture& f = Stroke();
    TTileSnapshot snap(int(state.range(0)));
    for (auto _ : state) {
        snap.CaptureTiles(f.layer.GetTiles32(), f.grid);
        benchmark::DoNotOptimize(snap.GetData());
    }
    SetCounters(state, f, snap);
}

void BM_Restore(benchmark::State& state)
{
    TFixture& f = Stroke();
    TTileSnapshot snap(int(state.range(0)));
    snap.CaptureTiles(f.layer.GetTiles32(), f.grid);
    for (auto _ : state) {
        if (!snap.Restore(f.layer.GetTiles32()))
            state.SkipWithError("restore failed");
    }
    SetCounters(state, f, snap);
}

}  // namespace

BENCHMARK(BM_Capture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
