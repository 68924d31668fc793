// The canvas previews of the Gaussian blur (radii 3.94 and 50), mosaic (cells of 16) and noise dialogs on a
// 4,000 x 4,000 document at zoom 1 through a 1,600 x 1,000 view, ms per preview (the capture of the visible
// area plus its margin, then the filter on the copy), each against its engine alone on a standalone tiled
// image of the capture's size. Targets: at most 1.5x, 1.2x for the large radius.
//
// The lens-blur dialog's preview at radius 20: a job started on a fresh capture and advanced slice by
// slice (100 ms each) until it finishes, against CLensBlur run to completion in one call on the same
// capture (target at most 1.1x); the worst slice's overshoot over its budget is printed after the targets.

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_document.h"
#include "bench/bench_qt_main.h"
#include "bench/bench_canvas_window.h"
#include "bench/bench_targets.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "core/tile/filter_area.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/filter_preview.h"
#include "filters/base/gaussian_blur.h"
#include "filters/lens_blur.h"
#include "filters/mosaic.h"
#include "filters/noise.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/dialog_filter_blur.h"
#include "ui/dialogs/filter/dialog_filter_lens_blur.h"
#include "ui/dialogs/filter/dialog_filter_mosaic.h"
#include "ui/main_window.h"

namespace {

// Compares what a filter dialog's preview costs with what its filter engine costs alone. A single
// window with a noise document and the four dialogs is built on first use and shared by all
// benchmarks, which come in pairs: one drives the dialog, the other learns the capture's size from
// an untimed preview and runs the engine on an image of that size. The lens-blur pair differs in
// that its engine half works on a copy of a real capture. After the run, main has the ratios of
// the pairs checked against their limits and prints the worst lens-blur slice kept in the shared
// object.
constexpr int kSide = 4000, kViewW = 1600, kViewH = 1000;
// These are slider positions, not radii; RadiusAt turns them into the radii given here.
constexpr int kSmallRadiusPos = 29, kLargeRadiusPos = 120;  // 3.94375 and 50
constexpr int kLensRadiusPos = 90;                          // 20

struct TBlurDialogsBench {
    MainWindow window;
    WidgetCanvas* canvas = nullptr;
    std::unique_ptr<DialogFilterGauss> gauss;
    std::unique_ptr<DialogMosaic> mosaic;
    std::unique_ptr<DialogFilterNoise> noise;
    std::unique_ptr<DialogFilterLensBlur> lens;
    // A running maximum over all lens-blur previews of the process, never reset. It stays 0 when
    // that benchmark did not run, which main takes as a sign to print nothing.
    double worstSliceMs = 0;

    TBlurDialogsBench()
    {
        // The canvas, its pixels, the view and the filter tool are set up before the first dialog
        // is made, since the dialogs are constructed without an argument that names their canvas.
        canvas = bench::AddBenchCanvas(window, kSide);
        CDocument* doc = canvas->GetController()->GetDocument();
        bench::FillNoise(doc->GetCurrentLayer()->GetTiles32(), 0, 0, kSide, 7);
        bench::CentreViewAtZoom1(canvas, kViewW, kViewH);
        canvas->GetController()->StartFilterTool(nullptr);
        gauss = std::make_unique<DialogFilterGauss>();
        mosaic = std::make_unique<DialogMosaic>();
        {
            // With signals blocked, setValue changes the number without running whatever is
            // connected to the box. The inner braces end the block right after, so the box signals
            // again when the benchmarks run.
            const QSignalBlocker block(mosaic->sizeBox());
            mosaic->sizeBox()->setValue(16);
        }
        noise = std::make_unique<DialogFilterNoise>();
        lens = std::make_unique<DialogFilterLensBlur>();
        const QSignalBlocker block(lens->radiusSlider());
        lens->radiusSlider()->setValue(kLensRadiusPos);
    }
    CFilterPreview& Preview() { return canvas->GetController()->GetView()->GetFilterPreview(); }
    TFilterPreviewEntry* Entry() { return Preview().EntryAt(0); }
    // The used rectangle of the current capture.
    TRect CaptureRect()
    {
        TFilterPreviewEntry* entry = Entry();
        // With no capture, a 1 x 1 rectangle stands in, so callers never size an image or an area
        // to nothing.
        return entry && entry->image32 ? entry->image32->GetUsedRect() : TRect(0, 0, 1, 1);
    }
};

// The object is made on the first call and never deleted, because widgets must not be destroyed
// during static destruction, when the QApplication is already gone.
TBlurDialogsBench& Bench()
{
    static TBlurDialogsBench* b = new TBlurDialogsBench;
    return *b;
}

// A noise image of the capture's size, standing alone.
void CaptureSizedImage(koru::CImageTile32& image, const TRect& used)
{
    bench::MakeOpaqueNoiseImage(image, used.w, used.h);
}

TFilterArea WholeArea(const TRect& used)
{
    // Only the size of the capture is kept, not its origin, since the standalone images start at
    // 0,0. A used rectangle at 128,64 of 1700 x 1100 gives bounds 0,0,1700,1100.
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, used.w, used.h);
    return area;
}

void Megapixels(benchmark::State& state, const TRect& used) { state.counters["Mpx"] = double(used.w) * used.h / 1e6; }

template <int Position>
void BM_GaussDialogPreview(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    // Signals are not blocked here, so anything connected to the slider runs now, before the timed
    // loop.
    b.gauss->radiusSlider()->setValue(Position);
    for (auto _ : state)
        b.gauss->preview();
    Megapixels(state, b.CaptureRect());
}

template <int Position>
void BM_GaussEngineOnCaptureSize(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    // This preview only provides the capture's size. The slider is left as it stands; the engine's
    // radius comes from Position alone.
    b.gauss->preview();
    const TRect used = b.CaptureRect();
    koru::CImageTile32 image;
    CaptureSizedImage(image, used);
    const TFilterArea area = WholeArea(used);
    const double radius = RadiusAt(ERadiusMap::kGauss, Position);
    // The blur works in place and the image is not refilled, so each pass filters the result of
    // the one before.
    for (auto _ : state)
        GaussBlur32(area, image, radius);
    Megapixels(state, used);
}

// The BENCHMARK macro names a benchmark after the function it is given. These plain wrappers
// provide the names that the table in main refers to.
void BM_GaussDialogPreviewSmall(benchmark::State& state) { BM_GaussDialogPreview<kSmallRadiusPos>(state); }
void BM_GaussEngineSmall(benchmark::State& state) { BM_GaussEngineOnCaptureSize<kSmallRadiusPos>(state); }
void BM_GaussDialogPreviewLarge(benchmark::State& state) { BM_GaussDialogPreview<kLargeRadiusPos>(state); }
void BM_GaussEngineLarge(benchmark::State& state) { BM_GaussEngineOnCaptureSize<kLargeRadiusPos>(state); }

void BM_MosaicDialogPreview(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    for (auto _ : state)
        b.mosaic->preview();
    Megapixels(state, b.CaptureRect());
}

void BM_MosaicEngine(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    b.mosaic->preview();
    const TRect used = b.CaptureRect();
    koru::CImageTile32 source;
    CaptureSizedImage(source, used);
    koru::CImageTile32 image;
    CaptureSizedImage(image, used);
    const TFilterArea area = WholeArea(used);
    // The cell size of 16 has to match the value the constructor puts in the dialog's size box, or
    // the two halves would measure different work.
    for (auto _ : state)
        Mosaic32(area, source, image, 16, 16, 1);
    Megapixels(state, used);
}

void BM_NoiseDialogPreview(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    for (auto _ : state)
        b.noise->preview();
    Megapixels(state, b.CaptureRect());
}

void BM_NoiseEngine(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    b.noise->preview();
    const TRect used = b.CaptureRect();
    koru::CImageTile32 image;
    CaptureSizedImage(image, used);
    const TFilterArea area = WholeArea(used);
    // Taken from the dialog so that both halves of the pair use the same strength.
    const double amount = b.noise->strength();
    for (auto _ : state)
        Noise32(area, image, amount, 0);
    Megapixels(state, used);
}

// The dialog's job from its start on a fresh capture through its last slice.
void BM_LensBlurDialogPreview(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    int slices = 0;
    for (auto _ : state) {
        b.lens->startPreviewJob();
        // Reset for each preview, so the counter reports the slices of the last one, while
        // worstSliceMs keeps growing over all of them.
        slices = 0;
        while (b.lens->previewActive()) {
            const auto t0 = std::chrono::steady_clock::now();
            b.lens->advancePreview();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            b.worstSliceMs = std::max(b.worstSliceMs, ms);
            ++slices;
        }
    }
    state.counters["slices"] = slices;
    state.counters["worst_slice_ms"] = b.worstSliceMs;
    Megapixels(state, b.CaptureRect());
}

// CLensBlur on a copy of the same capture, started and run to completion in one call.
void BM_LensBlurEngineToCompletion(benchmark::State& state)
{
    TBlurDialogsBench& b = Bench();
    b.lens->startPreviewJob();
    b.Preview().CaptureCurrentLayer(CCanvasController::kFilterMargin);
    TFilterPreviewEntry* entry = b.Entry();
    // SkipWithError marks the run as failed, and the return has to come before the timed loop,
    // which would otherwise use a missing image.
    if (!entry || !entry->image32) {
        state.SkipWithError("no capture");
        return;
    }
    koru::CImageTile32 capture;
    capture.CopyFrom(*entry->image32);
    TFilterArea area;
    area.Init();
    // This image is a real capture in its own coordinates, so the area comes from the view instead
    // of from WholeArea, which assumes an origin of 0,0.
    b.canvas->GetController()->GetView()->GetSelectionOutlineInfo(
        b.canvas->GetController()->GetDocument()->GetCurrentLayer(), area);
    // The dialog's own conversion from radius and preview scale, so that the engine blurs with the
    // radius the preview uses.
    const int radius = DialogFilterLensBlur::PreviewRadius(b.lens->radius(), b.Preview().GetScale());
    for (auto _ : state) {
        // A finished job has no work left, so each iteration needs a new one. Init is timed too,
        // as the start of the job is in the dialog's benchmark.
        CLensBlur job;
        job.Init(area, capture, radius, b.lens->exponent());
        // 1 << 30 is 1,073,741,824, which still fits an int and serves as no limit at all, so a
        // single call finishes the job.
        job.StepParallel(1 << 30);
        benchmark::DoNotOptimize(job.IsDone());
    }
    Megapixels(state, b.CaptureRect());
}

// Wall time is measured because work handed to other threads does not show in the main thread's
// CPU time. UseRealTime also appends "/real_time" to the name, and the table in main must spell it
// that way.
BENCHMARK(BM_GaussDialogPreviewSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussEngineSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussDialogPreviewLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussEngineLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MosaicDialogPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MosaicEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseDialogPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensBlurDialogPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensBlurEngineToCompletion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunInQtApplication(argv, [&] {
        // Each row holds a label, a comparison, a limit and the two benchmarks whose times are
        // divided. A preview of 30 ms against an engine of 24 ms gives 1.25, which meets a limit
        // of 1.5 but not one of 1.2.
        const int result = bench::RunWithTargets(
            argc, argv,
            {{"gauss_3.94_preview_vs_engine", "<=", 1.5, "BM_GaussDialogPreviewSmall/real_time",
              "BM_GaussEngineSmall/real_time"},
             {"gauss_50_preview_vs_engine", "<=", 1.2, "BM_GaussDialogPreviewLarge/real_time",
              "BM_GaussEngineLarge/real_time"},
             {"mosaic_preview_vs_engine", "<=", 1.5, "BM_MosaicDialogPreview/real_time", "BM_MosaicEngine/real_time"},
             {"noise_preview_vs_engine", "<=", 1.5, "BM_NoiseDialogPreview/real_time", "BM_NoiseEngine/real_time"},
             {"lens_blur_sliced_preview_vs_engine", "<=", 1.1, "BM_LensBlurDialogPreview/real_time",
              "BM_LensBlurEngineToCompletion/real_time"}});
        // Read inside the lambda, while the Qt application still exists, because Bench() builds
        // the window here if no benchmark has done so.
        const double worst = Bench().worstSliceMs;
        // With a budget of 100 ms, a worst slice of 112.4 ms prints 12.4 ms over, and one of 85 ms
        // prints 0.0.
        if (worst > 0)
            std::printf("lens blur worst slice: %.1f ms, %.1f ms over its %d ms budget\n", worst,
                        std::max(0.0, worst - DialogFilterLensBlur::kSliceMs), DialogFilterLensBlur::kSliceMs);
        std::fflush(stdout);
        return result;
    });
}
