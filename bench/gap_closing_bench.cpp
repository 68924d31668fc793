// The gap-closing flood with width 15 on 4,000 x 4,000 line art, stage by stage as FloodWithGapClosing
// runs them, and the whole of it.
//
// The line art: a grid of 250-pixel cells drawn with 3-pixel lines, each side of a cell broken by a gap of
// 0, 2, 8, 20 or 35 pixels; the seed lies in a cell near the middle. Stages: the barrier from a 32-bit
// layer image (BuildBarrier), the walls grown by 15 and shrunk by 14, the area reachable inside them, the
// gate (OR and shrink by 1), the bank and the two-phase flood.
//
// Reference in the same run: a plain pass over the same tiles that reads every tile of the barrier and
// writes a mask tile from it (255 minus each pixel), the least work of one stage over the image. Items per
// second count image pixels over wall time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_flood.h"
#include "core/tile/tiled_image.h"
#include "tools/gap_closing.h"

using namespace koru;

namespace {

constexpr int kSide = 4000;
constexpr int kCell = 250;
constexpr int kGap = 15;
constexpr int64_t kPixels = int64_t(kSide) * kSide;
constexpr int kSeedX = 8 * kCell + kCell / 2, kSeedY = 8 * kCell + kCell / 2;

const CImageTile32& LineArt()
{
    static CImageTile32 img;
    if (img.Width() == 0) {
        img.Resize(kSide, kSide);
        std::mt19937 rng(5);
        const int gaps[] = {0, 2, 8, 20, 35};
        for (int k = 0; k <= kSide / kCell; ++k) {
            const int c = std::min(k * kCell, kSide - 3);
            for (int s = 0; s < kSide / kCell; ++s) {
                const int a = s * kCell;
                for (int horizontal = 0; horizontal < 2; ++horizontal) {
                    const int gap = gaps[rng() % 5], at = a + 40 + int(rng() % 150);
                    for (int i = a; i < a + kCell; ++i) {
                        if (i >= at && i < at + gap)
                            continue;
                        for (int t = 0; t < 3; ++t)
                            horizontal ? img.SetPixel(i, c + t, 0xFF000000u) : img.SetPixel(c + t, i, 0xFF000000u);
                    }
                }
            }
        }
    }
    return img;
}

const CImageTile8& Barrier()
{
    static CImageTile8 b;
    if (b.Width() == 0) {
        b.Resize(kSide, kSide);
        LineArt().BuildBarrier(b, kSeedX, kSeedY, 1);
        b.Optimize();
    }
    return b;
}

// The walls after the extend (stage 43) and after the shrink (stage 44).
const CImageTile8& Extended()
{
    static CImageTile8 p;
    if (p.Width() == 0) {
        p.CopyFrom(Barrier());
        p.ExtendSquare(kGap, nullptr);
        p.Optimize();
    }
    return p;
}
const CImageTile8& Closed()
{
    static CImageTile8 p;
    if (p.Width() == 0) {
        p.CopyFrom(Extended());
        p.ShrinkSquareKeepEdge(kGap - 1, nullptr);
    }
    return p;
}
const CImageTile8& Reachable()
{
    static CImageTile8 q;
    if (q.Width() == 0) {
        q.Resize(kSide, kSide);
        TRowCache8 cache(&Closed());
        FloodRowCache8(cache, q, kSeedX, kSeedY, 255, 1, nullptr, nullptr);
    }
    return q;
}
void MakeGateAndBank(CImageTile8& gate, CImageTile8& bank)
{
    PrepareGapClosing(kSeedX, kSeedY, Barrier(), gate, bank, kGap);
}

void Finish(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Reference_PlainTilePass(benchmark::State& state)
{
    const CImageTile8& src = Barrier();
    CImageTile8 dst;
    dst.Resize(kSide, kSide);
    for (auto _ : state) {
        for (int row = 0; row < src.TilesY(); ++row)
            for (int col = 0; col < src.TilesX(); ++col) {
                CImage8* out = dst.TileAllocChecked(col, row);
                const CImage8* in = src.GetTile(col, row);
                uint8_t* o = out->Data();
                if (in) {
                    const uint8_t* p = in->Data();
                    for (int i = 0; i < 128 * 128; ++i)
                        o[i] = uint8_t(255 - p[i]);
                } else {
                    const uint8_t v = uint8_t(255 - src.UniformValue(col, row));
                    for (int i = 0; i < 128 * 128; ++i)
                        o[i] = v;
                }
            }
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_Stage42_Barrier32(benchmark::State& state)
{
    const CImageTile32& art = LineArt();
    CImageTile8 b;
    b.Resize(kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        b.Clear();
        state.ResumeTiming();
        art.BuildBarrier(b, kSeedX, kSeedY, 1);
    }
    Finish(state);
}

void BM_Stage43_Extend(benchmark::State& state)
{
    CImageTile8 p;
    for (auto _ : state) {
        state.PauseTiming();
        p.CopyFrom(Barrier());
        state.ResumeTiming();
        p.Optimize();
        p.ExtendSquare(kGap, nullptr);
    }
    Finish(state);
}

void BM_Stage44_Shrink(benchmark::State& state)
{
    CImageTile8 p;
    for (auto _ : state) {
        state.PauseTiming();
        p.CopyFrom(Extended());
        state.ResumeTiming();
        p.ShrinkSquareKeepEdge(kGap - 1, nullptr);
    }
    Finish(state);
}

void BM_Stage45_Reach(benchmark::State& state)
{
    CImageTile8 q;
    q.Resize(kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        q.Clear();
        state.ResumeTiming();
        TRowCache8 cache(&Closed());
        FloodRowCache8(cache, q, kSeedX, kSeedY, 255, 1, nullptr, nullptr);
        cache.FreeRows();
    }
    Finish(state);
}

void BM_Stage46_Gate(benchmark::State& state)
{
    CImageTile8 p;
    const TBlendContext8 orCtx = InitBlendParams8(kOpOr);
    for (auto _ : state) {
        state.PauseTiming();
        p.CopyFrom(Closed());
        state.ResumeTiming();
        p.BltRectNoMask(&orCtx, 0, 0, Reachable(), 0, 0, kSide, kSide);
        p.Optimize();
        p.ShrinkSquareKeepEdge(1, nullptr);
    }
    Finish(state);
}

void BM_Stage48_Bank(benchmark::State& state)
{
    CImageTile8 q, w;
    for (auto _ : state) {
        state.PauseTiming();
        q.CopyFrom(Reachable());
        state.ResumeTiming();
        BuildGapBank(Barrier(), q, w, 2);
    }
    Finish(state);
}

void BM_Stage47_GapFlood(benchmark::State& state)
{
    CImageTile8 gate, bank, region;
    MakeGateAndBank(gate, bank);
    region.Resize(kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        region.Clear();
        state.ResumeTiming();
        Barrier().GapFloodFill(region, bank, gate, kSeedX, kSeedY, 255, nullptr);
    }
    Finish(state);
}

void BM_FloodWithGapClosing(benchmark::State& state)
{
    CImageTile8 b, region;
    region.Resize(kSide, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        b.CopyFrom(Barrier());
        region.Clear();
        state.ResumeTiming();
        if (!FloodWithGapClosing(kSeedX, kSeedY, nullptr, b, region, kGap))
            state.SkipWithError("flood failed");
    }
    Finish(state);
}

BENCHMARK(BM_Reference_PlainTilePass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage42_Barrier32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage43_Extend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage44_Shrink)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage45_Reach)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage46_Gate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage48_Bank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stage47_GapFlood)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloodWithGapClosing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
