// The canvas window's steps of the main window's panel refresh.

#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/base/main_window_host.h"
#include "ui/canvas/widget_canvas.h"

void WidgetCanvas::repaintDirty()
{
    if (m_controller)
        m_controller->RepaintDirty(m_repaint);
}

void WidgetCanvas::updateScrollRanges()
{
    if (!m_controller)
        return;
    // The flag makes scrollBarMoved ignore changes raised while the view sets the bars, so it has
    // to enclose the call.
    m_syncingBars = true;
    m_controller->GetView()->UpdateScrollBars();
    m_syncingBars = false;
}

// The view is brought up to date before its dirty parts are repainted, and update() then queues
// the window's own paint event.
void WidgetCanvas::onUpdate()
{
    Host().AddDebugLogLines({QStringLiteral("onUpdate()")});
    if (m_controller)
        m_controller->GetView()->UpdateAll();
    repaintDirty();
    update();
}

// The caches are dropped first, so that the full update that follows cannot draw from them.
void WidgetCanvas::onUpdateDirty()
{
    Host().AddDebugLogLines({QStringLiteral("onUpdateDirty()")});
    if (m_controller)
        m_controller->GetView()->InvalidateCaches();
    onUpdate();
}

// An empty rectangle or a missing controller does nothing. The canvas area is invalidated before
// the view repaints it.
void WidgetCanvas::onUpdateDirtyRect(const TRect& r)
{
    if (!m_controller || r.w <= 0 || r.h <= 0)
        return;
    CCanvasView* view = m_controller->GetView();
    view->InvalidateCanvasRect(r);
    view->RepaintRect(r, true);
    repaintDirty();
}
