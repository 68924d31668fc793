/*
 * Runs three filter dialogs that preview on the current canvas while open and change the document
 * in apply. A slider change refreshes the labels, stores the values in function-level statics and
 * marks the debounce; a timer tick later turns the rested change into a preview. The radius base
 * class owns that cycle, and its two subclasses supply the filter call, the remembered values and
 * the window place. Their constructors must add their own rows first, then call finishRows, then
 * connect the sliders. The chromatic aberration dialog repeats the cycle on its own, without a
 * Preview box.
 */
#include "ui/dialogs/filter/dialog_filter_blur.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

// The remembered position, first set to the default radius's while the class has never been closed.
int BlurStartPosition(ERadiusMap kind, int& remembered, const TDialogPlace& place)
{
    // This also overwrites the caller's static, so the slider and the stored position agree from
    // the start.
    if (!place.known)
        remembered = RadiusDefaultPosition(kind);
    return remembered;
}

}  // namespace

// ---- DialogFilterRadiusBase ----

DialogFilterRadiusBase::DialogFilterRadiusBase(ERadiusMap kind, int base, int remembered)
    : QDialog(nullptr), m_kind(kind), m_text(trFilter, base)
{
    removeHelpButton(this);
    setWindowTitle(m_text(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(this);
    const QString name = m_text(1);
    // The call fills in m_radiusValue as well as returning the slider, so the label can be written
    // only after it.
    m_radius = filterSliderRow(this, m_layout, &name, 0, kRadiusSliderMax, remembered, m_radiusValue, 1, 5, 1);
    m_radiusValue->setText(RadiusText(radius()));
}

// Called by the subclass constructor after its own rows, because the layout keeps the order of
// adding: box and buttons belong at the bottom.
void DialogFilterRadiusBase::finishRows(int previewText)
{
    m_preview = new QCheckBox(m_text(previewText), this);
    m_preview->setChecked(true);
    m_layout->addWidget(m_preview);
    addOkCancelButtons(this, m_layout);
    // clicked reports only user actions, so the setChecked above, or a later one from code, starts
    // no preview.
    connect(m_preview, &QCheckBox::clicked, this, [this](bool on) { onPreviewChecked(on); });
    m_constructed = true;
}

QSize DialogFilterRadiusBase::sizeHint() const { return QSize(ScaleByDpiCeil(350), 1); }

double DialogFilterRadiusBase::radius() const { return RadiusAt(m_kind, m_radius->value()); }

// Shared by the subclasses' slots. It only marks the change; the filter runs from a tick, so
// dragging the slider does not run it at every step.
void DialogFilterRadiusBase::onRadiusChange()
{
    m_radiusValue->setText(RadiusText(radius()));
    m_debounce.changed();
}

// Bypasses the debounce so that the box acts at once. The argument is not needed, as preview reads
// the box, which already has its new state.
void DialogFilterRadiusBase::onPreviewChecked(bool)
{
    CWaitCursorScope wait;
    preview();
}

void DialogFilterRadiusBase::onPreviewTick()
{
    // The box is tested first, so takeDue is not called while it is unchecked. Checking the box
    // previews directly and clears the pending change.
    if (!m_preview->isChecked() || !m_debounce.takeDue())
        return;
    CWaitCursorScope wait;
    preview();
}

void DialogFilterRadiusBase::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    if (m_preview->isChecked())
        previewFilter(*canvas->GetController());
    else
        canvas->GetController()->PreviewUnfiltered();
    canvas->repaintDirty();
    // The canvas now shows the current values, so a change still waiting would only repeat the
    // same preview at the next tick.
    m_debounce.clear();
}

void DialogFilterRadiusBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, dialogPlace());
    preview();
    // A dialog shown again keeps its first timer; a second one would double the ticks.
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { onPreviewTick(); });
    // preview returns before its own clear when there is no canvas, so the pending change is
    // dropped here as well.
    m_debounce.clear();
}

void DialogFilterRadiusBase::hideEvent(QHideEvent* event)
{
    rememberPlace(this, dialogPlace());
    QDialog::hideEvent(event);
}

// ---- DialogFilterGauss ----

int& DialogFilterGauss::rememberedPosition()
{
    static int position = RadiusDefaultPosition(ERadiusMap::kGauss);
    return position;
}

TDialogPlace& DialogFilterGauss::place()
{
    static TDialogPlace place;
    return place;
}

// The parent argument is ignored and the base passes null to QDialog, so no Qt parent deletes this
// dialog. The start position is computed before the base is built, which is possible because the
// remembered values are static.
DialogFilterGauss::DialogFilterGauss(QWidget*)
    : DialogFilterRadiusBase(ERadiusMap::kGauss, 600,
                             BlurStartPosition(ERadiusMap::kGauss, rememberedPosition(), place()))
{
    finishRows(2);
    // Connected once the slider has its start position, so building the dialog does not count as a
    // change.
    connect(m_radius, &QSlider::valueChanged, this, &DialogFilterGauss::onValueChange);
}

// What is stored is the slider position, not the mapped radius, and it is stored at every move, so
// it survives a cancelled dialog.
void DialogFilterGauss::onValueChange(int value)
{
    onRadiusChange();
    rememberedPosition() = value;
}

void DialogFilterGauss::previewFilter(CCanvasController& controller) { controller.PreviewGauss(radius()); }

// Works from the slider's current position whatever the Preview box says. The canvas is checked
// before beginProcessing, so that call is always paired with endProcessing.
void DialogFilterGauss::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    CWaitCursorScope wait;
    beginProcessing();
    mainWindow->startBenchTimer();
    canvas->GetController()->FilterGauss(radius(), progressCallback);
    mainWindow->addBenchTime(QStringLiteral("Gaussian Blur: "));
    canvas->repaintDirty();
    endProcessing();
}

// ---- DialogFilterUnsharpMask ----

int& DialogFilterUnsharpMask::rememberedPosition()
{
    static int position = RadiusDefaultPosition(ERadiusMap::kUnsharp);
    return position;
}

int& DialogFilterUnsharpMask::rememberedAmount()
{
    static int amount = 100;
    return amount;
}

TDialogPlace& DialogFilterUnsharpMask::place()
{
    static TDialogPlace place;
    return place;
}

namespace {

QString UnsharpAmountText(int amount) { return QString::number(amount) + QStringLiteral(" %"); }

}  // namespace

DialogFilterUnsharpMask::DialogFilterUnsharpMask(QWidget*)
    : DialogFilterRadiusBase(ERadiusMap::kUnsharp, 500,
                             BlurStartPosition(ERadiusMap::kUnsharp, rememberedPosition(), place()))
{
    // The base constructor has already added the radius row, so the amount lands between it and
    // the Preview box.
    const QString name = m_text(2);
    m_amount = filterSliderRow(this, m_layout, &name, 1, 300, rememberedAmount(), m_amountValue, 1, 5, 1);
    // The slider is not connected yet, so the label's first text has to be set by hand.
    m_amountValue->setText(UnsharpAmountText(m_amount->value()));
    finishRows(3);
    connect(m_radius, &QSlider::valueChanged, this, &DialogFilterUnsharpMask::onValueChange);
    connect(m_amount, &QSlider::valueChanged, this, &DialogFilterUnsharpMask::onValueChange);
}

int DialogFilterUnsharpMask::amount() const { return m_amount->value(); }

// Both sliders share this slot, so the argument may be a position or an amount; it is ignored and
// both sliders are read.
void DialogFilterUnsharpMask::onValueChange(int)
{
    onRadiusChange();
    m_amountValue->setText(UnsharpAmountText(amount()));
    rememberedPosition() = m_radius->value();
    rememberedAmount() = amount();
}

void DialogFilterUnsharpMask::previewFilter(CCanvasController& controller)
{
    controller.PreviewUnsharpMask(radius(), amount());
}

void DialogFilterUnsharpMask::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    CWaitCursorScope wait;
    beginProcessing();
    mainWindow->startBenchTimer();
    canvas->GetController()->FilterUnsharpMask(radius(), amount(), progressCallback);
    mainWindow->addBenchTime(QStringLiteral("UnsharpMask: "));
    canvas->repaintDirty();
    endProcessing();
}

// ---- DialogFilterChromaticAbe ----

int& DialogFilterChromaticAbe::rememberedX()
{
    static int x = 5;
    return x;
}

int& DialogFilterChromaticAbe::rememberedY()
{
    static int y = 0;
    return y;
}

TDialogPlace& DialogFilterChromaticAbe::place()
{
    static TDialogPlace place;
    return place;
}

DialogFilterChromaticAbe::DialogFilterChromaticAbe(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    const CTextForwarder text(trFilter, 400);
    setWindowTitle(text(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    const QString names[2] = {QStringLiteral("X"), QStringLiteral("Y")};
    const int values[2] = {rememberedX(), rememberedY()};
    // Index 0 is X and 1 is Y throughout the class. Both run from -64 to 64, so the offset can go
    // either way.
    for (int i = 0; i < 2; ++i) {
        m_slider[i] = filterSliderRow(this, layout, &names[i], -64, 64, values[i], m_value[i], 1, 5, 1);
        m_value[i]->setText(QString::number(m_slider[i]->value()));
    }
    addOkCancelButtons(this, layout);
    for (QSlider* slider : m_slider)
        connect(slider, &QSlider::valueChanged, this, &DialogFilterChromaticAbe::onValueChange);
    m_constructed = true;
}

QSize DialogFilterChromaticAbe::sizeHint() const { return QSize(ScaleByDpiCeil(350), 1); }

// Reads the sliders instead of taking a value, so the slot and showEvent can both use it.
void DialogFilterChromaticAbe::storeValues()
{
    for (int i = 0; i < 2; ++i)
        m_value[i]->setText(QString::number(m_slider[i]->value()));
    rememberedX() = m_slider[0]->value();
    rememberedY() = m_slider[1]->value();
}

void DialogFilterChromaticAbe::onValueChange(int)
{
    storeValues();
    m_debounce.changed();
}

void DialogFilterChromaticAbe::onPreviewTick()
{
    if (!m_debounce.takeDue())
        return;
    CWaitCursorScope wait;
    preview();
}

// Unlike apply, this does not skip zero offsets: moving both sliders back to 0 has to replace the
// picture of the earlier offsets.
void DialogFilterChromaticAbe::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    canvas->GetController()->PreviewChromaticAberration(m_slider[0]->value(), m_slider[1]->value());
    canvas->repaintDirty();
}

void DialogFilterChromaticAbe::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    const int x = m_slider[0]->value(), y = m_slider[1]->value();
    // Returning before beginProcessing and the timer leaves no trace of a filter that would shift
    // nothing.
    if (!canvas || (x == 0 && y == 0))
        return;
    beginProcessing();
    mainWindow->startBenchTimer();
    canvas->GetController()->FilterChromaticAberration(x, y);
    mainWindow->addBenchTime(QStringLiteral("ChromaticAbe: "));
    endProcessing();
}

void DialogFilterChromaticAbe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, place());
    preview();
    storeValues();
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { onPreviewTick(); });
    // The preview above already shows these values, so the first tick must not repeat it.
    m_debounce.clear();
}

void DialogFilterChromaticAbe::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    QDialog::hideEvent(event);
}
