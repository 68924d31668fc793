/*
 * Lets the user set brightness and contrast with two sliders, shows the result on the canvas and
 * applies it on request. Slider slots write the label and mark the debounce, and the timer started
 * at the first show turns a rested change into a preview. The Preview box skips that wait and
 * switches between filtered and unfiltered copies. preview and apply both read the sliders
 * directly, so no second copy of the values has to be kept in step. Only the window place outlives
 * the dialog.
 */
#include "ui/dialogs/filter/dialog_filter_bright.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

TDialogPlace DialogFilterBright::s_place;

namespace {

constexpr CTextForwarder kBrightText(trFilter, 1700);

// Label (stretch 2), slider of -100..100 at 0 (6), value label "0" (1).
QSlider* BrightSliderRow(QWidget* parent, QVBoxLayout* layout, const QString& text, QLabel*& value)
{
    // value is an output: it receives the new label, which the caller keeps for its slot to
    // update.
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(-100, 100);
    slider->setValue(0);
    value = new QLabel(DialogFilterBright::valueText(0), parent);
    row->addWidget(new QLabel(text, parent), 2);
    row->addWidget(slider, 6);
    row->addWidget(value, 1);
    layout->addLayout(row);
    return slider;
}

// Null without a main window as well as without a canvas, so callers have one case to test.
WidgetCanvas* BrightCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

}  // namespace

DialogFilterBright::DialogFilterBright(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kBrightText(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    m_bright = BrightSliderRow(this, layout, kBrightText(1), m_brightValue);
    m_contrast = BrightSliderRow(this, layout, kBrightText(2), m_contrastValue);
    m_preview = new QCheckBox(kBrightText(3), this);
    m_preview->setChecked(true);
    layout->addWidget(m_preview);
    addOkCancelButtons(this, layout);
    // Connected last, so the start values set above mark no change.
    connect(m_bright, &QSlider::valueChanged, this, &DialogFilterBright::onBrightChange);
    connect(m_contrast, &QSlider::valueChanged, this, &DialogFilterBright::onContrastChange);
    connect(m_preview, &QCheckBox::clicked, this, &DialogFilterBright::onPreviewChecked);
    m_constructed = true;
}

QSize DialogFilterBright::sizeHint() const { return QSize(ScaleByDpiCeil(500), 1); }

QString DialogFilterBright::valueText(int value)
{
    // QString::number writes the minus itself, so only positive values need a sign added; 0 stays
    // bare.
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

void DialogFilterBright::onBrightChange(int value)
{
    m_brightValue->setText(valueText(value));
    m_debounce.changed();
}

void DialogFilterBright::onContrastChange(int value)
{
    m_contrastValue->setText(valueText(value));
    m_debounce.changed();
}

// Unchecking has to come through here too, since the tick does nothing while the box is unchecked.
void DialogFilterBright::onPreviewChecked(bool)
{
    CWaitCursorScope wait;
    preview();
}

void DialogFilterBright::onPreviewTick()
{
    // takeDue is called first, even with the box unchecked. Nothing is lost by that, because
    // checking the box previews the current values directly.
    if (!m_debounce.takeDue() || !m_preview->isChecked())
        return;
    CWaitCursorScope wait;
    preview();
}

void DialogFilterBright::preview()
{
    WidgetCanvas* canvas = BrightCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    if (!controller)
        return;
    if (m_preview->isChecked())
        controller->PreviewBrightnessContrast(m_bright->value(), m_contrast->value());
    else
        controller->PreviewUnfiltered();
    canvas->repaintDirty();
}

// The Preview box has no say here: the filter runs with the slider values even if they were never
// previewed.
void DialogFilterBright::apply()
{
    WidgetCanvas* canvas = BrightCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    if (!controller)
        return;
    beginProcessing();
    mainWindow->startBenchTimer();
    controller->FilterBrightnessContrast(m_bright->value(), m_contrast->value(), progressCallback);
    canvas->repaintDirty();
    mainWindow->addBenchTime(QStringLiteral("Bright: "));
    endProcessing();
}

// No preview is drawn on opening; a newly built dialog has both sliders at 0.
void DialogFilterBright::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_place);
    // Started on the first show only, so hiding and showing the same dialog does not add a second
    // timer.
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { onPreviewTick(); });
    m_debounce.clear();
}

void DialogFilterBright::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
