// The region fill of a 32-bit layer (FillRegion32: undo push, selection cut, paint, compaction) through a
// 4,096 x 4,096 coverage whose left half is uniform full tiles and right half detailed values, under a soft
// selection over the whole canvas; beside PaintMasked32 alone of the same coverage onto the same layer and
// a memcpy of the bytes the fill touches (the layer's 32-bit pixels under the changed rectangle), in the
// same run, on one core. Bytes per second count those touched bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_document.h"
#include "bench_targets.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"
#include "tools/region_fill.h"

namespace {

constexpr int kFillSide = 4096;
constexpr int64_t kTouchedBytes = int64_t(kFillSide) * kFillSide * 4;

struct TFillBench {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    koru::CImageTile8 coverage;  // the original, copied before each fill

    TFillBench()
    {
        bench::ResetEmpty(doc, kFillSide, kFillSide);
        bench::AppendLayer(doc, kLayer32bpp, kFillSide, kFillSide);
        doc.SetCurrentLayer(0);
        coverage.Resize(kFillSide, kFillSide);
        const int tiles = kFillSide / 128;
        for (int row = 0; row < tiles; ++row)
            for (int col = 0; col < tiles / 2; ++col)
                coverage.SetTileValue(col, row, 255);
        std::vector<uint8_t> values(kFillSide);
        koru::CImageTile8& selection = doc.GetCurrentSelection()->GetMask();
        for (int y = 0; y < kFillSide; ++y) {
            for (int x = kFillSide / 2; x < kFillSide; ++x)
                values[size_t(x)] = uint8_t(bench::Hash(uint32_t(x * 7919 + y * 104729)));
            coverage.SetRow(values.data(), kFillSide / 2, y, kFillSide / 2);
            for (int x = 0; x < kFillSide; ++x)
                values[size_t(x)] = uint8_t(128 + ((x + y) & 127));  // soft everywhere
            selection.SetRow(values.data(), 0, y, kFillSide);
        }
    }
    koru::CImageTile32& Layer() { return doc.GetLayer(0)->GetTiles32(); }
    void ResetLayer()
    {
        Layer().Clear();
        Layer().FillUniform(0xFFFFFFFFu);
        undo.Clear();
    }
};

TFillBench& Bench()
{
    static TFillBench bench;
    return bench;
}

void BM_FillRegion32(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TFillBench& b = Bench();
    koru::CImageTile8 coverage;
    for (auto _ : state) {
        state.PauseTiming();
        b.ResetLayer();
        coverage.CopyFrom(b.coverage);
        state.ResumeTiming();
        const TRect changed = FillRegion32(0xFF2040C0u, coverage, b.doc, b.undo, "Fill (Bench)");
        if (changed != TRect(0, 0, kFillSide, kFillSide))
            state.SkipWithError("the fill did not cover the canvas");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTouchedBytes);
}

void BM_PaintMasked32(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TFillBench& b = Bench();
    koru::CImageTile8 coverage;
    coverage.CopyFrom(b.coverage);
    for (auto _ : state) {
        state.PauseTiming();
        b.ResetLayer();
        state.ResumeTiming();
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        ctx.colour = 0xFF2040C0u;
        koru::PaintMasked32(&ctx, b.Layer(), 0, 0, coverage, 0, 0, kFillSide, kFillSide);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTouchedBytes);
}

void BM_MemcpyTouched(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kTouchedBytes), 1), to(size_t(kTouchedBytes), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(kTouchedBytes));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTouchedBytes);
}

}  // namespace

BENCHMARK(BM_FillRegion32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintMasked32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyTouched)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunWithTargets(argc, argv,
                                 {{"fill_region32_vs_paint_masked32", "<=", 3, "BM_FillRegion32/real_time",
                                   "BM_PaintMasked32/real_time"},
                                  {"fill_region32_vs_memcpy", "<=", 20, "BM_FillRegion32/real_time",
                                   "BM_MemcpyTouched/real_time"}});
}
