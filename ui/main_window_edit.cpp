// The Edit menu's commands: the canvas window's edit operations on the current canvas.

#include "canvas/base/app_context.h"
#include "ui/main_window.h"
#include "ui/widget_canvas.h"

namespace {

// The transform ended, not forbidden, floating content committed; the current canvas or null.
WidgetCanvas* EditCommandGate(MainWindow& window)
{
    endCanvasTransform();
    if (window.isMenuForbidden())
        return nullptr;
    window.endFloating(true);
    return window.currentCanvas();
}

}  // namespace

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
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->cutLayer();
}

void MainWindow::onEditCopy()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->copyLayer();
}

void MainWindow::onEditCopyMerged()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->copyMerged();
}

void MainWindow::onEditPaste()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->pasteLayer();
}

void MainWindow::onEditTrimming()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->trimToSelection();
}

void MainWindow::onEditResolution()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->changeImageSize();
}

void MainWindow::onEditResize()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->changeCanvasSize();
}

void MainWindow::onEditRotateLeft()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->rotateCanvasLeft();
}

void MainWindow::onEditRotateRight()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->rotateCanvasRight();
}

void MainWindow::onEditMirror()
{
    if (WidgetCanvas* canvas = EditCommandGate(*this))
        canvas->mirrorCanvas();
}
