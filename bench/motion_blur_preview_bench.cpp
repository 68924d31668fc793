// The motion blur dialog's canvas preview on a 4,000 x 4,000 document at zoom 1 through a 1,600 x 1,000 view,
// ms per preview (the capture of the visible area plus its margin, then the blur of the copy), against the
// engine alone on a standalone tiled image of the capture's size, both at distance 20 and 30 degrees.
// The layer is noise over the whole canvas; the target is a ratio of at most 1.5.

#include <benchmark/benchmark.h>

#include "bench/bench_canvas_window.h"

#include <QCheckBox>
#include <QSlider>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_document.h"
#include "bench/bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "core/tile/filter_area.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/motion_blur.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/dialog_filter_motion_blur.h"
#include "ui/main_window.h"

namespace {

constexpr int kSide = 4000, kViewW = 1600, kViewH = 1000, kDistance = 20;

struct TMotionPreviewBench {
    MainWindow window;
    WidgetCanvas* canvas = nullptr;
    std::unique_ptr<DialogFilterMotionBlur> dialog;

    TMotionPreviewBench()
    {
        canvas = bench::AddBenchCanvas(window, kSide);
        CDocument* doc = canvas->GetController()->GetDocument();
        bench::FillNoise(doc->GetCurrentLayer()->GetTiles32(), 0, 0, kSide, 7);
        bench::CentreViewAtZoom1(canvas, kViewW, kViewH);
        dialog = std::make_unique<DialogFilterMotionBlur>();
        dialog->slider()->setValue(kDistance);
        dialog->dial()->setAngle(M_PI / 6);
        {
            const QSignalBlocker block(dialog->previewBox());
            dialog->previewBox()->setChecked(true);
        }
    }
};

TMotionPreviewBench& Bench()
{
    static TMotionPreviewBench* b = new TMotionPreviewBench;
    return *b;
}

void BM_MotionBlurDialogPreview(benchmark::State& state)
{
    TMotionPreviewBench& b = Bench();
    for (auto _ : state)
        b.dialog->preview();
    const TFilterPreviewEntry* entry = b.canvas->GetController()->GetView()->GetFilterPreview().EntryAt(0);
    if (entry && entry->image32)
        state.counters["Mpx"] = double(entry->image32->GetUsedRect().w) * entry->image32->GetUsedRect().h / 1e6;
}
BENCHMARK(BM_MotionBlurDialogPreview)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_MotionBlurEngineOnCaptureSize(benchmark::State& state)
{
    TMotionPreviewBench& b = Bench();
    b.dialog->preview();
    const TFilterPreviewEntry* entry = b.canvas->GetController()->GetView()->GetFilterPreview().EntryAt(0);
    const TRect used = entry && entry->image32 ? entry->image32->GetUsedRect() : TRect(0, 0, 1, 1);
    koru::CImageTile32 image;
    bench::MakeOpaqueNoiseImage(image, used.w, used.h);
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, used.w, used.h);
    for (auto _ : state)
        MotionBlur32(area, image, kDistance, M_PI / 6);
    state.counters["Mpx"] = double(used.w) * used.h / 1e6;
}
BENCHMARK(BM_MotionBlurEngineOnCaptureSize)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
