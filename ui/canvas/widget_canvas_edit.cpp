// The canvas window's edit operations: history steps, the clipboards, the crop and the whole-canvas
// rotations, each over the canvas's tool controller.

#include <QElapsedTimer>
#include <QStringList>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "ui/canvas_size_dialogs.h"
#include "ui/file_dialogs_choice.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"

namespace {

QString EditMilliseconds(const char* name, const QElapsedTimer& timer)
{
    return QLatin1String(name) + QString::number(timer.elapsed()) + QStringLiteral(" [ms]");
}

}  // namespace

int WidgetCanvas::HistoryStep(bool redo)
{
    if (!m_controller)
        return 0;
    if (mainWindow)
        mainWindow->endFloating(false);
    QElapsedTimer timer;
    timer.start();
    CToolController* tools = m_controller->GetToolController();
    const int flags = redo ? tools->Redo() : tools->Undo();
    Host().MangaUpdate(flags);
    if (mainWindow)
        mainWindow->onEditMenu();
    Host().AddBenchLog(EditMilliseconds(redo ? "Redo: " : "Undo: ", timer));
    return flags;
}

void WidgetCanvas::undo() { HistoryStep(false); }
void WidgetCanvas::redo() { HistoryStep(true); }

void WidgetCanvas::cutLayer()
{
    if (m_controller)
        Host().MangaUpdate(m_controller->GetToolController()->Cut());
}

void WidgetCanvas::copyLayer()
{
    if (!m_controller)
        return;
    QElapsedTimer timer;
    timer.start();
    CAppCore* core = CAppCore::Get();
    core->CopyToOwnClipboard(*m_controller);
    QStringList lines{EditMilliseconds("Copy: ", timer)};
    const TOwnClipboard& own = core->GetOwnClipboard();
    if (own.holder && own.holder->document)
        lines << QStringLiteral("Copy Layers: ") + QString::number(own.holder->document->GetLayerCount());
    Host().AddDebugLogLines(lines);
}

void WidgetCanvas::copyMerged()
{
    if (m_controller)
        m_controller->GetToolController()->CopyMerged();
}

void WidgetCanvas::trimToSelection()
{
    if (!m_controller)
        return;
    QElapsedTimer timer;
    timer.start();
    beginProcessing();
    m_controller->GetToolController()->Trim(true, progressCallback);
    endProcessing();
    Host().AddBenchLog(EditMilliseconds("Trimming: ", timer));
    m_controller->GetView()->CenterCanvas();
    layoutCanvas();
    Host().MangaUpdate(0x221);
}

void WidgetCanvas::changeImageSize() { runImageSizeDialog(this); }
void WidgetCanvas::changeCanvasSize() { runCanvasResizeDialog(this); }

void WidgetCanvas::TurnCanvas(int code, const char* name)
{
    if (!m_controller)
        return;
    CDocument* doc = m_controller->GetDocument();
    CCanvasView* view = m_controller->GetView();
    if (!doc || !view)
        return;
    const double w = doc->GetWidth();
    const double h = doc->GetHeight();
    double cx = 0;
    double cy = 0;
    view->GetViewCenterOnCanvas(cx, cy);
    QElapsedTimer timer;
    timer.start();
    beginProcessing();
    m_controller->GetToolController()->RotateCanvas(code, progressCallback);
    endProcessing();
    Host().AddBenchLog(EditMilliseconds(name, timer));
    // The same canvas point stays at the view's centre.
    if (doc->GetWidth() != w || doc->GetHeight() != h || code == 3) {
        if (code == 0)
            view->CenterOn(h - cy, cx);
        else if (code == 1)
            view->CenterOn(cy, w - cx);
        else if (code == 3)
            view->CenterOn(w - cx, cy);
    }
    layoutCanvas();
    onUpdateDirty();
    Host().MangaUpdate(0x21);
}

void WidgetCanvas::rotateCanvasLeft() { TurnCanvas(1, "Rotate Left: "); }
void WidgetCanvas::rotateCanvasRight() { TurnCanvas(0, "Rotate Right: "); }
void WidgetCanvas::mirrorCanvas() { TurnCanvas(3, "Mirror: "); }

void WidgetCanvas::pasteLayer()
{
    if (!m_controller)
        return;
    const int source = ChooseClipboardSource(this);
    if (source < 0) {
        Host().MangaUpdate(0);
        return;
    }
    Host().MangaUpdate(CAppCore::Get()->PasteOwnClipboard(*m_controller, source == 0));
}

