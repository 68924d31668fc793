// The Brush menu: forwarding to the brush panels, the script-editor toggle and the base-point reset.

#include "app/web_dialogs.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/editor/current_brush_hook.h"
#include "brush/editor/dialog_bs.h"
#include "canvas/app_core.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// Routes Brush menu commands to the panel that handles them, asking the PanelManager singleton for
// that panel at the moment of the call instead of keeping pointers here. The script-editor toggle
// and the base-point reset skip the panels and work on the window and the paint context.
WidgetBrushList* BrushList() { return PanelManager::instance().brushList(); }
WidgetBrushSize* BrushSizes() { return PanelManager::instance().brushSize; }
WidgetBrushBottom* BrushBottom()
{
    WidgetBrush* brush = PanelManager::instance().brush;
    return brush ? brush->bottom() : nullptr;
}

// The script editor's current brush: the tool's brush record, none before one is chosen.
CBrushInfo* ScriptEditorBrush() { return CAppCore::Get()->GetPaintContext().strokeList.brush; }

}  // namespace

// The panel argument is the name of a getter, called once per command; a null result makes the
// command do nothing, so the slots can fire before the panels are registered.
#define BRUSH_FORWARD(slot, panel, call) \
    void MainWindow::slot()              \
    {                                    \
        if (auto* p = panel())           \
            p->call();                   \
    }

BRUSH_FORWARD(onBrushPrev, BrushList, selectPreviousBrush)
BRUSH_FORWARD(onBrushNext, BrushList, selectNextBrush)
BRUSH_FORWARD(onBrushPrevSize, BrushSizes, selectPreviousSize)
BRUSH_FORWARD(onBrushNextSize, BrushSizes, selectNextSize)
BRUSH_FORWARD(onBrushAdd, BrushList, addBrush)
BRUSH_FORWARD(onBrushAddMaterial, BrushList, addMaterialBrush)
BRUSH_FORWARD(onBrushAddScript, BrushList, addScriptBrush)
BRUSH_FORWARD(onBrushAddGroup, BrushList, addGroup)
BRUSH_FORWARD(onBrushDuplicate, BrushBottom, onDuplicate)
BRUSH_FORWARD(onBrushRemove, BrushBottom, onRemove)
BRUSH_FORWARD(onBrushSizeEdit, BrushSizes, onMenuEdit)
BRUSH_FORWARD(onBrushExport, BrushList, onMenuExport)
BRUSH_FORWARD(onBrushImport, BrushList, onMenuImport)
BRUSH_FORWARD(onBrushEdit, BrushList, openBrushEditor)

#undef BRUSH_FORWARD

void MainWindow::onBrushStore() { openBrushStore(); }

void MainWindow::onBrushBS()
{
    // Built on first use and parented to the window, which deletes it. The provider is set first
    // so that it is already in place while DialogBS is constructed.
    if (!m_scriptEditor) {
        SetCurrentBrushProvider(&ScriptEditorBrush);
        m_scriptEditor = new DialogBS(this);
    }
    // A new dialog starts hidden, so the first call shows it, the second hides it and the third
    // shows the same instance again.
    m_scriptEditor->setVisible(m_scriptEditor->isHidden());
}

void MainWindow::onBrushInitBase()
{
    // Taken by reference: a copy would leave the current brush's options unchanged.
    TBrushOptions& options = CAppCore::Get()->GetPaintContext().CurrentBrush().options;
    options.basePoint[0] = -1.0;
    options.basePoint[1] = -1.0;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->layoutCanvas();
}
