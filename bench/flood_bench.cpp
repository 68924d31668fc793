// The scanline flood of a 32-bit 4,000 x 4,000 reference into an 8-bit mask, on one core.
//
// Uniform: the whole image one colour in allocated tiles; the reference is a plain pass over the same
// work without the flood's bookkeeping: for every row it reads the row and the rows above and below
// (GetRow through three row buffers), tests every pixel of the three against the seed with the colour
// test, and writes the mask row (SetRow). Maze: a perfect maze of one-pixel corridors and walls (one
// passage north or east from each cell), flooded from a corridor. Checkerboard: one-pixel squares of two
// colours that the tolerance joins, so half the pixels take the full colour test. Items per second are
// the pixels filled; list_peak_bytes is the most the work list held at once.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/image/colour_difference.h"
#include "core/tile/tiled_flood.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

constexpr int kSide = 4000;
constexpr uint32_t kColour = 0xFF336699u;

const CImageTile32& Uniform()
{
    static CImageTile32 img;
    if (img.Width() == 0) {
        img.Resize(kSide, kSide);
        img.FillUniform(kColour);
        img.AllocTilesInRect(0, 0, kSide, kSide);  // tiles filled with their uniform value
    }
    return img;
}

const CImageTile32& Maze()
{
    static CImageTile32 img;
    if (img.Width() == 0) {
        // Cells at odd coordinates; every wall pixel dark, every corridor pixel light.
        img.Resize(kSide, kSide);
        img.FillUniform(0xFF000000u);
        img.AllocTilesInRect(0, 0, kSide, kSide);
        std::mt19937 rng(1);
        const int cells = (kSide - 1) / 2;
        for (int cy = 0; cy < cells; ++cy)
            for (int cx = 0; cx < cells; ++cx) {
                const int x = 2 * cx + 1, y = 2 * cy + 1;
                img.SetPixel(x, y, 0xFFFFFFFFu);
                const bool north = cy > 0 && (cx == cells - 1 || rng() % 2);
                if (north)
                    img.SetPixel(x, y - 1, 0xFFFFFFFFu);
                else if (cx < cells - 1)
                    img.SetPixel(x + 1, y, 0xFFFFFFFFu);
            }
    }
    return img;
}

const CImageTile32& Checkerboard()
{
    static CImageTile32 img;
    if (img.Width() == 0) {
        img.Resize(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                img.SetPixel(x, y, (x + y) & 1 ? 0xFF000000u : 0xFF020202u);
    }
    return img;
}

void RunFlood(benchmark::State& state, const CImageTile32& ref, int seedX, int seedY, int tolerance)
{
    CImageTile8 out;
    out.Resize(kSide, kSide);
    int64_t filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        out.Clear();
        state.ResumeTiming();
        TFloodResult r;
        if (!ref.ScanlineFlood(out, seedX, seedY, 255, tolerance, nullptr, &r))
            state.SkipWithError("flood failed");
        filled += r.count;
    }
    state.SetItemsProcessed(filled);
    state.counters["list_peak_bytes"] = double(GetLastFloodListPeakBytes());
}

void BM_FloodUniform(benchmark::State& state)
{
    RunFlood(state, Uniform(), kSide / 2, kSide / 2, 10);
}
BENCHMARK(BM_FloodUniform)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The reference pass: three rows read, three tests per pixel, one mask row written.
void BM_PlainPassUniform(benchmark::State& state)
{
    const CImageTile32& ref = Uniform();
    CImageTile8 out;
    out.Resize(kSide, kSide);
    std::vector<uint32_t> rows[3];
    for (auto& r : rows)
        r.resize(size_t(ref.TilesX()) * 128);
    std::vector<uint8_t> mask(size_t(out.TilesX()) * 128);
    for (auto _ : state) {
        state.PauseTiming();
        out.Clear();
        state.ResumeTiming();
        for (int y = 0; y < kSide; ++y) {
            const uint32_t* up = y > 0 ? ref.GetRow(rows[0].data(), 0, y - 1, kSide) : nullptr;
            const uint32_t* cur = ref.GetRow(rows[1].data(), 0, y, kSide);
            const uint32_t* down = y + 1 < kSide ? ref.GetRow(rows[2].data(), 0, y + 1, kSide) : nullptr;
            unsigned any = 0;
            for (int x = 0; x < kSide; ++x) {
                const bool same = !IsColorDifferent(cur[x], kColour, 10);
                any += (up && !IsColorDifferent(up[x], kColour, 10)) + (down && !IsColorDifferent(down[x], kColour, 10));
                mask[size_t(x)] = same ? 255 : 0;
            }
            benchmark::DoNotOptimize(any);
            out.SetRow(mask.data(), 0, y, kSide);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_PlainPassUniform)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FloodMaze(benchmark::State& state)
{
    RunFlood(state, Maze(), 1, 1, 1);
}
BENCHMARK(BM_FloodMaze)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FloodCheckerboard(benchmark::State& state)
{
    RunFlood(state, Checkerboard(), 0, 0, 10);
}
BENCHMARK(BM_FloodCheckerboard)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
