// The warp renderers over a 128 x 128 destination: one quad in modes 0, 1 and 2 and a 5 x 5 mesh at 8
// cells, beside a plain copy of the destination's bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/image/point.h"
#include "core/tile/tiled_image.h"
#include "render/warp_geometry.h"
#include "render/warp_quad.h"

namespace {

using namespace koru;

constexpr int kSide = 128;

void FillSource(CImageTile32& src)
{
    std::mt19937 rng(1);
    src.Resize(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            src.SetPixel(x, y, rng() | 0xff000000u);
}

// The source scaled by 0.75 and turned a little, covering the whole destination.
TQuad CoveringQuad()
{
    TQuad q;
    TransformQuadVertices(TTransformPlacement{64, 64, 0.1, 0.75, 0.75, 0}, 0, 0, 256, 256, q);
    return q;
}

void BM_CopyDestinationBytes(benchmark::State& state)
{
    std::vector<uint32_t> a(kSide * kSide, 0xff336699u), b(kSide * kSide);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_CopyDestinationBytes);

void BM_WarpQuad32To32(benchmark::State& state)
{
    CImageTile32 src, dst;
    FillSource(src);
    dst.Resize(kSide, kSide);
    TWarpParams params;
    params.filter = int(state.range(0));
    const TQuad q = CoveringQuad();
    for (auto _ : state) {
        dst.Clear();
        WarpQuad32To32(params, dst, src, nullptr, q);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_WarpQuad32To32)->Arg(0)->Arg(1)->Arg(2);

// A 5 x 5 mesh with its inner points pushed about, 8 x 8 quads a cell, in mode 1.
void BM_WarpMesh32To32(benchmark::State& state)
{
    CImageTile32 src, dst;
    FillSource(src);
    dst.Resize(kSide, kSide);
    struct TTool {
        std::vector<TPointD> pts = std::vector<TPointD>(25);
        int GetMeshColumns() const { return 5; }
        int GetMeshRows() const { return 5; }
        const TPointD* GetMeshPoint(int c, int r) const { return &pts[size_t(r * 5 + c)]; }
    } tool;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            tool.pts[size_t(r * 5 + c)] =
                TPointD(c * 32.0 + ((c % 4) ? (r % 2 ? 5 : -5) : 0), r * 32.0 + ((r % 4) ? (c % 2 ? 4 : -4) : 0));
    TMeshGrid grid;
    BuildMeshGrid(grid, tool, 256, 256);
    TQuadList quads;
    BuildMeshQuads(8, grid, quads);
    TWarpParams params;
    params.filter = 1;
    for (auto _ : state) {
        dst.Clear();
        WarpMesh32To32(params, dst, src, quads, 1.0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_WarpMesh32To32);

}  // namespace
