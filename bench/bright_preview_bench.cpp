// The brightness/contrast preview of the filter dialog: CCanvasController::PreviewBrightContrast (the
// capture of the current 32-bit layer at the zoom's level through a 1920 x 1080 view, the engine on the
// copy, the view refreshed), ms per preview.
//
// BM_BrightPreviewVsEngine/<side>/<zoom x 100>: the preview on a side x side document of noise, and, timed
// in the same run, BrightnessContrast32 alone on a standalone tiled image of the captured rectangle's size;
// counter "ratio" = preview / engine (target at most 1.5), and "capture_ms", the capture alone.
// BM_BrightPreviewBySize/<side>: the preview at zoom 1 on 2,000 and 8,000 pixel documents with the same view;
// their ms compared (target: the larger at most 1.3 times the smaller), since the cost follows the screen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_document.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "core/tile/filter_area.h"
#include "document/document.h"
#include "filters/base/filter_preview.h"
#include "filters/tone.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080;

struct TBrightBench {
    CAppCore core;
    std::unique_ptr<CCanvasController> controller = CCanvasController::Create(&core);

    TBrightBench(int side, double zoom)
    {
        CDocument& doc = *controller->GetDocument();
        bench::ResetEmpty(doc, side, side);
        CLayer* layer = bench::AppendLayer(doc, kLayer32bpp, side, side);
        bench::FillNoise(layer->GetTiles32(), 0, 0, side, 7);
        layer->UpdatePyramidsRect(0, 0, side, side);
        doc.SetCurrentLayer(0);
        CCanvasView* view = controller->GetView();
        view->SetViewportSize(kViewW, kViewH);
        view->GetTransform().SetZoom(zoom);
        view->CenterCanvas();
        controller->StartFilterTool(nullptr);
    }
    // The size of the preview's copy rectangle (the captured part of the level).
    TRect CapturedRect()
    {
        CFilterPreview& preview = controller->GetView()->GetFilterPreview();
        CDocument& doc = *controller->GetDocument();
        TRect r;
        preview.GetLevelRect(r, doc.GetLayer(0), CFilterPreview::kOffsetLayer);
        r.Inflate(CCanvasController::kFilterMargin, CCanvasController::kFilterMargin);
        const double scale = preview.GetScale();
        const int lw = int(doc.GetWidth() * scale + 0.5), lh = int(doc.GetHeight() * scale + 0.5);
        return TRect::Intersected(r, TRect(0, 0, lw, lh));
    }
};

void BM_BrightPreviewVsEngine(benchmark::State& state)
{
    TBrightBench b(int(state.range(0)), state.range(1) / 100.0);
    b.controller->PreviewBrightContrast(10, 10);  // warm: the capture's rectangle known
    const TRect r = b.CapturedRect();
    koru::CImageTile32 standalone;
    standalone.Resize(r.w, r.h);
    std::vector<uint32_t> row(size_t(standalone.TilesX()) * 128);
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x)
            row[size_t(x)] = 0xFF000000u | (bench::Hash(uint32_t(x * 7919 + y * 104729)) & 0xFFFFFF);
        standalone.SetRow(row.data(), 0, y, r.w);
    }
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, r.w, r.h);
    CFilterPreview& preview = b.controller->GetView()->GetFilterPreview();
    double previewMs = 0, engineMs = 0, captureMs = 0;
    int value = 0;
    for (auto _ : state) {
        value = (value + 7) % 100;
        const auto a = bench::Clock::now();
        b.controller->PreviewBrightContrast(value, -value);
        const auto m = bench::Clock::now();
        BrightnessContrast32(area, standalone, value, -value);
        const auto e = bench::Clock::now();
        preview.Capture({0}, CCanvasController::kFilterMargin);
        const auto c = bench::Clock::now();
        previewMs += bench::Ms(a, m);
        engineMs += bench::Ms(m, e);
        captureMs += bench::Ms(e, c);
    }
    const double n = double(state.iterations());
    state.counters["preview_ms"] = previewMs / n;
    state.counters["engine_ms"] = engineMs / n;
    state.counters["capture_ms"] = captureMs / n;
    state.counters["ratio"] = engineMs > 0 ? previewMs / engineMs : 0;
    state.counters["captured_px"] = double(r.w) * r.h;
}
BENCHMARK(BM_BrightPreviewVsEngine)
    ->Args({4000, 100})
    ->Args({4000, 25})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

void BM_BrightPreviewBySize(benchmark::State& state)
{
    TBrightBench b(int(state.range(0)), 1.0);
    b.controller->PreviewBrightContrast(10, 10);
    int value = 0;
    for (auto _ : state) {
        value = (value + 7) % 100;
        b.controller->PreviewBrightContrast(value, -value);
    }
    const TRect r = b.CapturedRect();
    state.counters["captured_px"] = double(r.w) * r.h;
}
BENCHMARK(BM_BrightPreviewBySize)->Arg(2000)->Arg(8000)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
