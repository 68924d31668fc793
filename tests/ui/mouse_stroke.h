/*
 * Turns canvas positions into left-button mouse events and delivers them one after another, so a
 * test paints through the canvas widget's own event handling.
 */
#pragma once
// A stroke of the left button through canvas points, sent to the canvas window as the mouse paints it.

#include <QCoreApplication>
#include <QMouseEvent>

#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "ui/canvas/widget_canvas.h"

inline void MouseStrokeThrough(WidgetCanvas* canvas, const std::vector<TPointD>& points)
{
    const CCanvasView* view = canvas->GetController()->GetView();
    for (size_t i = 0; i < points.size(); ++i) {
        const TPointD p = view->CanvasToWindow(points[i]);
        const QPointF at(p.x, p.y);
        // Three points give press, move, release; two give no move. A single point gives only a
        // press, so pass at least two or the button is never let go.
        const QEvent::Type type = i == 0                   ? QEvent::MouseButtonPress
                                  : i + 1 == points.size() ? QEvent::MouseButtonRelease
                                                           : QEvent::MouseMove;
        QMouseEvent event(type, at, canvas->mapToGlobal(at.toPoint()),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // Delivered synchronously, so the event can live on the stack.
        QCoreApplication::sendEvent(canvas, &event);
    }
}
