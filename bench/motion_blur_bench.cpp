// Motion blur at distance 50 (201 samples a pixel) and angle 0.5 of a dense 4,096 x 4,096 32-bit layer,
// on every thread and on one, and of a sparse one (a 1,024 x 1,024 block of content in a corner).
// Items per second count pixels.
//
// The run ends with target lines (best of two runs):
// - the blur on one thread against a plain weighted-tap loop over a contiguous buffer of the same pixels
//   (the same offsets, weights and skipped outside samples), on one thread;
// - the sparse layer against the dense one, on every thread.
// `--targets` measures only those.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/motion_blur.h"

#include "bench/bench_targets.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;
constexpr double kDistance = 50;
constexpr double kAngle = 0.5;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

uint32_t Colour(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h | 0x01000000u;
}

void Fill(CImageTile32& img, int side)
{
    img.Resize(kSide, kSide);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.SetPixel(x, y, Colour(x, y));
}

TFilterArea Whole()
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    return area;
}

// range(0): content side (4096 dense, 1024 sparse); range(1): 1 on every thread, 0 on one.
void BM_MotionBlur32(benchmark::State& state)
{
    CImageTile32 img;
    Fill(img, int(state.range(0)));
    CImageTile32 source;
    source.CopyFrom(img);
    SetMultiThreadEnabled(state.range(1) != 0);
    for (auto _ : state) {
        MotionBlurFrom32(Whole(), source, img, kDistance, kAngle);
        benchmark::ClobberMemory();
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_MotionBlur32)->Args({4096, 1})->Args({1024, 1})->Args({4096, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The plain loop: every pixel of a contiguous buffer, every sample tested against the image.
void PlainTaps(const std::vector<uint32_t>& src, std::vector<uint32_t>& dst)
{
    const TMotionBlurSteps s = MakeMotionBlurSteps(kDistance, kAngle);
    const int n = 2 * s.L + 1;
    std::vector<int> ox(static_cast<size_t>(n)), oy(static_cast<size_t>(n));
    std::vector<uint32_t> w(static_cast<size_t>(n));
    for (int k = -s.L; k <= s.L; ++k) {
        ox[size_t(k + s.L)] = int((int64_t(k) * s.dx) >> 16);
        oy[size_t(k + s.L)] = int((int64_t(k) * s.dy) >> 16);
        w[size_t(k + s.L)] = s.weights[size_t(std::abs(k))];
    }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint64_t S = 0, T = 0, R = 0, G = 0, B = 0;
            for (int k = 0; k < n; ++k) {
                const int sx = x + ox[size_t(k)], sy = y + oy[size_t(k)];
                if (unsigned(sx) >= unsigned(kSide) || unsigned(sy) >= unsigned(kSide))
                    continue;
                const uint32_t p = src[size_t(sy) * kSide + size_t(sx)];
                S += w[size_t(k)];
                const uint32_t t = (p >> 24) * w[size_t(k)];
                T += t;
                R += t * ((p >> 16) & 255);
                G += t * ((p >> 8) & 255);
                B += t * (p & 255);
            }
            dst[size_t(y) * kSide + size_t(x)] =
                T ? uint32_t(T / S) << 24 | uint32_t(R / T) << 16 | uint32_t(G / T) << 8 | uint32_t(B / T) : 0;
        }
}

void PrintTargets(bool)
{
    CImageTile32 dense, sparse, target;
    Fill(dense, kSide);
    Fill(sparse, 1024);
    std::vector<uint32_t> src(static_cast<size_t>(kPixels)), dst(static_cast<size_t>(kPixels));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            dense.GetPixel(&src[size_t(y) * kSide + size_t(x)], x, y);
    double serial = 1e9, plain = 1e9, denseParallel = 1e9, sparseParallel = 1e9;
    for (int run = 0; run < 2; ++run) {
        SetMultiThreadEnabled(false);
        target.CopyFrom(dense);
        auto t0 = Clock::now();
        MotionBlurFrom32(Whole(), dense, target, kDistance, kAngle);
        auto t1 = Clock::now();
        PlainTaps(src, dst);
        auto t2 = Clock::now();
        SetMultiThreadEnabled(true);
        target.CopyFrom(dense);
        auto t3 = Clock::now();
        MotionBlurFrom32(Whole(), dense, target, kDistance, kAngle);
        auto t4 = Clock::now();
        target.CopyFrom(sparse);
        auto t5 = Clock::now();
        MotionBlurFrom32(Whole(), sparse, target, kDistance, kAngle);
        auto t6 = Clock::now();
        serial = std::min(serial, Seconds(t0, t1));
        plain = std::min(plain, Seconds(t1, t2));
        denseParallel = std::min(denseParallel, Seconds(t3, t4));
        sparseParallel = std::min(sparseParallel, Seconds(t5, t6));
    }
    std::printf("dense serial %.3f s, plain taps %.3f s (check %u), dense parallel %.3f s on %d threads, "
                "sparse parallel %.3f s\n",
                serial, plain, dst[12345], denseParallel, GetMaxThreadCount(), sparseParallel);
    std::printf("target motion blur serial over plain taps: %.2f (goal <= 1.5)\n", serial / plain);
    std::printf("target motion blur sparse over dense: %.3f (goal <= 0.2)\n", sparseParallel / denseParallel);
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = 0;
        std::fclose(f);
    }
    std::printf("load average: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunThenPrintTargets(argc, argv, PrintTargets); }
