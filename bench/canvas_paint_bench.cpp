// The canvas window's paint event on a 1920 x 1080 window over a 4,000 x 4,000 document of 10 layers, beside a
// plain QPainter::drawImage of a 1920 x 1080 image into a plain widget (target: 1.2x or less); a 256 x 256
// dirty-region repaint beside drawImage of that rectangle; the brush-circle update of one pointer move.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <mutex>

#include "bench/bench_document.h"
#include "bench/bench_qt_main.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// The canvas cases share one window, document and brush, built on first use, while each reference
// case builds a plain widget that only draws an image. Both sides render into an RGB32 image
// through QWidget::render, so a paint is timed without waiting for the window system. State left
// in the shared canvas carries over to later cases, which is why the dirty-repaint case empties
// the region list on every pass.
constexpr int kW = 1920, kH = 1080;

struct TBenchCanvas {
    CAppCore core;
    TMainWindowHost host;
    CBrushInfo brush;
    std::unique_ptr<WidgetCanvas> widget;

    TBenchCanvas()
    {
        SetDisplayScale(1.0);
        brush.SetKindPen();
        brush.curR = 24.0;
        core.GetPaintContext().SetCurrentBrush(&brush);
        core.GetToolState().SetBrush();
        core.GetViewOptions().brushSizeCursor = true;
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        CDocument& doc = *widget->GetController()->GetDocument();
        bench::BuildLayeredDocument(doc, 4000, 1024, 10, true);
        // At 1940 x 1100 the widget wholly contains the 1920 x 1080 region that the cases render.
        widget->resize(kW + 20, kH + 20);
        widget->setShownInWindow(true);
        widget->finishSetup();
        widget->show();
        // One untimed render keeps first-paint costs out of the first case that uses the canvas.
        QImage warm(kW, kH, QImage::Format_RGB32);
        widget->render(&warm);
    }
};

TBenchCanvas& Canvas()
{
    // Never deleted: a static object would be destroyed after main returns, when the Qt
    // application may already be gone. Callers reach this before their timed loop, so the build is
    // not measured.
    static TBenchCanvas* canvas = new TBenchCanvas;
    return *canvas;
}

class CPlainWidget : public QWidget {
public:
    QImage image{kW, kH, QImage::Format_RGB32};
    QRect source{0, 0, kW, kH};
    CPlainWidget()
    {
        image.fill(0xFF808080u);
        // Qt then skips erasing the background, which leaves the drawImage call as the work being
        // timed.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The source rectangle also gives the destination, so pixels are drawn unscaled at their
        // own position, whether it covers the full image or the 256 square.
        painter.drawImage(source.topLeft(), image, source);
    }
};

void BM_CanvasPaintEvent(benchmark::State& state)
{
    TBenchCanvas& c = Canvas();
    QImage target(kW, kH, QImage::Format_RGB32);
    for (auto _ : state)
        c.widget->render(&target, QPoint(), QRegion(0, 0, kW, kH));
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_PlainDrawImage(benchmark::State& state)
{
    CPlainWidget widget;
    widget.resize(kW, kH);
    widget.show();
    QImage target(kW, kH, QImage::Format_RGB32);
    for (auto _ : state)
        widget.render(&target, QPoint(), QRegion(0, 0, kW, kH));
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_CanvasDirtyRepaint256(benchmark::State& state)
{
    TBenchCanvas& c = Canvas();
    CCanvasView& view = *c.widget->GetController()->GetView();
    const koru::CImage32* screen = view.GetScreenImage();
    QImage target(kW, kH, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        // The square's left edge cycles through 256, 512, 768 and 1024, so consecutive passes
        // repaint different places.
        const int x = 256 + (step % 4) * 256, y = 256;
        ++step;
        view.GetDirtyRegions().AddLocked(screen, x, y, 256, 256);
        c.widget->render(&target, QPoint(x, y), QRegion(x, y, 256, 256));
        // Emptied under the mutex inside the timed loop, so squares cannot pile up from pass to
        // pass.
        std::lock_guard<std::mutex> lock(view.GetDirtyRegions().Mutex());
        view.GetDirtyRegions().Clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}

void BM_PlainDrawImage256(benchmark::State& state)
{
    CPlainWidget widget;
    widget.resize(kW, kH);
    widget.source = QRect(256, 256, 256, 256);
    QImage target(kW, kH, QImage::Format_RGB32);
    for (auto _ : state)
        widget.render(&target, QPoint(256, 256), QRegion(256, 256, 256, 256));
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}

void BM_BrushCirclePointerMove(benchmark::State& state)
{
    TBenchCanvas& c = Canvas();
    QEvent enter(QEvent::Enter);
    // sendEvent delivers before it returns, so the widget has seen the pointer enter before the
    // first timed move.
    QApplication::sendEvent(c.widget.get(), &enter);
    int step = 0;
    for (auto _ : state) {
        // x runs from 400 to 997 in steps of 3 and then starts over, so no two consecutive moves
        // share a position.
        const double x = 400 + (step % 200) * 3.0;
        ++step;
        c.widget->pointerMove(x, 500.0, 1.0, -1, 3);
    }
}

// Each reference follows its canvas case, so the two run close together and print side by side.
BENCHMARK(BM_CanvasPaintEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDrawImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasDirtyRepaint256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDrawImage256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushCirclePointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
