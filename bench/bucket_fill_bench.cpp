// The bucket fill of a 4,000 x 4,000 region of one colour on a 32-bit layer, on one core: the whole
// command (flood, region fill and undo push) through CToolController::BucketFill, beside the flood alone
// (ScanlineFlood of the same layer) and a plain pass that reads the layer's rows and writes the same mask
// rows (the least work of any flood) in the same run. Items per second count canvas pixels.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/document_view.h"
#include "canvas/tool_controller.h"
#include "core/tile/tiled_flood.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"

namespace {

constexpr int kSide = 4000;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

struct TCanvas {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CDocumentView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};

    TCanvas()
    {
        doc.Reset(kSide, kSide);
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayer32bpp, kSide, kSide, &doc);
        doc.SetCurrentLayer(0);
        layer->GetTiles32().FillUniform(0xFFFFFFFFu);
        context.paintContext.SetBucketReference(1);
        context.paintContext.SetBucketAntialias(false);
    }
};

void BM_BucketFillCommand(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TCanvas c;
    koru::CImageTile8 drag;
    drag.Resize(kSide, kSide);
    uint32_t colour = 0xFFFF0000u;
    for (auto _ : state) {
        c.controller.BucketFill(10, 10, colour, drag);
        colour ^= 0x00FFFF00u;  // the next fill finds the whole canvas again
        state.PauseTiming();
        uint32_t v = 0;
        c.doc.GetLayer(0)->GetTiles32().GetPixel(&v, kSide - 1, kSide - 1);
        if (c.undo.GetStepCount() != 1 || v != (colour ^ 0x00FFFF00u))
            state.SkipWithError("the fill did not fill the canvas");
        drag.Clear();
        c.undo.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    SetMultiThreadEnabled(true);
}

void BM_FloodAlone(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TCanvas c;
    const koru::CImageTile32& image = c.doc.GetLayer(0)->GetTiles32();
    for (auto _ : state) {
        koru::CImageTile8 region;
        region.Resize(kSide, kSide);
        koru::TFloodResult result;
        if (!image.ScanlineFlood(region, 10, 10, 255, 1, nullptr, &result))
            state.SkipWithError("flood failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    SetMultiThreadEnabled(true);
}

// Reads every row of the layer and writes a full mask row: the floor under any flood.
void BM_PlainRowPass(benchmark::State& state)
{
    TCanvas c;
    const koru::CImageTile32& image = c.doc.GetLayer(0)->GetTiles32();
    std::vector<uint32_t> row(size_t(image.TilesX()) * 128);
    for (auto _ : state) {
        koru::CImageTile8 region;
        region.Resize(kSide, kSide);
        std::vector<uint8_t> out(size_t(region.TilesX()) * 128);
        for (int y = 0; y < kSide; ++y) {
            const uint32_t* px = image.GetRow(row.data(), 0, y, kSide);
            for (int x = 0; x < kSide; ++x)
                out[size_t(x)] = px[x] == px[0] ? 255 : 0;
            region.SetRow(out.data(), 0, y, kSide);
        }
        benchmark::DoNotOptimize(region.TileCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

}  // namespace

BENCHMARK(BM_PlainRowPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloodAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BucketFillCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
