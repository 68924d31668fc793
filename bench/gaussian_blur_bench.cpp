// Gaussian blur of a 1,024 x 1,024 32-bit tiled image in place, at radius 4 (separable kernel) and 20
// (three box passes per direction), on every thread and on one, beside a memcpy of the image's bytes.
// Items per second count pixels.
//
// Every pixel is set (hashed colours, alphas 1 to 255), so no line is skipped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/base/gaussian_blur.h"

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

void Fill(CImageTile32& img)
{
    img.Resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            img.SetPixel(x, y, Colour(x, y));
}

// range(0): radius; range(1): 1 on every thread, 0 on one.
void BM_GaussianBlurTile32(benchmark::State& state)
{
    const double radius = double(state.range(0));
    SetMultiThreadEnabled(state.range(1) != 0);
    CImageTile32 img;
    Fill(img);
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

}  // namespace
