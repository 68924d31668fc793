// EvaluateControl of a size control with pressure and speed on, both through edited curves with their
// 65,536-entry tables built, beside a bare read of one such table at the same inputs. Items are calls.

#include <benchmark/benchmark.h>

#include <vector>

#include "brush/base/input_control.h"

namespace {

constexpr int kInputs = 4096;

// Pressures and speeds spread over 0..1 so that the look-ups touch the whole table.
const std::vector<double>& Inputs()
{
    static const std::vector<double> v = [] {
        std::vector<double> r(kInputs);
        uint32_t h = 12345;
        for (double& x : r) {
            h = h * 1664525u + 1013904223u;
            x = (h >> 8) / double(1 << 24);
        }
        return r;
    }();
    return v;
}

void BM_EvaluateControlWithTables(benchmark::State& state)
{
    TInputControl c;
    c.enabled[kInputPressure] = c.enabled[kInputSpeed] = true;
    c.curves[kInputPressure].SetPoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    c.curves[kInputSpeed].SetPoints({{0, 1}, {0.3, 0.6}, {1, 0.2}});
    c.BuildTables();
    const std::vector<double>& in = Inputs();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kInputs; ++i)
            sum += EvaluateControl(c, in[i], in[kInputs - 1 - i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInputs);
}
BENCHMARK(BM_EvaluateControlWithTables);

// The reference: one read of a 65,536-entry table per call, the index formed as the control forms it.
void BM_BareTableRead(benchmark::State& state)
{
    std::vector<double> table(65536);
    for (int i = 0; i < 65536; ++i)
        table[i] = 65535 - i;
    const std::vector<double>& in = Inputs();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kInputs; ++i)
            sum += table[size_t(in[i] * 65535.0)] / 65535.0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInputs);
}
BENCHMARK(BM_BareTableRead);

}  // namespace
