/*
 * Composes its background image in resizeEvent and only draws it in paintEvent, so a repaint
 * without a size change reuses the same pixels.
 */
#include "ui/widget_timeline.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "core/util/display_scale.h"

WidgetTimeline::WidgetTimeline(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Timeline"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setEnabled(false);
}

QSize WidgetTimeline::sizeHint() const { return QSize(0, ScaleByDpiCeil(200)); }

void WidgetTimeline::resizeEvent(QResizeEvent*)
{
    m_scrollBar->setGeometry(0, height() - 20, width(), 20);
    // Clamped to at least 1 x 1, so a widget of zero width or height still asks for a non-empty
    // image.
    m_image.Resize(std::max(width(), 1), std::max(height(), 1));
    m_image.Fill(0xFF404040u);
    m_image.FillRect(0, 0, height(), height(), 0xFFFFFFFFu);
}

void WidgetTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_image.Draw(&painter);
}
