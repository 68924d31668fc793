/*
 * Ties the gradient editor's painted views to Qt: events go to a view object or to the dialog, and
 * painting renders into the view's image, which a QPainter then copies to the widget. Edits go
 * straight into the records the dialog hands out, and the dialog is then told to refresh its
 * panel, list or preview. The gradient and stop pointers are fetched again in each handler, not
 * kept, because the set and the selection change between events.
 */
#include "ui/dialogs/gradient/gradient_widgets.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "core/image/line_clipped.h"
#include "core/image/pixel_helpers.h"
#include "core/util/display_scale.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/gradient/dialog_grad_edit.h"
#include "ui/dialogs/gradient/widget_grad_prop.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

const CPaintContext& GradWidgetPaint() { return CAppCore::Get()->GetPaintContext(); }

}  // namespace

// ---- The list ----

WidgetGradList::WidgetGradList(DialogGradEdit* dialog, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The view holds a pointer to the dialog's own vector, so that vector has to outlive the list
    // and stay at the same address.
    m_view.SetSet(&dialog->gradients());
    const int current = dialog->currentIndex();
    if (current >= 0 && current < m_view.Count())
        m_view.selectedRow = current;
    // Minimum makes the hinted height the lower bound, while the layout may still stretch the
    // list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // valueChanged also fires when code sets the value, so the wheel and showEvent repaint through
    // this slot too. sliderReleased comes once, after a drag of the handle, and that is where the
    // dialog's refresh cycle runs.
    connect(m_scroll, &QScrollBar::valueChanged, this, &WidgetGradList::onSliderChanged);
    connect(m_scroll, &QScrollBar::sliderReleased, this, &WidgetGradList::onSliderReleased);
}

QSize WidgetGradList::sizeHint() const { return QSize(1, ScaleByDpiCeil(320)); }

// The value lives in a function static, so it outlasts the widget; it is returned by reference
// because hideEvent assigns through it.
int& WidgetGradList::storedScroll()
{
    static int scroll = 0;
    return scroll;
}

void WidgetGradList::relayout()
{
    const int b = CGradListView::ScrollBarWidth(), r = CGradListView::RowHeight();
    const int w = width(), h = height();
    m_scroll->setGeometry(w - b, 0, b, h);
    m_view.Relayout(w, h);
    // Ten rows of 40 pixels in a height of 300 give a range of 0 to 100, where the last row ends
    // at the bottom edge. When the rows fit, the difference is negative and the range becomes 0,
    // which pins the scroll to the top.
    const int range = m_view.Count() * r - h;
    m_scroll->setRange(0, range > 0 ? range : 0);
    m_scroll->setPageStep(h);
    m_scroll->setSingleStep(r);
}

void WidgetGradList::onSliderChanged(int) { update(); }

void WidgetGradList::onSliderReleased() { m_dialog->refreshCycle(false); }

void WidgetGradList::resizeEvent(QResizeEvent*)
{
    relayout();
    update();
}

void WidgetGradList::paintEvent(QPaintEvent*)
{
    const CPaintContext& paint = GradWidgetPaint();
    m_view.Paint(m_scroll->value(), paint.ForeColor(), paint.BackColor());
    QPainter painter(this);
    m_view.View().Draw(&painter);
}

// The scroll bar clamps the stored value to its present range, so a position kept from a longer
// set is still valid.
void WidgetGradList::showEvent(QShowEvent*) { m_scroll->setValue(storedScroll()); }

void WidgetGradList::hideEvent(QHideEvent*) { storedScroll() = m_scroll->value(); }

void WidgetGradList::wheelEvent(QWheelEvent* event)
{
    const int r = CGradListView::RowHeight();
    m_scroll->setValue(m_scroll->value() + (event->angleDelta().y() < 0 ? r : -r));
    event->accept();
    update();
}

// The view updates its selected row first and the dialog follows it. A press outside the rows
// leaves the row as it was, so the dialog gets the old index again.
void WidgetGradList::mousePressEvent(QMouseEvent* event)
{
    m_view.Press(event->x(), event->y(), m_scroll->value());
    m_dialog->selectIndex(m_view.selectedRow);
    if (CGradient* g = m_dialog->selectedGradient()) {
        WidgetGradEdit* edit = m_dialog->prop()->stopEditor();
        // The strip keeps its stop index when the gradient changes: index 4 of a five-stop
        // gradient would lie past the end of a three-stop one, so it drops to 2. This must come
        // before the refresh, which looks up the selected stop.
        if (edit->selectedStop() >= g->GetStopCount())
            edit->setSelectedStop(g->GetStopCount() - 1);
    }
    m_dialog->prop()->refresh();
    m_dialog->refreshCycle(true);
}

void WidgetGradList::mouseMoveEvent(QMouseEvent* event)
{
    m_view.Move(event->x(), event->y());
    update();
}

void WidgetGradList::mouseReleaseEvent(QMouseEvent* event)
{
    const int moved = m_view.Release(event->x(), event->y(), m_scroll->value());
    // -1 means that nothing moved; otherwise the selection follows the gradient to its new index.
    if (moved >= 0)
        m_dialog->selectIndex(moved);
    update();
}

void WidgetGradList::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_dialog->isMapMode())
        m_dialog->accept();
    else
        m_dialog->hide();
}

// ---- The stop strip ----

WidgetGradEdit::WidgetGradEdit(DialogGradEdit* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without tracking, Qt sends moves only while a button is down, and the cursor could not
    // change on hover.
    setMouseTracking(true);
}

QSize WidgetGradEdit::sizeHint() const { return QSize(1, ScaleByDpiCeil(60)); }

void WidgetGradEdit::resizeEvent(QResizeEvent*) { m_view.Resize(width(), height()); }

void WidgetGradEdit::paintEvent(QPaintEvent*)
{
    if (m_view.View().Width() != width() || m_view.View().Height() != height())
        m_view.Resize(width(), height());
    const CPaintContext& paint = GradWidgetPaint();
    m_view.Paint(m_dialog->selectedGradient(), paint.ForeColor(), paint.BackColor(),
                 palette().color(QPalette::Window).rgba());
    QPainter painter(this);
    m_view.View().Draw(&painter);
}

void WidgetGradEdit::mousePressEvent(QMouseEvent* event)
{
    if (const CGradient* g = m_dialog->selectedGradient())
        m_view.Press(*g, event->x(), event->y());
    m_dialog->prop()->update();
    m_dialog->prop()->refresh();
}

void WidgetGradEdit::mouseMoveEvent(QMouseEvent* event)
{
    CGradient* g = m_dialog->selectedGradient();
    if (!g)
        return;
    // Drag returns false when no stop is held, so plain hovering only updates the cursor and the
    // label.
    if (m_view.Drag(*g, event->x()))
        update();
    setCursor(m_view.HitTest(*g, event->x(), event->y()) != -1 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    m_dialog->prop()->updatePosLabel();
}

void WidgetGradEdit::mouseReleaseEvent(QMouseEvent*)
{
    m_view.Release();
    // Relayout resets the row cache, so the list draws the edited gradient's swatch afresh; during
    // the drag the list keeps its cached row.
    m_dialog->list()->relayout();
    m_dialog->update();
    if (mainWindow)
        mainWindow->updateGradPreview(-1);
    m_dialog->prop()->refresh();
    m_dialog->previewGradientMap();
}

// ---- The swatch ----

WidgetGradColor::WidgetGradColor(DialogGradEdit* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize WidgetGradColor::sizeHint() const { return QSize(ScaleByDpiCeil(24), ScaleByDpiCeil(24)); }

void WidgetGradColor::paintEvent(QPaintEvent*)
{
    const TGradientStop* stop = m_dialog->selectedStop();
    if (!stop)
        return;
    const CPaintContext& paint = GradWidgetPaint();
    // Stops of the fore and back kinds show the current paint colours, not the colour stored in
    // the stop.
    const uint32_t colour =
        stop->kind == kStopFore ? paint.ForeColor() : stop->kind == kStopBack ? paint.BackColor() : stop->colour;
    koru::CImageView view(width(), height());
    view.Fill(colour);
    DrawRectOutline(view, 0, 0, view.Width(), view.Height(), koru::GetAccentColor(), 255);
    // The white ring sits one pixel inside the accent ring, hence 2 less in each dimension: 24
    // becomes 22.
    DrawRectOutline(view, 1, 1, view.Width() - 2, view.Height() - 2, 0xFFFFFFFFu, 255);
    QPainter painter(this);
    view.Draw(&painter);
}

void WidgetGradColor::mousePressEvent(QMouseEvent*)
{
    TGradientStop* stop = m_dialog->selectedStop();
    if (!stop || stop->kind != kStopSpec)
        return;
    QColorDialog dialog;
    dialog.setCurrentColor(QColor::fromRgba(stop->colour));
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
        return;
    // Looked up again after the modal run.
    if (TGradientStop* again = m_dialog->selectedStop())
        again->colour = dialog.currentColor().rgba();
    m_dialog->refreshCycle(true);
}
