// Small pictures: the navigator's flattening, the layer list's previews and the brush preview.
//
// BM_FlattenParallel: FlattenDocumentParallel of a 4,000 x 4,000 document of 50 layers (folders with their own
// buffer, pass-through folders, clipped layers, masks; 640 x 640 patches of noise) into a 300 x 300 image at
// scale 1/16 (pyramid level 4), ms per call, beside the serial FlattenDocument and two references timed in the
// same run: CompositeLayers of one 300 x 128 band at full resolution, and a memcpy of the output's bytes.
//
// BM_LayerPreviews: 100 layer previews (RenderLayerPreview into 48 x 48, every layer twice) of that document, ms
// for the hundred.
//
// BM_PreviewStroke: PreviewStrokeToImage of a pen at 200 x 60 and 400 x 100, ms per preview, and the share of it
// that building the private environment alone (context, document, engine) takes, timed in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_document.h"
#include "brush/base/brush_info.h"
#include "brush/brush_engine.h"
#include "brush/brush_preview.h"
#include "canvas/document_view.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "document/document.h"
#include "document/layer_mask.h"
#include "render/compositor.h"
#include "render/flatten.h"

using namespace koru;

namespace {

constexpr int kCanvas = 4000;
constexpr int kPatch = 640;

using bench::Clock;
using bench::Ms;

// The layered document of bench_document.h with its pyramids, and a view of it.
struct TBenchDoc {
    TDocumentContext context;
    CDocument doc{context};
    CDocumentView view{&doc};
    int firstX = 0, firstY = 0;  // the first patch's corner

    explicit TBenchDoc(int layers) { bench::BuildLayeredDocument(doc, kCanvas, kPatch, layers, true, &firstX, &firstY); }
};

TBenchDoc& SharedDoc()
{
    static TBenchDoc* doc = new TBenchDoc(50);
    return *doc;
}

// Each measured on its own, so that the per-slot buffers keep one size within a benchmark.
void BM_FlattenParallel(benchmark::State& state)
{
    TBenchDoc& d = SharedDoc();
    CImage32 out(300, 300);
    FlattenDocumentParallel(d.view, out, 1.0 / 16, 0xFFFFFFFFu, false);  // warm: buffers sized
    for (auto _ : state)
        FlattenDocumentParallel(d.view, out, 1.0 / 16, 0xFFFFFFFFu, false);
    state.SetItemsProcessed(state.iterations() * 300 * 300);
}
BENCHMARK(BM_FlattenParallel)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_FlattenSerial(benchmark::State& state)
{
    TBenchDoc& d = SharedDoc();
    CImage32 out(300, 300);
    FlattenDocument(d.view, out, 1.0 / 16, 0xFFFFFFFFu, false, -1, 0);
    for (auto _ : state)
        FlattenDocument(d.view, out, 1.0 / 16, 0xFFFFFFFFu, false, -1, 0);
    state.SetItemsProcessed(state.iterations() * 300 * 300);
}
BENCHMARK(BM_FlattenSerial)->Iterations(50)->Unit(benchmark::kMillisecond);

// Reference: the full-resolution compositor over one 300 x 128 band of the same layers, on the first patch.
void BM_CompositeBandReference(benchmark::State& state)
{
    TBenchDoc& d = SharedDoc();
    CImage32 band(300, 128);
    TCompositeOptions options;
    const int bandIndex = d.firstY / 128 + 1;
    CompositeLayers(d.doc, &band, nullptr, options, bandIndex, -d.firstX, -1);
    for (auto _ : state)
        CompositeLayers(d.doc, &band, nullptr, options, bandIndex, -d.firstX, -1);
    state.SetItemsProcessed(state.iterations() * 300 * 128);
}
BENCHMARK(BM_CompositeBandReference)->Iterations(50)->Unit(benchmark::kMillisecond);

// Reference: a copy of the output's bytes.
void BM_MemcpyOutputReference(benchmark::State& state)
{
    CImage32 out(300, 300), copy(300, 300);
    for (auto _ : state) {
        std::memcpy(copy.Data(), out.Data(), size_t(300) * 300 * 4);
        benchmark::DoNotOptimize(copy.Data());
    }
    state.SetBytesProcessed(state.iterations() * 300 * 300 * 4);
}
BENCHMARK(BM_MemcpyOutputReference)->Unit(benchmark::kMillisecond);

void BM_LayerPreviews(benchmark::State& state)
{
    TBenchDoc& d = SharedDoc();
    CImage32 preview(48, 48);
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < 100; ++k)
            d.view.RenderLayerPreview(preview, k % d.doc.GetLayerCount());
        const auto t1 = Clock::now();
        total += Ms(t0, t1);
        state.SetIterationTime(Ms(t0, t1) / 1000.0);
        ++n;
    }
    state.counters["ms_100_previews"] = total / n;
}
BENCHMARK(BM_LayerPreviews)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The private environment of one preview, built and torn down.
void BuildEnvironment(int w, int h)
{
    TDocumentContext context;
    CDocument doc(context);
    doc.InitSingleLayer(w, h, kLayer32bpp);
    CBrush engine;
    engine.SetStrokeTarget32(&doc, &doc.GetLayer(0)->GetTiles32(), &doc.GetBackup32(), nullptr,
                             &doc.GetStrokeBuffers());
    benchmark::DoNotOptimize(&engine);
}

void BM_PreviewStroke(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    CBrushInfo brush;
    brush.SetKindPen();
    brush.SetSimple(12.0, true, false, 0.0);
    CImage32 target(w, h);
    double full = 0, env = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PreviewStrokeToImage(brush, target, 0);
        const auto t1 = Clock::now();
        BuildEnvironment(w, h);
        const auto t2 = Clock::now();
        full += Ms(t0, t1);
        env += Ms(t1, t2);
        state.SetIterationTime(Ms(t0, t1) / 1000.0);
        ++n;
    }
    state.counters["ms_per_preview"] = full / n;
    state.counters["ms_environment"] = env / n;
    state.counters["environment_share"] = env / full;
}
BENCHMARK(BM_PreviewStroke)
    ->Args({200, 60})
    ->Args({400, 100})
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
