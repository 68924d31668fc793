#pragma once
// The navigator panel: the thumbnail of the current canvas with the outline of what its window shows,
// a tool bar of view commands, and the zoom and rotation bars shown while the mouse is over the panel.

#include <QLabel>
#include <QSlider>
#include <QToolBar>
#include <QWidget>

#include <cstdint>

#include "filters/base/edit_curve.h"
#include "ui/panel_widget.h"
#include "ui/panels/navi_view.h"

class QAction;
class WidgetCanvas;

// The current canvas window (null without one), and whether it takes panel input now (its input thread idle).
WidgetCanvas* naviCurrentCanvas();
bool naviCanvasIdle(WidgetCanvas* canvas);

// The thumbnail view.
class WidgetNaviMain : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviMain(QWidget* parent = nullptr);

    // Resizes and re-renders the thumbnail for the current canvas (the full flatten only when forced or
    // needed), then repaints.
    void updateThumbnail(bool force);
    // Brings the thumbnail up to date with recent edits (the main window's tick times it).
    void refreshDirty();
    void redrawDelayed() { refreshDirty(); }
    CNaviView& view() { return m_view; }
    int dragMode() const { return m_mode; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CNaviView m_view;
    int m_mode = CNaviView::kModeNone;
};

// The tool bar of view commands.
class WidgetNaviPanel : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviPanel(QWidget* parent = nullptr);
    QAction* action(int index) const { return index >= 0 && index < kActions ? m_actions[index] : nullptr; }
    static constexpr int kActions = 7;

public slots:
    void onZoomIn();
    void onZoomOut();
    void onZoomInit();
    void onLeft();
    void onNorot();
    void onRight();
    void onFlip();
    // The actions' enabled states and the flip action's check mark.
    void updatePanel();

private:
    QToolBar* m_bar = nullptr;
    QAction* m_actions[kActions] = {};
};

// The rotation bar: a slider of -180..180 degrees and its label.
class WidgetNaviRot : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviRot(QWidget* parent = nullptr);
    // The slider and label from the current canvas's view.
    void refresh();
    // The slider's value set on the view.
    void applyAngle();
    QSlider* slider() const { return m_slider; }
    QLabel* label() const { return m_label; }
    // v padded on the left to 4 characters, " ", "Degree".
    static QString angleText(int v);

public slots:
    void onSlider(int);
    void onSlider2();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    int m_lastValue = 0;
    int64_t m_lastApply = 0;
};

// The zoom bar: a slider of 0..100 over the zoom map and its label.
class WidgetNaviZoom : public QWidget {
    Q_OBJECT
public:
    explicit WidgetNaviZoom(QWidget* parent = nullptr);
    void refresh();
    void applyZoom();
    QSlider* slider() const { return m_slider; }
    QLabel* label() const { return m_label; }
    const CSliderMap& map() const { return m_map; }
    // trunc(zoom x 100) + " %".
    static QString zoomText(double zoom);

public slots:
    void onSlider(int);
    void onSlider2();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    QLabel* m_label = nullptr;
    CSliderMap m_map;
    int m_lastValue = 50;
    int64_t m_lastApply = 0;
};

class WidgetNavi : public PanelWidget {
    Q_OBJECT
public:
    explicit WidgetNavi(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    WidgetNaviMain* naviMain() const { return m_main; }
    WidgetNaviPanel* naviPanel() const { return m_panel; }
    WidgetNaviZoom* naviZoom() const { return m_zoom; }
    WidgetNaviRot* naviRot() const { return m_rot; }
    // The tool bar's states and both bars from the current canvas.
    void refreshBars();
    void refresh() { refreshBars(); }
    // The rotation bar shown and enabled while "env/showNaviRot" is on, else hidden and disabled.
    void applyRotBarSetting();
    void updateRotationBar() { applyRotBarSetting(); }
    bool rotationBarShown() const { return !m_rot->isHidden(); }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WidgetNaviPanel* m_panel = nullptr;
    WidgetNaviZoom* m_zoom = nullptr;
    WidgetNaviRot* m_rot = nullptr;
    WidgetNaviMain* m_main = nullptr;
};
