// The dab merge kernels: an 8-bit coverage dab and a 32-bit colour dab onto a 64-bit stroke buffer with
// op 27, serial and parallel, on small (96 x 96) and large (1024 x 1024) dabs, beside a memcpy of the
// destination's bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "brush/dab_merge.h"
#include "core/blend/blend_mode.h"

namespace {

template <class TImage>
void FillSource(TImage& img, int side)
{
    img.Resize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            *img.PixelAtUnchecked(x, y) = typename TImage::Pixel(0xFF336699u ^ uint32_t(x * 31 + y * 17));
}

template <class TPair, bool kParallel>
void BM_Merge(benchmark::State& state)
{
    const int side = int(state.range(0));
    typename TPair::Src src;
    FillSource(src, side);
    koru::CImageTile64 dst;
    dst.Resize(side + 256, side + 256);
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    ctx.opacity = 50000;
    ctx.colour = 0xFFFF123456789ABCull;
    for (auto _ : state) {
        if constexpr (kParallel)
            TDabMerge<TPair>::Parallel(&ctx, dst, 60, 70, src, 0, 0, side, side);
        else
            TDabMerge<TPair>::Serial(&ctx, dst, 60, 70, src, 0, 0, side, side);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(side) * side * 8);
}
BENCHMARK_TEMPLATE(BM_Merge, TDabPair8To64, false)->Arg(96)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Merge, TDabPair8To64, true)->Arg(96)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Merge, TDabPair32To64, false)->Arg(96)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Merge, TDabPair32To64, true)->Arg(96)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The reference: the destination's bytes copied.
void BM_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(0)) * 8;
    std::vector<char> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_Memcpy)->Arg(96)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
