#pragma once
// The main window shown at a fixed size with one canvas of a generated image, its first ticks run (the
// first canvas-change tick ends any transform, the start tick shows the start page, which the application
// answers), and the steps that wait for its timers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "core/image/image.h"
#include "document/document.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"

inline void SettleEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline bool WaitForEvents(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct ShownCanvasWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    const int savedMode = options.selectionDisplayMode;

    explicit ShownCanvasWindow(const koru::CImage32& image)
    {
        window = std::make_unique<MainWindow>();
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Canvas"));
        canvas->setDocumentImage32(image);
        window->resize(1024, 768);
        window->show();
        SettleEvents(800);
    }
    ~ShownCanvasWindow()
    {
        options.selectionDisplayMode = savedMode;
        window.reset();
    }
    CCanvasController* Controller() const { return canvas->GetController(); }
    CDocument* Doc() const { return Controller()->GetDocument(); }
    CToolController* Tools() const { return Controller()->GetToolController(); }
    CScreenView& View() const { return *dynamic_cast<CScreenView*>(Controller()->GetView()); }
    uint32_t Overlay(int x, int y) const
    {
        const uint32_t* p = View().GetOverlayImage()->PixelAddress(x, y);
        return p ? *p : 0u;
    }
    // What the canvas widget shows at the window point.
    QRgb Shown(int x, int y) const { return canvas->grab().toImage().pixel(x, y); }
    QPoint Window(const TPointD& canvasPoint) const
    {
        const TPointD w = View().CanvasToWindow(canvasPoint);
        return QPoint(int(w.x), int(w.y));
    }
};
