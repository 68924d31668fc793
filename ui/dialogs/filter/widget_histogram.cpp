/*
 * Counting and drawing are separate steps: one fetches the bins and the layer's kind, the other
 * renders them into a backing image that painting merely copies. computeHistogram therefore has to
 * run before drawHistogram for new bins to show. Mouse events are handed on to optional callbacks
 * without their positions.
 */
#include "ui/dialogs/filter/widget_histogram.h"

#include <QPainter>

#include <cmath>

#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/layer.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/panels/panel_drawing.h"

WidgetHistogram::WidgetHistogram(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    if (m_image.Resize(1, ScaleByDpiCeil(120.0)))
        m_image.Fill(0);
}

QSize WidgetHistogram::sizeHint() const { return QSize(1, ScaleByDpiCeil(120.0)); }

void WidgetHistogram::computeHistogram()
{
    CWaitCursorScope wait;
    m_histogram.Clear();
    // Marks that there is no layer, and stays if the lookup below fails, so that old bins are not
    // drawn as if current.
    m_kind = -1;
    CCanvasController* controller = filterDialogController();
    const CLayer* layer = filterDialogCurrentLayer();
    if (!controller || !layer)
        return;
    m_kind = layer->GetKind();
    controller->ComputeHistogram(m_histogram);
}

void WidgetHistogram::drawHistogram(double black, double white)
{
    // A bin is veiled below black or above white: whole bins below ceil(black) or above floor(white).
    m_black = black;
    // Both marks are kept so that resizeEvent can draw again without the caller.
    m_white = white;
    m_drawn = true;
    // With black at 12.3 the limit is 13 and bin 12 is veiled; with white at 200.7 it is 200 and
    // bin 201 is veiled.
    const int low = int(std::ceil(black));
    const int high = int(std::floor(white));
    switch (m_kind) {
    case kLayerFolder:
    case kLayer32bpp:
    case kLayer64bpp:
        DrawHistogramRGB(m_histogram.red, m_histogram.green, m_histogram.blue, m_image, 1.0, low, high);
        break;
    case kLayer8bpp:
        DrawHistogramGray(m_histogram.all, m_image, 1.0, 0xFFA0A0A0, isDarkStyle() ? 0xFF404040 : 0xFFFFFFFF, low,
                          high);
        break;
    default: break;
    }
}

void WidgetHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_image.Draw(&painter);
}

// A new image's pixels are undefined: cleared, so a kind that draws nothing shows the dialog behind it,
// and drawn again with the last marks.
void WidgetHistogram::resizeEvent(QResizeEvent*)
{
    if (!m_image.Resize(width(), height()))
        return;
    m_image.Fill(0);
    if (m_drawn)
        drawHistogram(m_black, m_white);
}

void WidgetHistogram::mousePressEvent(QMouseEvent*)
{
    // update only queues a paint, so whatever the callback draws afterwards is still included in
    // it.
    update();
    if (onPress)
        onPress();
}

void WidgetHistogram::mouseReleaseEvent(QMouseEvent*)
{
    update();
    if (onRelease)
        onRelease();
}

void WidgetHistogram::mouseMoveEvent(QMouseEvent*)
{
    update();
    if (onMove)
        onMove();
}
