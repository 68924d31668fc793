// Gaussian blur of a 1,024 x 1,024 32-bit tiled image in place, at radius 4 (separable kernel) and 20
// (three box passes per direction), on every thread and on one, beside a memcpy of the image's bytes.
// Items per second count pixels.
//
// Every pixel is set (hashed colours, alphas 1 to 255), so no line is skipped.
//
// The run ends with figures and target lines measured on a 4,096 x 4,096 image (best of a few runs):
// - the direct method (radius 4) on one thread against a plain two-pass integer convolution with the same
//   weights over a contiguous buffer, on one thread (written here: straight channels, 32-bit sums, a
//   fixed-point reciprocal per position);
// - the box method (radius 20) on one thread against three plain separable running-sum box passes over
//   the same pixels on one thread, and the box method at radius 200 against radius 9;
// - the speed-up on every thread over one, per worker, for both methods;
// - the unsharp mask against the blur at the same radius (4 and 20), both on every thread;
// - one call of the blur brush's blur step on a 256 x 256 rectangle of the image (microseconds);
// - when built with libvips, the direct method (radius 4) against libvips' gaussblur on the same pixels, on
//   one thread and on as many as the parallel-for has, each pair timed in turn.
// `--targets` measures only those.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/base/gaussian_blur.h"
#include "filters/unsharp_mask.h"

#include "bench/bench_targets.h"
#include "bench/bench_vips.h"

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
void BM_GaussBlur32(benchmark::State& state)
{
    const double radius = double(state.range(0));
    SetMultiThreadEnabled(state.range(1) != 0);
    CImageTile32 img;
    Fill(img, kSide);
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    for (auto _ : state) {
        GaussBlur32(area, img, radius);
        benchmark::ClobberMemory();
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_GaussBlur32)->Args({4, 1})->Args({20, 1})->Args({4, 0})->Args({20, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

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

// A plain two-pass integer convolution with the kernel's weights over a w x h image of 0xAARRGGBB:
// straight channels, the taps cut at the image edge and the sum divided by the weights taken (a
// fixed-point reciprocal per position); bands of rows and of columns on the parallel-for.
struct TPlainConvolution {
    std::vector<uint32_t> img, tmp;
    std::vector<int> weights;               // taps -n .. n
    std::vector<uint64_t> rowRecip, colRecip;  // 2^32 / weights taken, rounded up
    int w = 0, h = 0, n = 0;

    TPlainConvolution(const CImageTile32& from, double sigma) : w(from.Width()), h(from.Height())
    {
        img.resize(size_t(w) * h);
        tmp.resize(img.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                from.GetPixel(&img[size_t(y) * w + x], x, y);
        const std::vector<int> half = MakeGaussKernel(sigma);
        n = int(half.size()) - 1;
        for (int k = -n; k <= n; ++k)
            weights.push_back(half[size_t(std::abs(k))]);
        const auto recipOf = [&](int len) {
            std::vector<uint64_t> r(static_cast<size_t>(len));
            for (int s = 0; s < len; ++s) {
                uint64_t sum = 0;
                for (int k = std::max(-n, -s); k <= std::min(n, len - 1 - s); ++k)
                    sum += uint64_t(weights[size_t(k + n)]);
                r[size_t(s)] = ((uint64_t(1) << 32) + sum - 1) / sum;
            }
            return r;
        };
        rowRecip = recipOf(w);
        colRecip = recipOf(h);
    }
    static uint32_t Pack(const uint32_t* s, uint64_t k)
    {
        return uint32_t((s[0] * k) >> 32) | uint32_t((s[1] * k) >> 32) << 8 | uint32_t((s[2] * k) >> 32) << 16 |
               uint32_t((s[3] * k) >> 32) << 24;
    }
    static void Add(uint32_t* s, uint32_t p, uint32_t wk)
    {
        s[0] += wk * (p & 0xFF);
        s[1] += wk * ((p >> 8) & 0xFF);
        s[2] += wk * ((p >> 16) & 0xFF);
        s[3] += wk * (p >> 24);
    }
    void Rows(int y0, int y1)
    {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* in = img.data() + size_t(y) * w;
            uint32_t* out = tmp.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                uint32_t s[4] = {0, 0, 0, 0};
                for (int k = std::max(-n, -x); k <= std::min(n, w - 1 - x); ++k)
                    Add(s, in[x + k], uint32_t(weights[size_t(k + n)]));
                out[x] = Pack(s, rowRecip[size_t(x)]);
            }
        }
    }
    void Columns(int x0, int x1)
    {
        std::vector<uint32_t> sums(size_t(x1 - x0) * 4);
        for (int y = 0; y < h; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int k = std::max(-n, -y); k <= std::min(n, h - 1 - y); ++k) {
                const uint32_t* row = tmp.data() + size_t(y + k) * w;
                const uint32_t wk = uint32_t(weights[size_t(k + n)]);
                for (int x = x0; x < x1; ++x)
                    Add(&sums[size_t(x - x0) * 4], row[x], wk);
            }
            uint32_t* out = img.data() + size_t(y) * w;
            for (int x = x0; x < x1; ++x)
                out[x] = Pack(&sums[size_t(x - x0) * 4], colRecip[size_t(y)]);
        }
    }

    struct TTask {
        TPlainConvolution* conv;
        bool rows;
        int from, to;
    };
    static void Task(void* param)
    {
        const TTask* t = static_cast<const TTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
        if (t->rows)
            t->conv->Rows(t->from, t->to);
        else
            t->conv->Columns(t->from, t->to);
    }
    void Pass(bool rows)
    {
        const int parts = GetMaxThreadCount(), length = rows ? h : w;
        std::vector<TTask> tasks;
        std::vector<void*> list;
        for (int i = 0; i < parts; ++i)
            tasks.push_back(
                TTask{this, rows, int(int64_t(length) * i / parts), int(int64_t(length) * (i + 1) / parts)});
        for (TTask& t : tasks)
            list.push_back(&t);
        CParallelRunner runner(&Task);
        runner.Run(list);
    }
    void Run()
    {
        Pass(true);
        Pass(false);
    }
};

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of runs of f on a fresh copy of the source, on every thread or on one; prepare runs untimed.
template <class F>
double BestSeconds(const CImageTile32& source, bool threads, int runs, const F& f)
{
    SetMultiThreadEnabled(threads);
    CImageTile32 img;
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        img.CopyFrom(source);
        const auto t0 = std::chrono::steady_clock::now();
        f(img);
        best = std::min(best, Seconds(t0));
    }
    SetMultiThreadEnabled(true);
    return best;
}

TFilterArea WholeArea(const CImageTile32& img)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, img.Width(), img.Height());
    return area;
}

double BlurSeconds(const CImageTile32& source, double radius, bool threads, int runs, bool former = false)
{
    const TFilterArea area = WholeArea(source);
    return BestSeconds(source, threads, runs, [&](CImageTile32& img) {
        if (former)
            gaussian_blur_reference::GaussianBlurTile32(area, img, radius);
        else
            GaussBlur32(area, img, radius);
    });
}

template <class TRef>
double ReferenceSeconds(TRef& ref, bool threads, int runs)
{
    SetMultiThreadEnabled(threads);
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ref.Run();
        best = std::min(best, Seconds(t0));
    }
    SetMultiThreadEnabled(true);
    benchmark::DoNotOptimize(ref.img.data());
    return best;
}

// The blur brush's blur step on a dab rectangle of 256 x 256 in a 4,096 x 4,096 layer: the tiles of the
// rectangle widened by 3 radius + 2 copied into a temporary image, blurred there on that rectangle, and
// the dab rectangle's tiles copied back, as the brush engine does it; microseconds, best of runs.
double BrushCallMicros(const CImageTile32& layer, double radius, int runs)
{
    const TRect rect(1900, 1900, 256, 256);
    CImageTile32 blurred;
    blurred.Resize(layer.Width(), layer.Height());
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        TRect grown = rect;
        const int margin = int(radius * 3.0 + 2.0);
        grown.Inflate(margin, margin);
        CImageTile32 temp;
        temp.Resize(layer.Width(), layer.Height());
        const TRect area = TRect::Intersected(grown, TRect(0, 0, layer.Width(), layer.Height()));
        temp.CopyTilesInRect(layer, area);
        TFilterArea filter;
        filter.Init();
        filter.bounds = area;
        GaussBlur32(filter, temp, radius);
        blurred.CopyTilesInRect(temp, rect);
        best = std::min(best, Seconds(t0));
    }
    return best * 1e6;
}

#if INKTHISTLE_HAVE_VIPS
// libvips' gaussblur of the source's pixels (4 bands of 8 bits, straight channels: it does no alpha
// weighting) at sigma 4, the sigma of our radius-4 kernel. Our integer weights end at the last tap of at
// least 1/64 of the peak (w[11] = 1, w[12] = 0, 23 taps); min_ampl 1/64 cuts libvips' mask at the same
// half-width (exp(-x^2 / 32) >= 1/64 for x <= 11), and the integer precision matches our integer sums.
struct TVipsGaussBlur {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    explicit TVipsGaussBlur(const CImageTile32& from) : w(from.Width()), h(from.Height())
    {
        pixels.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                from.GetPixel(&pixels[size_t(y) * size_t(w) + size_t(x)], x, y);
    }
    // Seconds of one run on threads threads; a negative value when libvips failed.
    double Seconds(double sigma, int threads) const
    {
        vips_concurrency_set(threads);
        VipsImage* in = bench::VipsImageOver(pixels.data(), w, h);
        const auto t0 = std::chrono::steady_clock::now();
        VipsImage* out = nullptr;
        if (!in || vips_gaussblur(in, &out, sigma, "min_ampl", 1.0 / 64.0, "precision", VIPS_PRECISION_INTEGER,
                                  nullptr))
            out = nullptr;
        size_t size = 0;
        void* result = out ? vips_image_write_to_memory(out, &size) : nullptr;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (out)
            g_object_unref(out);
        if (in)
            g_object_unref(in);
        benchmark::DoNotOptimize(result);
        g_free(result);
        return result ? seconds : -1.0;
    }
};
#endif

void PrintTarget(const char* name, double value, const char* op, double goal)
{
    std::printf("target %s: %.2f (goal %s %g)\n", name, value, op, goal);
}

// targetsOnly: only what the target lines need; else the former form is timed beside them too.
void PrintTargets(bool targetsOnly)
{
    CImageTile32 source;
    Fill(source, kTargetSide);
    const int workers = GetMaxThreadCount();
    const double mpx = double(kTargetSide) * kTargetSide / 1e6;
    if (!targetsOnly)
        std::printf("former blur r20 4096x4096: all threads %.1f ms, one thread %.1f ms\n",
                    BlurSeconds(source, kTargetRadius, true, 1, true) * 1e3,
                    BlurSeconds(source, kTargetRadius, false, 1, true) * 1e3);

    // Direct method against the plain convolution with the same weights.
    const double directRadius = 4.0;
    const double direct1 = BlurSeconds(source, directRadius, false, 2);
    const double directN = BlurSeconds(source, directRadius, true, 3);
    TPlainConvolution conv(source, directRadius);
    const double conv1 = ReferenceSeconds(conv, false, 2);
    const double convN = ReferenceSeconds(conv, true, 3);
    std::printf("blur r4 (direct) 4096x4096: one thread %.1f ms (%.1f Mpx/s), %d threads %.1f ms; plain "
                "convolution one thread %.1f ms, %d threads %.1f ms\n",
                direct1 * 1e3, mpx / direct1, workers, directN * 1e3, conv1 * 1e3, workers, convN * 1e3);
    if (!targetsOnly)
        for (double radius : {1.0, 2.0, 8.0})
            std::printf("blur r%.0f (direct): one thread %.1f ms, %d threads %.1f ms\n", radius,
                        BlurSeconds(source, radius, false, 1) * 1e3, workers,
                        BlurSeconds(source, radius, true, 2) * 1e3);

    // Box method against three plain running-sum box passes, and across radii.
    const double box1 = BlurSeconds(source, kTargetRadius, false, 2);
    const double boxN = BlurSeconds(source, kTargetRadius, true, 3);
    const double box9 = BlurSeconds(source, 9.0, false, 2);
    const double box200 = BlurSeconds(source, 200.0, false, 2);
    TPlainBox3 box(source, kTargetRadius);
    const double plain1 = ReferenceSeconds(box, false, 2);
    const double plainN = ReferenceSeconds(box, true, 3);
    std::printf("blur r20 (box) 4096x4096: one thread %.1f ms (%.1f Mpx/s), %d threads %.1f ms; plain box x3 "
                "one thread %.1f ms, %d threads %.1f ms; one thread r9 %.1f ms, r200 %.1f ms\n",
                box1 * 1e3, mpx / box1, workers, boxN * 1e3, plain1 * 1e3, workers, plainN * 1e3, box9 * 1e3,
                box200 * 1e3);

    // Sharpening against its blur, the two runs taken in turn so that both see the same load.
    const TFilterArea area = WholeArea(source);
    double unsharpBest[2] = {1e30, 1e30}, blurBest[2] = {1e30, 1e30};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) {
            const double radius = k == 0 ? directRadius : kTargetRadius;
            blurBest[k] = std::min(blurBest[k], BlurSeconds(source, radius, true, 1));
            unsharpBest[k] = std::min(unsharpBest[k], BestSeconds(source, true, 1, [&](CImageTile32& img) {
                                          UnsharpMask32(area, img, radius, 100);
                                      }));
        }
    const double copySeconds = BestSeconds(source, true, 3, [&](CImageTile32& img) {
        CImageTile32 copy;
        copy.CopyFrom(img);
        benchmark::DoNotOptimize(copy.GetTile(0, 0));
    });
    std::printf("tile-for-tile copy 4096x4096: %.1f ms\n", copySeconds * 1e3);
    std::printf("unsharp mask 4096x4096 on %d threads: r4 %.1f ms (blur %.1f ms), r20 %.1f ms (blur %.1f ms)\n",
                workers, unsharpBest[0] * 1e3, blurBest[0] * 1e3, unsharpBest[1] * 1e3, blurBest[1] * 1e3);

    const double brush5 = BrushCallMicros(source, 5.0, 20);
    const double brush20 = BrushCallMicros(source, 20.0, 20);
    std::printf("blur brush call, 256x256 dab rectangle in 4096x4096: radius 5 %.0f us, radius 20 %.0f us\n", brush5,
                brush20);

    bench::PrintLoadAverage();
    PrintTarget("direct_1t_vs_convolution_1t", direct1 / conv1, "<=", 2.5);
    PrintTarget("box_1t_vs_box3_1t", box1 / plain1, "<=", 2.5);
    PrintTarget("box_r200_vs_r9", box200 / box9, "<=", 1.3);
    PrintTarget("direct_speedup_per_worker", direct1 / directN / workers, ">=", 0.5);
    PrintTarget("box_speedup_per_worker", box1 / boxN / workers, ">=", 0.5);
    // What the machine gives the plain references at the same time, for reading the two above.
    std::printf("references' speed-up per worker: convolution %.2f, box x3 %.2f\n", conv1 / convN / workers,
                plain1 / plainN / workers);
    PrintTarget("unsharp_vs_blur_r4", unsharpBest[0] / blurBest[0], "<=", 1.4);
    PrintTarget("unsharp_vs_blur_r20", unsharpBest[1] / blurBest[1], "<=", 1.4);

#if INKTHISTLE_HAVE_VIPS
    // Ours and libvips' in turn, best of five each, so that both see the same load.
    const TVipsGaussBlur vips(source);
    for (int threads : {1, workers}) {
        double ours = 1e30, theirs = 1e30;
        for (int i = 0; i < 5; ++i) {
            ours = std::min(ours, BlurSeconds(source, directRadius, threads > 1, 1));
            const double v = vips.Seconds(directRadius, threads);
            if (v < 0) {
                theirs = -1;
                break;
            }
            theirs = std::min(theirs, v);
        }
        std::printf("blur r4 4096x4096 on %d thread(s): ours %.1f ms, libvips gaussblur %.1f ms\n", threads,
                    ours * 1e3, theirs * 1e3);
        const char* name = threads > 1 ? "blur_r4_all_vs_vips_gaussblur_all" : "blur_r4_1t_vs_vips_gaussblur_1t";
        if (theirs > 0)
            PrintTarget(name, ours / theirs, "<=", 1.0);
        else
            std::printf("target %s: not measured (goal <= 1)\n", name);
    }
#endif
}

}  // namespace

int main(int argc, char** argv)
{
#if INKTHISTLE_HAVE_VIPS
    bench::StartVips();
#endif
    return bench::RunThenPrintTargets(argc, argv, PrintTargets);
}
