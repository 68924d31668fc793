/*
 * Loads a pixmap once at construction and stretches it over the widget's whole rectangle at every
 * paint, whatever its aspect ratio; a picture that failed to load paints nothing.
 */
#include "ui/widget_resource.h"

#include <QPainter>

#include "core/util/display_scale.h"

WidgetResource::WidgetResource(const QString& path, QWidget* parent) : QWidget(parent), m_picture(path)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetResource::sizeHint() const
{
    return QSize(ScaleByDpiCeil(m_picture.width()), ScaleByDpiCeil(m_picture.height()));
}

void WidgetResource::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}
