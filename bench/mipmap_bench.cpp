// Display pyramid rebuilds on dense tiled images (every tile allocated, varied pixels: opaque, translucent
// and transparent runs), each against a memcpy of the same number of bytes measured in the same run.
//
//   Rect/<format>/<side>: RebuildRectParallel of the ten levels above a side x side rectangle of a
//     4,000 x 4,000 image (1 px, 256 x 256, 2,048 x 2,048), 8, 32 and 64 bits.
//   Small/<form>/<side>: the serial RebuildRect (block by block for small rectangles) beside the tile pass
//     of RebuildRectParallel, 32 bits, for 1 px, 16 x 16 and 64 x 64; compare the times (both count the
//     tile pass's bytes).
//   Full/<form>: all ten levels of an 8,000 x 8,000 32-bit image: the serial Rebuild, RebuildAllParallel
//     with multithreading off and on.
//
// Bytes read: the source tiles the tile passes read over all ten levels (dense images, so every tile of
// each level's span); bytes_per_second reports them. memcpy_Bps copies the same number of bytes between two
// buffers of that size, and ratio is the rebuild's rate over memcpy's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "render/base/mipmap.h"

using namespace koru;

namespace {

template <class V>
V Varied(uint32_t& state, int i, const V* prev);

template <>
uint8_t Varied<uint8_t>(uint32_t& state, int i, const uint8_t* prev)
{
    state = state * 214013u + 2531011u;
    return (i & 7) ? *prev : uint8_t(state >> 24);
}

template <>
uint32_t Varied<uint32_t>(uint32_t& state, int i, const uint32_t* prev)
{
    state = state * 214013u + 2531011u;
    const uint32_t pick = (state >> 28) & 15;
    const uint32_t alpha = pick < 10 ? 255u : pick < 14 ? (state >> 20) & 255 : 0u;
    // Runs of equal pixels, as painted areas have.
    return (i & 7) ? *prev : (alpha << 24) | (state & 0xFFFFFF);
}

template <>
uint64_t Varied<uint64_t>(uint32_t& state, int i, const uint64_t* prev)
{
    const uint32_t c = Varied<uint32_t>(state, i, reinterpret_cast<const uint32_t*>(prev));
    if (i & 7)
        return *prev;
    auto wide = [](uint32_t v) { return uint64_t(v) * 257; };
    return wide(c >> 24) << 48 | wide((c >> 16) & 255) << 32 | wide((c >> 8) & 255) << 16 | wide(c & 255);
}

template <class TImage>
struct TFixture {
    CImageTile<TImage, 128> image;
    CMipmap<TImage> pyramid;

    explicit TFixture(int side)
    {
        image.Resize(side, side);
        uint32_t state = 12345;
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col) {
                auto* p = image.TileAllocChecked(col, row)->Data();
                for (int i = 0; i < 128 * 128; ++i)
                    p[i] = Varied(state, i, i ? p + i - 1 : p);
            }
        pyramid.SetSourceAndResize(&image);
        pyramid.RebuildAllParallel();
    }
};

template <class TImage>
TFixture<TImage>& Fixture(int side)
{
    static std::unique_ptr<TFixture<TImage>> f;
    if (!f || f->image.Width() != side)
        f = std::make_unique<TFixture<TImage>>(side);
    return *f;
}

// The source tiles the tile passes read for the rectangle, in bytes, over the ten levels.
template <class TImage>
int64_t BytesRead(const CMipmap<TImage>& p, int x, int y, int w, int h)
{
    int64_t bytes = 0;
    const auto* l0 = p.GetLevel(0);
    x = std::max(x, 0);
    y = std::max(y, 0);
    int x1 = std::min(x + w, l0->Width()), y1 = std::min(y + h, l0->Height());
    if (x1 == l0->Width())
        x1 = l0->TilesX() * 128;
    if (y1 == l0->Height())
        y1 = l0->TilesY() * 128;
    for (int i = 0; i < 10; ++i) {
        const auto* s = p.GetLevel(i);
        const int m = 1 << (i + 1);
        const int lx0 = (x / m * m) >> i, ly0 = (y / m * m) >> i;
        const int lx1 = ((x1 + m - 1) / m * m) >> i, ly1 = ((y1 + m - 1) / m * m) >> i;
        const int c0 = lx0 >> 7, r0 = ly0 >> 7;
        const int c1 = std::min((lx1 - 1) >> 7, s->TilesX() - 1), r1 = std::min((ly1 - 1) >> 7, s->TilesY() - 1);
        if (c1 >= c0 && r1 >= r0)
            bytes += int64_t(c1 - c0 + 1) * (r1 - r0 + 1) * int64_t(CImageTile<TImage, 128>::kTileBytes);
    }
    return bytes;
}

// Bytes per second of memcpy over bytes, between two buffers of that size, timed for about 50 ms.
double MemcpyRate(int64_t bytes)
{
    std::vector<uint8_t> a(size_t(bytes), 1), b(size_t(bytes), 2);
    std::memcpy(b.data(), a.data(), size_t(bytes));
    int64_t copied = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double seconds = 0;
    do {
        std::memcpy(b.data(), a.data(), size_t(bytes));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        copied += bytes;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (seconds < 0.05);
    return double(copied) / seconds;
}

// seconds: the wall time of the timed loop.
void Report(benchmark::State& state, int64_t bytesPerIteration, double seconds)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesPerIteration);
    const double memcpyRate = MemcpyRate(bytesPerIteration);
    state.counters["memcpy_Bps"] = memcpyRate;
    state.counters["ratio"] = seconds > 0 ? double(bytesPerIteration) * double(state.iterations()) / seconds / memcpyRate
                                          : 0.0;
}

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point t0)
{
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

template <class TImage>
void Rect(benchmark::State& state)
{
    const int side = int(state.range(0));
    TFixture<TImage>& f = Fixture<TImage>(4000);
    SetMultiThreadEnabled(true);
    const int x = 1000, y = 700;
    const auto t0 = TClock::now();
    for (auto _ : state)
        f.pyramid.RebuildRectParallel(x, y, side, side);
    Report(state, BytesRead(f.pyramid, x, y, side, side), Since(t0));
}

// form 0: RebuildRect; 1: RebuildRectParallel.
void Small(benchmark::State& state)
{
    const int form = int(state.range(0)), side = int(state.range(1));
    TFixture<CImage32>& f = Fixture<CImage32>(4000);
    SetMultiThreadEnabled(true);
    const int x = 1001, y = 703;
    const auto t0 = TClock::now();
    for (auto _ : state) {
        if (form == 0)
            f.pyramid.RebuildRect(x, y, side, side, 10);
        else
            f.pyramid.RebuildRectParallel(x, y, side, side);
    }
    Report(state, BytesRead(f.pyramid, x, y, side, side), Since(t0));
}

// form 0: Rebuild; 1: RebuildAllParallel, multithreading off; 2: on.
void Full(benchmark::State& state)
{
    const int form = int(state.range(0));
    TFixture<CImage32>& f = Fixture<CImage32>(8000);
    SetMultiThreadEnabled(form != 1);
    const auto t0 = TClock::now();
    for (auto _ : state) {
        if (form == 0)
            f.pyramid.Rebuild();
        else
            f.pyramid.RebuildAllParallel();
    }
    const double seconds = Since(t0);
    SetMultiThreadEnabled(true);
    Report(state, BytesRead(f.pyramid, 0, 0, 8000, 8000), seconds);
}

}  // namespace

BENCHMARK_TEMPLATE(Rect, CImage8)->Name("Rect/8")->Arg(1)->Arg(256)->Arg(2048)->UseRealTime();
BENCHMARK_TEMPLATE(Rect, CImage32)->Name("Rect/32")->Arg(1)->Arg(256)->Arg(2048)->UseRealTime();
BENCHMARK_TEMPLATE(Rect, CImage64)->Name("Rect/64")->Arg(1)->Arg(256)->Arg(2048)->UseRealTime();
BENCHMARK(Small)->ArgNames({"parallel", "side"})->ArgsProduct({{0, 1}, {1, 16, 64}})->UseRealTime();
BENCHMARK(Full)->ArgName("form")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
