#pragma once
// The reference image panel. Its pictures and "Reference.ini" come with its own widgets.

#include "ui/panel_widget.h"

class WidgetReference : public PanelWidget {
public:
    explicit WidgetReference(QWidget* parent = nullptr) : PanelWidget(parent) {}
};
