#include "ui/panels/widget_layer.h"

#include <QVBoxLayout>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"

namespace {

CCanvasController* LayerPanelController()
{
    WidgetCanvas* canvas = mainWindow ? mainWindow->currentCanvas() : nullptr;
    return canvas ? canvas->GetController() : nullptr;
}

CToolController* LayerPanelTools()
{
    CCanvasController* controller = LayerPanelController();
    return controller ? controller->GetToolController() : nullptr;
}

void RepaintLayerList()
{
    if (WidgetLayer* panel = mainWindow ? mainWindow->layerPanel() : nullptr)
        panel->layerList()->update();
}

}  // namespace

void WidgetLayerPanel::onClip()
{
    CToolController* tools = LayerPanelTools();
    if (!tools)
        return;
    BeginWaitCursor();
    tools->SetClipping();
    if (WidgetCanvas* canvas = mainWindow->currentCanvas())
        canvas->onUpdateDirty();
    RepaintLayerList();
    mainWindow->mangaUpdate(0x20);
    EndWaitCursor();
}

void WidgetLayerPanel::onLock()
{
    if (CToolController* tools = LayerPanelTools()) {
        tools->SetLocked();
        RepaintLayerList();
        if (WidgetLayer* panel = mainWindow->layerPanel())
            panel->layerBottom()->updatePanel();
        mainWindow->updateUndoActions();
    }
}

void WidgetLayerPanel::onProtect()
{
    if (CToolController* tools = LayerPanelTools()) {
        tools->SetProtectAlpha();
        mainWindow->updateUndoActions();
    }
}

void WidgetLayerPanel::toggleDraft()
{
    if (CToolController* tools = LayerPanelTools()) {
        tools->SetDraft();
        RepaintLayerList();
        mainWindow->updateUndoActions();
    }
}

void WidgetLayerPanel::setCurrentLayerVisible(bool visible)
{
    CCanvasController* controller = LayerPanelController();
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    if (CAppCore::Get()->GetViewOptions().undoShowsLayer && controller->GetHolder())
        CToolController::SetLayerVisible(doc, controller->GetHolder()->undo);
    layer->SetVisible(visible);
    mainWindow->mangaUpdate(0x221);
    mainWindow->updateUndoActions();
}

WidgetLayer::WidgetLayer(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new WidgetLayerPanel(this);
    m_list = new WidgetLayerList(this);
    m_bottom = new WidgetLayerBottom(this);
    layout->addWidget(m_panel);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_bottom);
}

void WidgetLayer::refresh()
{
    m_bottom->updatePanel();
    m_panel->updateControls();
    m_list->updateLayout();
}
