// Span throughput over a 4096 x 4096 image held in one contiguous buffer, processed row by row as the
// blits do: the normal span from 32-bit onto 32-bit rows and from 64-bit onto 64-bit rows, beside a
// plain memcpy of the same bytes (the bandwidth limit) and, when pixman is available, its premultiplied
// OVER on the same 32-bit data.
//
// Pixels per second count destination pixels; bytes per second count the source and the destination
// bytes of each pixel. The destination is restored from a pristine copy before every pass, outside the
// timed region, so each pass blends the same mix. Alphas come in runs of 1 to 64 pixels, as in painted
// content: sources are opaque, translucent or (a tenth) empty, destinations opaque, translucent or (a
// tenth) empty.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/span/span32.h"
#include "core/span/span64.h"

#ifdef INKTHISTLE_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

enum EAlphaClass { kEmpty, kTranslucent, kOpaque };

// Alpha classes in runs: opaque and translucent alike, one run in ten empty.
std::vector<uint8_t> AlphaRuns(std::mt19937& rng)
{
    std::vector<uint8_t> classes(kPixels);
    size_t i = 0;
    while (i < kPixels) {
        const uint32_t r = rng();
        const uint8_t cls = r % 10 == 0 ? kEmpty : (r >> 8) % 2 ? kTranslucent : kOpaque;
        const size_t run = 1 + (r >> 16) % 64;
        for (size_t k = 0; k < run && i < kPixels; ++k)
            classes[i++] = cls;
    }
    return classes;
}

uint32_t Alpha8(uint8_t cls, uint32_t r)
{
    return cls == kEmpty ? 0 : cls == kOpaque ? 255 : 1 + r % 254;
}

struct TImages32 {
    std::vector<uint32_t> src, dst;
};

const TImages32& Images32()
{
    static const TImages32 images = [] {
        TImages32 m;
        std::mt19937 rng(42);
        const std::vector<uint8_t> sa = AlphaRuns(rng), da = AlphaRuns(rng);
        m.src.resize(kPixels);
        m.dst.resize(kPixels);
        for (size_t i = 0; i < kPixels; ++i) {
            m.src[i] = (rng() & 0x00ffffffu) | Alpha8(sa[i], rng()) << 24;
            m.dst[i] = (rng() & 0x00ffffffu) | Alpha8(da[i], rng()) << 24;
        }
        return m;
    }();
    return images;
}

struct TImages64 {
    std::vector<uint64_t> src, dst;
};

const TImages64& Images64()
{
    static const TImages64 images = [] {
        TImages64 m;
        std::mt19937 rng(43);
        std::mt19937_64 rng64(44);
        const std::vector<uint8_t> sa = AlphaRuns(rng), da = AlphaRuns(rng);
        auto alpha16 = [](uint8_t cls, uint32_t r) -> uint64_t {
            return cls == kEmpty ? 0 : cls == kOpaque ? 65535 : 1 + r % 65534;
        };
        m.src.resize(kPixels);
        m.dst.resize(kPixels);
        for (size_t i = 0; i < kPixels; ++i) {
            m.src[i] = (rng64() & 0x0000ffffffffffffull) | alpha16(sa[i], rng()) << 48;
            m.dst[i] = (rng64() & 0x0000ffffffffffffull) | alpha16(da[i], rng()) << 48;
        }
        return m;
    }();
    return images;
}

template <class D, class S>
void SetCounters(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * (sizeof(D) + sizeof(S))));
}

template <class T>
void Restore(benchmark::State& state, std::vector<T>& work, const std::vector<T>& pristine)
{
    state.PauseTiming();
    std::memcpy(work.data(), pristine.data(), kPixels * sizeof(T));
    state.ResumeTiming();
}

void BM_Span32To32Normal(benchmark::State& state)
{
    const TImages32& m = Images32();
    std::vector<uint32_t> work(m.dst);
    const TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    const TSpanFunc32To32 span = GetSpanFunc32To32(&ctx);
    for (auto _ : state) {
        Restore(state, work, m.dst);
        for (int y = 0; y < kSide; ++y) {
            const size_t row = size_t(y) * kSide;
            CallSpan32To32(&ctx, span, m.src.data() + row, 0, work.data() + row, 0, kSide);
        }
        benchmark::ClobberMemory();
    }
    SetCounters<uint32_t, uint32_t>(state);
}
BENCHMARK(BM_Span32To32Normal)->Unit(benchmark::kMillisecond);

void BM_Span64To64Normal(benchmark::State& state)
{
    const TImages64& m = Images64();
    std::vector<uint64_t> work(m.dst);
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    const TSpanFunc64To64 span = GetSpanFunc64To64(&ctx);
    for (auto _ : state) {
        Restore(state, work, m.dst);
        for (int y = 0; y < kSide; ++y) {
            const size_t row = size_t(y) * kSide;
            CallSpan64To64(&ctx, span, m.src.data() + row, 0, work.data() + row, 0, kSide);
        }
        benchmark::ClobberMemory();
    }
    SetCounters<uint64_t, uint64_t>(state);
}
BENCHMARK(BM_Span64To64Normal)->Unit(benchmark::kMillisecond);

// The same rows copied instead of blended: reads the source, writes the destination.
template <class T>
void BM_Memcpy(benchmark::State& state)
{
    std::vector<T> src(kPixels, T(0x8040c0ff8040c0ffull)), dst(kPixels);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const size_t row = size_t(y) * kSide;
            std::memcpy(dst.data() + row, src.data() + row, kSide * sizeof(T));
        }
        benchmark::ClobberMemory();
    }
    SetCounters<T, T>(state);
}
BENCHMARK_TEMPLATE(BM_Memcpy, uint32_t)->Name("BM_Memcpy32")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Memcpy, uint64_t)->Name("BM_Memcpy64")->Unit(benchmark::kMillisecond);

#ifdef INKTHISTLE_HAVE_PIXMAN
uint32_t Premultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((p >> shift) & 0xffu) * a / 255) << shift;
    return out;
}

// pixman's OVER on premultiplied a8r8g8b8 copies of the same data, the whole image in one call.
void BM_PixmanOver32(benchmark::State& state)
{
    const TImages32& m = Images32();
    std::vector<uint32_t> src(kPixels), pristine(kPixels);
    for (size_t i = 0; i < kPixels; ++i) {
        src[i] = Premultiply(m.src[i]);
        pristine[i] = Premultiply(m.dst[i]);
    }
    std::vector<uint32_t> work(pristine);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, work.data(), kSide * 4);
    for (auto _ : state) {
        Restore(state, work, pristine);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetCounters<uint32_t, uint32_t>(state);
}
BENCHMARK(BM_PixmanOver32)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
