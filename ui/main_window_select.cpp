// The Select menu's commands: the selection operations of the current canvas's tool controller, the
// expand and border dialogs, the highlight and the transforms of the selection.

#include <QAction>
#include <QDialog>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "i18n/tool_texts.h"
#include "ui/dialogs/canvas/dialog_selection.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"

namespace {

// The command gate, then the tool controller of the current canvas, or null.
CToolController* SelectGate(MainWindow& window)
{
    return window.commandGate() ? window.currentTools() : nullptr;
}

}  // namespace

// Shared body of the three commands below: kind 0 selects all, 1 clears and 2 inverts. Floating
// work and a running canvas transform are ended before the forbidden test, so they end even when
// the command itself is then refused.
void MainWindow::onSelect(int kind)
{
    endFloating(true);
    endCanvasTransform();
    if (isMenuForbidden())
        return;
    CToolController* tools = currentTools();
    if (!tools)
        return;
    BeginWaitCursor();
    if (kind == 0)
        tools->SelectAll();
    else if (kind == 1)
        tools->SelectClear();
    else if (kind == 2)
        tools->SelectInverse();
    currentCanvas()->onUpdate();
    onSelectMenu();
    EndWaitCursor();
}

void MainWindow::onSelectAll() { onSelect(0); }
void MainWindow::onSelectDeselect() { onSelect(1); }
void MainWindow::onSelectInverse() { onSelect(2); }

// Kind 0 grows the selection, any other kind shrinks it; the slots below pass 0 and 1. Nothing
// changes until the dialog is accepted.
void MainWindow::onSelectExpand(int kind)
{
    if (!SelectGate(*this))
        return;
    auto* dialog = new DialogExpand;
    dialog->setWindowTitle(trTool(kind == 0 ? 60 : 61));
    const int result = CanvasPrompts().exec(dialog);
    // The choices are copied out because the dialog is deleted before they are used.
    const int width = dialog->width();
    const bool round = dialog->round();
    delete dialog;
    // Fetched again instead of kept from the gate: the dialog runs its own event loop, during
    // which the current canvas can change or go away.
    CToolController* tools = currentTools();
    if (result == 0 || !tools)
        return;
    CWaitCursorScope wait;
    if (kind == 0)
        tools->SelectExtend(width, round, nullptr);
    else
        tools->SelectShrink(width, round, nullptr);
    currentCanvas()->onUpdateDirty();
    mangaUpdate(0x21);
}

void MainWindow::onSelectExpand() { onSelectExpand(0); }
void MainWindow::onSelectContract() { onSelectExpand(1); }

// Kind 0 selects by the current layer's opacity and kind 1 by its brightness; another kind only
// refreshes the canvas.
void MainWindow::onSelectFromLayer(int kind)
{
    CToolController* tools = SelectGate(*this);
    if (!tools)
        return;
    BeginWaitCursor();
    if (kind == 0 || kind == 1) {
        const CDocument* doc = tools->GetDocument();
        // Without a document or with no layers the index is -1; with three layers and the second
        // one current it is whatever GetCurrentLayerIndex gives.
        const int index = doc && doc->GetLayerCount() > 0 ? doc->GetCurrentLayerIndex() : -1;
        tools->SelectPixels(index, kind == 1, false);
    }
    currentCanvas()->onUpdateDirty();
    mangaUpdate(0x21);
    EndWaitCursor();
}

void MainWindow::onSelectFromLayerOpacity() { onSelectFromLayer(0); }
void MainWindow::onSelectFromLayerBrightness() { onSelectFromLayer(1); }

void MainWindow::onSelectFore()
{
    CToolController* tools = SelectGate(*this);
    if (!tools)
        return;
    BeginWaitCursor();
    tools->SelectForeColor();
    currentCanvas()->onUpdateDirty();
    EndWaitCursor();
}

// Here the forbidden test comes before endFloating, so a refused command leaves floating work as
// it is, unlike in onSelect.
void MainWindow::onSelectBorder()
{
    if (isMenuForbidden())
        return;
    endFloating(true);
    if (!currentTools())
        return;
    auto* dialog = new DialogBorder;
    const int result = CanvasPrompts().exec(dialog);
    // Read anew after the dialog for the same reason as in onSelectExpand. The border is filled
    // only if the dialog was accepted and a tool controller is still there.
    CToolController* tools = currentTools();
    if (result == QDialog::Accepted && tools) {
        beginProcessing();
        const int kind = dialog->kind();
        const int width = dialog->width();
        const bool round = dialog->round();
        tools->FillBorder(CAppCore::Get()->GetPaintContext().ForeColor(), kind, width, round, progressCallback);
        // Remembered only on acceptance, so a cancelled dialog does not change the stored choices.
        DialogBorder::remember(kind, width, round);
        currentCanvas()->onUpdateDirty();
        mangaUpdate(0x11);
        endProcessing();
    }
    // The dialog lives until here because its kind, width and round are read after exec returns;
    // both outcomes reach this line.
    delete dialog;
}

void MainWindow::onSelectHighlight()
{
    // The mode is 3 while the menu entry is checked and 1 otherwise. It is stored even when no
    // canvas is open; a current canvas is laid out again so that it takes the change.
    CAppCore::Get()->GetViewOptions().selectionDisplayMode = form().action_SelectHighlight->isChecked() ? 3 : 1;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->layoutCanvas();
}

namespace {

// Kind 0 is the plain transform, 1 the mesh and 2 the free one, as the slots below pass them. With
// forbiddenTest false the menu test is skipped and the transform is requested in any case.
void RunSelectTransform(MainWindow& window, int kind, bool forbiddenTest)
{
    if (forbiddenTest && window.isMenuForbidden())
        return;
    window.endFloating(true);
    AppContext().transformSelection(kind);
}

}  // namespace

void MainWindow::onSelectTransform() { RunSelectTransform(*this, 0, true); }
void MainWindow::onSelectMesh() { RunSelectTransform(*this, 1, true); }
void MainWindow::onSelectTransformTransform() { RunSelectTransform(*this, 0, false); }
void MainWindow::onSelectTransformFree() { RunSelectTransform(*this, 2, false); }
void MainWindow::onSelectTransformMesh() { RunSelectTransform(*this, 1, false); }
