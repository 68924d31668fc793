#pragma once
// The canvas window: enough of one to paint by hand and to drive acceptance runs. Mouse, tablet, touch and
// wheel input go to the canvas's input thread front end; the window paints the view's screen image and the
// overlay lists, repaints what drawing left dirty (at once on the direct path, from a 20 ms timer while
// threaded input is on), keeps two scroll bars on the view's pan and shows the cursor of the tool.

#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "canvas/base/canvas_record.h"
#include "canvas/canvas_input_thread.h"
#include "canvas/pointer_sources.h"
#include "canvas/widget_repaint_target.h"

class CAppCore;
class CCanvasController;
struct TMainWindowHost;

class WidgetCanvas : public QWidget {
public:
    static constexpr int kBrushTimerMs = 20;

    // A new document slot of the core (a free slot is needed: IsReady says whether one was had). host
    // receives the panel refreshes and the log lines; null: the application's host.
    explicit WidgetCanvas(CAppCore* core, const TMainWindowHost* host = nullptr, QWidget* parent = nullptr);
    // The input thread is closed (its held stroke ended and recorded) before the controller goes.
    ~WidgetCanvas() override;
    WidgetCanvas(const WidgetCanvas&) = delete;
    WidgetCanvas& operator=(const WidgetCanvas&) = delete;

    bool IsReady() const { return m_controller != nullptr; }
    CCanvasController* GetController() const { return m_controller.get(); }
    koru::TamrelCanvasThread& GetInputThread() { return m_input; }
    // The record the main window keeps of this canvas; its busy test is the input thread's.
    TCanvasRecord& GetRecord() { return m_record; }
    bool IsBrushTimerActive() const { return m_brushTimer.isActive(); }

    // The pointer events as the window's handlers pass them (viewport pixels).
    void pointerDown(double x, double y, double pressure, int id, int source);
    void pointerMove(double x, double y, double pressure, int id, int source);
    void pointerUp(double x, double y, double pressure, int id, int source);
    // One tick of the brush timer (also run by tests); it also applies a resize that came while the input
    // thread was busy.
    void timerBrush();
    // The cursor of the tool for the pointer's place, set on the window.
    void UpdateCursor();
    // Key presses and releases (the canvas's own or forwarded by the main window) go to the tool
    // controller, the one writer of the held-key ring (widget_canvas_keys.cpp).
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tablet proximity from the application object: the debug line.
    void onTabletProximity(QEvent* event);

    // The main window's refresh steps (widget_canvas_refresh.cpp): the view's dirty regions repainted; the
    // window laid out again (scroll bars, view size, then an update); the scroll-bar ranges set again.
    void repaintDirty();
    void layoutCanvas();
    void updateScrollRanges();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class CBar;
    const TMainWindowHost& Host() const;
    // After an event on the direct path: the dirty regions repainted and the flags passed on.
    void AfterInput(int flags);
    // The brush timer runs exactly while threaded input is on.
    void SyncBrushTimer();
    void LayoutScrollBars();
    // The viewport takes the window's size when a resize is pending and the input thread is not busy
    // (the view must not change under a queued stroke); otherwise it stays pending.
    void ApplyPendingResize();
    void WriteReleaseReports();

    CAppCore* m_core = nullptr;
    const TMainWindowHost* m_host = nullptr;
    std::unique_ptr<CCanvasController> m_controller;
    koru::TamrelCanvasThread m_input;
    CWidgetRepaintTarget m_repaint{this};
    TCanvasRecord m_record;
    QTimer m_brushTimer;
    QScrollBar* m_scrollH = nullptr;
    QScrollBar* m_scrollV = nullptr;
    std::unique_ptr<CBar> m_barH, m_barV;
    bool m_syncingBars = false;
    bool m_resizePending = false;  // a resize came while the input thread was busy
    int m_mouseSource = 0;  // the source of the held mouse button, 0 while none
};
