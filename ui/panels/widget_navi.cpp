#include "ui/panels/widget_navi.h"

#include <QVBoxLayout>

#include "ui/main_window.h"
#include "ui/main_window_global.h"

WidgetNavi::WidgetNavi(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_main = new WidgetNaviMain(this);
    layout->addWidget(m_main);
}

void WidgetNavi::refresh() { m_main->update(); }

void WidgetNavi::updateRotationBar() { m_rotationBarShown = mainWindow && mainWindow->showNaviRot(); }
