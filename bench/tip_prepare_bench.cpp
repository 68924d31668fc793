// Preparing the 32-bit tip image of one dab from a 1,024 px tip (with its halved levels): small (64 px),
// middle (400 px) and large (1,024 px) dabs, unrotated and turned by 0.5 rad, on one thread and on all.
// Bytes per second count the prepared image; BM_MemcpyReference copies the same bytes for comparison.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/base/tip_image.h"
#include "brush/prepared_tip.h"
#include "core/util/parallel_for.h"

namespace {

constexpr int kTipSide = 1024;

const TTipImage& Tip()
{
    static TTipImage tip;
    if (tip.Width() == 0) {
        koru::CImage32 colour;
        colour.Resize(kTipSide, kTipSide);
        for (int y = 0; y < kTipSide; ++y) {
            uint32_t* row = colour.RowAddress(y);
            for (int x = 0; x < kTipSide; ++x) {
                uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
                h ^= h >> 15;
                row[x] = (h * 0x2C1B3C6Du) | 0x80000000u;
            }
        }
        tip.Load(colour, QString(), 0);
    }
    return tip;
}

// range(0): dab size; range(1): angle in 1/100 rad; range(2): 1 one thread, 0 all threads.
void BM_PrepareTip(benchmark::State& state)
{
    const TTipImage& tip = Tip();
    SetMultiThreadEnabled(state.range(2) == 0);
    TDabSample sample;
    sample.x = 2000.25;
    sample.y = 1500.75;
    sample.size = double(state.range(0));
    sample.angle = state.range(1) / 100.0;
    TPreparedTip out;
    int64_t bytes = 0;
    for (auto _ : state) {
        PrepareTipImage(&tip, 1.0, sample, 0, 0, true, false, out, false, true);
        benchmark::DoNotOptimize(out.tip32->RowAddress(0));
        bytes += int64_t(out.width) * out.height * 4;
    }
    SetMultiThreadEnabled(true);
    state.SetBytesProcessed(bytes);
    state.counters["pixels"] = double(out.width) * out.height;
}
BENCHMARK(BM_PrepareTip)
    ->ArgsProduct({{64, 400, 1024}, {0, 50}, {1, 0}})
    ->ArgNames({"size", "angle", "one_thread"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same prepared sizes copied with memcpy (range(0): side of the image).
void BM_MemcpyReference(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(0)) * 4;
    std::vector<uint8_t> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyReference)->Arg(64)->Arg(400)->Arg(1024)->Arg(1211)->Unit(benchmark::kMicrosecond);

}  // namespace
