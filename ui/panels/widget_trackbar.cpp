/*
 * Connects Qt events to track bar models that hold the geometry, the knobs and the drag state. One
 * template serves three model types, with small overloads covering where their paint and resize
 * calls differ, and the level bar is a separate fixed-size widget. In the handlers the model takes
 * the event before the callback runs, so a callback can read the new knob positions from it.
 */
#include "ui/panels/widget_trackbar.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/util/display_scale.h"

namespace {

// Calling an empty std::function throws, so a callback that nobody has set is skipped here.
void CallTrackbarCallback(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

// The width of 1 is only a floor: the MinimumExpanding policy set by the template lets the layout
// widen the bar.
QSize TrackbarSizeHint() { return QSize(1, ScaleByDpiCeil(16.0)); }

}  // namespace

namespace {

// Each model paints at the UI scale its own way; a mapped bar's position follows a new width.
void PaintTrackbarModel(CTrackbar& model, QPainter* painter) { model.paint(painter, GetDpiScale()); }
void PaintTrackbarModel(CTrackbarMapped& model, QPainter* painter) { model.paint(painter); }
void PaintTrackbarModel(CTrackbarStep& model, QPainter* painter) { model.paint(painter); }
void AfterTrackbarResize(CTrackbar&) {}
void AfterTrackbarResize(CTrackbarMapped& model) { model.revalidate(); }
void AfterTrackbarResize(CTrackbarStep&) {}

}  // namespace

// ---- TrackbarWidget ----

template <class Model>
TrackbarWidget<Model>::TrackbarWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

template <class Model>
QSize TrackbarWidget<Model>::sizeHint() const
{
    return TrackbarSizeHint();
}

template <class Model>
void TrackbarWidget<Model>::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintTrackbarModel(m_model, &painter);
}

template <class Model>
void TrackbarWidget<Model>::resizeEvent(QResizeEvent*)
{
    m_model.resize(0, 0, width(), height());
    AfterTrackbarResize(m_model);
}

template <class Model>
void TrackbarWidget<Model>::mousePressEvent(QMouseEvent* event)
{
    m_model.mousePress(event->pos().x(), event->pos().y());
    update();
    CallTrackbarCallback(onPress);
}

template <class Model>
void TrackbarWidget<Model>::mouseMoveEvent(QMouseEvent* event)
{
    m_model.mouseMove(event->pos().x());
    update();
    CallTrackbarCallback(onMove);
}

template <class Model>
void TrackbarWidget<Model>::mouseReleaseEvent(QMouseEvent*)
{
    m_model.mouseRelease();
    update();
    CallTrackbarCallback(onRelease);
}

// The member templates are defined in this source file, so each model type used elsewhere must be
// instantiated here; a new one without its line would fail to link.
template class TrackbarWidget<CTrackbar>;
template class TrackbarWidget<CTrackbarMapped>;
template class TrackbarWidget<CTrackbarStep>;

WidgetTrackbarSimple::WidgetTrackbarSimple(QWidget* parent) : TrackbarWidget(parent)
{
    m_model.setRange(0.0, 255.0, 255.0);
    m_model.addKnob(255.0);
}

// ---- WidgetLevelTrackbar ----

WidgetLevelTrackbar::WidgetLevelTrackbar(int kind, QWidget* parent) : QWidget(parent), m_kind(kind == 3 ? 3 : 2)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed, so the model gets its geometry once here and the class has no resize
    // handler. It must match sizeHint().
    m_model.resize(0, 0, ScaleByDpiCeil(200.0), ScaleByDpiCeil(20.0));
    m_model.setRange(0.0, 255.0, 255.0);
    m_model.addKnob(0.0);
    if (m_kind == 3)
        m_model.addKnob(128.0);
    m_model.addKnob(255.0);
}

QSize WidgetLevelTrackbar::sizeHint() const { return QSize(ScaleByDpiCeil(200.0), ScaleByDpiCeil(20.0)); }

void WidgetLevelTrackbar::keepMiddleCentred()
{
    // Knob 1 is the middle one. Dragging it is left alone so that it can be placed freely, while
    // dragging an end puts it half-way: ends at 55 and 255 give 155.
    if (m_kind == 3 && m_model.isDragging() && m_model.dragIndex() != 1)
        m_model.centreKnob(1);
}

void WidgetLevelTrackbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_model.paint(&painter, GetDpiScale());
}

void WidgetLevelTrackbar::mousePressEvent(QMouseEvent* event)
{
    m_model.mousePress(event->pos().x(), event->pos().y());
    keepMiddleCentred();
    update();
    CallTrackbarCallback(onPress);
}

void WidgetLevelTrackbar::mouseMoveEvent(QMouseEvent* event)
{
    m_model.mouseMove(event->pos().x());
    // Unlike the template's handler, this one calls onMove only during a knob drag, and after the
    // middle knob has been settled.
    if (m_model.isDragging()) {
        keepMiddleCentred();
        CallTrackbarCallback(onMove);
    }
    update();
}

void WidgetLevelTrackbar::mouseReleaseEvent(QMouseEvent*)
{
    m_model.mouseRelease();
    update();
    CallTrackbarCallback(onRelease);
}
