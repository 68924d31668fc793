// The selection commands on a 4,000 x 4,000 canvas, on one core. The magic wand on a region of one colour
// (the whole command: flood, merge into the mask and undo push) beside its flood alone; the selection by
// foreground colour (merged rows) and by a layer's pixels (tile rows) beside a plain pass that reads the
// same rows and writes a full mask row. Items per second count canvas pixels.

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
#include "render/compositor.h"
#include "tools/base/selection.h"

namespace {

constexpr int kSide = 4000;
constexpr int64_t kPixels = int64_t(kSide) * kSide;
constexpr uint32_t kColour = 0xFF0A141Eu;

struct TCanvas {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CDocumentView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};

    // patterned: every tile allocated, the colour's alpha varying by pixel; else one uniform colour.
    explicit TCanvas(bool patterned)
    {
        InstallCompositor();
        doc.Reset(kSide, kSide);
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayer32bpp, kSide, kSide, &doc);
        doc.SetCurrentLayer(0);
        koru::CImageTile32& image = layer->GetTiles32();
        image.FillUniform(kColour);
        if (patterned) {
            std::vector<uint32_t> row(size_t(image.TilesX()) * 128);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x)
                    row[size_t(x)] = (uint32_t((x * 7 + y) & 0xFF) << 24) | (kColour & 0xFFFFFF);
                image.SetRow(row.data(), 0, y, kSide);
            }
        }
        context.paintContext.wandReference = 1;
        context.paintContext.wandAA = false;
        context.paintContext.SetForeColor(kColour);
    }
    void Reset()
    {
        doc.GetCurrentSelection()->Clear();
        undo.Clear();
    }
};

void BM_WandCommand(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TCanvas c(false);
    for (auto _ : state) {
        c.controller.SelectAuto(10, 10, 0, 0, nullptr);
        state.PauseTiming();
        uint8_t v = 0;
        c.doc.GetCurrentSelection()->GetMask().GetPixel(&v, kSide - 1, kSide - 1);
        if (c.undo.GetStepCount() != 1 || v != 255)
            state.SkipWithError("the wand did not select the canvas");
        c.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    SetMultiThreadEnabled(true);
}

void BM_WandFloodAlone(benchmark::State& state)
{
    SetMultiThreadEnabled(false);
    TCanvas c(false);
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

// Times a selection command on one core: each run pushes one undo step and is undone outside the timing.
template <typename Command>
void TimeCommand(benchmark::State& state, bool patterned, Command command)
{
    SetMultiThreadEnabled(false);
    TCanvas c(patterned);
    for (auto _ : state) {
        command(c.controller);
        state.PauseTiming();
        if (c.undo.GetStepCount() != 1)
            state.SkipWithError("no step");
        c.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    SetMultiThreadEnabled(true);
}

void BM_SelectForeColor(benchmark::State& state)
{
    TimeCommand(state, state.range(0) != 0, [](CToolController& t) { t.SelectForeColor(); });
}

void BM_SelectPixels(benchmark::State& state)
{
    const bool arg = state.range(0) != 0;
    TimeCommand(state, true, [arg](CToolController& t) { t.SelectPixels(0, arg, false); });
}

// Reads every row of the layer and writes a full mask row: the floor under either command.
void BM_PlainRowPass(benchmark::State& state)
{
    TCanvas c(true);
    const koru::CImageTile32& image = c.doc.GetLayer(0)->GetTiles32();
    std::vector<uint32_t> row(size_t(image.TilesX()) * 128);
    for (auto _ : state) {
        koru::CImageTile8 region;
        region.Resize(kSide, kSide);
        std::vector<uint8_t> out(size_t(region.TilesX()) * 128);
        for (int y = 0; y < kSide; ++y) {
            const uint32_t* px = image.GetRow(row.data(), 0, y, kSide);
            for (int x = 0; x < kSide; ++x)
                out[size_t(x)] = uint8_t(px[x] >> 24);
            region.SetRow(out.data(), 0, y, kSide);
        }
        benchmark::DoNotOptimize(region.TileCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

}  // namespace

BENCHMARK(BM_PlainRowPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WandFloodAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WandCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectForeColor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
