// Span throughput beside references measured in the same run.
//
// - Tile: one opaque 128 x 128 destination tile (in cache), one thread: the normal span from translucent
//   and from painted sources, beside pixman's OVER on premultiplied copies of the same bytes; the
//   coverage dab span onto the opaque tile beside pixman's solid colour through an a8 mask.
// - Translucent: the normal span onto a translucent tile (the division path), pixels per second.
// - Image: a 4096 x 4096 image from memory, one and eight threads (bands of rows), beside memcpy of the
//   same rows. The blend reads two images and writes one, memcpy reads one and writes one: the bandwidth
//   bound of the blend is taken as memcpy's pixel rate / 3.
// - 64-bit rows: the normal span and the op-56 coverage dab, fast and scalar, beside a 64-bit memcpy.
//
// Pixels per second count destination pixels; bytes per second count every byte the span reads or
// writes. Each benchmark's label names the span path it ran (AVX2 or baseline); "scalar" marks the
// per-pixel forms run directly.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/span/fill_span32.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"
#include "core/span/span_path.h"

#ifdef INKTHISTLE_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kTile = 128;
constexpr size_t kTilePixels = size_t(kTile) * kTile;
constexpr int kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

enum EAlphaClass { kEmpty, kTranslucent, kOpaque };

// Alpha classes in runs of 1 to 64 pixels, as in painted content: opaque and translucent alike, one run
// in ten empty.
std::vector<uint8_t> AlphaRuns(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> classes(n);
    size_t i = 0;
    while (i < n) {
        const uint32_t r = rng();
        const uint8_t cls = r % 10 == 0 ? kEmpty : (r >> 8) % 2 ? kTranslucent : kOpaque;
        const size_t run = 1 + (r >> 16) % 64;
        for (size_t k = 0; k < run && i < n; ++k)
            classes[i++] = cls;
    }
    return classes;
}

uint32_t Alpha8(uint8_t cls, uint32_t r)
{
    return cls == kEmpty ? 0 : cls == kOpaque ? 255 : 1 + r % 254;
}

uint64_t Alpha16(uint8_t cls, uint32_t r)
{
    return cls == kEmpty ? 0 : cls == kOpaque ? 65535 : 1 + r % 65534;
}

std::vector<uint32_t> Painted32(uint32_t seed, size_t n)
{
    std::mt19937 rng(seed);
    const std::vector<uint8_t> cls = AlphaRuns(rng, n);
    std::vector<uint32_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = (rng() & 0x00ffffffu) | Alpha8(cls[i], rng()) << 24;
    return p;
}

std::vector<uint32_t> WithAlphas32(uint32_t seed, size_t n, uint8_t cls)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = (rng() & 0x00ffffffu) | Alpha8(cls, rng()) << 24;
    return p;
}

std::vector<uint64_t> Painted64(uint32_t seed, size_t n)
{
    std::mt19937 rng(seed);
    std::mt19937_64 rng64(seed + 1);
    const std::vector<uint8_t> cls = AlphaRuns(rng, n);
    std::vector<uint64_t> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = (rng64() & 0x0000ffffffffffffull) | Alpha16(cls[i], rng()) << 48;
    return p;
}

// A soft round dab filling the tile: full inside half the radius, a smooth fall to 0 at the rim.
std::vector<uint8_t> Dab(int side)
{
    std::vector<uint8_t> c(size_t(side) * side, 0);
    const double m = (side - 1) / 2.0, radius = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - m, y - m) / radius;
            if (r >= 1.0)
                continue;
            const double t = r <= 0.5 ? 1.0 : 1.0 - (r - 0.5) / 0.5;
            c[size_t(y) * side + size_t(x)] = uint8_t(255.0 * t * t * (3.0 - 2.0 * t) + 0.5);
        }
    return c;
}

void Label(benchmark::State& state, bool scalar = false)
{
    state.SetLabel(scalar ? "scalar" : SpanPathName());
}

template <class D, class S>
void Counters(benchmark::State& state, size_t pixels, size_t bytesPerPixel = sizeof(D) * 2 + sizeof(S))
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels * bytesPerPixel));
}

template <class T>
void Restore(benchmark::State& state, T* work, const T* pristine, size_t n)
{
    state.PauseTiming();
    std::memcpy(work, pristine, n * sizeof(T));
    state.ResumeTiming();
}

// ---- One opaque 128 x 128 tile ----

enum ESource { kTranslucentSource, kPaintedSource };

const std::vector<uint32_t>& TileSource(int which)
{
    static const std::vector<uint32_t> translucent = WithAlphas32(11, kTilePixels, kTranslucent);
    static const std::vector<uint32_t> painted = Painted32(12, kTilePixels);
    return which == kTranslucentSource ? translucent : painted;
}

// Onto an opaque destination the span keeps it opaque, so passes repeat the same work without a restore.
template <bool Scalar>
void BM_TileNormal32(benchmark::State& state)
{
    const std::vector<uint32_t>& src = TileSource(int(state.range(0)));
    std::vector<uint32_t> dst = WithAlphas32(13, kTilePixels, kOpaque);
    const TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    const TSpanFunc32To32 span = Scalar ? Span32To32Normal : GetSpanFunc32To32(&ctx);
    for (auto _ : state) {
        for (int y = 0; y < kTile; ++y)
            span(&ctx, dst.data() + y * kTile, src.data() + y * kTile, kTile);
        benchmark::ClobberMemory();
    }
    Counters<uint32_t, uint32_t>(state, kTilePixels);
    Label(state, Scalar);
}
BENCHMARK_TEMPLATE(BM_TileNormal32, false)->Name("Tile/Normal32")->Arg(kTranslucentSource)->Arg(kPaintedSource);
BENCHMARK_TEMPLATE(BM_TileNormal32, true)->Name("Tile/Normal32Scalar")->Arg(kTranslucentSource)->Arg(kPaintedSource);

void BM_TileDab32(benchmark::State& state)
{
    static const std::vector<uint8_t> dab = Dab(kTile);
    std::vector<uint32_t> dst = WithAlphas32(13, kTilePixels, kOpaque);
    TBlendContext32 ctx = InitBlendParams32(int(state.range(1)));
    ctx.colour = 0xff3060c0u;
    const TSpanFunc8To32 scalar = ctx.op == kOpNormal ? Span8To32Normal : Span8To32NormalLocked;
    const TSpanFunc8To32 span = state.range(0) ? scalar : GetSpanFunc8To32(&ctx);
    for (auto _ : state) {
        for (int y = 0; y < kTile; ++y)
            span(&ctx, dst.data() + y * kTile, dab.data() + y * kTile, kTile);
        benchmark::ClobberMemory();
    }
    Counters<uint32_t, uint8_t>(state, kTilePixels);
    Label(state, state.range(0) != 0);
}
BENCHMARK(BM_TileDab32)
    ->Name("Tile/Dab32")
    ->Args({0, kOpNormal})
    ->Args({1, kOpNormal})
    ->Args({0, kOpNormalLocked})
    ->Args({1, kOpNormalLocked});

// ---- The translucent (division) path ----

void BM_TranslucentNormal32(benchmark::State& state)
{
    const std::vector<uint32_t>& src = TileSource(int(state.range(0)));
    const std::vector<uint32_t> pristine = WithAlphas32(14, kTilePixels, kTranslucent);
    std::vector<uint32_t> dst(pristine);
    const TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    const TSpanFunc32To32 span = state.range(1) ? Span32To32Normal : GetSpanFunc32To32(&ctx);
    for (auto _ : state) {
        Restore(state, dst.data(), pristine.data(), kTilePixels);
        for (int y = 0; y < kTile; ++y)
            span(&ctx, dst.data() + y * kTile, src.data() + y * kTile, kTile);
        benchmark::ClobberMemory();
    }
    Counters<uint32_t, uint32_t>(state, kTilePixels);
    Label(state, state.range(1) != 0);
}
BENCHMARK(BM_TranslucentNormal32)
    ->Name("Translucent/Normal32")
    ->Args({kTranslucentSource, 0})
    ->Args({kTranslucentSource, 1});

// ---- A 4096 x 4096 image from memory, in rows split over the threads ----

struct TImage32 {
    std::vector<uint32_t> src = Painted32(42, kPixels), dst = Painted32(43, kPixels);
    std::vector<uint32_t> opaque = WithAlphas32(44, kPixels, kOpaque);
};

const TImage32& Image32()
{
    static const TImage32 image;
    return image;
}

// Runs body(first row, row count) on bands of rows, one band a thread (threads started each pass, for the
// blend and for memcpy alike).
template <class Body>
void OnBands(int threads, Body body)
{
    if (threads == 1) {
        body(0, kSide);
        return;
    }
    std::vector<std::thread> pool;
    const int rows = kSide / threads;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([=] { body(t * rows, rows); });
    for (std::thread& th : pool)
        th.join();
}

void BM_ImageNormal32(benchmark::State& state)
{
    const TImage32& m = Image32();
    static std::vector<uint32_t> work(kPixels);
    const TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    const TSpanFunc32To32 span = GetSpanFunc32To32(&ctx);
    const int threads = int(state.range(0));
    const std::vector<uint32_t>& pristine = state.range(1) ? m.opaque : m.dst;
    for (auto _ : state) {
        state.PauseTiming();
        OnBands(threads, [&](int y0, int rows) {
            std::memcpy(work.data() + size_t(y0) * kSide, pristine.data() + size_t(y0) * kSide,
                        size_t(rows) * kSide * sizeof(uint32_t));
        });
        state.ResumeTiming();
        OnBands(threads, [&](int y0, int rows) {
            for (int y = y0; y < y0 + rows; ++y)
                span(&ctx, work.data() + size_t(y) * kSide, m.src.data() + size_t(y) * kSide, kSide);
        });
        benchmark::ClobberMemory();
    }
    Counters<uint32_t, uint32_t>(state, kPixels);
    Label(state);
}
// Second argument 0: the painted destination (half of it translucent); 1: an opaque destination.
BENCHMARK(BM_ImageNormal32)
    ->Name("Image/Normal32")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1});

void BM_ImageMemcpy32(benchmark::State& state)
{
    const TImage32& m = Image32();
    static std::vector<uint32_t> work(kPixels);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        OnBands(threads, [&](int y0, int rows) {
            for (int y = y0; y < y0 + rows; ++y)
                std::memcpy(work.data() + size_t(y) * kSide, m.src.data() + size_t(y) * kSide,
                            kSide * sizeof(uint32_t));
        });
        benchmark::ClobberMemory();
    }
    Counters<uint32_t, uint32_t>(state, kPixels, 2 * sizeof(uint32_t));
}
BENCHMARK(BM_ImageMemcpy32)->Name("Image/Memcpy32")->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(8);

// ---- 64-bit rows: one translucent-and-opaque painted tile ----

template <class T>
void BM_TileMemcpy(benchmark::State& state)
{
    std::vector<T> src(kTilePixels, T(0x8040c0ff8040c0ffull)), dst(kTilePixels);
    for (auto _ : state) {
        for (int y = 0; y < kTile; ++y)
            std::memcpy(dst.data() + y * kTile, src.data() + y * kTile, kTile * sizeof(T));
        benchmark::ClobberMemory();
    }
    Counters<T, T>(state, kTilePixels, 2 * sizeof(T));
}
BENCHMARK_TEMPLATE(BM_TileMemcpy, uint32_t)->Name("Tile/Memcpy32");
BENCHMARK_TEMPLATE(BM_TileMemcpy, uint64_t)->Name("Tile/Memcpy64");

void BM_TileNormal64(benchmark::State& state)
{
    static const std::vector<uint64_t> src = Painted64(21, kTilePixels), pristine = Painted64(22, kTilePixels);
    std::vector<uint64_t> dst(pristine);
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    const TSpanFunc64To64 span = state.range(0) ? Span64To64Normal : GetSpanFunc64To64(&ctx);
    for (auto _ : state) {
        Restore(state, dst.data(), pristine.data(), kTilePixels);
        for (int y = 0; y < kTile; ++y)
            span(&ctx, dst.data() + y * kTile, src.data() + y * kTile, kTile);
        benchmark::ClobberMemory();
    }
    Counters<uint64_t, uint64_t>(state, kTilePixels);
    Label(state, state.range(0) != 0);
}
BENCHMARK(BM_TileNormal64)->Name("Tile/Normal64")->Arg(0)->Arg(1);

// Op 56 raises alphas, so each pass starts from the painted tile again.
void BM_TileDabMax64(benchmark::State& state)
{
    static const std::vector<uint8_t> dab = Dab(kTile);
    static const std::vector<uint64_t> pristine = Painted64(23, kTilePixels);
    std::vector<uint64_t> dst(pristine);
    TBlendContext64 ctx;
    ctx.op = kOpMax;
    ctx.colour = 0xffff300060008000ull;
    ctx.opacity = 0xc000;
    const TSpanFunc8To64 span = state.range(0) ? Span8To64AlphaMax : GetSpanFunc8To64(&ctx);
    for (auto _ : state) {
        Restore(state, dst.data(), pristine.data(), kTilePixels);
        for (int y = 0; y < kTile; ++y)
            span(&ctx, dst.data() + y * kTile, dab.data() + y * kTile, kTile);
        benchmark::ClobberMemory();
    }
    Counters<uint64_t, uint8_t>(state, kTilePixels);
    Label(state, state.range(0) != 0);
}
BENCHMARK(BM_TileDabMax64)->Name("Tile/DabMax64")->Arg(0)->Arg(1);

// ---- Constant-colour fills of a tile ----

void BM_TileFill32(benchmark::State& state)
{
    const std::vector<uint32_t> pristine = Painted32(31, kTilePixels);
    std::vector<uint32_t> dst(pristine);
    TBlendContext32 ctx = InitBlendParams32(int(state.range(0)));
    ctx.colour = 0xc03060c0u;
    ctx.opacity = 200;
    const TFillSpanFunc<uint32_t> fill = GetFillFunc32(&ctx);
    for (auto _ : state) {
        Restore(state, dst.data(), pristine.data(), kTilePixels);
        for (int y = 0; y < kTile; ++y)
            fill(&ctx, dst.data() + y * kTile, 0, kTile);
        benchmark::ClobberMemory();
    }
    Counters<uint32_t, uint32_t>(state, kTilePixels, 2 * sizeof(uint32_t));
    Label(state);
}
BENCHMARK(BM_TileFill32)->Name("Tile/Fill32")->Arg(kOpNormalLocked)->Arg(kOpNormal);

#ifdef INKTHISTLE_HAVE_PIXMAN
uint32_t Premultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((p >> shift) & 0xffu) * a / 255) << shift;
    return out;
}

pixman_image_t* Bits32(std::vector<uint32_t>& pixels, int w, int h)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
}

void BM_PixmanTileOver32(benchmark::State& state)
{
    const std::vector<uint32_t>& straight = TileSource(int(state.range(0)));
    std::vector<uint32_t> src(kTilePixels), dst = WithAlphas32(13, kTilePixels, kOpaque);
    for (size_t i = 0; i < kTilePixels; ++i)
        src[i] = Premultiply(straight[i]);
    pixman_image_t* s = Bits32(src, kTile, kTile);
    pixman_image_t* d = Bits32(dst, kTile, kTile);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kTile, kTile);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    Counters<uint32_t, uint32_t>(state, kTilePixels);
}
BENCHMARK(BM_PixmanTileOver32)->Name("Tile/PixmanOver32")->Arg(kTranslucentSource)->Arg(kPaintedSource);

void BM_PixmanTileDab32(benchmark::State& state)
{
    static std::vector<uint8_t> dab = Dab(kTile);
    std::vector<uint32_t> dst = WithAlphas32(13, kTilePixels, kOpaque);
    const pixman_color_t colour = {0x3030, 0x6060, 0xc0c0, 0xffff};
    pixman_image_t* s = pixman_image_create_solid_fill(&colour);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kTile, kTile, reinterpret_cast<uint32_t*>(dab.data()),
                                                    kTile);
    pixman_image_t* d = Bits32(dst, kTile, kTile);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kTile, kTile);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(mask);
    pixman_image_unref(d);
    Counters<uint32_t, uint8_t>(state, kTilePixels);
}
BENCHMARK(BM_PixmanTileDab32)->Name("Tile/PixmanSolidMaskOver32");
#endif

}  // namespace
