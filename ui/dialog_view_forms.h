#pragma once
// Dialogs of the View and Animation menus still in their empty form: each exec returns Rejected at once,
// so its command acts as cancelled.

#include <QDialog>

#include <cstdint>

class CColorManager;
class WidgetCanvas;

// The colour-management settings, edited live on the manager it is given.
class DialogCMS : public QDialog {
public:
    explicit DialogCMS(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
    void setManager(CColorManager* manager) { m_manager = manager; }
    bool useMonitorProfile() const { return m_monitor; }

private:
    CColorManager* m_manager = nullptr;
    bool m_monitor = true;
};

// The comic guide's parameters, filled from and read back into a canvas's document.
class DialogComicGuide : public QDialog {
public:
    explicit DialogComicGuide(QWidget* parent = nullptr) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
    void fillValues(WidgetCanvas*) {}
    void readValues(WidgetCanvas*) {}
};

// The timeline image-size dialog for a canvas: nothing to run yet.
inline void runTimelineImageSizeDialog(WidgetCanvas*) {}
