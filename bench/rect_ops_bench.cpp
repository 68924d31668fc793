// Whole-image copies and rectangle operations of plain images on 2048 x 2048 images, beside a row-by-row
// memcpy of the same bytes (the bandwidth limit). Bytes per second count the source and the destination
// bytes of each pixel; the fills and the checkerboard count the destination bytes only.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"

using namespace koru;

namespace {

constexpr int kSide = 2048;

template <class TImage>
void SetBytes(benchmark::State& state, int sides)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * sides * int64_t(kSide) * kSide *
                            int64_t(sizeof(typename TImage::Pixel)));
}

template <class TImage>
void BM_MemcpyRows(benchmark::State& state)
{
    TImage src(kSide, kSide), dst(kSide, kSide);
    src.Fill(typename TImage::Pixel(0x7F));
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            std::memcpy(dst.PixelAt(0, y), src.PixelAt(0, y), size_t(kSide) * sizeof(typename TImage::Pixel));
        benchmark::DoNotOptimize(dst.Pixels());
    }
    SetBytes<TImage>(state, 2);
}

template <class TImage>
void BM_Copy(benchmark::State& state)
{
    TImage src(kSide, kSide), dst(kSide, kSide);
    src.Fill(typename TImage::Pixel(0x7F));
    for (auto _ : state) {
        dst.Copy(src);
        benchmark::DoNotOptimize(dst.Pixels());
    }
    SetBytes<TImage>(state, 2);
}

// A move of the whole image by one pixel within itself, through the private row buffer.
void BM_SelfMoveRight32(benchmark::State& state)
{
    CImage32 img(kSide, kSide);
    img.Fill(0xFF102030u);
    for (auto _ : state) {
        img.CopyRectTo(1, 0, img, 0, 0, kSide - 1, kSide);
        benchmark::DoNotOptimize(img.Pixels());
    }
    SetBytes<CImage32>(state, 2);
}

void BM_BlendRect32(benchmark::State& state)
{
    CImage32 img(kSide, kSide);
    img.Fill(0xC0405060u);
    for (auto _ : state) {
        img.BlendRect(0, 0, kSide, kSide, 0xFF102030u, 3);
        benchmark::DoNotOptimize(img.Pixels());
    }
    SetBytes<CImage32>(state, 1);
}

void BM_FillCheckerboard32(benchmark::State& state)
{
    CImage32 img(kSide, kSide);
    for (auto _ : state) {
        img.FillCheckerboard(0xFFFFFFFFu, 0xFFC0C0C0u, int(state.range(0)));
        benchmark::DoNotOptimize(img.Pixels());
    }
    SetBytes<CImage32>(state, 1);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_MemcpyRows, CImage8);
BENCHMARK_TEMPLATE(BM_Copy, CImage8);
BENCHMARK_TEMPLATE(BM_MemcpyRows, CImage16);
BENCHMARK_TEMPLATE(BM_Copy, CImage16);
BENCHMARK_TEMPLATE(BM_MemcpyRows, CImage32);
BENCHMARK_TEMPLATE(BM_Copy, CImage32);
BENCHMARK_TEMPLATE(BM_MemcpyRows, CImage64);
BENCHMARK_TEMPLATE(BM_Copy, CImage64);
BENCHMARK(BM_SelfMoveRight32);
BENCHMARK(BM_BlendRect32);
BENCHMARK(BM_FillCheckerboard32)->Arg(8)->Arg(16);
