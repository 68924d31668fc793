// The Edit menu's commands: the canvas window's edit operations on the current canvas.

#include "canvas/base/app_context.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"

// Passes Edit menu commands to the current canvas. Undo and redo apply a pending transform first
// and then test whether the menu is forbidden, while the other commands get their canvas from
// commandGate and do nothing when it returns null.
void MainWindow::onEditUndo()
{
    AppContext().applyTransform();
    if (isMenuForbidden())
        return;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->undo();
}

void MainWindow::onEditRedo()
{
    // Applied before the menu test and before the canvas is looked up, so the transform is dealt
    // with even when the redo itself is then refused.
    AppContext().applyTransform();
    if (isMenuForbidden())
        return;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->redo();
}

void MainWindow::onEditCut()
{
    // The gate's null result is the only refusal signal here; a new edit command should go through
    // it in the same way.
    if (WidgetCanvas* canvas = commandGate())
        canvas->cut();
}

void MainWindow::onEditCopy()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->copy();
}

void MainWindow::onEditCopyMerged()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->copyMerged();
}

void MainWindow::onEditPaste()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->paste();
}

void MainWindow::onEditTrimming()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->trimming();
}

void MainWindow::onEditResolution()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->changeResolution();
}

void MainWindow::onEditResize()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->resizeCanvas();
}

void MainWindow::onEditRotateLeft()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->rotateLeft();
}

void MainWindow::onEditRotateRight()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->rotateRight();
}

void MainWindow::onEditMirror()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->mirror();
}
