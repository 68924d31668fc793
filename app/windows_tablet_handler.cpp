/*
 * Turns native messages and pointer records into calls on the current canvas. Tablet proximity and
 * Alt+Space arrive through the native filter, whose return value decides whether Qt still sees the
 * message. Pointer records pass a row of gates (message kind, window, pen-input mode, canvas,
 * tablet pen in proximity) before their position and pressure are converted. Pen records then go
 * through the shared contact tracker, which decides between press, move and release, so they must
 * arrive in order; touch records never reach it.
 */
#include "app/windows_tablet_handler.h"

#include "brush/base/paint_context.h"
#include "canvas/base/app_context.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/view_options.h"

namespace {

// Logs screen pixels and the raw pressure, not the canvas position or the 0..1 value, for example
// "WM_POINTERDOWN (PT_PEN) -> Id: 5 / XYP: 100, 200, 512".
QString PenLogLine(const char* head, int id, const TPointerRecord& record)
{
    return QLatin1String(head) + QString::number(id) + QStringLiteral(" / XYP: ") +
           QString::number(record.screenPos.x()) + QStringLiteral(", ") + QString::number(record.screenPos.y()) +
           QStringLiteral(", ") + QString::number(record.pressure);
}

QString TouchLogLine(const char* head, int id, const TPointerRecord& record)
{
    return QLatin1String(head) + QString::number(id) + QStringLiteral(" / XY: ") +
           QString::number(record.screenPos.x()) + QStringLiteral(", ") + QString::number(record.screenPos.y());
}

}  // namespace

double PointerPenPressure(uint32_t raw)
{
    // Values past the scale are not clamped to full pressure: 256 gives 0.25 and 1024 gives 1.0,
    // but 1025 gives 0.0, the same as a hovering pen.
    return raw >= 1 && raw <= kPenPressureMax ? double(raw) / double(kPenPressureMax) : 0.0;
}

bool CWindowsTabletHandler::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    // The type test must come before the cast below, since the pointer is read as a TNativeMessage
    // on the strength of that name alone.
    if (!message || eventType != kNativeMessageType)
        return false;
    return handleNativeMessage(*static_cast<const TNativeMessage*>(message));
}

bool CWindowsTabletHandler::handleNativeMessage(const TNativeMessage& message)
{
    switch (message.message) {
    case kNativeTabletProximity:
        // The low word 0: the pen left the tablet context. Qt still sees the message.
        if ((message.lParam & 0xFFFF) == 0 && m_window)
            m_window->tabletState().LeaveProximity();
        return false;
    case kNativeSysKeyDown:
    case kNativeSysKeyUp:
        // The Alt state comes from the application context, not from the message. Other system
        // keys, such as Alt+F4, return false and keep their usual effect.
        if (message.wParam != kNativeKeySpace || !AppContext().altHeld)
            return false;
        // Alt+Space acts as Space on the canvas; the system menu does not open, with or without one.
        if (CPenInputCanvas* canvas = m_window ? m_window->currentCanvas() : nullptr) {
            if (message.message == kNativeSysKeyDown)
                canvas->keyDown(int(kNativeKeySpace));
            else
                canvas->keyUp(int(kNativeKeySpace));
            canvas->updateCursor();
        }
        return true;
    default:
        return false;
    }
}

void CWindowsTabletHandler::handlePointerMessage(const TPointerRecord& record)
{
    const uint32_t message = record.message;
    // An up message stops here too: a contact ends through an update the tracker reports as ended,
    // or through a leave.
    if (message != kPointerMessageUpdate && message != kPointerMessageDown && message != kPointerMessageLeave)
        return;
    if (!m_window || !m_window->viewOptions().AllowsNativeTablet())
        return;
    // The pointer is valid only until the next currentCanvas() call, so it is fetched once and
    // used for the whole record.
    CPenInputCanvas* canvas = m_window->currentCanvas();
    if (!canvas)
        return;
    // Returning before the tracker is fed leaves its contact state as the last accepted record set
    // it.
    if (canvas->isPenInProximity()) {
        m_window->addWmLog(QStringLiteral("WM_POINTER Canceled"));
        return;
    }
    // Only the low 16 bits identify the pointer: 0x10005 becomes 5.
    const int id = int(record.id & 0xFFFF);
    const bool pen = record.type == kPointerTypePen;
    const bool touch = record.type == kPointerTypeTouch;
    const QPointF pos = canvas->mapFromScreen(record.screenPos);
    const double x = pos.x(), y = pos.y();
    const double pressure = PointerPenPressure(record.pressure);
    // The touch branch's controller calls are the canvas window's own touch road, and the pen's canvas
    // calls refresh the panels themselves: no refresh bits are collected here.

    if (message == kPointerMessageUpdate) {
        if (pen) {
            m_window->setPointerPenTouching(pressure > 0.0);
            m_window->setPointerPenActive(true);
            // Feed changes the tracker's state, so each pen record feeds it exactly once and the
            // result is kept for the tests below.
            const int event = tracker.Feed(pressure);
            CPaintContext& paint = m_window->paintContext();
            paint.barrelButtonDown = record.barrel;
            paint.pointerPenInput = true;
            canvas->setPointerPos(x, y);
            if (event == TPenContactState::kContactBegan) {
                canvas->pointerDown(x, y, pressure, id, kPointerPenSource);
                canvas->setPenPressed(true);
            } else if (event == TPenContactState::kContactEnded) {
                canvas->pointerUp(x, y, pressure, id, kPointerPenSource);
                canvas->setPenPressed(false);
            } else {
                // Neither a begin nor an end: a hovering pen with pressure 0 also arrives here as
                // a move.
                canvas->pointerMove(x, y, pressure, id, kPointerPenSource);
            }
            canvas->repaintDirty();
            canvas->updateBrushCursor();
            canvas->clearPenUpdated();
            m_window->addWmLog(PenLogLine("WM_POINTERUPDATE (PT_PEN) -> Id: ", id, record));
        } else if (touch) {
            canvas->setPointerPos(x, y);
            canvas->repaintDirty();
            canvas->updateBrushCursor();
            m_window->addWmLog(TouchLogLine("WM_POINTERUPDATE (PT_TOUCH) -> Id: ", id, record));
        }
        canvas->updateCursor();
        return;
    }

    if (message == kPointerMessageDown) {
        if (pen) {
            m_window->setPointerPenTouching(pressure > 0.0);
            m_window->setPointerPenActive(true);
            const int event = tracker.Feed(pressure);
            canvas->setPointerPos(x, y);
            // The first update that follows brings the pressure.
            if (event == TPenContactState::kContactBegan) {
                // A down with raw pressure 512 sets the touching flag from 0.5, yet the press
                // itself is sent with 0.0.
                canvas->pointerDown(x, y, 0.0, id, kPointerPenSource);
                canvas->setPenPressed(true);
            }
            canvas->updateBrushCursor();
            m_window->addWmLog(PenLogLine("WM_POINTERDOWN (PT_PEN) -> Id: ", id, record));
        } else if (touch) {
            canvas->setPointerPos(x, y);
            canvas->repaintDirty();
            canvas->updateBrushCursor();
            m_window->addWmLog(TouchLogLine("WM_POINTERDOWN (PT_TOUCH) -> Id: ", id, record));
        }
        return;
    }

    // Leave: the end of contact.
    if (pen) {
        // Zero is fed whatever pressure the record carries, so that no contact is carried over
        // into the pen's next approach.
        tracker.Feed(0.0);
        // Whatever the tracker reports: the canvas tolerates an up without a down.
        canvas->pointerUp(x, y, 0.0, id, kPointerPenSource);
        canvas->setPenPressed(false);
        canvas->repaintDirty();
        m_window->addWmLog(PenLogLine("WM_POINTERLEAVE (PT_PEN) -> Id: ", id, record));
        // Both flags drop only after the release and repaint, so those calls still run with them
        // as the earlier records left them.
        m_window->setPointerPenTouching(false);
        m_window->setPointerPenActive(false);
    } else if (touch) {
        canvas->repaintDirty();
        m_window->addWmLog(QStringLiteral("WM_POINTERLEAVE (PT_TOUCH) -> Id: ") + QString::number(id));
    }
    canvas->updateCursor();
}

CWindowsTabletHandler& TabletHandler()
{
    // Built on the first call and kept until the process exits. It holds a plain pointer to the
    // window, so setWindow(nullptr) must come before that window is destroyed.
    static CWindowsTabletHandler handler;
    return handler;
}
