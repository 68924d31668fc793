// The gradient colour tables: BuildLut and BuildLut64 of a six-stop gradient with every curve, each against
// a plain loop writing the same 65,536 entries.
//   build/test/bench/gradient_lut_bench [--targets]

#include "bench/bench_targets.h"
#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"

#include <vector>

namespace {

// Measures how long a gradient takes to turn into a colour table, in a narrow and a wide form,
// against a simple loop that fills a table of the same length. The gradient made here has stops
// every 0.2, running from the foreground to the background colour, and is built once per run,
// outside the timing. Both sides count table entries as items, so their rates compare directly.
CGradient BenchGradient()
{
    CGradient g;
    g.AddKindStop(kStopFore, 1.0, kStopCurveLinear, 0.0);
    g.AddColorStop(0xFF2080E0u, 0.8, kStopCurveSmooth50, 0.2);
    g.AddColorStop(0x80E0C020u, 1.0, kStopCurveSmooth, 0.4);
    g.AddColorStop(0xFF20E040u, 0.5, kStopCurveCubic, 0.6);
    g.AddColorStop(0xFFFF00FFu, 1.0, kStopCurveQuint, 0.8);
    g.AddKindStop(kStopBack, 1.0, kStopCurveLinear, 1.0);
    return g;
}

template <bool Wide>
void BM_Build(benchmark::State& state)
{
    const CGradient g = BenchGradient();
    // Wide is a template constant, so the choice inside the timed loop costs nothing at run time.
    CGradientLut lut(Wide ? 65535 : 255);
    for (auto _ : state) {
        if (Wide)
            g.BuildLut64(lut, 0xFF000000u, 0xFFFFFFFFu);
        else
            g.BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(lut.Allocate());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * CGradientLut::kSize);
}
// The explicit name replaces the template one, and the target rows in main refer to it.
BENCHMARK_TEMPLATE(BM_Build, false)->Name("BM_BuildLut");
BENCHMARK_TEMPLATE(BM_Build, true)->Name("BM_BuildLut64");

// The reference: one computed value per entry into a table of the same width.
template <typename T>
void BM_PlainLoop(benchmark::State& state)
{
    std::vector<T> table(CGradientLut::kSize);
    T* out = table.data();
    for (auto _ : state) {
        // The product wraps in the 32-bit table: entry 256 becomes 0x01010100 there, but
        // 0x101010100 in the 64-bit one.
        for (int k = 0; k < CGradientLut::kSize; ++k)
            out[k] = T(k) * T(0x01010101u);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * CGradientLut::kSize);
}
BENCHMARK_TEMPLATE(BM_PlainLoop, uint32_t)->Name("BM_PlainLoop32");
BENCHMARK_TEMPLATE(BM_PlainLoop, uint64_t)->Name("BM_PlainLoop64");

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithTargets(argc, argv,
                                 {{"build_lut_vs_loop", "<=", 50, "BM_BuildLut", "BM_PlainLoop32"},
                                  {"build_lut64_vs_loop", "<=", 50, "BM_BuildLut64", "BM_PlainLoop64"}});
}
