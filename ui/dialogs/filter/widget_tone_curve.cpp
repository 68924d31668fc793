/*
 * Feeds mouse events to the curve model and shows the picture the model paints. Each handler
 * passes widget coordinates straight on and then calls update(), so the model is painted afresh
 * into m_image at the next paint event. A release also calls onReleased, after the model has
 * finished the drag.
 */
#include "ui/dialogs/filter/widget_tone_curve.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/util/display_scale.h"

WidgetToneCurve::WidgetToneCurve(QWidget* parent) : QWidget(parent), m_image(256, 256)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetToneCurve::sizeHint() const { return QSize(ScaleByDpiCeil(256.0), ScaleByDpiCeil(256.0)); }

void WidgetToneCurve::resizeEvent(QResizeEvent*)
{
    // Image and model take the same size, which lets event positions serve as model coordinates
    // without scaling.
    m_image.Resize(width(), height());
    m_model.setSize(width(), height());
}

void WidgetToneCurve::paintEvent(QPaintEvent*)
{
    m_model.Paint(m_image);
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetToneCurve::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton b = event->button();
    const bool edits = b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
    m_model.OnPress(event->pos().x(), event->pos().y(), edits ? CCurveView::kPressEdit : 0);
    update();
}

void WidgetToneCurve::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x(), y = event->pos().y();
    m_model.OnMove(x, y);
    const CEditCurve& curve = m_model.Current();
    // The point test comes first, so where a point and the curve are both hit the cursor is the
    // point's.
    if (m_model.view().HitPoint(curve, x, y))
        setCursor(Qt::SizeAllCursor);
    else if (m_model.view().HitCurve(curve, x, y))
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);
    update();
}

void WidgetToneCurve::mouseReleaseEvent(QMouseEvent*)
{
    m_model.OnRelease();
    update();
    if (onReleased)
        onReleased();
}
