/*
 * Turns raw pen samples and Qt touch and tablet events into press, move and release posts on the
 * canvas input thread. Tablet events take one of two routes: given a contact state they go through
 * PostNativePenSample, where pressure decides the phase, otherwise the Qt event type decides it.
 */
#include "canvas/pointer_sources.h"

#include <QTabletEvent>
#include <QTouchEvent>

#include "canvas/canvas_controller.h"
#include "canvas/canvas_input_thread.h"

int PostNativePenSample(koru::TamrelCanvasThread& input, TPenContactState& contact, double x, double y,
                        double pressure)
{
    // The phase comes from the contact state, so samples must be fed in the order they arrive.
    switch (contact.Feed(pressure)) {
    case TPenContactState::kContactBegan:
        return input.PostPress(x, y, pressure, kNativePenPointerId, kSourcePen);
    case TPenContactState::kContactEnded:
        return input.PostRelease(x, y, 0.0, kNativePenPointerId, kSourcePen);
    default:
        return input.PostMove(x, y, pressure, kNativePenPointerId, kSourcePen);
    }
}

int PostTouchEvent(koru::TamrelCanvasThread& input, const QTouchEvent& event)
{
    int result = 0;
    for (const QTouchEvent::TouchPoint& point : event.touchPoints()) {
        const QPointF p = point.pos();
        // A reported pressure of 0 becomes full pressure, so a press or move never posts zero;
        // 0.25 stays 0.25.
        const double pressure = point.pressure() > 0.0 ? point.pressure() : 1.0;
        switch (point.state()) {
        case Qt::TouchPointPressed:
            result |= input.PostTouch(koru::TCanvasInputEvent::kPress, p.x(), p.y(), pressure, point.id());
            break;
        case Qt::TouchPointMoved:
            result |= input.PostTouch(koru::TCanvasInputEvent::kMove, p.x(), p.y(), pressure, point.id());
            break;
        case Qt::TouchPointReleased:
            result |= input.PostTouch(koru::TCanvasInputEvent::kRelease, p.x(), p.y(), 0.0, point.id());
            break;
        // Stationary points post nothing and leave the combined result unchanged.
        default:
            break;
        }
    }
    return result;
}

int PostTabletEvent(koru::TamrelCanvasThread& input, const QTabletEvent& event, TPenContactState* nativePath)
{
    const QPointF p = event.posF();
    const double pressure = event.pressure();
    const QEvent::Type type = event.type();
    // Other tablet events return before the contact state is fed.
    if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease)
        return 0;
    if (nativePath) {
        // A release carries no pressure of its own.
        return PostNativePenSample(input, *nativePath, p.x(), p.y(), type == QEvent::TabletRelease ? 0.0 : pressure);
    }
    switch (type) {
    case QEvent::TabletPress:
        return input.PostPress(p.x(), p.y(), pressure, -1, kSourceMouse);
    case QEvent::TabletMove:
        return input.PostMove(p.x(), p.y(), pressure, -1, kSourceMouse);
    default:
        // Unlike the contact-state route, which releases with 0.0, this passes on the event's own
        // pressure.
        return input.PostRelease(p.x(), p.y(), pressure, -1, kSourceMouse);
    }
}
