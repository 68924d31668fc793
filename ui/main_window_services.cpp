// Small services of the main window that other parts call.

#include <QPushButton>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/editor/dialog_bs.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "i18n/tool_texts.h"
#include "objects/base/comic_frame_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_material.h"
#include "ui/main_window.h"
#include "ui/panels/widget_palette.h"
#include "ui/canvas/widget_canvas.h"

// Goes through all canvases of the window, not just the current one, and passes over those that
// have no controller.
void MainWindow::heapSecure()
{
    for (WidgetCanvas* canvas : canvasList())
        if (CCanvasController* controller = canvas->GetController())
            controller->ReleaseCaches();
}

void MainWindow::discardAutoSave(WidgetCanvas* canvas)
{
    // The auto-save is found by the holder's id written as decimal text, so id 12 discards the
    // entry "12". A null canvas, or one without controller or holder, leaves everything in place.
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    const TDocumentHolder* holder = controller ? controller->GetHolder() : nullptr;
    if (holder)
        m_autoSave.Discard(QString::number(holder->autoSaveId), true);
}

void MainWindow::setStatusText(const QString& text) { AppContext().setStatusText(text); }

QString MainWindow::toolText(int id) const { return trTool(id); }

void MainWindow::refreshScriptEditor()
{
    if (m_scriptEditor)
        m_scriptEditor->updateForCurrentBrush();
}

// The colour-history panel comes with its own issue; without it there is nothing to record into.
void MainWindow::recordColorHistory()
{
    // A colour is recorded only while the panel is visible; colours used while it is hidden do not
    // enter the history.
    if (m_colorHistory && m_colorHistory->isVisible())
        m_colorHistory->addCurrentColor();
}

// Edits line width and colour of the current layer's current frame. Each link from canvas to frame
// may be missing and ends the command quietly, as does an item that is neither a rectangle nor a
// polygon.
void MainWindow::editFrameProperties()
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    CComicFrameList& frames = layer->GetFrameList();
    if (!frames.HasFrames())
        return;
    const int index = frames.GetCurrentIndex();
    TComicFrame* item = frames.GetAt(index);
    if (!item || (item->kind != TComicFrame::kKindRect && item->kind != TComicFrame::kKindPolygon))
        return;
    DialogMaterialProp dialog;
    dialog.setLineWidth(item->desc.fw);
    dialog.setColor(item->desc.colour);
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
        return;
    // The undo step is pushed while the item still holds its old width and colour; after the
    // assignments below they would be lost. Without an undo manager the edit still goes through.
    if (TDocumentHolder* holder = controller->GetHolder())
        if (holder->undo)
            holder->undo->PushMaterialEdit(layer, doc->GetCurrentLayerIndex(), std::string());
    doc->SetModified();
    item->desc.fw = dialog.lineWidth();
    item->desc.colour = dialog.color();
    frames.Redraw();
    mangaUpdate(0x200);
}

// Ends with a pointer-up for the tool controller whether the dialog was accepted, cancelled or
// never shown. The canvas is looked up after the dialog, since its event loop can change which one
// is current.
void MainWindow::framePropertyCallback()
{
    editFrameProperties();
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    if (CToolController* tools = controller ? controller->GetToolController() : nullptr)
        tools->SendPointerUp(2, 0.0, 0.0, 1.0);
}
