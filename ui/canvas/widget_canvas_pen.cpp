/*
 * Stores the pointer position handed to the canvas window.
 */
#include "ui/canvas/widget_canvas.h"

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"

void WidgetCanvas::setPointerPos(double x, double y) { m_pointerPos = QPointF(x, y); }

