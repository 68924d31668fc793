/*
 * Stacks three child widgets vertically without margins, the list taking the spare height through
 * its stretch of 1, and refreshes them on demand, the bottom one first.
 */
#include "ui/widget_layer.h"

#include <QVBoxLayout>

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
