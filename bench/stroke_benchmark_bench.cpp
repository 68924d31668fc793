// The stroke benchmark's reference run: its four brush set-ups (pen, unified, unified onto colour, unified
// with a soft edge), each a 1,000-event circle on a 5,000 x 5,000 canvas through a private canvas
// controller, with the parallel runners on and off. Reported: each set-up's milliseconds, the totals and
// total_off / total_on (the speed-up of multithreading), beside a memcpy of the 100 MB layer in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "canvas/stroke_benchmark.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

namespace {

constexpr int kSetups = 4;

double NowMs() { return double(GetPerformanceCounter()) / 1e6; }

void BM_StrokeBenchmarkSetups(benchmark::State& state)
{
    const bool wasMulti = IsMultiThreadEnabled();
    double total[2] = {0, 0};  // [0] multithreading on, [1] off
    double setupMs[2][kSetups] = {};
    double copyMs = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            SetMultiThreadEnabled(pass == 0);
            for (int setup = 0; setup < kSetups; ++setup) {
                koru::CImageTile32 image;
                QStringList lines;
                setupMs[pass][setup] = double(BenchmarkStroke(setup, image, lines));
                total[pass] += setupMs[pass][setup];
            }
        }
        // The reference: one copy of the layer's bytes.
        std::vector<uint32_t> from(size_t(5000) * 5000, 0x80402010u), to(from.size());
        const double c0 = NowMs();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        copyMs = NowMs() - c0;
        benchmark::DoNotOptimize(to.data());
        state.SetIterationTime((total[0] + total[1]) / 1000.0);
    }
    SetMultiThreadEnabled(wasMulti);
    const char* names[kSetups] = {"pen", "unified", "unified_color", "unified_soft"};
    for (int setup = 0; setup < kSetups; ++setup) {
        state.counters[std::string(names[setup]) + "_on_ms"] = setupMs[0][setup];
        state.counters[std::string(names[setup]) + "_off_ms"] = setupMs[1][setup];
    }
    state.counters["total_on_ms"] = total[0];
    state.counters["total_off_ms"] = total[1];
    state.counters["off_over_on"] = total[0] > 0 ? total[1] / total[0] : 0;
    state.counters["memcpy_100MB_ms"] = copyMs;
}
BENCHMARK(BM_StrokeBenchmarkSetups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
