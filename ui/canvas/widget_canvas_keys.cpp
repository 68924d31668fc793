#include "ui/canvas/widget_canvas.h"

#include <QKeyEvent>
#include <QTabletEvent>

#include "app/qt_input.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"

void WidgetCanvas::keyPressEvent(QKeyEvent* event)
{
    const int vk = QtKeyToVirtualKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    if (!m_controller || vk == 0) {
        event->ignore();
        return;
    }
    // Escape ends a pen tail unless it ends a transform.
    if (vk == kKeyEscape && !m_controller->IsTransformActive())
        Host().PenTail(false);
    AfterInput(m_controller->GetToolController()->OnKeyPress(vk));
    UpdateCursor();
    event->accept();
}

void WidgetCanvas::keyReleaseEvent(QKeyEvent* event)
{
    const int vk = QtKeyToVirtualKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    if (!m_controller || vk == 0) {
        event->ignore();
        return;
    }
    AfterInput(m_controller->GetToolController()->OnKeyRelease(vk));
    UpdateCursor();
    event->accept();
}

void WidgetCanvas::onTabletProximity(QEvent* event)
{
    const bool enter = event->type() == QEvent::TabletEnterProximity;
    const auto* tablet = dynamic_cast<const QTabletEvent*>(event);
    Host().PenTail(enter && tablet && tablet->pointerType() == QTabletEvent::Eraser);
    Host().AddDebugLogLines(
        {enter ? QStringLiteral("QEvent::TabletEnterProximity") : QStringLiteral("QEvent::TabletLeaveProximity")});
}
