// Undo snapshots of a stroke over an 8,000 x 8,000 32-bit layer: a diagonal band of about 2,000 dirty tiles,
// every other one painted (gradients with runs and noise, opaque and translucent) and the rest of one colour.
//   Capture: CaptureTiles of the stroke's dirty grid.
//   Restore: Restore of that capture onto the layer.
// Argument: the mode, 0 raw or 1 FastLZ. Counters: seconds per tile and stream bytes per tile.
//   PushIntoFreshHistory, CaptureFresh, RestoreThreads: the same with threads off and on, beside
//   MemcpyTiles, the dirty tiles' bytes copied into one block.
// Target line at the end (--targets runs only what it needs):
//   undo_push_2000_fresh_vs_memcpy: the FastLZ push into a fresh history on all threads, every stream byte
//   fresh memory, against the memcpy of the tiles into a fresh block of the pixel allocator (2 MiB pages).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/image/dirty_grid.h"
#include "document/document.h"
#include "document/layer.h"
#include "bench/bench_targets.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"
#include "document/undo/tile_snapshot.h"
#include "document/undo/undo_manager.h"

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

// Threads on (1) or off (0) for one run; the counter says how many tasks a run may use.
struct TThreads {
    bool saved = IsMultiThreadEnabled();
    explicit TThreads(benchmark::State& state, int arg)
    {
        SetMultiThreadEnabled(state.range(arg) != 0);
        state.counters["threads"] = state.range(arg) != 0 ? GetMaxThreadCount() : 1;
    }
    ~TThreads() { SetMultiThreadEnabled(saved); }
};

// The stroke pushed with FastLZ into a new history, as the first step of a fresh document. Arguments:
// threads off or on; warm (0: the history of the run before is gone, so its stream block is there to be
// written again) or cold (1: every history stays until the end, so every stream byte is fresh memory).
void BM_PushIntoFreshHistory(benchmark::State& state)
{
    TFixture& f = Stroke();
    TThreads threads(state, 0);
    const bool cold = state.range(1) != 0;
    std::vector<std::unique_ptr<CUndoManager>> kept;
    for (auto _ : state) {
        auto history = std::make_unique<CUndoManager>(&f.doc);
        history->SetCompressMode(TTileSnapshot::kModeFastLZ);
        history->PushTiles32bpp(f.layer.GetTiles32(), f.grid, 0, "Brush");
        benchmark::DoNotOptimize(history->GetMemorySize());
        if (cold)
            kept.push_back(std::move(history));
    }
    kept.clear();
    state.counters["s_per_tile"] =
        benchmark::Counter(f.tiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(cold ? "cold" : "warm");
}

// A fresh snapshot per capture. Arguments: mode, threads off or on.
void BM_CaptureFresh(benchmark::State& state)
{
    TFixture& f = Stroke();
    TThreads threads(state, 1);
    int64_t bytes = 0;
    for (auto _ : state) {
        TTileSnapshot snap(int(state.range(0)));
        snap.CaptureTiles(f.layer.GetTiles32(), f.grid);
        bytes = snap.GetLength();
        benchmark::DoNotOptimize(snap.GetData());
    }
    state.counters["bytes_per_tile"] = double(bytes) / f.tiles;
}

// Restore with threads off or on. Arguments: mode, threads.
void BM_RestoreThreads(benchmark::State& state)
{
    TFixture& f = Stroke();
    TTileSnapshot snap(int(state.range(0)));
    snap.CaptureTiles(f.layer.GetTiles32(), f.grid);
    TThreads threads(state, 1);
    for (auto _ : state) {
        if (!snap.Restore(f.layer.GetTiles32()))
            state.SkipWithError("restore failed");
    }
}

// The reference: every dirty tile's bytes copied one after another into a new block (fresh memory, as the
// fresh history's stream) or into one block kept between runs. Argument: 0 new block from malloc, 1 kept
// block, 2 new block from the pixel allocator (fresh memory in huge pages, the best fresh memory gets).
void BM_MemcpyTiles(benchmark::State& state)
{
    TFixture& f = Stroke();
    const CImageTile32& image = f.layer.GetTiles32();
    std::vector<const uint8_t*> tiles;
    for (int row = 0; row < image.TilesY(); ++row)
        for (int col = 0; col < image.TilesX(); ++col)
            if (const CImage32* tile = image.GetTile(col, row))
                tiles.push_back(tile->Pixels());
    const size_t bytes = tiles.size() * CImageTile32::kTileBytes;
    const bool huge = state.range(0) == 2;
    // The pixel allocator keeps freed regions for reuse: with nothing kept, every run's block is fresh.
    const size_t cacheLimit = GetPixelCacheLimit();
    if (huge)
        SetPixelCacheLimit(0);
    uint8_t* kept = state.range(0) == 1 ? static_cast<uint8_t*>(std::malloc(bytes)) : nullptr;
    if (kept)
        std::memset(kept, 1, bytes);  // touched before the run (a zero fill could stay untouched)
    benchmark::DoNotOptimize(kept);
    for (auto _ : state) {
        uint8_t* out = kept ? kept : static_cast<uint8_t*>(huge ? AllocPixels(bytes) : std::malloc(bytes));
        for (size_t i = 0; i < tiles.size(); ++i)
            std::memcpy(out + i * CImageTile32::kTileBytes, tiles[i], CImageTile32::kTileBytes);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        if (huge)
            FreePixels(out);
        else if (!kept)
            std::free(out);
    }
    std::free(kept);
    if (huge)
        SetPixelCacheLimit(cacheLimit);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetLabel(kept ? "kept block" : huge ? "new huge-page block" : "new block");
}

}  // namespace

BENCHMARK(BM_Capture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushIntoFreshHistory)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CaptureFresh)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreThreads)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyTiles)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunWithTargets(argc, argv,
                                 {{"undo_push_2000_fresh_vs_memcpy", "<=", 3,
                                   "BM_PushIntoFreshHistory/1/1/iterations:6/real_time", "BM_MemcpyTiles/2/real_time"}});
}
