// CStrokeList::SampleAt over a 2,000-point stroke: Catmull-Rom beside straight lines, and a plain lerp
// loop over the same points as the reference. The figure is nanoseconds per sample (8 samples a segment).

#include <benchmark/benchmark.h>

#include <cmath>

#include "brush/base/stroke_list.h"

namespace {

constexpr int kPoints = 2000;
constexpr int kSteps = 8;

CStrokeList MakeStroke(bool curve)
{
    CStrokeList list;
    list.curveInterp = curve;
    for (int k = 0; k < kPoints; ++k)
        list.Add(TStrokePoint(k * 1.5, 100.0 * std::sin(k * 0.01), 0.5 + 0.4 * std::sin(k * 0.05), 1.0,
                              uint64_t(k * 8)));
    return list;
}

void Sample(benchmark::State& state, bool curve)
{
    const CStrokeList list = MakeStroke(curve);
    TStrokePoint out;
    for (auto _ : state) {
        for (int i = 0; i + 1 < kPoints; ++i) {
            for (int s = 0; s < kSteps; ++s) {
                list.SampleAt(i, s / double(kSteps), out);
                benchmark::DoNotOptimize(out);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * (kPoints - 1) * kSteps);
}

void BM_SampleCatmullRom(benchmark::State& state) { Sample(state, true); }
void BM_SampleLinear(benchmark::State& state) { Sample(state, false); }

// Reference: x, y and pressure lerped straight from the point array.
void BM_PlainLerpLoop(benchmark::State& state)
{
    const CStrokeList list = MakeStroke(false);
    const auto& p = list.Points();
    TStrokePoint out;
    for (auto _ : state) {
        for (int i = 0; i + 1 < kPoints; ++i) {
            for (int s = 0; s < kSteps; ++s) {
                const double t = s / double(kSteps);
                out.x = p[size_t(i)].x + (p[size_t(i) + 1].x - p[size_t(i)].x) * t;
                out.y = p[size_t(i)].y + (p[size_t(i) + 1].y - p[size_t(i)].y) * t;
                out.pressure = p[size_t(i)].pressure + (p[size_t(i) + 1].pressure - p[size_t(i)].pressure) * t;
                benchmark::DoNotOptimize(out);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * (kPoints - 1) * kSteps);
}

}  // namespace

BENCHMARK(BM_SampleCatmullRom);
BENCHMARK(BM_SampleLinear);
BENCHMARK(BM_PlainLerpLoop);
