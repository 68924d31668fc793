// The canvas window's steps of the main window's panel refresh.

#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "ui/widget_canvas.h"

void WidgetCanvas::repaintDirty()
{
    if (m_controller)
        m_controller->RepaintDirty(m_repaint);
}

void WidgetCanvas::updateScrollRanges()
{
    if (!m_controller)
        return;
    // Up only during the call, so that bar changes made by the view itself can be told apart.
    m_syncingBars = true;
    m_controller->GetView()->UpdateScrollBars();
    m_syncingBars = false;
}

void WidgetCanvas::onUpdate()
{
    if (!m_controller)
        return;
    Host().AddDebugLogLines({QStringLiteral("onUpdate()")});
    // The view is updated before its dirty regions are repainted; the closing update() only
    // schedules a paint of the window.
    m_controller->GetView()->UpdateAll();
    m_controller->RepaintDirty(m_repaint);
    update();
}

void WidgetCanvas::onUpdateDirty()
{
    if (!m_controller)
        return;
    Host().AddDebugLogLines({QStringLiteral("onUpdateDirty()")});
    // The cache goes first, so the full update that follows cannot reuse its tiles.
    m_controller->GetView()->FreeTileCache();
    onUpdate();
}
