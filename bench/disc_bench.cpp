// Disc dabs into tiled images of every format, at several radii and with each option, beside a memset
// of the bytes the disc covers; large discs in parallel bands beside the serial form; the pickup averages.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/disc_pickup.h"
#include "brush/disc_tiled.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// Times disc drawing and pixel averaging on tiled images, with a row-by-row memset as the
// yardstick. RunDisc is the shared body of the drawing benchmarks: thin wrappers bind it to an
// image type, a parameter type, a draw function and a bit depth. The registrations at the end feed
// it a radius as range 0 and one of these enum values as range 1. RunDisc and the memset benchmark
// both derive px/s from the ideal area pi*r*r, so their rates compare directly at equal radius.
enum EMode { kAntialias, kAliased, kProfile, kMask, kNoise };

template <class TImage>
using TTiled = CImageTile<TImage, 128>;

template <class TParams>
void SetMode(TParams& p, int mode)
{
    // Antialiasing stays on for the profile, mask and noise modes, so each differs from kAntialias
    // by one option. kMask sets no flag here; it acts through the mask reference built by
    // TFixture.
    p.antialias = mode != kAliased;
    p.useProfile = mode == kProfile;
    p.noiseDither = mode == kNoise;
}

// ref points at the fixture's own mask member, so the fixture must stay in place while draws use
// ref. Without useMask, ref keeps its default state.
struct TFixture {
    TTiled<CImage8> mask;
    TDabMaskRef ref;

    TFixture(int side, bool useMask)
    {
        if (useMask) {
            mask.Resize(side, side);
            mask.SetDefaultValue(0);
            // Values vary from 128 to 255, so no mask pixel is zero: x=1, y=2 gives 128 + 13 =
            // 141.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    mask.SetPixel(x, y, uint8_t(128 + ((x * 7 + y * 3) & 127)));
            ref.mask = &mask;
        }
    }
};

template <class TImage, class TParams, class TDraw>
void RunDisc(benchmark::State& state, TDraw draw, int bitsPerPixel)
{
    const double r = double(state.range(0));
    const int mode = int(state.range(1));
    // The 8 spare pixels keep the off-centre disc inside the image: r=10 gives side 28 and centre
    // (14.3, 14.6), so it spans at most 4.3 to 24.6.
    const int side = int(2 * r) + 8;
    TTiled<TImage> target;
    target.Resize(side, side);
    TFixture fx(side, mode == kMask);
    TParams p;
    p.colour = decltype(p.colour)(~0u);
    // Halving the type's own default keeps the opacity in scale for each format.
    p.opacity = decltype(p.opacity)(p.opacity / 2 + 1);
    SetMode(p, mode);
    const TDisc d{side / 2.0 + 0.3, side / 2.0 + 0.6, r};
    // The target is not cleared between iterations, so later dabs land on the result of earlier
    // ones.
    for (auto _ : state)
        benchmark::DoNotOptimize(draw(p, target, d, fx.ref));
    const double covered = M_PI * r * r;
    state.SetItemsProcessed(state.iterations());
    state.counters["px/s"] = benchmark::Counter(covered * double(state.iterations()), benchmark::Counter::kIsRate);
    // Dividing by 8.0 keeps the fraction for 1-bit images.
    state.SetBytesProcessed(int64_t(covered * bitsPerPixel / 8.0 * double(state.iterations())));
}

void DrawDiscTiled16Bench(benchmark::State& s) { RunDisc<CImage16, TDabParams16>(s, DrawDiscTiled16, 16); }
void DrawDiscTiled8Bench(benchmark::State& s) { RunDisc<CImage8, TDabParams8>(s, DrawDiscTiled8, 8); }
void DrawDiscTiled32Bench(benchmark::State& s) { RunDisc<CImage32, TDabParams32>(s, DrawDiscTiled32, 32); }
void DrawDiscTiled1Bench(benchmark::State& s) { RunDisc<CImage1, TDabParams8>(s, DrawDiscTiled1, 1); }
void DrawDiscParallel16Bench(benchmark::State& s) { RunDisc<CImage16, TDabParams16>(s, DrawDiscTiledParallel16, 16); }
void DrawDiscParallel8Bench(benchmark::State& s) { RunDisc<CImage8, TDabParams8>(s, DrawDiscTiledParallel8, 8); }
void DrawDiscParallel1Bench(benchmark::State& s) { RunDisc<CImage1, TDabParams8>(s, DrawDiscTiledParallel1, 1); }

// Reference: memset of the bytes the disc covers, row by row (bits per pixel in range 1).
void MemsetCoveredBench(benchmark::State& state)
{
    const double r = double(state.range(0));
    const int bits = int(state.range(1));
    const int side = int(2 * r) + 8;
    // One-bit rows still get a byte per pixel of storage here, since 1 / 8 is 0 and is raised to
    // 1; the row stride below follows the same rule.
    std::vector<uint8_t> buf(size_t(side) * side * size_t(std::max(bits / 8, 1)));
    std::vector<std::pair<int, int>> rows;
    // Row spans are worked out before timing, so the loop measures no square roots.
    for (int dy = -int(r); dy <= int(r); ++dy) {
        const int a = int(std::sqrt(r * r - double(dy) * dy));
        rows.emplace_back(side / 2 + dy, a);
    }
    const double bpp = bits / 8.0;
    int value = 0;
    for (auto _ : state) {
        for (const auto& [y, a] : rows) {
            // At r=10 and 1 bit, the middle row gives int(21 / 8.0) = 2 bytes; the minimum of 1
            // keeps the narrow end rows from vanishing.
            const size_t x0 = size_t((side / 2 - a) * bpp), n = size_t(std::max(1.0, (2 * a + 1) * bpp));
            std::memset(buf.data() + size_t(y) * size_t(side * std::max(bpp, 1.0)) + x0, value, n);
        }
        value ^= 0x55;
        benchmark::ClobberMemory();
    }
    const double covered = M_PI * r * r;
    state.SetItemsProcessed(state.iterations());
    state.counters["px/s"] = benchmark::Counter(covered * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(covered * bpp * double(state.iterations())));
}

void DiscArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"r", "mode"});
    for (int r : {2, 10, 50, 200, 600})
        for (int m : {kAntialias, kAliased, kProfile, kMask, kNoise})
            b->Args({r, m});
}

void MemsetArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"r", "bits"});
    for (int r : {2, 10, 50, 200, 600})
        for (int bits : {1, 8, 16, 32})
            b->Args({r, bits});
}

void LargeArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"r", "mode"});
    for (int m : {kAntialias, kProfile, kMask, kNoise})
        b->Args({600, m});
}

void AverageInDisc32Bench(benchmark::State& state)
{
    const int r = int(state.range(0));
    TTiled<CImage32> img;
    img.Resize(2 * r + 300, 2 * r + 300);
    // Only even rows are written. The shift leaves the top byte at 0x80: x=1 gives 0x809E3779.
    for (int y = 0; y < img.Height(); y += 2)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixel(x, y, 0x80000000u | uint32_t(x * 2654435761u >> 8));
    const int c = r + 150;
    for (auto _ : state)
        benchmark::DoNotOptimize(AverageInDisc32(img, c, c, r));
    state.counters["px/s"] =
        benchmark::Counter(M_PI * r * r * double(state.iterations()), benchmark::Counter::kIsRate);
}

void AverageAtPoints32Bench(benchmark::State& state)
{
    TTiled<CImage32> img;
    img.Resize(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            img.SetPixel(x, y, 0xFF000000u | uint32_t(x * 2654435761u >> 8));
    const std::vector<TPointD> grid = MakePickupGrid({250.3, 240.7}, 40.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(AverageAtPoints32(img, grid));
    // Items are sampled points here, not calls.
    state.SetItemsProcessed(int64_t(grid.size()) * state.iterations());
}

}  // namespace

BENCHMARK(MemsetCoveredBench)->Apply(MemsetArgs);
BENCHMARK(DrawDiscTiled16Bench)->Apply(DiscArgs);
BENCHMARK(DrawDiscTiled8Bench)->Apply(DiscArgs);
BENCHMARK(DrawDiscTiled32Bench)->Apply(DiscArgs);
BENCHMARK(DrawDiscTiled1Bench)->Apply(DiscArgs);
// Wall time is used because the main thread's CPU time would miss work done on other threads.
BENCHMARK(DrawDiscParallel16Bench)->Apply(LargeArgs)->UseRealTime();
BENCHMARK(DrawDiscParallel8Bench)->Apply(LargeArgs)->UseRealTime();
BENCHMARK(DrawDiscParallel1Bench)->Apply(LargeArgs)->UseRealTime();
BENCHMARK(AverageInDisc32Bench)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(AverageAtPoints32Bench);
