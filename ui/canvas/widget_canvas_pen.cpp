#include "ui/canvas/widget_canvas.h"

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"

void WidgetCanvas::setPointerPos(double x, double y) { m_pointerPos = QPointF(x, y); }

void WidgetCanvas::updateBrushCursor()
{
    // The outline is drawn with the view's overlays; a repaint brings it to the last position.
    if (m_core && m_core->GetViewOptions().brushSizeCursor)
        update();
}
