// Normal (op 27) blits of a whole 4096 x 4096 32-bit tiled image onto another, every tile of both allocated,
// the source a mix of transparent, translucent and opaque pixels: serially, and on the parallel-for with one
// task per 128-row tile band, each through its own context and row-buffer slot. Pixels per second count the
// source pixels blitted; a memcpy of the same bytes between two flat buffers is the bandwidth reference. The
// empty-source case blits a source without any tile, whose rows op 27 skips. The single-tile cases compare
// with pixman where it is installed.
//
// Target lines at the end, where pixman is installed (--targets runs only what they need):
//   tile_blit_translucent_vs_pixman_over, tile_blit_painted_vs_pixman_over: pixman's OVER time over the
//   one-tile blit's on the tiles, the same source onto the same opaque tile.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef INKTHISTLE_HAVE_PIXMAN
#include <pixman.h>
#endif

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"

#include "bench/bench_targets.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;
constexpr int kBands = kSide / 128;

void FillDense(CImageTile32& img, uint32_t seed)
{
    img.Resize(kSide, kSide);
    uint32_t* row = img.RowBuffer();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y + seed) * 40503u);
            const uint32_t alphas[3] = {0u, 255u, (h >> 24) | 1u};
            row[x] = (alphas[(x + y) % 3] << 24) | (h & 0xFFFFFF);
        }
        img.SetRow(row, 0, y, kSide);
    }
}

struct TBand {
    const CImageTile32* src;
    CImageTile32* dst;
    int band;
};

void BandTask(void* param)
{
    int32_t slot, threadCount, taskId;
    auto* t = static_cast<TBand*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.slot = slot;
    koru::BltRectTile32ToTile32(&ctx, *t->dst, 0, t->band * 128, *t->src, 0, t->band * 128, kSide, 128, nullptr);
}

void BM_BlitNormalSerial(benchmark::State& state)
{
    const bool emptySource = state.range(0) != 0;
    CImageTile32 src, dst;
    if (emptySource)
        src.Resize(kSide, kSide);
    else
        FillDense(src, 1);
    FillDense(dst, 2);
    for (auto _ : state) {
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        benchmark::DoNotOptimize(koru::BltRectTile32ToTile32(&ctx, dst, 0, 0, src, 0, 0, kSide, kSide, nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.SetLabel(emptySource ? "empty source" : "dense");
}
BENCHMARK(BM_BlitNormalSerial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BlitNormalParallel(benchmark::State& state)
{
    const bool saved = IsMultiThreadEnabled();
    SetMultiThreadEnabled(true);
    CImageTile32 src, dst;
    FillDense(src, 1);
    FillDense(dst, 2);
    dst.AllocTilesInRect(0, 0, kSide, kSide);
    std::vector<TBand> bands;
    for (int b = 0; b < kBands; ++b)
        bands.push_back({&src, &dst, b});
    std::vector<void*> list;
    for (TBand& b : bands)
        list.push_back(&b);
    for (auto _ : state) {
        CParallelRunner runner(BandTask);
        runner.Run(list);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.counters["threads"] = GetMaxThreadCount();
    SetMultiThreadEnabled(saved);
}
BENCHMARK(BM_BlitNormalParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(kSide) * kSide, 0xFF112233u), dst(size_t(kSide) * kSide);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// ---- One opaque 128 x 128 tile, one thread, beside pixman's OVER on the same bytes ----
// Sources: translucent (every alpha 1..254) and painted (runs of transparent, opaque and translucent pixels,
// as a brush stroke leaves them). The destination tile stays opaque under OVER, so it is blitted onto again
// and again without being restored. Argument 0: translucent, painted, or the painted source by op 0 (copy),
// where the span is cheapest and the row moves show most. Argument 1: the row-buffer path (GetRow, span,
// SetRow) instead of the span on the tiles' memory.

uint32_t TileSource(int x, int y, bool painted)
{
    const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u + 17u);
    const uint32_t rgb = h & 0xFFFFFFu;
    if (!painted)
        return (1u + (h >> 24) % 254u) << 24 | rgb;
    const int run = ((x + 3 * y) / 11) % 4;
    const uint32_t alpha = run == 0 ? 0u : run == 1 ? 255u : 1u + (h >> 24) % 254u;
    return alpha << 24 | rgb;
}

uint32_t TileDest(int x, int y)
{
    return 0xFF000000u | ((uint32_t(x) * 40503u) ^ (uint32_t(y) * 2654435761u)) >> 8;
}

void BM_TileBlitOpaque(benchmark::State& state)
{
    const bool painted = state.range(0) != 0;
    const bool copy = state.range(0) == 2;
    const bool rows = state.range(1) != 0;
    CImageTile32 src, dst;
    src.Resize(128, 128);
    dst.Resize(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            src.SetPixel(x, y, TileSource(x, y, painted));
            dst.SetPixel(x, y, TileDest(x, y));
        }
    koru::ForceRowBufferBlitsForTest(rows);
    TBlendContext32 ctx = InitBlendParams32(copy ? kOpCopy : kOpNormal);
    for (auto _ : state) {
        benchmark::DoNotOptimize(koru::BltRectTile32ToTile32(&ctx, dst, 0, 0, src, 0, 0, 128, 128, nullptr));
        benchmark::ClobberMemory();
    }
    koru::ForceRowBufferBlitsForTest(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * 128 * 128);
    state.SetLabel(std::string(copy ? "copy" : painted ? "painted" : "translucent") +
                   (rows ? ", row buffers" : ", on the tiles"));
}
BENCHMARK(BM_TileBlitOpaque)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

#ifdef INKTHISTLE_HAVE_PIXMAN
uint32_t Premultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((p >> shift) & 0xffu) * a / 255) << shift;
    return out;
}

// pixman's OVER of premultiplied copies of the same source onto the same opaque tile, in one call.
void BM_TileBlitPixmanOver(benchmark::State& state)
{
    const bool painted = state.range(0) != 0;
    std::vector<uint32_t> src(128 * 128), dst(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            src[size_t(y) * 128 + x] = Premultiply(TileSource(x, y, painted));
            dst[size_t(y) * 128 + x] = TileDest(x, y);
        }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 128, src.data(), 128 * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 128, dst.data(), 128 * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, 128, 128);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(int64_t(state.iterations()) * 128 * 128);
    state.SetLabel(painted ? "painted" : "translucent");
}
BENCHMARK(BM_TileBlitPixmanOver)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

#ifdef INKTHISTLE_HAVE_PIXMAN
int main(int argc, char** argv)
{
    return bench::RunWithTargets(argc, argv,
                                 {{"tile_blit_translucent_vs_pixman_over", ">=", 1.2, "BM_TileBlitPixmanOver/0",
                                   "BM_TileBlitOpaque/0/0"},
                                  {"tile_blit_painted_vs_pixman_over", ">=", 1.2, "BM_TileBlitPixmanOver/1",
                                   "BM_TileBlitOpaque/1/0"}});
}
#endif
