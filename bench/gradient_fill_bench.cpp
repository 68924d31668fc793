// The gradient renderers on a 4096 x 4096 32-bit layer: the two-colour linear and radial fills, serial and
// tile-parallel, and the custom table fill with and without antialiasing, each against memcpy of the same
// 64 MiB in the same run.
//   build/test/bench/gradient_fill_bench [--targets]

#include "bench/bench_targets.h"
#include "core/util/parallel_for.h"
#include "tools/gradient_render.h"

#include <cstring>
#include <vector>

namespace {

// Times gradient fills over one large tiled layer and relates them to a plain copy of the same
// number of bytes. Each fill benchmark prepares its layer and shape before the timed loop, with
// FillShape giving them all the same axis, and then repaints the whole layer on every iteration.
// FillBytes turns the iteration count into throughput, and main lists the pairs to compare.
constexpr int kFillSide = 4096;
constexpr size_t kFillBytes = size_t(kFillSide) * kFillSide * 4;

void FillBytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFillBytes)); }

TGradientShape FillShape(int32_t type, bool aa)
{
    TGradientShape shape;
    // The axis runs 2,000 pixels right and 2,100 down, about 2,900 long, while the layer's
    // diagonal is about 5,793, so large areas lie beyond its ends and use the reflect mode.
    shape.Set(1000.5, 800.5, 3000.5, 2900.5, type, kGradientReflect);
    shape.aa = aa;
    return shape;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<char> a(kFillBytes, 1), b(kFillBytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kFillBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    FillBytes(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// range(0): 0 linear, 1 radial; range(1): 1 tile-parallel.
void BM_TwoColour(benchmark::State& state)
{
    koru::CImageTile32 layer;
    layer.Resize(kFillSide, kFillSide);
    const TGradientShape shape = FillShape(state.range(0) ? kGradientRadial : kGradientLinear, false);
    const TRect area(0, 0, kFillSide, kFillSide);
    for (auto _ : state) {
        if (state.range(1))
            GradientFillParallel32(layer, nullptr, area, 0, 0, shape, 0xFF102030u, 0xFFF0E0D0u, 0, nullptr);
        else
            GradientFill32(layer, nullptr, area, 0, 0, shape, 0xFF102030u, 0xFFF0E0D0u, 0, nullptr);
    }
    FillBytes(state);
}
BENCHMARK(BM_TwoColour)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// range(0): antialiasing; range(1): threads (off runs the same tile jobs one by one).
void BM_Custom(benchmark::State& state)
{
    CGradient g;
    g.AddColorStop(0xFFFF0000u, 1.0, kStopCurveSmooth, 0.0);
    g.AddColorStop(0x800000FFu, 1.0, kStopCurveFlat, 0.4);
    g.AddColorStop(0xFF00FF00u, 1.0, kStopCurveLinear, 0.7);
    g.AddColorStop(0xFFFFFFFFu, 1.0, kStopCurveLinear, 1.0);
    CGradientLut lut(255);
    // Built once before the timed loop, so only the fill itself is measured.
    g.BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu);
    koru::CImageTile32 layer;
    layer.Resize(kFillSide, kFillSide);
    const TGradientShape shape = FillShape(kGradientLinear, state.range(0) != 0);
    // The setting outlives this function. Without the reset after the loop, a run with range(1) at
    // 0 would leave later benchmarks serial.
    SetMultiThreadEnabled(state.range(1) != 0);
    for (auto _ : state)
        GradientFillLut32(layer, nullptr, TRect(0, 0, kFillSide, kFillSide), 0, 0, shape, lut, nullptr);
    SetMultiThreadEnabled(true);
    FillBytes(state);
}
BENCHMARK(BM_Custom)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Rows name benchmarks as they are registered, with the arguments appended: BM_Custom/1/0 is
    // antialiasing on, threads off. A changed name or Args list must be changed here too.
    return bench::RunWithTargets(
        argc, argv,
        {{"linear_serial_vs_memcpy", "<=", 10, "BM_TwoColour/0/0", "BM_Memcpy"},
         {"linear_parallel_vs_memcpy", "<=", 3, "BM_TwoColour/0/1", "BM_Memcpy"},
         {"custom_aa_serial_vs_memcpy", "<=", 60, "BM_Custom/1/0", "BM_Memcpy"},
         {"custom_aa_parallel_vs_memcpy", "<=", 10, "BM_Custom/1/1", "BM_Memcpy"}});
}
