// Lens blur of a 2,048 x 2,048 32-bit tiled image at radius 20 (power 2 and 3), the whole job on every
// thread and on one. Items per second count pixels.
//
// The run ends with target lines (best of a few runs):
// - the job on one thread against a naive per-pixel disc sum (every pixel of the disc read and raised for
//   every output pixel, from a contiguous copy of the image) over a 128 x 128 crop, scaled by pixel count;
// - the speed-up of StepParallel over Step per worker;
// - the overshoot of one 100 ms step (serial and parallel) beyond its budget.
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
#include "filters/lens_blur.h"

#include "bench/bench_targets.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 2048;
constexpr int kRadius = 20;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

uint32_t Colour(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h | 0x01000000u;
}

void Fill(CImageTile32& img)
{
    img.Resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            img.SetPixel(x, y, Colour(x, y));
}

TFilterArea Whole()
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    return area;
}

void RunJob(CLensBlur& job, const CImageTile32& img, double power, bool parallel)
{
    job.Init(Whole(), img, kRadius, power);
    while (!job.IsDone())
        parallel ? job.StepParallel(100) : job.Step(100);
}

// range(0): power x 10; range(1): 1 on every thread, 0 on one.
void BM_LensBlur(benchmark::State& state)
{
    CImageTile32 img;
    Fill(img);
    CLensBlur job;
    for (auto _ : state) {
        RunJob(job, img, state.range(0) / 10.0, state.range(1) != 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_LensBlur)->Args({20, 1})->Args({30, 1})->Args({20, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The naive disc sum over the crop (x0, y0, n, n), from a contiguous copy of the image; the checksum of
// the output keeps the work alive.
uint64_t NaiveCrop(const std::vector<uint32_t>& pixels, int x0, int y0, int n, double power)
{
    std::vector<int> half(size_t(2 * kRadius + 1));
    for (int dy = -kRadius; dy <= kRadius; ++dy)
        half[size_t(dy + kRadius)] = int(std::sqrt(double(kRadius * kRadius - dy * dy)));
    uint64_t check = 0;
    for (int y = y0; y < y0 + n; ++y)
        for (int x = x0; x < x0 + n; ++x) {
            double cnt = 0, s[4] = {0, 0, 0, 0};
            for (int dy = -kRadius; dy <= kRadius; ++dy) {
                const int sy = std::min(std::max(y + dy, 0), kSide - 1);
                const int hw = half[size_t(dy + kRadius)];
                for (int dx = -hw; dx <= hw; ++dx) {
                    const int sx = std::min(std::max(x + dx, 0), kSide - 1);
                    const uint32_t p = pixels[size_t(sy) * kSide + size_t(sx)];
                    const double a = p >> 24;
                    cnt += 1;
                    s[0] += a;
                    for (int c = 0; c < 3; ++c) {
                        const double v = (p >> (16 - 8 * c)) & 255;
                        s[c + 1] += a * (power == 2.0 ? v * v : std::pow(v, power));
                    }
                }
            }
            const double m = s[0] / cnt;
            if (m == 0)
                continue;
            uint32_t out = uint32_t(int(m)) << 24;
            for (int c = 0; c < 3; ++c)
                out |= uint32_t(int(std::pow((s[c + 1] / cnt) / m, 1 / power))) << (16 - 8 * c);
            check += out;
        }
    return check;
}

void PrintTargets(bool)
{
    CImageTile32 img;
    Fill(img);
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            img.GetPixel(&pixels[size_t(y) * kSide + size_t(x)], x, y);
    CLensBlur job;
    const int threads = GetMaxThreadCount();
    for (double power : {2.0, 3.0}) {
        double serial = 1e9, parallel = 1e9, naive = 1e9;
        uint64_t check = 0;
        for (int run = 0; run < 3; ++run) {
            auto t0 = Clock::now();
            RunJob(job, img, power, false);
            auto t1 = Clock::now();
            RunJob(job, img, power, true);
            auto t2 = Clock::now();
            check += NaiveCrop(pixels, 960, 960, 128, power);
            auto t3 = Clock::now();
            serial = std::min(serial, Seconds(t0, t1));
            parallel = std::min(parallel, Seconds(t1, t2));
            naive = std::min(naive, Seconds(t2, t3) * double(kPixels) / (128.0 * 128.0));
        }
        std::printf("power %.0f: job serial %.3f s, parallel %.3f s on %d threads; naive disc sum scaled %.3f s "
                    "(check %llu)\n",
                    power, serial, parallel, threads, naive, (unsigned long long)check);
        std::printf("target lens blur %.0f, naive over serial job: %.2f (goal >= 8)\n", power, naive / serial);
        std::printf("target lens blur %.0f, parallel speed-up per worker: %.2f (goal >= 0.5)\n", power,
                    serial / parallel / threads);
    }
    // The speed-up per worker at fewer threads (a loaded machine leaves fewer cores free).
    for (int n : {1, 2, 4}) {
        if (n >= threads)
            continue;
        SetThreadCountOverride(n);
        double serial = 1e9, parallel = 1e9;
        for (int run = 0; run < 2; ++run) {
            auto t0 = Clock::now();
            RunJob(job, img, 2.0, false);
            auto t1 = Clock::now();
            RunJob(job, img, 2.0, true);
            auto t2 = Clock::now();
            serial = std::min(serial, Seconds(t0, t1));
            parallel = std::min(parallel, Seconds(t1, t2));
        }
        SetThreadCountOverride(0);
        std::printf("power 2 on %d threads: speed-up per worker %.2f\n", n, serial / parallel / n);
    }
    // One 100 ms step from the start of a job: its overshoot beyond the budget (best and worst of 5).
    for (bool par : {false, true}) {
        double best = 1e9, worst = 0;
        for (int run = 0; run < 5; ++run) {
            job.Init(Whole(), img, kRadius, 2.0);
            auto t0 = Clock::now();
            par ? job.StepParallel(100) : job.Step(100);
            const double over = Seconds(t0, Clock::now()) * 1000.0 - 100.0;
            best = std::min(best, over);
            worst = std::max(worst, over);
        }
        std::printf("%s step of 100 ms: overshoot %.1f .. %.1f ms\n", par ? "parallel" : "serial", best, worst);
    }
    job.Release();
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
