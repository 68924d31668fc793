// Normal (op 27) blits of a whole 4096 x 4096 32-bit tiled image onto another, every tile of both allocated,
// the source a mix of transparent, translucent and opaque pixels: serially, and on the parallel-for with one
// task per 128-row tile band, each through its own context and row-buffer slot. Pixels per second count the
// source pixels blitted; a memcpy of the same bytes between two flat buffers is the bandwidth reference. The
// empty-source case blits a source without any tile, whose rows op 27 skips.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;
constexpr int kBands = kSide / 128;

void FillDense(CImageTile32& img, uint32_t seed)
{
    img.Resize(kSide, kSide);
    uint32_t* row = img.RowBuffer();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y + seed) * 40503u);
            const uint32_t alphas[3] = {0u, 255u, (h >> 24) | 1u};
            row[x] = (alphas[(x + y) % 3] << 24) | (h & 0xFFFFFF);
        }
        img.SetRow(row, 0, y, kSide);
    }
}

struct TBand {
    const CImageTile32* src;
    CImageTile32* dst;
    int band;
};

void BandTask(void* param)
{
    int32_t slot, threadCount, taskId;
    auto* t = static_cast<TBand*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.slot = slot;
    koru::BltRectTile32ToTile32(&ctx, *t->dst, 0, t->band * 128, *t->src, 0, t->band * 128, kSide, 128, nullptr);
}

void BM_BlitNormalSerial(benchmark::State& state)
{
    const bool emptySource = state.range(0) != 0;
    CImageTile32 src, dst;
    if (emptySource)
        src.Resize(kSide, kSide);
    else
        FillDense(src, 1);
    FillDense(dst, 2);
    for (auto _ : state) {
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        benchmark::DoNotOptimize(koru::BltRectTile32ToTile32(&ctx, dst, 0, 0, src, 0, 0, kSide, kSide, nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.SetLabel(emptySource ? "empty source" : "dense");
}
BENCHMARK(BM_BlitNormalSerial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BlitNormalParallel(benchmark::State& state)
{
    const bool saved = IsMultiThreadEnabled();
    SetMultiThreadEnabled(true);
    CImageTile32 src, dst;
    FillDense(src, 1);
    FillDense(dst, 2);
    dst.AllocTilesInRect(0, 0, kSide, kSide);
    std::vector<TBand> bands;
    for (int b = 0; b < kBands; ++b)
        bands.push_back({&src, &dst, b});
    std::vector<void*> list;
    for (TBand& b : bands)
        list.push_back(&b);
    for (auto _ : state) {
        CParallelRunner runner(BandTask);
        runner.Run(list);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.counters["threads"] = GetMaxThreadCount();
    SetMultiThreadEnabled(saved);
}
BENCHMARK(BM_BlitNormalParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(kSide) * kSide, 0xFF112233u), dst(size_t(kSide) * kSide);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
