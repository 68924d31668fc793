// The table frame of the colour filters on 4,096 x 4,096 layers: Levels32 and ToneCurve64 on a dense
// layer (every tile allocated) and on a sparse one (one tile in sixteen holds content, the rest uniform 0),
// and Levels32 through an aligned selection whose mask tiles are allocated (coverage 255 and 192).
//
// Each benchmark times its reference in the same run before its loop (the best of three) and reports the
// ratio as a counter: x_memcpy = seconds per run / seconds of a memcpy of the layer's bytes (dense; goal
// <= 6), x_dense = sparse / dense (goal <= 0.15), x_unmasked = masked / unmasked (goal <= 2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/tile/tiled_image.h"
#include "filters/tone.h"

using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

constexpr int kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

uint32_t TableBenchHash(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// Dense: every tile; sparse: the tiles whose column and row are both multiples of 4.
template <class TTiled>
void TableBenchFill(TTiled& image, bool sparse)
{
    image.Resize(kSide, kSide);
    for (int row = 0; row < image.TilesY(); ++row)
        for (int col = 0; col < image.TilesX(); ++col) {
            if (sparse && (col % 4 || row % 4))
                continue;
            auto* tile = image.TileAllocChecked(col, row);
            auto* px = tile->Data();
            for (int i = 0; i < 128 * 128; ++i) {
                const uint64_t h = TableBenchHash(col * 128 + i % 128, row * 128 + i / 128);
                if constexpr (sizeof(*px) == 4)
                    px[i] = uint32_t(h) | 0xFF000000u;
                else
                    px[i] = (h * 0x100000001ull) | 0xFFFF000000000000ull;
            }
        }
}

double TableBenchSeconds(const std::function<void()>& run, int times = 3)
{
    double best = 1e30;
    for (int i = 0; i < times; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

double TableBenchMemcpy(size_t bytes)
{
    std::vector<uint8_t> src(bytes, 0x5A), dst(bytes, 0);
    return TableBenchSeconds([&] {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::ClobberMemory();
    });
}

TFilterArea TableBenchArea()
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    return area;
}

// Runs one iteration per benchmark loop and reports the ratio to the reference.
void TableBenchLoop(benchmark::State& state, const std::function<void()>& run, double reference, const char* name)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    state.counters[name] = total / double(state.iterations()) / reference;
    state.SetItemsProcessed(state.iterations() * kPixels);
}

TLevelParams TableBenchLevels()
{
    TLevelParams p;
    p.inputLow = 0.1;
    p.gamma = 1.4;
    return p;
}

// range(0): 0 dense, 1 sparse.
void BM_Levels32(benchmark::State& state)
{
    const TLevelParams p = TableBenchLevels();
    const TFilterArea area = TableBenchArea();
    CImageTile32 image;
    TableBenchFill(image, state.range(0) != 0);
    const auto run = [&] { Levels32(area, image, p, p, p); };
    if (state.range(0) == 0) {
        TableBenchLoop(state, run, TableBenchMemcpy(size_t(kPixels) * 4), "x_memcpy");
        return;
    }
    CImageTile32 dense;
    TableBenchFill(dense, false);
    const double reference = TableBenchSeconds([&] { Levels32(area, dense, p, p, p); });
    TableBenchLoop(state, run, reference, "x_dense");
}
BENCHMARK(BM_Levels32)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): the mask's coverage.
void BM_Levels32MaskedAligned(benchmark::State& state)
{
    const TLevelParams p = TableBenchLevels();
    CImageTile32 image;
    TableBenchFill(image, false);
    CImageTile8 mask;
    mask.Resize(kSide, kSide);
    for (int row = 0; row < mask.TilesY(); ++row)
        for (int col = 0; col < mask.TilesX(); ++col)
            mask.TileAllocChecked(col, row)->Fill(uint8_t(state.range(0)));
    TFilterArea masked;
    masked.Init();
    masked.Setup(TSize{kSide, kSide}, 0, 0, mask, nullptr);
    const TFilterArea whole = TableBenchArea();
    const double reference = TableBenchSeconds([&] { Levels32(whole, image, p, p, p); });
    TableBenchLoop(state, [&] { Levels32(masked, image, p, p, p); }, reference, "x_unmasked");
}
BENCHMARK(BM_Levels32MaskedAligned)->Arg(255)->Arg(192)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ToneCurve64(benchmark::State& state)
{
    std::vector<double> curve(65536);
    for (int i = 0; i < 65536; ++i)
        curve[size_t(i)] = 65535.0 - i * 0.9;
    const TFilterArea area = TableBenchArea();
    CImageTile64 image;
    TableBenchFill(image, state.range(0) != 0);
    const auto run = [&] { ToneCurve64(area, image, curve.data(), curve.data(), curve.data()); };
    if (state.range(0) == 0) {
        TableBenchLoop(state, run, TableBenchMemcpy(size_t(kPixels) * 8), "x_memcpy");
        return;
    }
    CImageTile64 dense;
    TableBenchFill(dense, false);
    const double reference =
        TableBenchSeconds([&] { ToneCurve64(area, dense, curve.data(), curve.data(), curve.data()); });
    TableBenchLoop(state, run, reference, "x_dense");
}
BENCHMARK(BM_ToneCurve64)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

