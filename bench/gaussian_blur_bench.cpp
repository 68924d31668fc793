// Gaussian blur of a 1,024 x 1,024 32-bit tiled image in place, at radius 4 (separable kernel) and 20
// (three box passes per direction), on every thread and on one, beside a memcpy of the image's bytes.
// Items per second count pixels.
//
// Every pixel is set (hashed colours, alphas 1 to 255), so no line is skipped.
//
// The run ends with one line per target, measured on a 4,096 x 4,096 image: the blur at radius 20 on all
// threads against three plain separable box passes over the same pixels on all threads (a reference
// written here: straight channels, 32-bit sums, a fixed-point reciprocal per window), and the blur on all
// threads against one. `--targets` measures only those.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/base/gaussian_blur.h"

#include "bench/bench_targets.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 1024;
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
    img.Resize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.SetPixel(x, y, Colour(x, y));
}

// range(0): radius; range(1): 1 on every thread, 0 on one.
void BM_GaussianBlurTile32(benchmark::State& state)
{
    const double radius = double(state.range(0));
    SetMultiThreadEnabled(state.range(1) != 0);
    CImageTile32 img;
    Fill(img, kSide);
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    for (auto _ : state) {
        GaussianBlurTile32(area, img, radius);
        benchmark::ClobberMemory();
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_GaussianBlurTile32)->Args({4, 1})->Args({20, 1})->Args({4, 0})->Args({20, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: copying the same bytes once.
void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(kPixels), 0x80402010u);
    std::vector<uint32_t> dst(size_t(kPixels), 0u);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Targets ----

constexpr int kTargetSide = 4096;
constexpr int kTargetRadius = 20;

// Three plain box passes of half-width r over a w x h image of 0xAARRGGBB, each a row pass and a column
// pass, straight channels, the window clipped to the image; bands of rows and strips of columns on the
// parallel-for.
struct TPlainBox3 {
    std::vector<uint32_t> img, tmp;
    std::vector<uint64_t> reciprocal;  // 2^32 / count, rounded up
    int w = 0, h = 0, r = 0;

    TPlainBox3(const CImageTile32& from, int radius) : w(from.Width()), h(from.Height()), r(radius)
    {
        img.resize(size_t(w) * h);
        tmp.resize(img.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                from.GetPixel(&img[size_t(y) * w + x], x, y);
        reciprocal.resize(size_t(std::max(w, h)) + 1);
        for (size_t i = 1; i < reciprocal.size(); ++i)
            reciprocal[i] = ((uint64_t(1) << 32) + i - 1) / i;
    }

    uint32_t Out(const uint32_t* s, int count) const
    {
        const uint64_t k = reciprocal[size_t(count)];
        return uint32_t((s[0] * k) >> 32) | uint32_t((s[1] * k) >> 32) << 8 | uint32_t((s[2] * k) >> 32) << 16 |
               uint32_t((s[3] * k) >> 32) << 24;
    }
    static void Add(uint32_t* s, uint32_t p)
    {
        s[0] += p & 0xFF;
        s[1] += (p >> 8) & 0xFF;
        s[2] += (p >> 16) & 0xFF;
        s[3] += p >> 24;
    }
    static void Sub(uint32_t* s, uint32_t p)
    {
        s[0] -= p & 0xFF;
        s[1] -= (p >> 8) & 0xFF;
        s[2] -= (p >> 16) & 0xFF;
        s[3] -= p >> 24;
    }
    void Rows(int y0, int y1)
    {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* in = img.data() + size_t(y) * w;
            uint32_t* out = tmp.data() + size_t(y) * w;
            uint32_t s[4] = {0, 0, 0, 0};
            int count = 0;
            for (int x = 0; x < std::min(r, w); ++x, ++count)
                Add(s, in[x]);
            for (int x = 0; x < w; ++x) {
                if (x + r < w) {
                    Add(s, in[x + r]);
                    ++count;
                }
                out[x] = Out(s, count);
                if (x - r >= 0) {
                    Sub(s, in[x - r]);
                    --count;
                }
            }
        }
    }
    void Columns(int x0, int x1)
    {
        std::vector<uint32_t> sums(size_t(x1 - x0) * 4, 0);
        const auto row = [&](int y) { return tmp.data() + size_t(y) * w; };
        int count = 0;
        for (int y = 0; y < std::min(r, h); ++y, ++count)
            for (int x = x0; x < x1; ++x)
                Add(&sums[size_t(x - x0) * 4], row(y)[x]);
        for (int y = 0; y < h; ++y) {
            if (y + r < h) {
                for (int x = x0; x < x1; ++x)
                    Add(&sums[size_t(x - x0) * 4], row(y + r)[x]);
                ++count;
            }
            uint32_t* out = img.data() + size_t(y) * w;
            for (int x = x0; x < x1; ++x)
                out[x] = Out(&sums[size_t(x - x0) * 4], count);
            if (y - r >= 0) {
                for (int x = x0; x < x1; ++x)
                    Sub(&sums[size_t(x - x0) * 4], row(y - r)[x]);
                --count;
            }
        }
    }

    struct TTask {
        TPlainBox3* box;
        bool rows;
        int from, to;
    };
    static void Task(void* param)
    {
        const TTask* t = static_cast<const TTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
        if (t->rows)
            t->box->Rows(t->from, t->to);
        else
            t->box->Columns(t->from, t->to);
    }
    void Pass(bool rows)
    {
        const int n = GetMaxThreadCount(), length = rows ? h : w;
        std::vector<TTask> tasks;
        std::vector<void*> list;
        for (int i = 0; i < n; ++i)
            tasks.push_back(TTask{this, rows, int(int64_t(length) * i / n), int(int64_t(length) * (i + 1) / n)});
        for (TTask& t : tasks)
            list.push_back(&t);
        CParallelRunner runner(&Task);
        runner.Run(list);
    }
    void Run()
    {
        for (int k = 0; k < 3; ++k) {
            Pass(true);
            Pass(false);
        }
    }
};

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of runs of the blur (or its former form) on a fresh copy of the source.
double BlurSeconds(const CImageTile32& source, bool threads, int runs, bool former = false)
{
    SetMultiThreadEnabled(threads);
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, source.Width(), source.Height());
    CImageTile32 img;
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        img.CopyFrom(source);
        const auto t0 = std::chrono::steady_clock::now();
        if (former)
            gaussian_blur_reference::GaussianBlurTile32(area, img, kTargetRadius);
        else
            GaussianBlurTile32(area, img, kTargetRadius);
        best = std::min(best, Seconds(t0));
    }
    SetMultiThreadEnabled(true);
    return best;
}

// targetsOnly: only what the target lines need; else the former form is timed beside them too.
void PrintTargets(bool targetsOnly)
{
    CImageTile32 source;
    Fill(source, kTargetSide);
    if (!targetsOnly)
        std::printf("former blur r20 4096x4096: all threads %.1f ms, one thread %.1f ms\n",
                    BlurSeconds(source, true, 1, true) * 1e3, BlurSeconds(source, false, 1, true) * 1e3);
    const double all = BlurSeconds(source, true, 5);
    const double one = BlurSeconds(source, false, 2);
    TPlainBox3 box(source, kTargetRadius);
    double boxBest = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        box.Run();
        boxBest = std::min(boxBest, Seconds(t0));
    }
    benchmark::DoNotOptimize(box.img.data());
    std::printf("blur r20 4096x4096: all threads %.1f ms, one thread %.1f ms; plain box x3 %.1f ms\n", all * 1e3,
                one * 1e3, boxBest * 1e3);
    std::printf("target blur_r20_vs_box3: %.2f (goal <= 2)\n", all / boxBest);
    std::printf("target blur_all_vs_1t: %.2f (goal >= 5)\n", one / all);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunThenPrintTargets(argc, argv, PrintTargets); }
