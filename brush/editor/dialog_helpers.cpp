#include "brush/editor/dialog_helpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void removeHelpButton(QWidget* widget)
{
    if (widget)
        widget->setWindowFlags(widget->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void moveToCenterOf(QWidget* widget, QWidget* other)
{
    if (!widget)
        return;
    QRect area;
    if (other) {
        area = other->frameGeometry();
        if (other->parentWidget() && !other->isWindow())
            area.moveTopLeft(other->mapToGlobal(QPoint(0, 0)));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect frame = widget->frameGeometry();
    frame.moveCenter(area.center());
    widget->move(frame.topLeft());
}
