/*
 * Passes key events and changes of window activation and pen proximity to the tool controller and
 * canvas controller, then refreshes the cursor, layer list and status. With threaded input, key
 * events that arrive while the input is busy are dropped, not queued. The held keys live in the
 * tool controller, and three functions bring them back in line with the keyboard. If they cannot
 * be reset because the input is busy, m_keyModeStale stays set until a later call can finish the
 * work.
 */
#include "ui/canvas/widget_canvas.h"

#include <QKeyEvent>
#include <QTabletEvent>

#include "app/qt_input.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/canvas_input_thread.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tablet_state.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"

namespace {

// The key as a Windows virtual-key code (the native code of this platform is not one).
int VirtualKeyOf(const QKeyEvent* event)
{
    return QtKeyToVirtualKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
}

// How long an activation change waits for the input thread to dispatch its queue.
constexpr int kActivationWaitMs = 500;

}  // namespace

void WidgetCanvas::keyPress(QKeyEvent* event)
{
    if (!m_controller)
        return;
    if ((IsThreadedInput(*m_core) && m_input.IsBusy()) || event->isAutoRepeat() || m_controller->IsStroking())
        return;
    CToolController* tools = m_controller->GetToolController();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        applyTransform();
        Host().MangaUpdate(tools->EndFloating(false));
        layoutCanvas();
    } else if (key == Qt::Key_Escape) {
        // A transform takes Escape for itself, so a floating selection is cancelled only when no
        // transform is active. In both cases the key still goes on to KeyDown below.
        if (m_controller->IsTransformActive()) {
            endTransform();
        } else {
            Host().MangaUpdate(tools->CancelFloating() | 0x220);
            m_rightButtonStroke = false;
            Host().PenTail(false);
            m_core->GetPaintContext().barrelButtonDown = false;
            // A pending press of the object tool ends without a stroke.
            tools->CancelPointer();
        }
    }
    // Returns before KeyDown, so the tool controller does not note this semicolon as held.
    if (event->modifiers().testFlag(Qt::ControlModifier) && key == Qt::Key_Semicolon) {
        zoomIn();
        return;
    }
    const int vk = VirtualKeyOf(event);
    if (vk != 0)
        AfterInput(tools->KeyDown(vk));
    UpdateCursor();
    Host().LayerListKeyState(true);
    updateTitle();
    updateStatus();
}

void WidgetCanvas::keyRelease(QKeyEvent* event)
{
    if (!m_controller)
        return;
    // Unlike keyPress, this does not refuse during a stroke, so a key let go while drawing is
    // still released.
    if ((IsThreadedInput(*m_core) && m_input.IsBusy()) || event->isAutoRepeat())
        return;
    const int vk = VirtualKeyOf(event);
    if (vk != 0)
        AfterInput(m_controller->GetToolController()->KeyUp(vk));
    Host().UpdateSnapButton();
    UpdateCursor();
    Host().LayerListKeyState(false);
    updateTitle();
    updateStatus();
}

void WidgetCanvas::forgetHeldKeys()
{
    if (!m_controller)
        return;
    CToolController* tools = m_controller->GetToolController();
    // While the input thread works, only the history is cleared. The mode is marked stale, and
    // releaseKeysNotDown recomputes it once the input is idle.
    if (IsThreadedInput(*m_core) && m_input.IsBusy()) {
        tools->GetKeyHistory().clear();
        m_keyModeStale = true;
        return;
    }
    tools->ResetKeys();
    m_keyModeStale = false;
    AfterKeysChanged();
}

void WidgetCanvas::windowActivationChanged(bool active)
{
    if (!m_controller)
        return;
    // The pointer records are the input thread's while it dispatches.
    const bool idle = !IsThreadedInput(*m_core) || m_input.WaitUntilIdle(kActivationWaitMs);
    // Losing activation always drops the pointers; gaining it does so only with a pen in
    // proximity. If the wait above timed out, neither the stroke nor the controller is touched.
    const bool drops = !active || m_core->GetTabletState().IsInProximity();
    if (idle && drops && m_controller->IsStroking()) {
        // The release will not come to a dropped pointer: its stroke ends where the pointer was last seen,
        // so that it is recorded and the canvas takes keys again.
        int flags = 0;
        while (m_controller->GetTouchCount() > 0) {
            // A copy, since the release is expected to take this entry off the list. Three points
            // go 3, 2, 1, 0, and a release that does not lower the count ends the loop instead of
            // repeating forever.
            const TTouchPoint p = m_controller->GetTouchPoints().back();
            const int before = m_controller->GetTouchCount();
            flags |= m_controller->OnPointerRelease(p.x, p.y, p.pressure, p.pointerId, p.source);
            if (m_controller->GetTouchCount() >= before)
                break;
        }
        AfterInput(flags);
    }
    if (active) {
        if (idle)
            m_controller->OnActivated();
        return;
    }
    if (idle)
        m_controller->OnDeactivated();
    // Runs even when the input is not idle, as forgetHeldKeys has its own branch for that.
    forgetHeldKeys();
}

void WidgetCanvas::releaseKeysNotDown(bool (*down)(int32_t virtualKey))
{
    if (!m_controller || (IsThreadedInput(*m_core) && m_input.IsBusy()))
        return;
    CToolController* tools = m_controller->GetToolController();
    // Nothing released normally means nothing to do, unless an earlier reset left the mode stale;
    // then it is recomputed here.
    if (!tools->ReleaseKeysNotDown(down)) {
        if (!m_keyModeStale)
            return;
        tools->UpdateKeyMode();
    }
    m_keyModeStale = false;
    AfterKeysChanged();
}

void WidgetCanvas::pressModifiersDown(bool (*down)(int32_t virtualKey))
{
    if (!m_controller || (IsThreadedInput(*m_core) && m_input.IsBusy()))
        return;
    if (m_controller->GetToolController()->PressModifiersDown(down))
        AfterKeysChanged();
}

void WidgetCanvas::AfterKeysChanged()
{
    UpdateCursor();
    Host().LayerListKeyState(false);
    updateStatus();
}

void WidgetCanvas::onTabletProximity(QEvent* event)
{
    const bool enter = event->type() == QEvent::TabletEnterProximity;
    const auto* tablet = dynamic_cast<const QTabletEvent*>(event);
    // An event that is not a QTabletEvent casts to null and counts as no eraser, and leaving
    // proximity always switches the pen tail off.
    Host().PenTail(enter && tablet && tablet->pointerType() == QTabletEvent::Eraser);
    if (m_core) {
        CPaintContext& paint = m_core->GetPaintContext();
        if (enter)
            paint.brushCoordFromMouse = Host().BrushCoord() == 1;
        paint.pointerPenInput = false;
    }
    // A pen that leaves may never send its right-button release, and the flag would keep
    // pointerDown refusing presses.
    if (!enter)
        m_rightButtonStroke = false;
    Host().AddDebugLogLines(
        {enter ? QStringLiteral("QEvent::TabletEnterProximity") : QStringLiteral("QEvent::TabletLeaveProximity")});
}
