#pragma once
// The track bar widgets over the models of trackbar.h. Each paints its model and hands mouse presses, drags
// and releases to it; after each it repaints and calls its callback (none by default). Mouse tracking is
// off, so moves arrive only while a button is held.

#include <QWidget>

#include <functional>

#include "ui/panels/trackbar.h"

// The callbacks a track bar widget calls after the model took a press, a move or a release.
struct TTrackbarCallbacks {
    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::function<void()> onMove;
};

// A widget that paints its bar model and hands it the widget's size and mouse events; Model is CTrackbar,
// CTrackbarMapped or CTrackbarStep (instantiated in the source file).
template <class Model>
class TrackbarWidget : public QWidget, public TTrackbarCallbacks {
public:
    explicit TrackbarWidget(QWidget* parent = nullptr);
    Model& model() { return m_model; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    Model m_model;
};

// One knob on 0..255 (upper limit 255), at 255: the opacity bars.
class WidgetTrackbarSimple : public TrackbarWidget<CTrackbar> {
    Q_OBJECT
public:
    explicit WidgetTrackbarSimple(QWidget* parent = nullptr);
};

// A mapped value bar with an empty map: the brush size bars.
class WidgetTrackbarSimple2 : public TrackbarWidget<CTrackbarMapped> {
    Q_OBJECT
public:
    explicit WidgetTrackbarSimple2(QWidget* parent = nullptr) : TrackbarWidget(parent) {}
};

// A stepped bar; the owner sets its range.
class WidgetTrackbarStep : public TrackbarWidget<CTrackbarStep> {
    Q_OBJECT
public:
    explicit WidgetTrackbarStep(QWidget* parent = nullptr) : TrackbarWidget(parent) {}
};

// Two (0, 255) or three (0, 128, 255) ordered knobs on 0..255 of a fixed 200 x 20 (scaled) bar: the level
// dialog's input and output levels. With three, dragging an end knob keeps the middle one half-way between
// the ends.
class WidgetLevelTrackbar : public QWidget, public TTrackbarCallbacks {
    Q_OBJECT
public:
    // kind: 2 or 3 knobs (anything but 3 gives 2).
    explicit WidgetLevelTrackbar(int kind, QWidget* parent = nullptr);
    CTrackbar& model() { return m_model; }
    int kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void keepMiddleCentred();

    CTrackbar m_model;
    int m_kind;
};
