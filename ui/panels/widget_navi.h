#pragma once
// The navigator panel: the thumbnail of the current canvas and its rotation and zoom controls. Drawing
// comes with the panel's own widgets; the rotation bar's state is real.

#include <QWidget>

#include "ui/panel_widget.h"

class WidgetNaviMain : public QWidget {
public:
    explicit WidgetNaviMain(QWidget* parent = nullptr) : QWidget(parent) {}
    void redrawDelayed() {}
    void updateThumbnail(bool) { update(); }
};

class WidgetNavi : public PanelWidget {
public:
    explicit WidgetNavi(QWidget* parent = nullptr);

    WidgetNaviMain* naviMain() const { return m_main; }
    // The panel, rotation and zoom controls.
    void refresh();
    // The rotation-angle bar enabled and shown while the main window's showNaviRot is on.
    void updateRotationBar();
    bool rotationBarShown() const { return m_rotationBarShown; }

private:
    WidgetNaviMain* m_main = nullptr;
    bool m_rotationBarShown = false;
};
