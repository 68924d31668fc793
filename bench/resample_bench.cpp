// Stretching a 4096 x 4096 32-bit image to half its size (2048 x 2048): bilinear and bicubic from a plain
// image into a plain one and from a tiled image into a tiled one, and the area average of the tiled form,
// serial and in parallel per destination tile. Items per second count destination pixels.
//
// The bicubic stretch of the plain image on one thread and on every thread, beside libvips' reduce by 2
// with its cubic kernel on the same pixels (one thread, and as many as the parallel-for has), when built
// with libvips: targets bicubic_1t_vs_vips_reduce_1t and bicubic_all_vs_vips_reduce_all, each at most 1.
//
// The area average of the tiled image (the stretch a document's resize runs, one pool task per destination
// tile) on one thread and on every thread, beside libvips' shrink by 2 on the same pixels: targets
// area_1t_vs_vips_shrink_1t and area_all_vs_vips_shrink_all, each at most 1 (libvips averages straight
// channels, ours weights colour by alpha), and area_speedup_per_worker, the one-thread time over the
// every-thread time times the workers, at least 0.5.
//
// Every source pixel differs (hashed colours, alphas from 0 to 255), so no equal-neighbour or uniform-box
// shortcut applies; every source tile is allocated.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "bench/bench_targets.h"
#include "bench/bench_vips.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

using koru::CImage32;
using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;
constexpr int kHalf = kSide / 2;

uint32_t Colour(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    return h * 0x2C1B3C6Du;
}

const CImage32& PlainSource()
{
    static const std::unique_ptr<CImage32> img = [] {
        auto p = std::make_unique<CImage32>(kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            uint32_t* row = p->RowAddress(y);
            for (int x = 0; x < kSide; ++x)
                row[x] = Colour(x, y);
        }
        return p;
    }();
    return *img;
}

const CImageTile32& TiledSource()
{
    static const std::unique_ptr<CImageTile32> img = [] {
        auto p = std::make_unique<CImageTile32>();
        p->Resize(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                p->SetPixel(x, y, Colour(x, y));
        return p;
    }();
    return *img;
}

// range(0): the kind, 1 bilinear or 2 bicubic.
void BM_StretchHalfPlain(benchmark::State& state)
{
    const CImage32& src = PlainSource();
    CImage32 dst(kHalf, kHalf);
    const int kind = int(state.range(0));
    for (auto _ : state) {
        dst.StretchFrom(src, 0, 0, kHalf, kHalf, kind, nullptr);
        benchmark::DoNotOptimize(dst.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_StretchHalfPlain)->ArgName("kind")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// range(0): the kind, 1 bilinear, 2 bicubic or 3 area. The destination keeps its tiles between runs.
void BM_StretchHalfTiled(benchmark::State& state)
{
    const CImageTile32& src = TiledSource();
    CImageTile32 dst;
    dst.Resize(kHalf, kHalf);
    const int kind = int(state.range(0));
    for (auto _ : state) {
        dst.StretchFrom(src, 0, 0, kHalf, kHalf, kind, nullptr);
        benchmark::DoNotOptimize(dst.Tiles());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_StretchHalfTiled)->ArgName("kind")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The area average, one pool task per destination tile.
void BM_StretchHalfAreaParallel(benchmark::State& state)
{
    const CImageTile32& src = TiledSource();
    CImageTile32 dst;
    dst.Resize(kHalf, kHalf);
    for (auto _ : state) {
        dst.StretchFromParallel(src, 0, 0, kHalf, kHalf, 3, nullptr);
        benchmark::DoNotOptimize(dst.Tiles());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_StretchHalfAreaParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 on every thread, 0 on one.
void BM_BicubicHalf(benchmark::State& state)
{
    const CImage32& src = PlainSource();
    CImage32 dst(kHalf, kHalf);
    SetMultiThreadEnabled(state.range(0) != 0);
    for (auto _ : state) {
        dst.StretchFrom(src, 0, 0, kHalf, kHalf, 2, nullptr);
        benchmark::DoNotOptimize(dst.Pixels());
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_BicubicHalf)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 on every thread, 0 on one.
void BM_AreaHalf(benchmark::State& state)
{
    const CImageTile32& src = TiledSource();
    CImageTile32 dst;
    dst.Resize(kHalf, kHalf);
    SetMultiThreadEnabled(state.range(0) != 0);
    for (auto _ : state) {
        dst.StretchFromParallel(src, 0, 0, kHalf, kHalf, 3, nullptr);
        benchmark::DoNotOptimize(dst.Tiles());
    }
    SetMultiThreadEnabled(true);
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_AreaHalf)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The area average on every thread, each run timed as its real time times the workers: the one-thread
// time over this is the speed-up per worker.
void BM_AreaHalfWorkerTime(benchmark::State& state)
{
    const CImageTile32& src = TiledSource();
    CImageTile32 dst;
    dst.Resize(kHalf, kHalf);
    const double workers = double(GetMaxThreadCount());
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        dst.StretchFromParallel(src, 0, 0, kHalf, kHalf, 3, nullptr);
        benchmark::DoNotOptimize(dst.Tiles());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * workers);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_AreaHalfWorkerTime)->Unit(benchmark::kMillisecond)->UseManualTime();

#if INKTHISTLE_HAVE_VIPS
// range(0): 1 on as many threads as the parallel-for has, 0 on one.
void BM_VipsShrink(benchmark::State& state)
{
    const CImage32& src = PlainSource();
    VipsImage* in = bench::VipsImageOver(src.Pixels(), kSide, kSide);
    vips_concurrency_set(state.range(0) != 0 ? GetMaxThreadCount() : 1);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (vips_shrink(in, &out, 2.0, 2.0, nullptr))
            out = nullptr;
        if (!bench::VipsFinish(state, out))
            break;
    }
    g_object_unref(in);
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_VipsShrink)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 on as many threads as the parallel-for has, 0 on one.
void BM_VipsReduce(benchmark::State& state)
{
    const CImage32& src = PlainSource();
    VipsImage* in = bench::VipsImageOver(src.Pixels(), kSide, kSide);
    vips_concurrency_set(state.range(0) != 0 ? GetMaxThreadCount() : 1);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (vips_reduce(in, &out, 2.0, 2.0, "kernel", VIPS_KERNEL_CUBIC, nullptr))
            out = nullptr;
        if (!bench::VipsFinish(state, out))
            break;
    }
    g_object_unref(in);
    state.SetItemsProcessed(state.iterations() * int64_t(kHalf) * kHalf);
}
BENCHMARK(BM_VipsReduce)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv)
{
#if INKTHISTLE_HAVE_VIPS
    bench::StartVips();
#endif
    return bench::RunWithTargets(
        argc, argv,
        {{"bicubic_1t_vs_vips_reduce_1t", "<=", 1.0, "BM_BicubicHalf/all:0/real_time", "BM_VipsReduce/all:0/real_time"},
         {"bicubic_all_vs_vips_reduce_all", "<=", 1.0, "BM_BicubicHalf/all:1/real_time",
          "BM_VipsReduce/all:1/real_time"},
         {"area_1t_vs_vips_shrink_1t", "<=", 1.0, "BM_AreaHalf/all:0/real_time", "BM_VipsShrink/all:0/real_time"},
         {"area_all_vs_vips_shrink_all", "<=", 1.0, "BM_AreaHalf/all:1/real_time", "BM_VipsShrink/all:1/real_time"},
         {"area_speedup_per_worker", ">=", 0.5, "BM_AreaHalf/all:0/real_time", "BM_AreaHalfWorkerTime/manual_time"}});
}
