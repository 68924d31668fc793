// The first show and the five timers: the pointer, canvas-change, background (with the selection's
// marching ants), edge-scroll and start ticks.

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QTimerEvent>

#include "app/web_dialogs.h"
#include "app/web_request.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "ui/dialog_tablet_api.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"
#include "ui/widget_central.h"
#include "ui/widget_transform.h"
#include "ui/widget_transform_mesh.h"

// Runs the window's periodic work. The first show starts five timers, and timerEvent drops a tick
// while a long operation runs or the current canvas is locked, otherwise passing it to the method
// that belongs to its timer id. The pointer, canvas, background and scroll ticks look up the
// current canvas anew and give up early when it, its document or its tools aren't ready. The
// background tick times its own work and feeds the result back as the pause before the next step.
// The start tick stops its own timer, so files, recovery and the start-up page are handled once.
int MainWindow::backgroundInterval(int64_t ms)
{
    // The limits are inclusive, and slower steps earn longer pauses to keep the window responsive:
    // a step of 80 ms is followed by 150 ms, one of 250 ms by 1000 ms, and anything above 300 ms
    // by 1500 ms.
    if (ms <= 100)
        return 150;
    if (ms <= 200)
        return 500;
    if (ms <= 300)
        return 1000;
    return 1500;
}

// Positions outside the view count as edges too, so a pointer dragged past the border keeps
// scrolling. With width 800, x from 798 up gives -kEdgeScrollStep, x below 3 gives
// +kEdgeScrollStep and 3 to 797 gives 0. Both axes are set independently, so a corner scrolls
// diagonally.
bool MainWindow::edgeScrollStep(int x, int y, int width, int height, int& dx, int& dy)
{
    dx = x >= width - 2 ? -kEdgeScrollStep : x < 3 ? kEdgeScrollStep : 0;
    dy = y >= height - 2 ? -kEdgeScrollStep : y < 3 ? kEdgeScrollStep : 0;
    return dx != 0 || dy != 0;
}

// Decides from its arguments alone whether a drag at the border may scroll. The dragged shapes
// need a plain or select modifier state, while view sub kind 5 and the gradation kind pass without
// further conditions.
bool MainWindow::edgeScrollTool(const TToolState& tool, bool plainOrSelect, bool noKey, int placedPoints,
                                int brushShapeMode)
{
    const bool select01 = tool.IsSelectKind() && (tool.selectSubKind == 0 || tool.selectSubKind == 1);
    const bool fill016 =
        tool.IsFillKind() && (tool.fillSubKind == 0 || tool.fillSubKind == 1 || tool.fillSubKind == 6);
    if ((select01 || fill016) && plainOrSelect)
        return true;
    if (tool.kind == TToolState::kView && tool.viewSubKind == 5)
        return true;
    if (tool.kind == TToolState::kGradation)
        return true;
    // These tools collect points. They scroll only with no key held and at least two points
    // already placed.
    const bool pointTool = (tool.IsFillKind() && (tool.fillSubKind == 2 || tool.fillSubKind == 3 ||
                                                  tool.fillSubKind == 5)) ||
                           (tool.IsSelectKind() && tool.selectSubKind == 2) ||
                           (tool.IsDrawKind() && (brushShapeMode == 2 || brushShapeMode == 3));
    return pointTool && noKey && placedPoints >= 2;
}

// Accepts null, so callers can pass currentCanvas() unchecked. A true result means the controller,
// document and tool controller all exist, which the ticks rely on when they use them without
// further tests.
bool MainWindow::isCanvasReady(WidgetCanvas* canvas) const
{
    if (!canvas || !canvas->isShownInWindow() || !canvas->GetController())
        return false;
    const CDocument* doc = canvas->GetController()->GetDocument();
    const CToolController* tools = canvas->GetController()->GetToolController();
    return doc && !doc->IsBusy() && tools && !tools->IsBusy() && !canvas->GetInputThread().IsBusy();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again. Without this test every one would
    // start another set of timers.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_lastBackgroundMs = 0;
    m_backgroundIntervalMs = 150;
    m_timerPointer = startTimer(50, Qt::CoarseTimer);
    m_timerCanvas = startTimer(200, Qt::CoarseTimer);
    m_timerBackground = startTimer(100, Qt::CoarseTimer);
    m_timerScroll = startTimer(80, Qt::CoarseTimer);
    m_timerStart = startTimer(500, Qt::CoarseTimer);
    m_gradIndex = 0;
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    // Nothing runs while a long operation lets the event loop in (the start tick waits too).
    if (WidgetCentral::isProcessing())
        return;
    // No tick does anything while the current canvas is locked.
    if (WidgetCanvas* canvas = currentCanvas())
        if (CCanvasController* controller = canvas->GetController())
            if (controller->GetToolController() && controller->GetToolController()->IsEventLocked())
                return;
    // m_timerStart is set to 0 once the start tick has run, so an id of 0 must not reach the
    // comparisons below.
    const int id = event->timerId();
    if (id == 0)
        return;
    if (id == m_timerPointer) {
        pointerTick();
    } else if (id == m_timerCanvas) {
        canvasTick();
    } else if (id == m_timerBackground) {
        backgroundTick();
        // Called after backgroundTick has returned, whatever that did, so it isn't held back by
        // the background interval.
        brushControlApply();
    } else if (id == m_timerScroll) {
        edgeScrollTick();
    } else if (id == m_timerStart) {
        startTick();
    }
}

void MainWindow::pointerTick()
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    if (!controller)
        return;
    const CDocument* doc = controller->GetDocument();
    const CToolController* tools = controller->GetToolController();
    if (canvas->isShownInWindow() && doc && !doc->IsBusy() && tools && !tools->IsBusy())
        canvas->trackCursor();
    // When uploads are pending but the pointer is down or the tools are busy, neither branch runs
    // and the indicator stays as it is until a later tick.
    if (TamrelNet::pendingCount() > 0 && !controller->IsToolPointerDown() && tools && !tools->IsBusy())
        canvas->drawActivityIndicator(GetElapsedMs() - TamrelNet::lastUploadStart());
    else if (TamrelNet::pendingCount() == 0)
        canvas->clearNetworkBusy();
    if (!debugLog())
        return;
    const CUndoManager* undo = controller->GetToolController()->GetUndoManager();
    QString text = QStringLiteral("Touch: ") + QString::number(controller->GetTouchCount()) +
                   QStringLiteral(", MouseDown: ") + QString::number(controller->GetActiveStrokeCount()) +
                   QStringLiteral(", UndoIndex: ") + QString::number(undo ? undo->GetPosition() : 0);
    if (controller->GetBrushCancelCount() != 0)
        text += QStringLiteral(", BCC: ") + QString::number(controller->GetBrushCancelCount());
    if (controller->GetIgnoredPressCount() != 0)
        text += QStringLiteral(", IMC: ") + QString::number(controller->GetIgnoredPressCount());
    if (controller->IsStroking())
        text += QStringLiteral(", [Brushing]");
    if (controller->IsToolPointerDown())
        text += QStringLiteral(", [MouseDown]");
    setDebugInfo(3, text);
}

void MainWindow::canvasTick()
{
    WidgetCanvas* canvas = currentCanvas();
    // A change of canvas is found by comparing pointers, so closing the last canvas counts as well
    // and refreshes the panels once with a null canvas.
    if (canvas != m_lastCanvas) {
        updateUndoActions();
        updateToolBarStates();
        updateSnapButton();
        AppContext().updateStatusText();
        const TPanelRefresh& p = m_panelRefresh;
        // The callbacks run in the listed order and unset ones are skipped. The list holds
        // pointers, which avoids copying the std::function objects.
        for (const std::function<void()>* step : {&p.naviRebuild, &p.layerPanelUpdateControls,
                                                  &p.layerBottomUpdatePanel, &p.layerLayout})
            if (*step)
                (*step)();
        if (m_layer && m_layer->layerList())
            m_layer->layerList()->restoreScroll();
        if (m_navi)
            m_navi->refresh();
        if (p.colorRepaint)
            p.colorRepaint();
        for (QWidget* panel : {static_cast<QWidget*>(m_colorHistory), static_cast<QWidget*>(m_palette),
                               static_cast<QWidget*>(m_reference)})
            if (panel)
                panel->update();
        // Remembered here so that the refresh above runs once per change and not on every tick.
        m_lastCanvas = canvas;
        // Transforms are ended on each canvas in the list, not just the one being left, before the
        // two transform bars are hidden.
        for (WidgetCanvas* each : canvasList())
            each->endTransform();
        if (m_central->transformBar())
            m_central->transformBar()->hideBar();
        if (m_central->transformMeshBar())
            m_central->transformMeshBar()->hideBar();
    }
    applyToolOptions();

    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    // A document can only come from a canvas, so canvas is not null once doc has passed the test.
    if (!doc || !canvas->isShownInWindow() || doc->IsBusy())
        return;
    CLayer* layer = doc->GetCurrentLayer();
    if (!layer)
        return;
    const int64_t since = GetElapsedMs() - layer->GetChangeTime();
    const bool down = controller->IsToolPointerDown();
    // The navigator follows the canvas at the next tick once the pointer is up.
    if (!down && m_navi) {
        const int64_t start = GetElapsedMs();
        m_navi->naviMain()->redrawDelayed();
        // Timed separately because this redraw runs on the UI thread; one above 100 ms is written
        // to the debug log.
        const int64_t spent = GetElapsedMs() - start;
        if (spent > 100)
            addDebugLog(QStringLiteral("Navi DrawMipmap (Slow): ") + QString::number(spent) + QStringLiteral(" [ms]"));
    }
    // The layer panel waits until more than 2000 ms have passed since the layer's change time and
    // the pointer is up, so it isn't repainted during a run of quick strokes. TakeChanged comes
    // after the other layer and tool tests because it must only be called when they all pass.
    if (since > 2000 && layer->IsChanged() && !controller->GetToolController()->IsBusy() && !down &&
        layer->TakeChanged() && m_panelRefresh.layerRepaint)
        m_panelRefresh.layerRepaint();
}

// The status text and the selection outline are handled on each tick. The work below them is
// throttled: with 100 ms ticks and an interval of 150 ms, it comes about every second tick.
void MainWindow::backgroundTick()
{
    AppContext().showPendingStatus();
    animateSelectionOutline();
    const int64_t now = GetElapsedMs();
    if (now - m_lastBackgroundMs < m_backgroundIntervalMs)
        return;
    // Stamped before the readiness test, so a busy canvas is tried again after a full interval and
    // not at the next tick.
    m_lastBackgroundMs = now;
    WidgetCanvas* canvas = currentCanvas();
    if (!isCanvasReady(canvas))
        return;
    CCanvasController* controller = canvas->GetController();
    if (controller->IsToolPointerDown())
        return;
    const int64_t start = GetElapsedMs();
    const bool worked = controller->BackgroundStep();
    const int64_t spent = GetElapsedMs() - start;
    // A step that did nothing leaves the interval alone, since its short time says nothing about
    // the cost of real work.
    if (worked) {
        canvas->update();
        m_backgroundIntervalMs = backgroundInterval(spent);
    }
    // Reached only with a ready canvas and the pointer up, so auto-save doesn't tick in the middle
    // of a stroke.
    m_autoSave.Tick();
}

// The marching ants of the current canvas's selection advance one step per tick.
void MainWindow::animateSelectionOutline()
{
    WidgetCanvas* canvas = currentCanvas();
    if (isCanvasReady(canvas) && canvas->GetController()->AnimateSelectionOutline())
        canvas->repaintDirty();
}

void MainWindow::edgeScrollTick()
{
    WidgetCanvas* canvas = currentCanvas();
    if (!isCanvasReady(canvas))
        return;
    CCanvasController* controller = canvas->GetController();
    CToolController* tools = controller->GetToolController();
    // Scrolling belongs to a running drag. An active transform is left out even while the pointer
    // is down.
    if (tools->IsTransformActive() || !controller->IsToolPointerDown())
        return;
    const TToolState& tool = CAppCore::Get()->GetToolState();
    const CKeyStateHistory& keys = tools->GetKeyHistory();
    const int placed = int(tools->GetClickedPoints().size());
    const int shapeMode = CAppCore::Get()->GetPaintContext().brushShapeMode;
    if (!edgeScrollTool(tool, tools->IsPlainOrSelectModifier(), keys.isNoKeyHeld(), placed, shapeMode))
        return;
    // The cursor is polled, because a pointer resting at the border sends no move events while
    // scrolling has to go on.
    const QPoint at = canvas->mapFromGlobal(QCursor::pos());
    CCanvasView* view = controller->GetView();
    int dx = 0, dy = 0;
    if (!edgeScrollStep(at.x(), at.y(), view->GetViewWidth(), view->GetViewHeight(), dx, dy))
        return;
    // The stored points are canvas pixels: they stay under the pointer as the view moves.
    canvas->panView(dx, dy);
}

void MainWindow::startTick()
{
    // Stopped before anything below can let the event loop run, or a second start tick could open
    // the files again.
    killTimer(m_timerStart);
    m_timerStart = 0;
    disableTabletPenFeedback(this);
    // mid(1) drops the program's own name. The flag, not the list's emptiness, decides the source,
    // so an empty list that was set on purpose opens nothing.
    const QStringList files = m_commandLineSet ? m_commandLineFiles : QCoreApplication::arguments().mid(1);
    for (const QString& file : files)
        openDocumentFile(file, true);
    m_autoSave.Recover();
    if (!m_dataFolder.isEmpty())
        QFile::remove(m_abortPath);
    // The first start's pen-input question, then the start-up page, which shows itself once loaded.
    if (tabletApiChoice == -1)
        runTabletApiDialog(this);
    showStartPage();
}

// Takes effect only when called before the start tick, which reads the list once.
void MainWindow::setCommandLineFiles(const QStringList& files)
{
    m_commandLineFiles = files;
    m_commandLineSet = true;
}

// The start-up page, deleted when it closes or fails to load (or with the window).
void MainWindow::showStartPage()
{
    delete m_startPage.data();
    m_startPage = openStartPage();
}

void MainWindow::brushControlApply()
{
    if (m_brushControl)
        m_brushControl->checkOptionIdle();
}
