// The Edit menu's commands: the canvas window's edit operations on the current canvas.

#include "canvas/base/app_context.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"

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
    AppContext().applyTransform();
    if (isMenuForbidden())
        return;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->redo();
}

void MainWindow::onEditCut()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->cutLayer();
}

void MainWindow::onEditCopy()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->copyLayer();
}

void MainWindow::onEditCopyMerged()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->copyMerged();
}

void MainWindow::onEditPaste()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->pasteLayer();
}

void MainWindow::onEditTrimming()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->trimToSelection();
}

void MainWindow::onEditResolution()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->changeImageSize();
}

void MainWindow::onEditResize()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->changeCanvasSize();
}

void MainWindow::onEditRotateLeft()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->rotateCanvasLeft();
}

void MainWindow::onEditRotateRight()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->rotateCanvasRight();
}

void MainWindow::onEditMirror()
{
    if (WidgetCanvas* canvas = commandGate())
        canvas->mirrorCanvas();
}
