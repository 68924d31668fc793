#include "ui/panels/widget_color.h"

#include <QVBoxLayout>

void WidgetColorPicker::setPickerMode(int mode)
{
    if (mode != kModeHueBar && mode != kModeHueWheel)
        return;
    m_mode = mode;
    updateGeometry();
    update();
}

WidgetColor::WidgetColor(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new WidgetColorPicker(this);
    layout->addWidget(m_picker);
}

void WidgetColor::repaintAll() { m_picker->update(); }

void WidgetColor::updateColors() { m_picker->update(); }
