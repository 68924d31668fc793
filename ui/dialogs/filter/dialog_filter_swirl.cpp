/*
 * Offers a swirl dialog, whose slider sets an angle in degrees, and a wave dialog that holds only
 * the OK and Cancel buttons. Moving the swirl slider changes just its label; the canvas is
 * filtered in apply(). Each dialog keeps its window place in a static of its own, while the swirl
 * angle is not remembered.
 */
#include "ui/dialogs/filter/dialog_filter_swirl.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"

// ---- DialogFilterSwirl ----

TDialogPlace& DialogFilterSwirl::place()
{
    static TDialogPlace place;
    return place;
}

DialogFilterSwirl::DialogFilterSwirl(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowTitle(trFilter(1400));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    // Two full turns either way, starting at 0 in each new dialog. The helper also fills in
    // m_value, which updateLabel() needs.
    m_slider = filterSliderRow(this, layout, nullptr, -720, 720, 0, m_value, 0, 7, 1);
    addOkCancelButtons(this, layout);
    connect(m_slider, &QSlider::sliderMoved, this, &DialogFilterSwirl::onSliderMoved);
    connect(m_slider, &QSlider::sliderReleased, this, &DialogFilterSwirl::onSliderReleased);
    // No slider signal fires for the start value, so the label is first set by hand, to "0 deg".
    updateLabel();
}

QSize DialogFilterSwirl::sizeHint() const { return QSize(ScaleByDpiCeil(350), 1); }

// During a drag the position leads the value (sliderMoved comes before the value follows).
void DialogFilterSwirl::updateLabel()
{
    m_value->setText(QString::number(m_slider->sliderPosition()) + QStringLiteral(" deg"));
}

void DialogFilterSwirl::onSliderMoved(int) { updateLabel(); }

void DialogFilterSwirl::onSliderReleased() { updateLabel(); }

void DialogFilterSwirl::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    CWaitCursorScope wait;
    // The slider counts degrees and the filter gets radians: -90 becomes about -1.571, and 720
    // about 12.566.
    canvas->GetController()->FilterSwirl(DegToRad(m_slider->value()));
    canvas->repaintDirty();
}

void DialogFilterSwirl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, place());
    // Showing the dialog only repaints the canvas; no swirl is previewed.
    if (WidgetCanvas* canvas = filterDialogCanvas())
        canvas->repaintDirty();
}

void DialogFilterSwirl::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    QDialog::hideEvent(event);
}

// ---- DialogFilterWave ----

TDialogPlace& DialogFilterWave::place()
{
    static TDialogPlace place;
    return place;
}

DialogFilterWave::DialogFilterWave(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowTitle(trFilter(1500));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    addOkCancelButtons(this, layout);
}

// With buttons alone in the layout, this hint sets the width: 525 pixels at a scale of 1.5. The
// layout's minimum decides the height.
QSize DialogFilterWave::sizeHint() const { return QSize(ScaleByDpiCeil(350), 1); }

void DialogFilterWave::apply() { (void)filterDialogCanvas(); }

void DialogFilterWave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Comes after the base call, since QDialog may position the window itself when it is first
    // shown.
    restorePlace(this, place());
    if (WidgetCanvas* canvas = filterDialogCanvas())
        canvas->onUpdateDirty();
}

void DialogFilterWave::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    QDialog::hideEvent(event);
}
