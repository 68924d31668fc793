#pragma once
// Dialogs of the View and Animation menus still in their empty form: each exec returns Rejected at once,
// so its command acts as cancelled.

#include <QDialog>

#include <cstdint>

class WidgetCanvas;

// The comic guide's parameters, filled from and read back into a canvas's document.
class DialogComicGuide : public QDialog {
public:
    explicit DialogComicGuide(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
    void fillValues(WidgetCanvas*) {}
    void readValues(WidgetCanvas*) {}
};

