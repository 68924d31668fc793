// The canvas window's edit operations: history steps, the clipboards, the crop and the whole-canvas
// rotations, each over the canvas's tool controller.

#include <QElapsedTimer>
#include <QStringList>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "ui/dialogs/canvas/dialog_clip_select.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "i18n/save_close_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/canvas/dialog_canvas_resize.h"
#include "ui/dialogs/canvas/dialog_image_size.h"
#include "ui/widget_central.h"

namespace {

// The time is read when this is called, so the call belongs directly after the measured work. The
// default unit has a leading space, giving "Copy: 12 [ms]", while the history steps pass one
// without it, giving "Undo: 12[ms]".
QString EditMilliseconds(const char* name, const QElapsedTimer& timer, const char* unit = " [ms]")
{
    return QLatin1String(name) + QString::number(timer.elapsed()) + QLatin1String(unit);
}

// The wait cursor for a scope.
struct TEditWaitCursor {
    // Tied to the object's lifetime, the cursor is ended on any way out of the scope, early
    // returns included.
    TEditWaitCursor() { BeginWaitCursor(); }
    ~TEditWaitCursor() { EndWaitCursor(); }
    // A copy would call EndWaitCursor a second time for a single begin, so copying is ruled out.
    TEditWaitCursor(const TEditWaitCursor&) = delete;
    TEditWaitCursor& operator=(const TEditWaitCursor&) = delete;
};

}  // namespace

// Runs one undo or redo and returns the tool controller's update flags, after passing the same
// flags to the host. Without a controller it returns 0.
int WidgetCanvas::HistoryStep(bool redo)
{
    if (!m_controller)
        return 0;
    // Comes before the timer starts, so the time spent here is not counted in the logged step.
    if (mainWindow)
        mainWindow->endFloating(false);
    QElapsedTimer timer;
    timer.start();
    CToolController* tools = m_controller->GetToolController();
    const int flags = redo ? tools->Redo() : tools->Undo();
    Host().MangaUpdate(flags);
    // The edit menu is refreshed after the step, when what can be undone or redone has changed.
    if (mainWindow)
        mainWindow->onEditMenu();
    Host().AddBenchLog(EditMilliseconds(redo ? "Redo: " : "Undo: ", timer, "[ms]"));
    return flags;
}

void WidgetCanvas::undo() { HistoryStep(false); }
void WidgetCanvas::redo() { HistoryStep(true); }

void WidgetCanvas::cut()
{
    if (m_controller)
        Host().MangaUpdate(m_controller->GetToolController()->Cut());
}

void WidgetCanvas::copy()
{
    if (!m_controller)
        return;
    QElapsedTimer timer;
    timer.start();
    // This clipboard belongs to the application core, not to the canvas. paste reads from the same
    // place, so a copy can be pasted into another canvas.
    m_core->CopyToOwnClipboard(*m_controller);
    QStringList lines{EditMilliseconds("Copy: ", timer)};
    const TOwnClipboard& own = m_core->GetOwnClipboard();
    // The layer count is logged only if the copy left a document on the clipboard; otherwise the
    // timing line stands alone.
    if (own.holder && own.holder->document)
        lines << QStringLiteral("Copy Layers: ") + QString::number(own.holder->document->GetLayerCount());
    Host().AddDebugLogLines(lines);
}

void WidgetCanvas::copyMerged()
{
    if (m_controller)
        m_controller->GetToolController()->CopyMerged();
}

void WidgetCanvas::paste()
{
    if (!m_controller)
        return;
    const int source = ChooseClipboardSource(this);
    // A negative source means that nothing was chosen. The host still gets an update, with no
    // flags set, and nothing is pasted.
    if (source < 0) {
        Host().MangaUpdate(0);
        return;
    }
    Host().MangaUpdate(m_core->PasteOwnClipboard(*m_controller, source == 0));
}

void WidgetCanvas::trimming()
{
    if (!m_controller)
        return;
    CDocument* doc = m_controller->GetDocument();
    if (!doc || !doc->HasSelection())
        return;
    // Answers 0 and 1 both crop, and differ only in the flag given to Trim: 0 passes true, so the
    // cropped parts are deleted, and 1 passes false. Any other answer leaves the document alone.
    const int answer = Host().AskYesNoCancel(trSaveClose(kSaveCloseDeleteCropped));
    if (answer != 0 && answer != 1)
        return;
    // Created after the question, so the dialog is not shown under a wait cursor; it then lasts
    // until the layout is finished.
    TEditWaitCursor wait;
    QElapsedTimer timer;
    timer.start();
    beginProcessing();
    m_controller->GetToolController()->Trim(answer == 0, progressCallback);
    endProcessing();
    Host().AddBenchLog(EditMilliseconds("Trimming: ", timer));
    // The canvas may have a new size, so the view is centred anew. The layout comes after
    // endProcessing, because it would be postponed during processing.
    m_controller->GetView()->CenterCanvas();
    layoutCanvas();
    Host().MangaUpdate(0x820);
}

void WidgetCanvas::changeResolution() { runImageSizeDialog(this); }
void WidgetCanvas::resizeCanvas() { runCanvasResizeDialog(this); }

// Turns or mirrors the whole canvas and keeps the same part of the picture in the middle of the
// view. The centre is read before the turn and mapped by TurnedCentre with the document's size
// after it.
void WidgetCanvas::TurnCanvas(int code, const char* name)
{
    if (!m_controller)
        return;
    CDocument* doc = m_controller->GetDocument();
    CCanvasView* view = m_controller->GetView();
    if (!doc || !view)
        return;
    TEditWaitCursor wait;
    const int w = doc->GetWidth();
    const int h = doc->GetHeight();
    double cx = 0;
    double cy = 0;
    view->GetCenter(cx, cy);
    QElapsedTimer timer;
    timer.start();
    beginProcessing();
    m_controller->GetToolController()->RotateCanvas(code, progressCallback);
    endProcessing();
    Host().AddBenchLog(EditMilliseconds(name, timer));
    double nx = 0;
    double ny = 0;
    if (TurnedCentre(code, cx, cy, doc->GetWidth(), doc->GetHeight(), nx, ny) &&
        (code == kTurnMirror || doc->GetWidth() != w || doc->GetHeight() != h))
        view->SetCenter(nx, ny);
    layoutCanvas();
    onUpdateDirty();
    Host().MangaUpdate(0x21);
}

// Maps a point of the old canvas to the turned one; width and height are those after the turn. A
// 400 x 300 canvas turned left becomes 300 x 400, and its point (100, 50) goes to (50, 300);
// turned right, it goes to (250, 100).
bool WidgetCanvas::TurnedCentre(int code, double cx, double cy, int width, int height, double& x, double& y)
{
    switch (code) {
    case kTurnMirror:
        x = width - cx;
        y = cy;
        return true;
    case kTurnLeft:
        x = cy;
        y = height - cx;
        return true;
    case kTurnRight:
        x = width - cy;
        y = cx;
        return true;
    // For an unknown code x and y are left unset and false is returned, so the caller must not use
    // them.
    default:
        return false;
    }
}

void WidgetCanvas::rotateLeft() { TurnCanvas(kTurnLeft, "Rotate Left: "); }
void WidgetCanvas::rotateRight() { TurnCanvas(kTurnRight, "Rotate Right: "); }
void WidgetCanvas::mirror() { TurnCanvas(kTurnMirror, "Mirror: "); }
