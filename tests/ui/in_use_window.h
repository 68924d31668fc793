#pragma once
// The main window shown and active with the program's input filter installed as main installs it, the brush
// tool chosen, and canvases added as a person's start or open adds them; drags sent as a person's mouse
// makes them.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QStatusBar>
#include <QtTest/QTest>

#include <memory>

#include "app/qt_input.h"
#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "document/image_frame_list.h"
#include "document/undo/undo_manager.h"
#include "shown_canvas_window.h"

inline koru::CImage32 InUseWhite(int width = 200, int height = 150)
{
    koru::CImage32 image(width, height);
    image.Fill(0xFFFFFFFFu);
    return image;
}

struct InUseWindow : TestDataHome {
    CInputEventFilter filter;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    WidgetCanvas* canvas = nullptr;

    InUseWindow()
    {
        filter.Install();
        window->resize(1024, 768);
        window->show();
        SettleEvents(800);
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->setBrushTool();
    }
    // A canvas of a white picture, as main opens its first one.
    void AddPictureCanvas()
    {
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Canvas"));
        canvas->setDocumentImage32(InUseWhite());
        Settle();
    }
    // A canvas of white frames, each in a folder of its own, as an opened animation with folders.
    void AddFramesCanvas(int frames)
    {
        TImageFrameList list;
        for (int i = 0; i < frames; ++i) {
            koru::CImage32* frame = list.AppendNew();
            frame->Resize(200, 150);
            frame->Fill(0xFFFFFFFFu);
        }
        canvas = new WidgetCanvas(CAppCore::Get());
        Doc()->SetFromFrames(list, true);
        canvas->finishDocumentSetup();
        window->addCanvasWindow(canvas, QStringLiteral("Frames"));
        Settle();
    }
    void Settle()
    {
        canvas->setFocus();
        SettleEvents(200);
        EXPECT_EQ(window->currentCanvas(), canvas);
    }
    CDocument* Doc() const { return canvas->GetController()->GetDocument(); }
    CToolController* Tools() const { return canvas->GetController()->GetToolController(); }
    CUndoManager& Undo() const { return *Tools()->GetUndoManager(); }
    CCanvasView& View() const { return *canvas->GetController()->GetView(); }
    QString Status() const { return window->statusBar()->currentMessage(); }
    QAction* Action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }
    QPoint Window(const TPointD& canvasPoint) const
    {
        const TPointD w = View().CanvasToWindow(canvasPoint);
        return QPoint(int(w.x), int(w.y));
    }
    QRgb Shown(const QPoint& at) const { return canvas->grab().toImage().pixel(at); }
    uint32_t LayerPixel(int index, int x, int y) const
    {
        uint32_t v = 0;
        Doc()->GetLayer(index)->GetImage32Level(0)->GetPixel(&v, x, y);
        return v;
    }
    double BrushRadius() const { return CAppCore::Get()->GetPaintContext().CurrentBrush().curR; }
    // A mouse event at a point of the canvas window, as a person's mouse makes it: the system's pointer is
    // there too (the edge scroll reads it).
    void SendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint global = canvas->mapToGlobal(at.toPoint());
        QCursor::setPos(global);
        QMouseEvent event(type, at, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        QApplication::sendEvent(canvas, &event);
        QCoreApplication::processEvents();
    }
    // A left-button drag between two canvas points (by default across the canvas's middle), with the
    // modifiers on every event.
    void Drag(Qt::KeyboardModifiers modifiers = Qt::NoModifier, const TPointD& from = TPointD(40, 75),
              const TPointD& to = TPointD(160, 75))
    {
        const TPointD a = View().CanvasToWindow(from), b = View().CanvasToWindow(to);
        auto send = [this, modifiers](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
            SendMouse(type, at, buttons, modifiers);
        };
        const QPointF start(a.x, a.y), end(b.x, b.y);
        send(QEvent::MouseMove, start, Qt::NoButton);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= 12; ++i)
            send(QEvent::MouseMove, start + (end - start) * (i / 12.0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
        WaitForEvents([this] { return !canvas->GetInputThread().IsBusy(); }, 3000);
        SettleEvents(200);
    }
};
