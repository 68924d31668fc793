/*
 * Two value models and one widget template that draws either of them as a filled bar. A press or
 * move turns the mouse x into a model value, repaints and then calls the hook, so a hook can read
 * the new value from model(). Setting a value through the model calls no hook and does not
 * repaint; the caller does update() itself. The template reaches its model through three small
 * functions specialised for each model at the end.
 */
#pragma once
// Interim track bars for the brush control bar until the panels' own track bars are in the tree: the same
// model calls (range, knob value, mapped value over a slider map) and the press, move and release
// callbacks, drawn as a plain filled bar. Replaced by ui/panels/widget_trackbar.h.

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "core/util/display_scale.h"
#include "filters/base/edit_curve.h"

// An empty hook is skipped, so an owner sets only those it needs.
struct TTrackbarCallbacksStandIn {
    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::function<void()> onMove;
};

class CTrackbarStandIn {
public:
    // Equal ends are ignored and the old range stays. The present value is not fitted to the new
    // range here, so set the value after the range.
    void setRange(double min, double max, double upper)
    {
        if (min == max)
            return;
        m_min = min;
        m_max = max;
        m_upper = upper;
        m_lower = min;
    }
    // The int argument is not used. The upper limit may lie below the end of the range, so the bar
    // can stop short of its full width.
    void SetTrackbarValue(int, double v) { m_value = std::max(std::min(v, m_upper), m_lower); }
    double TrackbarValue(int) const { return m_value; }
    double fraction() const { return m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0; }
    // Linear over the width: with a range of 1 to 100, x = 50 on a bar 200 wide gives 25.75. A
    // drag beyond either edge is held by SetTrackbarValue.
    void fromX(int x, int w) { SetTrackbarValue(0, w > 0 ? (m_max - m_min) * x / w + m_min : m_min); }

private:
    double m_min = 0, m_max = 255, m_lower = 0, m_upper = 255, m_value = 255;
};

// Holds the value and its pixel position together: setValue derives the position from the value,
// fromX the value from the position.
class CTrackbarMappedStandIn {
public:
    void clearPoints() { m_map.Clear(); }
    void addPoint(double f, double v) { m_map.AddPoint(f, v); }
    void setMinimum(double v) { m_min = v; }
    double setValue(double v)
    {
        // The minimum starts at 999999, so setMinimum has to come before the first setValue, or
        // the value is raised to that number.
        m_value = std::max(v, m_min);
        m_position = m_map.ValueToPos(m_value, m_width);
        return m_position;
    }
    double value() const { return m_value; }
    double position() const { return m_position; }
    void setWidth(int w)
    {
        // The value is kept and its position worked out anew, so a resize moves the bar's end but
        // not the setting. The width stays at least 1 for the map's sake.
        m_width = std::max(1, w);
        setValue(m_value);
    }
    void fromX(int x)
    {
        m_position = std::max(0, x);
        m_value = m_map.PosToValue(m_position, m_width);
    }
    int width() const { return m_width; }

private:
    CSliderMap m_map;
    double m_min = 999999.0, m_value = 0, m_position = 0;
    int m_width = 100;
};

template <class TModel>
class WidgetTrackbarStandIn : public QWidget, public TTrackbarCallbacksStandIn {
public:
    explicit WidgetTrackbarStandIn(QWidget* parent = nullptr) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    }
    TModel& model() { return m_model; }
    QSize sizeHint() const override { return QSize(1, ScaleByDpiCeil(16)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, 0, int(fill()), height()), QColor(0x80, 0xC4, 0xF7));
        p.setPen(QColor(0x60, 0x60, 0x60));
        // drawRect draws its right and bottom lines one pixel outside the given size, so the frame
        // is pulled in by one to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void resizeEvent(QResizeEvent*) override { widthChanged(); }
    void mousePressEvent(QMouseEvent* e) override { step(e->pos().x(), onPress); }
    // Mouse tracking is off by default in Qt, so moves arrive only while a button is held.
    void mouseMoveEvent(QMouseEvent* e) override { step(e->pos().x(), onMove); }
    // The release takes no new position; the value stays that of the last press or move.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        update();
        if (onRelease)
            onRelease();
    }

private:
    void step(int x, const std::function<void()>& hook)
    {
        take(x);
        update();
        if (hook)
            hook();
    }
    // These have no general body: a further model type needs its own three specialisations to
    // link.
    void widthChanged();
    void take(int x);
    double fill() const;
    TModel m_model;
};

template <>
inline void WidgetTrackbarStandIn<CTrackbarStandIn>::widthChanged() {}
template <>
inline void WidgetTrackbarStandIn<CTrackbarStandIn>::take(int x) { m_model.fromX(x, width()); }
template <>
inline double WidgetTrackbarStandIn<CTrackbarStandIn>::fill() const { return m_model.fraction() * width(); }
// This model stores the width for its map, while the plain one is handed the width at each call.
template <>
inline void WidgetTrackbarStandIn<CTrackbarMappedStandIn>::widthChanged() { m_model.setWidth(width()); }
template <>
inline void WidgetTrackbarStandIn<CTrackbarMappedStandIn>::take(int x) { m_model.fromX(x); }
template <>
inline double WidgetTrackbarStandIn<CTrackbarMappedStandIn>::fill() const { return m_model.position(); }
