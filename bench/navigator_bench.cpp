// The navigator's thumbnail of a 4,000 x 3,000 document of 10 layers (1,000-pixel patches of noise) in a
// 260 x 160 view (a 213 x 160 thumbnail, flattened at 1/16 into 250 x 187), ms per call:
//
// BM_NaviForcedUpdate: CNaviView::Update with the force flag (the full flatten and the reduction),
// BM_NaviFlattenParallel: FlattenDocumentParallel of the flatten source alone,
// BM_NaviAreaResample: the area-averaging reduction of the flatten source into the thumbnail alone,
// all timed in the same run; the first is expected to be close to the sum of the other two.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_document.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "render/flatten.h"
#include "ui/panels/navi_view.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kLayers = 10, kPatch = 1000;
constexpr int kViewW = 260, kViewH = 160;

struct TNaviBench {
    CAppCore core;
    std::unique_ptr<CCanvasController> controller = CCanvasController::Create(&core);
    CNaviView navi;

    TNaviBench()
    {
        CDocument& doc = *controller->GetDocument();
        bench::ResetEmpty(doc, kWidth, kHeight);
        for (int i = 0; i < kLayers; ++i) {
            CLayer* layer = bench::AppendLayer(doc, kLayer32bpp, kWidth, kHeight);
            const int x0 = int(bench::Hash(uint32_t(i + 1)) % uint32_t(kWidth - kPatch)) & ~127;
            const int y0 = int(bench::Hash(uint32_t(i * 3 + 7)) % uint32_t(kHeight - kPatch));
            bench::FillNoise(layer->GetTiles32(), x0, y0, kPatch, uint32_t(i + 1));
            layer->UpdatePyramidsRect(x0, y0, kPatch, kPatch);
        }
        doc.SetCurrentLayer(0);
        navi.Update(controller.get(), kViewW, kViewH, true);
    }
};

TNaviBench& Bench()
{
    static TNaviBench* b = new TNaviBench;
    return *b;
}

void BM_NaviForcedUpdate(benchmark::State& state)
{
    TNaviBench& b = Bench();
    for (auto _ : state)
        b.navi.Update(b.controller.get(), kViewW, kViewH, true);
}
BENCHMARK(BM_NaviForcedUpdate)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_NaviFlattenParallel(benchmark::State& state)
{
    TNaviBench& b = Bench();
    CDocument& doc = *b.controller->GetDocument();
    for (auto _ : state)
        FlattenDocumentParallel(*b.controller->GetView(), doc.GetPreviewSource(), doc.GetPreviewScale(),
                                doc.GetBgColor(), false);
}
BENCHMARK(BM_NaviFlattenParallel)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_NaviAreaResample(benchmark::State& state)
{
    TNaviBench& b = Bench();
    CDocument& doc = *b.controller->GetDocument();
    koru::CImage32& thumbnail = doc.GetPreviewImage();
    for (auto _ : state)
        thumbnail.StretchFrom(doc.GetPreviewSource(), 0, 0, thumbnail.Width(), thumbnail.Height(), 3, nullptr);
}
BENCHMARK(BM_NaviAreaResample)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
