#pragma once
// Dialogs of the View and Animation menus still in their empty form: each exec returns Rejected at once,
// so its command acts as cancelled.

#include <QDialog>

#include <cstdint>

class WidgetCanvas;

// The background colour for a canvas; the chosen colour is read from its swatch grid.
class DialogBgColor : public QDialog {
public:
    explicit DialogBgColor(WidgetCanvas* canvas, QWidget* parent = nullptr) : QDialog(parent), m_canvas(canvas) {}
    int exec() override { return QDialog::Rejected; }
    void setColor(uint32_t colour) { m_color = colour; }
    uint32_t color() const { return m_color; }

private:
    WidgetCanvas* m_canvas = nullptr;
    uint32_t m_color = 0;
};

// The comic guide's parameters, filled from and read back into a canvas's document.
class DialogComicGuide : public QDialog {
public:
    explicit DialogComicGuide(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
    void fillValues(WidgetCanvas*) {}
    void readValues(WidgetCanvas*) {}
};

