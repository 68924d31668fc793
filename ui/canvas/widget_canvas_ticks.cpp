// What the main window's timers ask of the canvas window: the cursor's place and the edge scroll's pan.

#include <QCursor>

#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "ui/canvas/widget_canvas.h"

void WidgetCanvas::updatePointerInside()
{
    m_cursorPos = mapFromGlobal(QCursor::pos());
    // The strips under the scroll bars do not count as canvas. With a width of 800 and a bar of
    // 16, x from 0 to 783 is inside.
    const int w = width() - (m_scrollV ? m_scrollV->width() : 0);
    const int h = height() - (m_scrollH ? m_scrollH->height() : 0);
    const bool inside = m_cursorPos.x() >= 0 && m_cursorPos.y() >= 0 && m_cursorPos.x() < w && m_cursorPos.y() < h;
    // The arrow is set only at the moment of leaving, not on each later call outside.
    if (inside != m_cursorInView && !inside)
        setCursor(Qt::ArrowCursor);
    m_cursorInView = inside;
}

void WidgetCanvas::panView(int dx, int dy)
{
    if (!m_controller)
        return;
    CCanvasView* view = m_controller->GetView();
    // The shift is subtracted because the canvas point found becomes the new centre. With dx = 40
    // in an 800-wide view, the point at window x = 360 moves to 400, so the picture goes 40 pixels
    // to the right.
    const TPointD centre = view->WindowToCanvas(
        TPointD(view->GetViewWidth() / 2.0 - dx, view->GetViewHeight() / 2.0 - dy));
    view->CenterOn(centre.x, centre.y);
    // The bars follow the new centre before the view is refreshed and the window painted.
    updateScrollRanges();
    m_controller->RefreshView();
    update();
}
