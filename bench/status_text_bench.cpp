// The pointer-move cost of the pixel information text with a large eyedropper radius, beside a plain loop
// summing the same pixels of a flat image.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "canvas/status_text.h"
#include "core/tile/tiled_average.h"
#include "document/layer.h"

namespace {

constexpr int kSize = 1024;
constexpr int kRadius = 100;  // a 201 x 201 square

void FillLayer(CLayer& layer)
{
    koru::CImageTile32& tiles = layer.GetTiles32();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            tiles.SetPixel(x, y, 0x80000000u | (uint32_t(x * 2654435761u >> 8) & 0xFFFFFFu));
}

void BM_PixelInfoText32(benchmark::State& state)
{
    CLayer layer;
    layer.Create(kLayer32bpp, kSize, kSize, nullptr);
    FillLayer(layer);
    TStatusInputs in;
    in.layer = &layer;
    in.spoitRadius = kRadius;
    int i = 0;
    for (auto _ : state) {
        in.pointerCanvas = TPointD(400 + (i & 63), 500);
        benchmark::DoNotOptimize(PixelInfoText(in));
        ++i;
    }
}
BENCHMARK(BM_PixelInfoText32)->Unit(benchmark::kMicrosecond);

// Reference: the same 201 x 201 alpha-weighted sums over a plain row-major buffer.
void BM_PlainLoop32(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pixels[size_t(y) * kSize + x] = 0x80000000u | (uint32_t(x * 2654435761u >> 8) & 0xFFFFFFu);
    int i = 0;
    for (auto _ : state) {
        const int cx = 400 + (i & 63), cy = 500;
        uint64_t a = 0, r = 0, g = 0, b = 0;
        for (int y = cy - kRadius; y <= cy + kRadius; ++y) {
            const uint32_t* row = &pixels[size_t(y) * kSize];
            for (int x = cx - kRadius; x <= cx + kRadius; ++x) {
                const uint32_t p = row[x], al = p >> 24;
                a += al;
                r += ((p >> 16) & 0xFF) * al;
                g += ((p >> 8) & 0xFF) * al;
                b += (p & 0xFF) * al;
            }
        }
        benchmark::DoNotOptimize(a + r + g + b);
        ++i;
    }
}
BENCHMARK(BM_PlainLoop32)->Unit(benchmark::kMicrosecond);

}  // namespace
