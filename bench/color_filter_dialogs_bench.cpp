// The colour filter dialogs on a 4,000 x 4,000 document of one dense 32-bit layer seen through a 1920 x 1080
// view, at zoom 1 (pyramid level 0) and 0.25 (level 2).
//
// BM_DialogPreview/<dialog>/<zoom percent>: one preview as the dialog runs it (0 hue, 1 colour balance,
// 2 levels, 3 tone curve): a fresh capture of the layer and the engine on the copy, ms per preview. Timed
// in the same run, the reference: the engine alone on a standalone tiled image of the captured rectangle's
// size, copied afresh each time from a dense source (the capture's copy and the filter). Read ratio = ms /
// ref_ms; the target is at most 1.5. capture_ms: a fresh capture of the layer alone, the part of a preview
// that is the filter preview's own and not the dialog's.
//
// BM_HistogramCompute: the levels dialog's histogram at construction (WidgetHistogram::computeHistogram on
// the dense layer), ms, beside a plain counting loop over the same tile bytes (four tables, alpha above 0).

#include <benchmark/benchmark.h>

#include "bench/bench_canvas_window.h"

#include <QSlider>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_document.h"
#include "bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "core/tile/filter_area.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/filter_preview.h"
#include "filters/hue_saturation.h"
#include "filters/tone.h"
#include "render/compositor.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/dialog_filter_color_balance.h"
#include "ui/dialogs/filter/dialog_filter_hue.h"
#include "ui/dialogs/filter/dialog_filter_level.h"
#include "ui/dialogs/filter/dialog_filter_tone_curve.h"
#include "ui/dialogs/filter/widget_histogram.h"
#include "ui/dialogs/filter/widget_tone_curve.h"
#include "ui/main_window.h"
#include "ui/panels/widget_trackbar.h"

namespace {

// One main window with a single noise-filled layer is built on first use and serves both cases.
// The preview case sets the zoom, opens one dialog with fixed settings and reduces it to two
// callables, one running the dialog's own preview and one the bare filter with matching settings.
// Each pass times the two sides separately with its own clock readings and reports averages as
// counters. The histogram case compares the widget with a plain loop in the same way. The zoom has
// to be set before the capture rectangle is read, because that rectangle follows the view.
constexpr int kSide = 4000;

struct TColorBenchWindow {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;

    TColorBenchWindow()
    {
        SetDisplayScale(1);
        InstallCompositor();
        window = std::make_unique<MainWindow>();
        canvas = bench::AddBenchCanvas(*window, kSide, QStringLiteral("Bench"));
        CCanvasController* c = canvas->GetController();
        CLayer* layer = c->GetDocument()->GetLayer(0);
        koru::CImageTile32& image = layer->GetTiles32();
        // Or-ing in 0xFF000000 makes every written pixel opaque, so the histogram's alpha test
        // rejects none of them. The tile position enters the hash so that tiles differ from one
        // another. A tile that cannot be allocated is skipped.
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col)
                if (koru::CImage32* tile = image.TileAllocChecked(col, row))
                    for (int p = 0; p < 128 * 128; ++p)
                        tile->Data()[p] = 0xFF000000u | bench::Hash(uint32_t(p * 31 + col * 7919 + row * 104729));
        // The loop wrote straight into tile memory, so the layer is refreshed once all pixels are
        // in place.
        layer->RefreshAll();
        // The view size is set explicitly because the captured area, and with it the work per
        // preview, depends on it.
        c->GetView()->SetViewportSize(1920, 1080);
    }
    CCanvasController* Controller() const { return canvas->GetController(); }
    void SetZoom(double zoom)
    {
        // The filter tool is started last, when the zoom and the centred position are already
        // final.
        Controller()->GetView()->GetTransform().SetZoom(zoom);
        Controller()->GetView()->CenterCanvas();
        Controller()->StartFilterTool(nullptr);
    }
    // The captured rectangle of the current zoom, as the preview takes it.
    TRect CaptureRect()
    {
        CFilterPreview& preview = Controller()->GetView()->GetFilterPreview();
        const CLayer* layer = Controller()->GetDocument()->GetLayer(0);
        TRect r;
        preview.GetLevelRect(r, layer, CFilterPreview::kOffsetLayer);
        // This must be the same margin that the timed Capture call uses, or the reference would
        // filter an area of a different size.
        r.Inflate(CCanvasController::kFilterMargin, CCanvasController::kFilterMargin);
        const double s = preview.GetScale();
        // The grown rectangle is cut to the layer's size at the preview's scale. At scale 0.25
        // that limit is 1000 x 1000, which a 1920 x 1080 view shows completely, so the whole
        // reduced layer is captured.
        return TRect::Intersected(r, TRect(0, 0, int(kSide * s), int(kSide * s)));
    }
};

TColorBenchWindow& BenchWindow()
{
    // Held by a pointer that is never freed, so no main window is torn down during static clean-up
    // after main.
    static TColorBenchWindow* w = new TColorBenchWindow;
    return *w;
}

void BM_DialogPreview(benchmark::State& state)
{
    TColorBenchWindow& w = BenchWindow();
    // The argument is a percentage, so 25 becomes zoom 0.25.
    w.SetZoom(double(state.range(1)) / 100.0);
    const int which = int(state.range(0));

    // The dialogs and tables are declared outside the switch because the callables capture them by
    // reference and run later, in the timed loop.
    std::unique_ptr<DialogFilterHue> hue;
    std::unique_ptr<DialogFilterColorBalance> balance;
    std::unique_ptr<DialogFilterLevel> level;
    std::unique_ptr<DialogFilterToneCurve> curve;
    std::vector<double> tables[4];
    std::function<void()> preview;
    std::function<void(const TFilterArea&, koru::CImageTile32&)> engine;
    switch (which) {
    case 0:
        hue = std::make_unique<DialogFilterHue>();
        hue->hueSlider()->setValue(40);
        hue->saturationSlider()->setValue(130);
        preview = [&] { hue->preview(); };
        // These arguments repeat the slider values by hand: hue 40 as it is and saturation 130 as
        // 130 / 100 = 1.3. Change both places together.
        engine = [&](const TFilterArea& a, koru::CImageTile32& i) { Hls32(a, i, 40.0, 1.0, 1.3); };
        break;
    case 1:
        balance = std::make_unique<DialogFilterColorBalance>();
        balance->slider(0)->setValue(60);
        preview = [&] { balance->preview(); };
        engine = [&](const TFilterArea& a, koru::CImageTile32& i) {
            // Read from the dialog inside the call, so the reference follows whatever the slider
            // is set to.
            const TColorBalance b = balance->amounts();
            ColorBalanceTiles(a, i, b);
        };
        break;
    case 2:
        level = std::make_unique<DialogFilterLevel>(0);
        level->inputBar()->model().SetTrackbarValue(0, 30);
        level->inputBar()->model().SetTrackbarValue(1, 100);
        preview = [&] { level->levelTrackbarChanged(); };
        engine = [&](const TFilterArea& a, koru::CImageTile32& i) {
            const TLevelParams p = level->params();
            // One set of levels, taken from the dialog, serves all three channel arguments.
            Levels32(a, i, p, p, p);
        };
        break;
    default: {
        curve = std::make_unique<DialogFilterToneCurve>();
        // A point at input 0.5 and output 0.7 lies off the diagonal, so the tables differ from a
        // straight line.
        curve->editor()->model().Curve(0).InsertPoint(0.5, 0.7, 1);
        for (int k = 0; k < 4; ++k)
            tables[k] = curve->curveTables()[k];
        preview = [&] { curve->preview(); };
        // The controller's 256-entry form of the 65,536-entry tables.
        static double reduced[4][256];
        // Entry j takes every 256th sample and scales it down by 256. For j = 128 it reads index
        // 32,768, and a value of 46,080 there becomes 180. The last index read is 255 * 256 =
        // 65,280.
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 256; ++j)
                reduced[k][j] = tables[k][size_t(256 * j)] / 256.0;
        // The reduced tables are static because their block ends here, before the engine first
        // runs. Tables 1 to 3 are passed and table 0 is not.
        engine = [&](const TFilterArea& a, koru::CImageTile32& i) { ToneCurve32(a, i, reduced[1], reduced[2], reduced[3]); };
        break;
    }
    }

    const TRect r = w.CaptureRect();
    koru::CImageTile32 source;
    source.Resize(r.w, r.h);
    // Allocating every tile makes the source dense, so neither the copy nor the filter can gain
    // from empty tiles.
    for (int row = 0; row < source.TilesY(); ++row)
        for (int col = 0; col < source.TilesX(); ++col)
            if (koru::CImage32* tile = source.TileAllocChecked(col, row))
                for (int p = 0; p < 128 * 128; ++p)
                    tile->Data()[p] = 0xFF000000u | bench::Hash(uint32_t(p + col * 13 + row * 17));
    koru::CImageTile32 work;

    CFilterPreview& capture = w.Controller()->GetView()->GetFilterPreview();
    double ms = 0.0, refMs = 0.0, captureMs = 0.0;
    int64_t runs = 0;
    // The library's own time covers the capture, the preview and the reference together, so the
    // comparison has to be read from the counters.
    for (auto _ : state) {
        auto a = bench::Clock::now();
        // Timed on its own, and added to neither ms nor refMs.
        capture.Capture({0}, CCanvasController::kFilterMargin);
        captureMs += bench::Ms(a, bench::Clock::now());
        a = bench::Clock::now();
        preview();
        auto b = bench::Clock::now();
        ms += bench::Ms(a, b);
        a = bench::Clock::now();
        // Restores unfiltered pixels on each pass; without it the engine would filter its own
        // previous result.
        work.CopyFrom(source);
        TFilterArea area;
        // Init comes before the bounds are assigned, so it cannot overwrite them. The bounds start
        // at 0, 0 because the work image stands alone and has no place on the canvas.
        area.Init();
        area.bounds = TRect(0, 0, r.w, r.h);
        engine(area, work);
        b = bench::Clock::now();
        refMs += bench::Ms(a, b);
        ++runs;
    }
    // Avoids a division by zero if no pass ran.
    const double n = double(runs ? runs : 1);
    state.counters["ms"] = ms / n;
    state.counters["ref_ms"] = refMs / n;
    // The quotient of the sums equals that of the averages: 150 ms against 100 ms over five passes
    // gives 1.5. It reads 0 if the reference took no measurable time.
    state.counters["ratio"] = refMs > 0.0 ? ms / refMs : 0.0;
    state.counters["capture_ms"] = captureMs / n;
    state.counters["Mpx"] = double(r.w) * r.h / 1e6;
    state.SetItemsProcessed(state.iterations() * int64_t(r.w) * r.h);
    // The window is shared, so the preview is removed before the next case starts.
    w.Controller()->ClearFilterPreview();
}

void BM_HistogramCompute(benchmark::State& state)
{
    TColorBenchWindow& w = BenchWindow();
    const koru::CImageTile32& image = w.Controller()->GetDocument()->GetLayer(0)->GetTiles32();
    WidgetHistogram histogram;
    double ms = 0.0, refMs = 0.0;
    int64_t runs = 0;
    std::vector<uint64_t> t[4];
    for (auto _ : state) {
        auto a = bench::Clock::now();
        histogram.computeHistogram();
        auto b = bench::Clock::now();
        ms += bench::Ms(a, b);

        a = bench::Clock::now();
        // Clearing the four tables is part of the timed reference, and the counts start from zero
        // on each pass.
        for (auto& table : t)
            table.assign(256, 0);
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col) {
                const koru::CImage32* tile = image.GetTile(col, row);
                // An absent tile holds no pixels to count.
                if (!tile)
                    continue;
                const uint32_t* p = tile->Data();
                for (int i = 0; i < 128 * 128; ++i) {
                    const uint32_t v = p[i];
                    if (!(v >> 24))
                        continue;
                    const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, bl = v & 0xFF;
                    // Table 0 collects all three channels, so it gains three counts per pixel and
                    // the others one each. The pixel 0xFF102030 adds to entries 16, 32 and 48 of
                    // table 0, and to entry 16 of table 1, 32 of table 2 and 48 of table 3.
                    ++t[0][r];
                    ++t[0][g];
                    ++t[0][bl];
                    ++t[1][r];
                    ++t[2][g];
                    ++t[3][bl];
                }
            }
        b = bench::Clock::now();
        refMs += bench::Ms(a, b);
        // Marks the combined table as used, so the compiler cannot drop the counting.
        benchmark::DoNotOptimize(t[0].data());
        ++runs;
    }
    const double n = double(runs ? runs : 1);
    state.counters["ms"] = ms / n;
    state.counters["ref_ms"] = refMs / n;
    state.counters["ratio"] = refMs > 0.0 ? ms / refMs : 0.0;
    // Items are canvas pixels, 16,000,000 per pass. The loop reads whole 128 x 128 tiles, and 4000
    // is not a multiple of 128, so it also visits pixels past the edge.
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// The four dialogs at two zooms make eight runs. The iteration count is fixed, so the library does
// not search for one and each average covers five passes.
BENCHMARK(BM_DialogPreview)
    ->ArgsProduct({{0, 1, 2, 3}, {100, 25}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_HistogramCompute)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
