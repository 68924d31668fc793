// The 16-bit coverage and 64-bit colour spans the stroke merge runs onto 32- and 64-bit rows, vector forms
// beside their scalar spans and, as references in the same run, the 8-bit coverage span onto 32-bit rows
// and memcpy of the destination rows. Four 128 x 128 tiles of a soft dab (full inside half the radius,
// falling to 0 at the rim, 0 outside) onto opaque and onto painted (mixed alpha) destinations, restored
// before every pass outside the timing. Pixels per second count destination pixels; the label names the
// span path (AVX2 or baseline), or "scalar" for the per-pixel spans run directly.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/span/span16.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span_fast.h"
#include "core/span/span_path.h"

namespace {

constexpr int kSide = 128;
constexpr size_t kPixels = size_t(kSide) * kSide * 4;

// The dab as 16-bit coverage, repeated over four tiles.
std::vector<uint16_t> Dab16()
{
    std::vector<uint16_t> c(kPixels, 0);
    const double m = (kSide - 1) / 2.0, radius = kSide / 2.0;
    for (size_t i = 0; i < kPixels; ++i) {
        const int x = int(i % kSide), y = int(i / kSide % kSide);
        const double r = std::hypot(x - m, y - m) / radius;
        if (r >= 1.0)
            continue;
        const double t = r <= 0.5 ? 1.0 : 1.0 - (r - 0.5) / 0.5;
        c[i] = uint16_t(65535.0 * t * t * (3.0 - 2.0 * t) + 0.5);
    }
    return c;
}

std::vector<uint8_t> Dab8()
{
    const std::vector<uint16_t> c16 = Dab16();
    std::vector<uint8_t> c(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        c[i] = uint8_t(c16[i] >> 8);
    return c;
}

// The dab's colour scaled by its coverage, as the 64-bit colour buffers hold it.
std::vector<uint64_t> Dab64()
{
    const std::vector<uint16_t> c16 = Dab16();
    std::vector<uint64_t> p(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        p[i] = c16[i] ? (uint64_t(c16[i]) << 48 | 0x0000c0c0808040a0ull) : 0;
    return p;
}

template <class P>
std::vector<P> Destination(bool opaque)
{
    std::mt19937_64 rng(opaque ? 1 : 2);
    std::vector<P> p(kPixels);
    constexpr int shift = sizeof(P) * 8 - sizeof(P) * 2;
    constexpr uint64_t amax = sizeof(P) == 8 ? 0xffff : 0xff;
    for (size_t i = 0; i < kPixels; ++i) {
        const uint64_t r = rng();
        const uint64_t a = opaque ? amax : (i / 37) % 3 == 0 ? 0 : (i / 37) % 3 == 1 ? amax : 1 + r % (amax - 1);
        p[i] = P((r & ((uint64_t(1) << shift) - 1)) | a << shift);
    }
    return p;
}

template <class D, class S, class Span>
void RunSpan(benchmark::State& state, const TBlendContext<D>& ctx, Span span, const std::vector<S>& src,
             bool scalar)
{
    const std::vector<D> pristine = Destination<D>(state.range(0) != 0);
    std::vector<D> work(pristine);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), pristine.data(), kPixels * sizeof(D));
        state.ResumeTiming();
        span(&ctx, work.data(), src.data(), int(kPixels));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    state.SetLabel(scalar ? "scalar" : SpanPathName());
}

TBlendContext32 Ctx32(int op)
{
    TBlendContext32 ctx = InitBlendParams32(op);
    ctx.colour = 0xff2080c0u;
    ctx.opacity = 128;
    return ctx;
}

TBlendContext64 Ctx64(int op)
{
    TBlendContext64 ctx;
    ctx.op = op;
    ctx.colour = 0xffff2020808080c0ull;
    ctx.opacity = 0x8000;
    return ctx;
}

// range(0): 1 for the opaque destination; range(1): 1 for the scalar span.
void BM_Coverage8To32(benchmark::State& state)
{
    static const std::vector<uint8_t> src = Dab8();
    const TBlendContext32 ctx = Ctx32(kOpNormal);
    RunSpan(state, ctx, GetSpanFunc8To32(&ctx), src, false);
}

void BM_Coverage16To32(benchmark::State& state)
{
    static const std::vector<uint16_t> src = Dab16();
    const TBlendContext32 ctx = Ctx32(kOpNormal);
    const bool scalar = state.range(1) != 0;
    RunSpan(state, ctx, scalar ? &Span16To32Normal : GetSpanFunc16To32(&ctx), src, scalar);
}

void BM_Coverage16Locked32(benchmark::State& state)
{
    static const std::vector<uint16_t> src = Dab16();
    const TBlendContext32 ctx = Ctx32(kOpNormalLocked);
    const bool scalar = state.range(1) != 0;
    RunSpan(state, ctx, scalar ? &Span16To32NormalLocked : GetSpanFunc16To32(&ctx), src, scalar);
}

void BM_Coverage16EraseProp32(benchmark::State& state)
{
    static const std::vector<uint16_t> src = Dab16();
    const TBlendContext32 ctx = Ctx32(kOpEraseProportional);
    const bool scalar = state.range(1) != 0;
    RunSpan(state, ctx, scalar ? &Span16To32EraseProportional : GetSpanFunc16To32(&ctx), src, scalar);
}

void BM_Normal64To32(benchmark::State& state)
{
    static const std::vector<uint64_t> src = Dab64();
    const TBlendContext32 ctx = Ctx32(kOpNormal);
    const bool scalar = state.range(1) != 0;
    RunSpan(state, ctx, scalar ? &Span64To32Normal : GetSpanFunc64To32(&ctx), src, scalar);
}

void BM_Coverage16EraseProp64(benchmark::State& state)
{
    static const std::vector<uint16_t> src = Dab16();
    const TBlendContext64 ctx = Ctx64(kOpEraseProportional);
    const bool scalar = state.range(1) != 0;
    RunSpan(state, ctx, scalar ? &Span16To64EraseProportional : GetSpanFunc16To64(&ctx), src, scalar);
}

void BM_Coverage16To64(benchmark::State& state)
{
    static const std::vector<uint16_t> src = Dab16();
    const TBlendContext64 ctx = Ctx64(kOpNormal);
    const bool scalar = state.range(1) != 0;
    RunSpan(state, ctx, scalar ? &Span16To64Normal : GetSpanFunc16To64(&ctx), src, scalar);
}

template <class P>
void BM_Memcpy(benchmark::State& state)
{
    const std::vector<P> src = Destination<P>(true);
    std::vector<P> dst(kPixels);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPixels * sizeof(P));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"opaque", "scalar"});
    for (int opaque : {1, 0})
        for (int scalar : {0, 1})
            b->Args({opaque, scalar});
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Memcpy, uint32_t);
BENCHMARK_TEMPLATE(BM_Memcpy, uint64_t);
BENCHMARK(BM_Coverage8To32)->ArgNames({"opaque", "scalar"})->Args({1, 0})->Args({0, 0});
BENCHMARK(BM_Coverage16To32)->Apply(Args);
BENCHMARK(BM_Coverage16Locked32)->Apply(Args);
BENCHMARK(BM_Coverage16EraseProp32)->Apply(Args);
BENCHMARK(BM_Normal64To32)->Apply(Args);
BENCHMARK(BM_Coverage16To64)->Apply(Args);
BENCHMARK(BM_Coverage16EraseProp64)->Apply(Args);
