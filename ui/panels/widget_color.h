#pragma once
// The colour panel: the colour picker (hue bar or hue wheel) and the fields that show the paint
// context's colours. Painting comes with the panel's own widgets; until then the refreshes only keep state.

#include <QWidget>

#include "ui/panel_widget.h"

class WidgetColorPicker : public QWidget {
public:
    explicit WidgetColorPicker(QWidget* parent = nullptr) : QWidget(parent) {}

    static constexpr int kModeHueBar = 0;
    static constexpr int kModeHueWheel = 1;
    // Stores the mode (0 hue bar, 1 hue wheel; others are ignored), lays out again and repaints.
    void setPickerMode(int mode);
    int pickerMode() const { return m_mode; }

private:
    int m_mode = kModeHueWheel;
};

class WidgetColor : public PanelWidget {
public:
    explicit WidgetColor(QWidget* parent = nullptr);

    WidgetColorPicker* picker() const { return m_picker; }
    // Repaints the two picker widgets.
    void repaintAll();
    // The picker and the RGB and colour-code fields from the paint context's colours.
    void updateColors();

private:
    WidgetColorPicker* m_picker = nullptr;
};
