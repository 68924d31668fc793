/*
 * Finds the widget at a window's client point, or at the cursor when the window is null or the
 * coordinates are unusable.
 */
#include "app/qt_window_under_point.h"

#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QWidget>

TWindowHandle QtWindowUnderPoint(TWindowHandle window, double x, double y)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* widget = static_cast<QWidget*>(window);
    QPoint screen = QCursor::pos();
    // The bound keeps the rounded values within int for the casts.
    if (widget && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e9 && std::fabs(y) < 1e9)
        screen = widget->mapToGlobal(QPoint(int(std::lround(x)), int(std::lround(y))));
    return QApplication::widgetAt(screen);
}
