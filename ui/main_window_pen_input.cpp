/*
 * Adapts the main window and its current canvas to the two interfaces through which the tablet
 * handler works. The handler is given one window adapter; asking that for the current canvas
 * points a single reused canvas adapter at the canvas current at that moment. Positions, pointer
 * events and repaints then go on to the canvas widget, while keys and pen state go to its tool
 * controller. The canvas adapter's calls need a canvas, so they may follow only a currentCanvas
 * that returned non-null.
 */
#include "ui/main_window_pen_input.h"

#include "app/windows_tablet_handler.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "ui/dialog_tablet_api.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"

namespace {

class CCanvasPenInput : public CPenInputCanvas {
public:
    WidgetCanvas* canvas = nullptr;

    QPointF mapFromScreen(const QPoint& screen) const override { return QPointF(canvas->mapFromGlobal(screen)); }
    void pointerDown(double x, double y, double p, int id, int source) override { canvas->pointerDown(x, y, p, id, source); }
    void pointerMove(double x, double y, double p, int id, int source) override { canvas->pointerMove(x, y, p, id, source); }
    void pointerUp(double x, double y, double p, int id, int source) override { canvas->pointerUp(x, y, p, id, source); }
    void setPointerPos(double x, double y) override { canvas->setPointerPos(x, y); }
    void repaintDirty() override { canvas->repaintDirty(); }
    void updateBrushCursor() override { canvas->updateBrushCursor(); }
    void updateCursor() override { canvas->UpdateCursor(); }
    // A canvas without a tool controller counts as having no pen in proximity; the setters and key
    // calls below do nothing in that case.
    bool isPenInProximity() const override
    {
        const CToolController* tools = Tools();
        return tools && tools->IsPenInProximity();
    }
    void setPenPressed(bool pressed) override
    {
        if (CToolController* tools = Tools())
            tools->setPenPressed(pressed);
    }
    void clearPenUpdated() override
    {
        if (CToolController* tools = Tools())
            tools->penUpdated = false;
    }
    void keyDown(int virtualKey) override
    {
        if (CToolController* tools = Tools())
            tools->KeyDown(virtualKey);
    }
    void keyUp(int virtualKey) override
    {
        if (CToolController* tools = Tools())
            tools->KeyUp(virtualKey);
    }

private:
    // Looked up on every call instead of being kept, so a controller that is replaced or not yet
    // there is noticed.
    CToolController* Tools() const
    {
        CCanvasController* controller = canvas->GetController();
        return controller ? controller->GetToolController() : nullptr;
    }
};

class CMainWindowPenInput : public CPenInputWindow {
public:
    CPenInputCanvas* currentCanvas() override
    {
        // The canvas pointer is refreshed only here, so a result must not be kept across a change
        // of the current canvas.
        m_canvas.canvas = mainWindow ? mainWindow->currentCanvas() : nullptr;
        return m_canvas.canvas ? &m_canvas : nullptr;
    }
    void setPointerPenActive(bool on) override
    {
        if (mainWindow)
            mainWindow->pointerPenActive = on;
    }
    void setPointerPenTouching(bool on) override
    {
        if (mainWindow)
            mainWindow->pointerPenTouching = on;
    }
    void addWmLog(const QString& text) override
    {
        if (mainWindow)
            mainWindow->addWmLog(text);
    }
    const CViewOptions& viewOptions() const override { return CAppCore::Get()->GetViewOptions(); }
    CPaintContext& paintContext() override { return CAppCore::Get()->GetPaintContext(); }
    CTabletState& tabletState() override { return CAppCore::Get()->GetTabletState(); }

private:
    CCanvasPenInput m_canvas;
};

}  // namespace

void InstallMainWindowPenInput()
{
    // Static because the handler receives its address; a local object would be gone when this
    // function returns. Repeated installs pass the same adapter.
    static CMainWindowPenInput window;
    TabletHandler().setWindow(&window);
}

void MainWindow::onFileStylusAPI()
{
    endFloating(true);
    runTabletApiDialog(this);
}
