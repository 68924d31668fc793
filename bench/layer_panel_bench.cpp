// The layer panel's full refresh (button row, property bar, list layout and one paint of the list) on a
// document of 10 and of 1,000 layers, beside the least a paint costs: one fill and one image draw of the
// list's back buffer, in the same run. Targets: 1,000 layers at most twice 10 layers. Also the cost of one
// mouse move over the list at 1,000 layers, with and without the repaint it asks for.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "bench/bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_layer.h"

namespace {

// One window with one canvas of 256 x 256 and the given number of layers of mixed kinds, a folder in every
// ten, the panel 300 x 600.
struct TBenchWindow {
    MainWindow window;
    WidgetCanvas* canvas = nullptr;
    QImage target;

    explicit TBenchWindow(int layers) : target(300, 600, QImage::Format_RGB32)
    {
        canvas = new WidgetCanvas(CAppCore::Get());
        window.addCanvasWindow(canvas, QStringLiteral("bench"));
        canvas->GetController()->ResetCanvas(256, 256, kLayer32bpp, 350);
        CDocument* doc = canvas->GetController()->GetDocument();
        for (int i = 1; i < layers; ++i) {
            int index = 0;
            if (i % 10 == 0)
                doc->AddFolder(index, false);
            else if (i % 3 == 0)
                doc->AddLayer8bpp(index, false, 0);
            else
                doc->AddLayer32bpp(index, false, false);
        }
        canvas->GetController()->GetHolder()->undo->Clear();
        Panel()->resize(300, 800);
        List()->resize(300, 600);
        Panel()->updateAll();
    }
    ~TBenchWindow() { QFile::remove(window.abortMarkerPath()); }
    WidgetLayer* Panel() { return window.layerPanel(); }
    WidgetLayerList* List() { return Panel()->layerList(); }
};

void BM_PanelRefresh(benchmark::State& state)
{
    TBenchWindow w(int(state.range(0)));
    for (auto _ : state) {
        w.Panel()->updateAll();
        w.List()->render(&w.target);
    }
    state.counters["layers"] = double(state.range(0));
}

// The reference: the back buffer filled once and drawn once.
void BM_BackBufferFillAndDraw(benchmark::State& state)
{
    koru::CImageView buffer;
    buffer.Resize(280, 600);
    QImage target(300, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        buffer.Fill(0xff808080u);
        QPainter painter(&target);
        buffer.DrawAt(&painter, 0, 0);
    }
}

void BM_MouseMove(benchmark::State& state)
{
    static TBenchWindow* w = new TBenchWindow(1000);
    const bool paint = state.range(0) != 0;
    int y = 0;
    for (auto _ : state) {
        y = (y + 7) % 600;
        QMouseEvent move(QEvent::MouseMove, QPointF(150, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->List(), &move);
        if (paint)
            w->List()->render(&w->target);
    }
}

}  // namespace

BENCHMARK(BM_PanelRefresh)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackBufferFillAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
