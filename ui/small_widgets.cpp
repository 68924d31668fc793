/*
 * Gives a label a press signal and a slider a display-scaled size hint.
 */
#include "ui/small_widgets.h"

#include <QMouseEvent>

#include "core/util/display_scale.h"

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit clicked();
}

QSliderAlpha::QSliderAlpha(QWidget* parent) : QSliderAlpha(Qt::Horizontal, parent) {}

QSliderAlpha::QSliderAlpha(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // With the Minimum policy the size hint is also the lower bound: a layout may stretch the
    // slider but not shrink it below the hint.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

QSize QSliderAlpha::sizeHint() const { return QSize(ScaleByDpiCeil(100), ScaleByDpiCeil(12)); }
