// The playback window's tick on a 2,000 x 2,000 document of 24 frames (each a 32-bit layer with a 1,200-pixel
// square of noise), the frame view 800 x 600.
//
// BM_PlayTick/<cached>/<hq>: one tick of the window (timerAnim: the frame, the repaint, the title), ms per
// tick. cached 1: every frame already in the cache (the tick copies it); 0: the cache dropped before each
// tick, so the frame is composited and resampled (hq 1 area averaging, 0 nearest). cache_MiB: the cache's
// bytes once it holds all 24 frames.
// BM_DirectFrame/<hq>: the reference of the same run, one frame composited (CompositeLayerFrame), resampled
// into the fitted size and flattened without the window. Read ratio = BM_PlayTick/0/hq / BM_DirectFrame/hq;
// the target is at most 1.2, and a cached tick at most a tenth of an uncached one.

#include <benchmark/benchmark.h>

#include "bench/bench_canvas_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <memory>
#include <vector>

#include "bench_document.h"
#include "bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "core/image/rect.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "render/band_composition.h"
#include "render/compositor.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_onion_play.h"
#include "ui/main_window.h"

namespace {

constexpr int kSide = 2000;
constexpr int kFrames = 24;

int64_t g_benchNow = 1000000;
int64_t OnionBenchClock() { return g_benchNow; }

struct TOnionBench {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;
    DialogOnionPlay* play = nullptr;

    TOnionBench()
    {
        SetDisplayScale(1);
        SetClockSourceForTest(&OnionBenchClock);
        InstallCompositor();
        window = std::make_unique<MainWindow>();
        canvas = bench::AddBenchCanvas(*window, kSide, QStringLiteral("Bench"));
        CCanvasController* c = canvas->GetController();
        CDocument& doc = *c->GetDocument();
        for (int i = 1; i < kFrames; ++i) {
            int index = 0;
            doc.AddLayer32bpp(index, false, false);
        }
        for (int i = 0; i < kFrames; ++i)
            bench::FillNoise(doc.GetLayer(i)->GetTiles32(), 20 * i, 10 * i, 1200, uint32_t(i + 1));
        window->onViewAnimePlay();
        play = window->onionPlayDialog();
        play->timer()->stop();
        play->resize(800, 600 + play->height() - play->frameView()->height());
        QApplication::processEvents();
        Tick(300);
    }
    ~TOnionBench() { SetClockSourceForTest(nullptr); }
    void Tick(int64_t ms = 16)
    {
        g_benchNow += ms;
        play->timerAnim();
    }
    void SetHq(bool hq)
    {
        if (play->hqBox()->isChecked() != hq)
            play->hqBox()->click();
    }
};

TOnionBench& Bench()
{
    static TOnionBench* bench = new TOnionBench;
    return *bench;
}

void BM_PlayTick(benchmark::State& state)
{
    TOnionBench& b = Bench();
    const bool cached = state.range(0) != 0;
    b.SetHq(state.range(1) != 0);
    b.play->frameView()->clearCache();
    if (cached)
        for (int i = 0; i < kFrames; ++i)
            b.Tick();
    for (auto _ : state) {
        if (!cached)
            b.play->frameView()->clearCache();
        b.Tick();
    }
    const WidgetOnionFrame& f = *b.play->frameView();
    state.counters["cache_MiB"] = double(f.cacheBytes()) / 1048576.0;
    state.counters["frame_w"] = f.frameImage().Width();
    state.counters["frame_h"] = f.frameImage().Height();
    state.counters["served"] = f.servedFromCache() ? 1 : 0;
}

void BM_DirectFrame(benchmark::State& state)
{
    TOnionBench& b = Bench();
    const bool hq = state.range(0) != 0;
    CDocument& doc = *b.canvas->GetController()->GetDocument();
    std::vector<int> frames;
    int base = 0;
    doc.GetAnimation()->GetFramesExceptBase(frames, base);
    const koru::CImageView& view = b.play->frameView()->view();
    const TRect fit = GetFitRect(view.Width(), view.Height(), kSide, kSide);
    koru::CImage32 out(fit.w, fit.h);
    int n = 0;
    for (auto _ : state) {
        koru::CImageTile32 tiles;
        CompositeLayerFrame(tiles, doc, frames, n++ % kFrames, base);
        out.StretchFromTiled(tiles, 0, 0, fit.w, fit.h, hq ? 3 : 0, nullptr);
        out.FlattenOnColor(0xFFFFFFFFu);
        benchmark::DoNotOptimize(out.Pixels());
    }
    state.counters["frame_w"] = fit.w;
    state.counters["frame_h"] = fit.h;
}

BENCHMARK(BM_PlayTick)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DirectFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
