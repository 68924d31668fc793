// Screentone sets: the build of a small-cell and a large-cell screen beside clearing the same 512
// patterns, and the per-pixel tone test over a 4,000 x 4,000 layer beside a plain threshold loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/base/halftone_patterns.h"

using namespace koru;

namespace {

// Arg 0: 60 lines at 600 dpi (round-dot cell 7, fill-order patterns); 1: 20 lines at 1,200 dpi (cell 42,
// disc patterns).
void ToneSetBuildBench(benchmark::State& state)
{
    const bool large = state.range(0) != 0;
    for (auto _ : state) {
        CToneSet set;
        benchmark::DoNotOptimize(set.Build(1, large ? 20 : 60, large ? 1200 : 600));
    }
}

// Reference: 512 patterns of the same cell allocated and cleared.
void ClearPatternsBench(benchmark::State& state)
{
    const int n = state.range(0) != 0 ? 42 : 7;
    for (auto _ : state) {
        std::vector<CImage1> patterns(512);
        for (CImage1& p : patterns) {
            p.Resize(n, n);
            p.Fill(0);
        }
        benchmark::DoNotOptimize(patterns.data());
    }
}

constexpr int kSide = 4000;

std::vector<uint8_t> MakeTones()
{
    std::vector<uint8_t> tones(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            tones[size_t(y) * kSide + x] = uint8_t((x / 16 + y / 23) * 7);
    return tones;
}

void DotAtBench(benchmark::State& state)
{
    static const std::vector<uint8_t> tones = MakeTones();
    CToneSet set;
    set.Build(state.range(0) ? 2 : 1, 60, 600);
    std::vector<uint8_t> bits(size_t(kSide) * kSide / 8);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* t = &tones[size_t(y) * kSide];
            uint8_t* out = &bits[size_t(y) * kSide / 8];
            for (int x = 0; x < kSide; x += 8) {
                uint8_t byte = 0;
                for (int b = 0; b < 8; ++b)
                    byte |= uint8_t(set.DotAt(x + b, y, t[x + b]) << b);
                out[x >> 3] = byte;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Reference: the same loop with a plain threshold in place of the tone test.
void ThresholdLoopBench(benchmark::State& state)
{
    static const std::vector<uint8_t> tones = MakeTones();
    std::vector<uint8_t> bits(size_t(kSide) * kSide / 8);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* t = &tones[size_t(y) * kSide];
            uint8_t* out = &bits[size_t(y) * kSide / 8];
            for (int x = 0; x < kSide; x += 8) {
                uint8_t byte = 0;
                for (int b = 0; b < 8; ++b)
                    byte |= uint8_t((t[x + b] >= ((x + b + y) & 255)) << b);
                out[x >> 3] = byte;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ToneSetBuildBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ClearPatternsBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DotAtBench)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ThresholdLoopBench)->Unit(benchmark::kMillisecond);
