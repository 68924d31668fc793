#pragma once
// The base of the ten dock panels: it remembers whether the user hid the panel. A hide or show event sets
// hiddenFlag only while trackingSuspended is false, so visibility changes made by the program itself
// (restoring the window state, showing every dock before saving, Show/Hide) keep the user's choice.

#include <QWidget>

class PanelWidget : public QWidget {
public:
    explicit PanelWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    bool hiddenFlag = false;
    bool trackingSuspended = true;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
