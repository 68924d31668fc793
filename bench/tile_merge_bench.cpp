// The stroke merge kernels: BlendTileRect (serial) beside BlendTileRectParallel (tile jobs) for the pairs
// 16->32, 8->32, 64->32 and 16->64 over squares of 2 x 2, 4 x 4 and 32 x 32 tiles, with a dense source
// (every tile allocated) and a sparse one (one tile in four allocated, the rest empty). The destination has
// every tile allocated. Pixels per second count the pixels of the square; the reference in the same run is
// CopyTilesRect32 over the same square between two 32-bit images (the tile-by-tile copy the merges restore
// with). The counters give the tile jobs and the task groups of the driver.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "brush/base/stroke_buffers.h"
#include "brush/tile_merge.h"
#include "core/blend/blend_mode.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

uint32_t Hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 2654435761u ^ (y + 0x9E3779B9u) * 40503u;
    h ^= h >> 15;
    return h * 2246822519u;
}

template <class TTiled>
void FillSource(TTiled& img, int tiles, bool dense)
{
    using V = typename TTiled::Value;
    img.Resize(tiles * 128, tiles * 128);
    for (int r = 0; r < tiles; ++r)
        for (int c = 0; c < tiles; ++c) {
            if (!dense && (c + r) % 4 != 0)
                continue;
            auto* tile = img.TileAllocChecked(c, r);
            if (!tile)
                continue;
            V* p = tile->Data();
            for (int i = 0; i < 128 * 128; ++i) {
                const uint32_t h = Hash(uint32_t(c * 128 + i % 128), uint32_t(r * 128 + i / 128));
                if constexpr (sizeof(V) == 8)
                    p[i] = (uint64_t(h | 0x1000u) << 48) | (uint64_t(h) << 16) | (h >> 8);
                else
                    p[i] = V(h);
            }
        }
}

template <class TTiled>
void FillDest(TTiled& img, int tiles)
{
    img.Resize(tiles * 128, tiles * 128);
    for (int r = 0; r < tiles; ++r)
        for (int c = 0; c < tiles; ++c) {
            auto* tile = img.TileAllocChecked(c, r);
            if (!tile)
                continue;
            auto* p = tile->Data();
            for (int i = 0; i < 128 * 128; ++i) {
                const uint32_t h = Hash(uint32_t(i), uint32_t(c + 7 * r));
                if constexpr (sizeof(*p) == 8)
                    p[i] = 0xFFFF000000000000ull | (uint64_t(h) << 8);
                else
                    p[i] = 0xFF000000u | (h & 0xFFFFFF);
            }
        }
}

// range(0): tiles per side; range(1): dense; range(2): 1 for the driver.
template <class TSrc, class TDst>
void BM_Merge(benchmark::State& state)
{
    const int tiles = int(state.range(0));
    const bool dense = state.range(1) != 0;
    const bool parallel = state.range(2) != 0;
    TSrc src;
    FillSource(src, tiles, dense);
    TDst dst;
    FillDest(dst, tiles);
    typename TTileMerge<TSrc, TDst>::Ctx ctx;
    ctx.Init(kOpNormal);
    ctx.opacity = typename decltype(ctx)::Opacity(ctx.kFullOpacity / 2);
    const TRect rect(0, 0, tiles * 128, tiles * 128);
    TTileMergeStats st;
    for (auto _ : state) {
        if (parallel)
            BlendTileRectParallel(&ctx, dst, 0, 0, src, rect, &st);
        else
            BlendTileRect(&ctx, dst, 0, 0, src, rect);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rect.Area());
    state.counters["jobs"] = double(st.jobs);
    state.counters["groups"] = double(st.groups);
    state.counters["workers"] = double(GetMaxThreadCount());
}

void BM_CopyTilesRect32(benchmark::State& state)
{
    const int tiles = int(state.range(0));
    CImageTile32 src, dst;
    FillDest(src, tiles);
    FillDest(dst, tiles);
    const TRect rect(0, 0, tiles * 128, tiles * 128);
    for (auto _ : state) {
        CopyTilesRect32(dst, src, rect);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rect.Area());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int tiles : {2, 4, 32})
        for (int dense : {1, 0})
            for (int parallel : {0, 1})
                b->Args({tiles, dense, parallel});
    b->ArgNames({"tiles", "dense", "parallel"});
    b->UseRealTime();
}

}  // namespace

BENCHMARK(BM_CopyTilesRect32)->Arg(2)->Arg(4)->Arg(32)->ArgName("tiles")->UseRealTime();
BENCHMARK_TEMPLATE(BM_Merge, CImageTile16, CImageTile32)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Merge, CImageTile8, CImageTile32)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Merge, CImageTile64, CImageTile32)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Merge, CImageTile16, CImageTile64)->Apply(Sizes);
