// The filter preview's capture: CFilterPreview::Capture of 10 32-bit layers at zoom 0.3 (pyramid level 1)
// through a 1920 x 1080 view centred on a 4,000 x 4,000 and an 8,000 x 8,000 document, ms per capture.
// The layers' level-1 tiles under the captured rectangle hold a pattern; nothing else is allocated.
//
// Counters: ms per capture, the captured level pixels (all layers), ns per captured pixel, and, timed in
// the same run, a memcpy of the captured bytes (the floor of any copy). The view shows more of the larger
// document (the smaller one is cut by its canvas), so the cost is compared per captured pixel.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_document.h"
#include "canvas/document_view.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/filter_preview.h"

namespace {

constexpr int kLayers = 10;
constexpr int kMargin = 32;

struct TPreviewBenchDoc {
    TDocumentContext context;
    CDocument doc{context};
    CDocumentView view{&doc};
    int64_t capturedPixels = 0;

    explicit TPreviewBenchDoc(int side)
    {
        bench::ResetEmpty(doc, side, side);
        for (int i = 0; i < kLayers; ++i) {
            int index = -1;
            CLayer* layer = doc.GetLayers().AppendNewLayer(index);
            layer->Create(kLayer32bpp, side, side, &doc);
            layer->SetId(i + 1);
        }
        doc.SetCurrentLayer(0);
        view.SetViewportSize(1920, 1080);
        view.GetTransform().SetZoom(0.3);
        view.CenterCanvas();
        // The level-1 rectangle the capture takes, grown by the margin, filled on every layer.
        CFilterPreview& preview = view.GetFilterPreview();
        TRect r;
        preview.GetLevelRect(r, doc.GetLayer(0), CFilterPreview::kOffsetLayer);
        r.Inflate(kMargin, kMargin);
        for (int i = 0; i < kLayers; ++i) {
            koru::CImageTile32& level = *doc.GetLayer(i)->GetPyramid32().GetLevel(1);
            const TRect cut = TRect::Intersected(r, TRect(0, 0, level.Width(), level.Height()));
            if (i == 0)
                capturedPixels = int64_t(cut.w) * cut.h * kLayers;
            for (int row = cut.y >> 7; row <= (cut.y + cut.h - 1) >> 7; ++row)
                for (int col = cut.x >> 7; col <= (cut.x + cut.w - 1) >> 7; ++col)
                    if (koru::CImage32* tile = level.TileAllocChecked(col, row))
                        for (int p = 0; p < 128 * 128; ++p)
                            tile->Data()[p] = 0xFF000000u | bench::Hash(uint32_t(p + col * 7 + row * 13 + i));
        }
    }
};

void BM_Capture(benchmark::State& state)
{
    auto d = std::make_unique<TPreviewBenchDoc>(int(state.range(0)));
    std::vector<int> all;
    for (int i = 0; i < kLayers; ++i)
        all.push_back(i);
    CFilterPreview& preview = d->view.GetFilterPreview();
    double captureMs = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto a = bench::Clock::now();
        preview.Capture(all, kMargin);
        const auto b = bench::Clock::now();
        captureMs += bench::Ms(a, b);
        ++runs;
        state.PauseTiming();
        preview.Clear();
        state.ResumeTiming();
    }
    // The reference: the captured bytes copied once.
    const size_t bytes = size_t(d->capturedPixels) * 4;
    std::vector<uint32_t> src(bytes / 4, 0xFF123456u), dst(bytes / 4);
    const auto a = bench::Clock::now();
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    const double memcpyMs = bench::Ms(a, bench::Clock::now());
    const double ms = captureMs / double(runs ? runs : 1);
    state.counters["ms"] = ms;
    state.counters["Mpx"] = double(d->capturedPixels) / 1e6;
    state.counters["ns_per_px"] = ms * 1e6 / double(d->capturedPixels);
    state.counters["memcpy_ms"] = memcpyMs;
    state.SetItemsProcessed(state.iterations() * d->capturedPixels);
}

BENCHMARK(BM_Capture)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
