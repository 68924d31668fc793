// The command gate, the commit of floating content and the refresh of the panels by bits.

#include <QToolButton>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// The named refresh bits in bit order; 0x200000 has no name.
const char* const kRefreshBitNames[] = {
    "LAYER", "OBJECT", "BRUSHCONTROL", "COLOR", "NAVI", "NAVI_R", "ALIGN", "OBJECT_R", "CHILD", "CHILD_R",
    "BRUSHLIST", "LAYER_R", "COLOR_CHANGE", "TOOL", "TOOL_R", "DISPOSE_CACHE", "CONTROL", "LAYERACTIVE",
    "CHILD_SCROLL", "CHILD_LAYERPREVIEW", "BRUSHCONTROLFIXED",
};

// Number shown in the debug line of each mangaUpdate call. It is read before it is raised, so the
// first line shows [0].
int g_mangaUpdateCount = 0;

void RunRefreshStep(const std::function<void()>& step)
{
    // Calling an empty std::function throws std::bad_function_call, so a step that was not set is
    // skipped here instead.
    if (step)
        step();
}

void RunRefreshStep(const std::function<void(WidgetCanvas*)>& step, WidgetCanvas* canvas)
{
    if (step)
        step(canvas);
}

}  // namespace

// Tests one bit for each table entry, the array index being the bit number, so the order of the
// table must not change. Each name is followed by a separator, the last one too: 0x21 has bits 0
// and 5 and gives "LAYER, NAVI_R, ". Bits past the end of the table add nothing.
QString MainWindow::refreshBitNames(int flags)
{
    QString names;
    for (int bit = 0; bit < int(sizeof(kRefreshBitNames) / sizeof(kRefreshBitNames[0])); ++bit)
        if (flags & (1 << bit))
            names += QLatin1String(kRefreshBitNames[bit]) + QStringLiteral(", ");
    return names;
}

// Without a canvas, controller or tool controller nothing can be in progress, so the answer is
// false and the command may run. Otherwise the first matching reason wins and goes to the debug
// log; an allowed command logs nothing.
bool MainWindow::isMenuForbidden()
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    if (!tools)
        return false;
    const CDocument* doc = controller->GetDocument();
    const char* reason = nullptr;
    if (controller->IsStroking() || tools->GetStrokeTool().inProgress)
        reason = "isMenuForbidden Brushing";
    else if (tools->GetObjectTool().IsMouseDown())
        reason = "isMenuForbidden MouseDown";
    else if (doc && doc->IsBusy())
        reason = "isMenuForbidden Working";
    else if (tools->IsEventLocked())
        reason = "isMenuForbidden EventLocked";
    if (!reason)
        return false;
    addDebugLog(QLatin1String(reason));
    return true;
}

// The order matters: the transform is ended first, even if the command is then refused, while
// floating content is committed only after the test, so a refused command leaves it floating. Null
// means either refused or no current canvas, and callers must stop on both.
WidgetCanvas* MainWindow::commandGate()
{
    endCanvasTransform();
    if (isMenuForbidden())
        return nullptr;
    endFloating(true);
    return currentCanvas();
}

// Null as soon as one link from canvas to controller to tools is missing, so callers must test the
// result.
CToolController* MainWindow::currentTools() const
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    return controller ? controller->GetToolController() : nullptr;
}

// The select, fill and move tools, and the draw tool with a nonzero brushShapeMode, let the wheel
// through without asking isMenuForbidden, even while it would answer true. Other cases take its
// answer, and a refusal is then logged as a menu refusal.
bool MainWindow::isWheelForbidden()
{
    CAppCore* core = CAppCore::Get();
    const TToolState& tool = core->GetToolState();
    if (tool.kind == TToolState::kSelect || tool.kind == TToolState::kFill || tool.kind == TToolState::kMove)
        return false;
    if (tool.kind == TToolState::kDraw && core->GetPaintContext().brushShapeMode != 0)
        return false;
    return isMenuForbidden();
}

// EndFloating returns the refresh bits for what it changed. Zero means there is nothing to redraw,
// so the layout, the panel refresh and the log line are skipped. Otherwise the canvas is laid out
// before mangaUpdate runs the steps for those bits.
void MainWindow::endFloating(bool endLiquify)
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    if (!controller)
        return;
    const int bits = controller->EndFloating(endLiquify);
    if (bits == 0)
        return;
    BeginWaitCursor();
    canvas->layoutCanvas();
    mangaUpdate(bits);
    EndWaitCursor();
    addDebugLog(QStringLiteral("endFloating: ") + QString::number(bits));
}

// Each tested bit runs its own steps, in a fixed order. For example 0xAA0 is 0x800 + 0x200 + 0x80
// + 0x20: layoutCanvas, layerLayout and naviRebuild run, and 0x80 only appears in the debug line,
// as do 0x2, 0x2000, 0x4000, 0x8000, 0x10000 and 0x80000. The steps outside the bit tests run on
// every call, even for 0.
void MainWindow::mangaUpdate(int flags)
{
    QString line = QStringLiteral("[") + QString::number(g_mangaUpdateCount) + QStringLiteral("] mangaUpdate: ") +
                   QString::number(flags);
    if (flags != 0)
        line += QStringLiteral(" (") + refreshBitNames(flags) + QStringLiteral(")");
    ++g_mangaUpdateCount;
    setDebugInfo(8, line);

    const TPanelRefresh& p = m_panelRefresh;
    // These steps take the canvas as argument, so they are skipped when none is current.
    // repaintDirty needs no bit.
    if (WidgetCanvas* canvas = currentCanvas()) {
        RunRefreshStep(p.repaintDirty, canvas);
        if (flags & 0x100)
            RunRefreshStep(p.updateCanvas, canvas);
        if (flags & 0x200)
            RunRefreshStep(p.layoutCanvas, canvas);
        if (flags & 0x40000)
            RunRefreshStep(p.scrollRanges, canvas);
    }
    if (flags & 0x1)
        RunRefreshStep(p.layerRepaint);
    if (flags & 0x800)
        RunRefreshStep(p.layerLayout);
    if (flags & 0x10)
        RunRefreshStep(p.naviRepaint);
    if (flags & 0x20)
        RunRefreshStep(p.naviRebuild);
    // The snap button is updated even when there is no canvas to redraw.
    if (flags & 0x40) {
        if (WidgetCanvas* canvas = currentCanvas())
            RunRefreshStep(p.updateCanvas, canvas);
        RunRefreshStep(p.applySnapButton);
    }
    if (flags & 0x8)
        RunRefreshStep(p.colorRepaint);
    if (flags & 0x1000)
        RunRefreshStep(p.colorReread);
    if (flags & 0x20000)
        RunRefreshStep(p.layerActive);
    if (flags & 0x4) {
        RunRefreshStep(p.brushPreviewRender);
        RunRefreshStep(p.brushControlRefresh);
    }
    // Unlike 0x4, this bit runs brushPreviewTakeCurrent first, so that the render after it works
    // from what was just taken. 0x400 below does the same but ends with the brush list instead of
    // the brush control.
    if (flags & 0x100000) {
        RunRefreshStep(p.brushPreviewTakeCurrent);
        RunRefreshStep(p.brushPreviewRender);
        RunRefreshStep(p.brushControlRefresh);
    }
    if (flags & 0x400) {
        RunRefreshStep(p.brushPreviewTakeCurrent);
        RunRefreshStep(p.brushPreviewRender);
        RunRefreshStep(p.brushListRepaint);
    }
    if (flags & 0x200000)
        RunRefreshStep(p.onionDropFrames);
    // No bit guards these four, so even mangaUpdate(0) brings the layer controls, undo actions and
    // tool bar up to date.
    RunRefreshStep(p.layerPanelUpdateControls);
    RunRefreshStep(p.layerBottomUpdatePanel);
    RunRefreshStep(p.undoActions);
    RunRefreshStep(p.toolBarStates);
}

// A missing canvas, controller, holder or undo manager leaves undo null, which disables both
// buttons rather than leaving them in their last state.
void MainWindow::updateUndoActions()
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    TDocumentHolder* holder = controller ? controller->GetHolder() : nullptr;
    const CUndoManager* undo = holder ? holder->undo : nullptr;
    if (!m_bars)
        return;
    if (QToolButton* button = m_bars->undoButton)
        button->setEnabled(undo && undo->CanUndo());
    if (QToolButton* button = m_bars->redoButton)
        button->setEnabled(undo && undo->CanRedo());
}

// Without tools or a document only divide is set, to false, and the other fields keep the defaults
// of the struct. With both present divide is true and the rest is read from the document, the view
// options and the tools.
MainWindow::TToolBarStates MainWindow::toolBarStates() const
{
    TToolBarStates states;
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    if (!tools || !doc) {
        states.divide = false;
        return states;
    }
    states.deselect = doc->HasSelectionContent();
    states.transform = doc->HasTransformableContent();
    states.gridSnap = CAppCore::Get()->GetViewOptions().grid.IsVisible();
    states.moveCommit = tools->CanCommitMove();
    states.moveNudge = tools->CanNudge();
    states.divide = true;
    const CLayer* layer = doc->GetCurrentLayer();
    // The current layer can be null, which counts as having no dirty cells.
    states.liquifyDone = layer && layer->HasDirtyCells();
    return states;
}
