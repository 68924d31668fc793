// Coverage spans over a 4096 x 4096 coverage image of soft round dabs (a brush-like pattern: soft
// edges, full cores, empty gaps), in pixels per second, beside a plain memcpy of the destination.
// Each pass copies every original destination row into the output row and runs the span on it, so
// every iteration does the same work; the copy's share is the memcpy figure of the same format.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"

namespace {

constexpr int kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

// Dabs of radius 40 on a 64-pixel grid with jittered centres; coverage 255 inside half the
// radius, a smooth fall to 0 at the rim.
const std::vector<uint8_t>& Coverage()
{
    static const std::vector<uint8_t> cov = [] {
        std::vector<uint8_t> c(kPixels, 0);
        std::mt19937 rng(7);
        const int cell = 64, radius = 40;
        for (int cy = 0; cy < kSide; cy += cell)
            for (int cx = 0; cx < kSide; cx += cell) {
                const int mx = cx + cell / 2 + int(rng() % 17) - 8;
                const int my = cy + cell / 2 + int(rng() % 17) - 8;
                for (int y = my - radius; y <= my + radius; ++y)
                    for (int x = mx - radius; x <= mx + radius; ++x) {
                        if (x < 0 || y < 0 || x >= kSide || y >= kSide)
                            continue;
                        const double r = std::hypot(x - mx, y - my) / radius;
                        if (r >= 1.0)
                            continue;
                        const double t = r <= 0.5 ? 1.0 : 1.0 - (r - 0.5) / 0.5;
                        const uint8_t v = uint8_t(255.0 * t * t * (3.0 - 2.0 * t) + 0.5);
                        uint8_t& p = c[size_t(y) * kSide + size_t(x)];
                        if (v > p)
                            p = v;
                    }
            }
        return c;
    }();
    return cov;
}

template <class P>
struct TBuffers {
    std::vector<P> dst, out;
};

// Destination alphas in runs of 32 pixels of one kind (as painted layers have regions): about a
// third of the runs opaque, most translucent, some empty.
template <class P>
TBuffers<P>& Buffers(int shift, uint64_t maxAlpha)
{
    static TBuffers<P> b = [&] {
        TBuffers<P> r;
        r.dst.resize(kPixels);
        r.out.resize(kPixels);
        std::mt19937_64 rng(42);
        const P rgb = P((uint64_t(1) << shift) - 1);
        uint64_t pick = 0;
        for (size_t i = 0; i < kPixels; ++i) {
            if (i % 32 == 0)
                pick = rng() % 16;
            const uint64_t a = pick < 5 ? maxAlpha : pick == 5 ? 0 : 1 + rng() % (maxAlpha - 1);
            r.dst[i] = P((P(rng()) & rgb) | (P(a) << shift));
        }
        return r;
    }();
    return b;
}

template <class P, class Ctx>
void RunSpan(benchmark::State& state, TBuffers<P>& b, const Ctx& ctx, TRowSpanFunc<P, uint8_t> span)
{
    const uint8_t* cov = Coverage().data();
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const size_t row = size_t(y) * kSide;
            std::memcpy(b.out.data() + row, b.dst.data() + row, kSide * sizeof(P));
            span(&ctx, b.out.data() + row, cov + row, kSide);
        }
        benchmark::DoNotOptimize(b.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * sizeof(P)));
}

void DabMax8To64(benchmark::State& state)
{
    TBlendContext64 ctx;
    ctx.op = kOpMax;
    ctx.colour = 0xffff20204040c0c0ull;
    ctx.opacity = 0xffff;
    RunSpan(state, Buffers<uint64_t>(48, 0xffff), ctx, GetSpanFunc8To64(&ctx));
}

void Normal8To32(benchmark::State& state)
{
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.colour = 0xff2040c0u;
    ctx.opacity = 255;
    RunSpan(state, Buffers<uint32_t>(24, 255), ctx, GetSpanFunc8To32(&ctx));
}

template <class P>
void CopyRows(benchmark::State& state, TBuffers<P>& b)
{
    for (auto _ : state) {
        std::memcpy(b.out.data(), b.dst.data(), kPixels * sizeof(P));
        benchmark::DoNotOptimize(b.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * sizeof(P)));
}

void Memcpy64(benchmark::State& state) { CopyRows(state, Buffers<uint64_t>(48, 0xffff)); }
void Memcpy32(benchmark::State& state) { CopyRows(state, Buffers<uint32_t>(24, 255)); }

}  // namespace

BENCHMARK(DabMax8To64)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy64)->Unit(benchmark::kMillisecond);
BENCHMARK(Normal8To32)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy32)->Unit(benchmark::kMillisecond);
