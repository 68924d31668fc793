/*
 * Lets the user pick a background colour and turns the choice into an undoable change.
 * runBackgroundColorDialog notes the colour and the change flags, runs the dialog and puts the old
 * colour back; then it either records and applies the new colour or restores the flags. The dialog
 * passes its start colour to the picker's grid when shown.
 */
#include "ui/dialogs/canvas/dialog_bg_color.h"

#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_color_bg.h"
#include "i18n/panel_texts.h"

TDialogPlace DialogBgColor::s_place;

namespace {

// Gives null when the canvas has no controller or tool controller; the new colour is then applied
// without an undo step.
CUndoManager* BgColorUndo(WidgetCanvas* canvas)
{
    CCanvasController* controller = canvas->GetController();
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    return tools ? tools->GetUndoManager() : nullptr;
}

}  // namespace

DialogBgColor::DialogBgColor(WidgetCanvas* canvas, QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trNewImage(22));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    m_picker = new WidgetColorBG(canvas, this);
    layout->addWidget(m_picker);
    addOkCancelButtons(this, layout);
}

uint32_t DialogBgColor::color() const { return m_picker->grid().color(); }

void DialogBgColor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_place);
    // The grid gets the colour at showing, so setColor must come before exec, and color() does not
    // reflect it until then.
    m_picker->grid().setColor(m_color);
    m_picker->update();
}

void DialogBgColor::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}

void runBackgroundColorDialog(WidgetCanvas* canvas)
{
    CDocument* doc = DocumentOf(canvas);
    if (!doc)
        return;
    const uint32_t kept = doc->GetBgColor();
    const bool modified = doc->IsModified();
    const bool settingsChanged = canvas->settingsChanged;
    const bool unsaved = canvas->GetRecord().unsaved;
    auto* dialog = new DialogBgColor(canvas);
    dialog->setColor(kept);
    const int result = CanvasPrompts().exec(dialog);
    const uint32_t chosen = dialog->color();
    delete dialog;
    // This must come before PushBackground, so that the undo step is taken with the old colour in
    // the document and not the last previewed one.
    doc->SetBgColor(kept);
    if (result == QDialog::Accepted && chosen != kept) {
        if (CUndoManager* undo = BgColorUndo(canvas))
            undo->PushBackground(doc, "Change Background Color");
        doc->SetBgColor(chosen);
        doc->SetModified();
    } else {
        // The live preview leaves no trace.
        if (!modified)
            doc->ClearModified();
        canvas->settingsChanged = settingsChanged;
        canvas->GetRecord().unsaved = unsaved;
    }
    canvas->layoutCanvas();
}
