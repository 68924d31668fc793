// The free transform of a committed 2048 x 2048 32-bit layer: a 0.9 scale about the centre, nearest and
// bilinear, into an empty layer image of the same size.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/tile/tiled_image.h"
#include "tools/transform_kernels.h"

namespace {

constexpr int kSide = 2048;

void FillSource(koru::CImageTile32& image)
{
    image.Resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            image.SetPixel(x, y, (h & 7u) ? (0xFF000000u | (h & 0xFFFFFFu)) : 0u);
        }
}

void BM_TransformFree32Scale(benchmark::State& state)
{
    koru::CImageTile32 source, target;
    FillSource(source);
    target.Resize(kSide, kSide);
    TWarpParams params;
    params.filter = int(state.range(0));
    const double scale = 0.9;
    for (auto _ : state) {
        state.PauseTiming();
        target.Clear();
        state.ResumeTiming();
        TransformFree32(params, target, source, kSide / 2.0, kSide / 2.0, 0.0, scale, scale, false, nullptr);
        benchmark::ClobberMemory();
    }
    const int64_t drawn = int64_t(kSide * scale) * int64_t(kSide * scale);
    state.SetItemsProcessed(state.iterations() * drawn);
    state.SetBytesProcessed(state.iterations() * drawn * 4);
}
BENCHMARK(BM_TransformFree32Scale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
