#include "ui/panels/widget_trackbar.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/util/display_scale.h"

namespace {

void CallTrackbarCallback(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

QSize TrackbarSizeHint() { return QSize(1, ScaleByDpiCeil(16.0)); }

}  // namespace

// ---- WidgetTrackbarSimple ----

WidgetTrackbarSimple::WidgetTrackbarSimple(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_model.setRange(0.0, 255.0, 255.0);
    m_model.addKnob(255.0);
}

QSize WidgetTrackbarSimple::sizeHint() const { return TrackbarSizeHint(); }

void WidgetTrackbarSimple::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_model.paint(&painter, GetDpiScale());
}

void WidgetTrackbarSimple::resizeEvent(QResizeEvent*) { m_model.resize(0, 0, width(), height()); }

void WidgetTrackbarSimple::mousePressEvent(QMouseEvent* event)
{
    m_model.mousePress(event->pos().x(), event->pos().y());
    update();
    CallTrackbarCallback(onPress);
}

void WidgetTrackbarSimple::mouseMoveEvent(QMouseEvent* event)
{
    m_model.mouseMove(event->pos().x());
    update();
    CallTrackbarCallback(onMove);
}

void WidgetTrackbarSimple::mouseReleaseEvent(QMouseEvent*)
{
    m_model.mouseRelease();
    update();
    CallTrackbarCallback(onRelease);
}

// ---- WidgetTrackbarSimple2 ----

WidgetTrackbarSimple2::WidgetTrackbarSimple2(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QSize WidgetTrackbarSimple2::sizeHint() const { return TrackbarSizeHint(); }

void WidgetTrackbarSimple2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_model.paint(&painter);
}

void WidgetTrackbarSimple2::resizeEvent(QResizeEvent*)
{
    m_model.resize(0, 0, width(), height());
    m_model.revalidate();
}

void WidgetTrackbarSimple2::mousePressEvent(QMouseEvent* event)
{
    m_model.mousePress(event->pos().x(), event->pos().y());
    update();
    CallTrackbarCallback(onPress);
}

void WidgetTrackbarSimple2::mouseMoveEvent(QMouseEvent* event)
{
    m_model.mouseMove(event->pos().x());
    update();
    CallTrackbarCallback(onMove);
}

void WidgetTrackbarSimple2::mouseReleaseEvent(QMouseEvent*)
{
    m_model.mouseRelease();
    update();
    CallTrackbarCallback(onRelease);
}

// ---- WidgetTrackbarStep ----

WidgetTrackbarStep::WidgetTrackbarStep(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QSize WidgetTrackbarStep::sizeHint() const { return TrackbarSizeHint(); }

void WidgetTrackbarStep::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_model.paint(&painter);
}

void WidgetTrackbarStep::resizeEvent(QResizeEvent*) { m_model.resize(0, 0, width(), height()); }

void WidgetTrackbarStep::mousePressEvent(QMouseEvent* event)
{
    m_model.mousePress(event->pos().x(), event->pos().y());
    update();
    CallTrackbarCallback(onPress);
}

void WidgetTrackbarStep::mouseMoveEvent(QMouseEvent* event)
{
    m_model.mouseMove(event->pos().x());
    update();
    CallTrackbarCallback(onMove);
}

void WidgetTrackbarStep::mouseReleaseEvent(QMouseEvent*)
{
    m_model.mouseRelease();
    update();
    CallTrackbarCallback(onRelease);
}

// ---- WidgetLevelTrackbar ----

WidgetLevelTrackbar::WidgetLevelTrackbar(int kind, QWidget* parent) : QWidget(parent), m_kind(kind == 3 ? 3 : 2)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
