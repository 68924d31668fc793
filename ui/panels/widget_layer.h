#pragma once
// The layer panel: the property bar, the layer list and the button row. Drawing and the layer commands of
// the panel come with its own widgets; the refreshes keep their order and the custom opacity is real.

#include <QWidget>

#include "ui/panel_widget.h"

class WidgetLayerList : public QWidget {
public:
    explicit WidgetLayerList(QWidget* parent = nullptr) : QWidget(parent) {}
    void updateLayout() { update(); }
    void scrollToCurrent() { update(); }
};

class WidgetLayerBottom : public QWidget {
public:
    explicit WidgetLayerBottom(QWidget* parent = nullptr) : QWidget(parent) {}
    void updatePanel() {}
};

class WidgetLayerPanel : public QWidget {
public:
    static constexpr int kDefaultCustomOpacity = 66;
    explicit WidgetLayerPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    void updateControls() {}
    // The current layer's flags through the current canvas's tool controller, with the panel refreshes.
    void onClip();
    void onLock();
    void onProtect();
    void toggleDraft();
    // "Layer Visible" recorded when "env/undoLayerVisible" is on, then the current layer shown or hidden.
    void setCurrentLayerVisible(bool visible);
    // The custom entry of the opacity presets, 0..100.
    void setCustomOpacity(int percent) { m_customOpacity = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    int customOpacity() const { return m_customOpacity; }

private:
    int m_customOpacity = kDefaultCustomOpacity;
};

class WidgetLayer : public PanelWidget {
public:
    explicit WidgetLayer(QWidget* parent = nullptr);

    WidgetLayerPanel* layerPanel() const { return m_panel; }
    WidgetLayerList* layerList() const { return m_list; }
    WidgetLayerBottom* layerBottom() const { return m_bottom; }
    // The button row, the property bar and the list, in this order.
    void refresh();

private:
    WidgetLayerPanel* m_panel = nullptr;
    WidgetLayerList* m_list = nullptr;
    WidgetLayerBottom* m_bottom = nullptr;
};
