/*
 * Lets the user set the values of a mosaic, noise or posterization filter, shows the effect on the
 * canvas through the controller's Preview calls, and runs the matching Filter call in apply().
 * Each preview and apply asks for the canvas again and does nothing when there is none. The mosaic
 * and posterization previews run straight from the spin box signal, while noise changes go into a
 * debounce that a timer polls. Last values and window places sit in function statics, so a dialog
 * built later starts from them.
 */
#include "ui/dialogs/filter/dialog_filter_mosaic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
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

const CTextForwarder kMosaicText(trFilter, 900);
const CTextForwarder kNoiseText(trFilter, 1600);
const CTextForwarder kPosterText(trFilter, 1800);

// A spin box of minimum..maximum at value after its label, in a row of the layout.
QSpinBox* SmallFilterSpinRow(QWidget* parent, QVBoxLayout* layout, const QString& text, int minimum, int maximum,
                             int value, int labelStretch, int boxStretch)
{
    // The row has no parent until addLayout below gives it to the layout; the box and the label
    // belong to parent from the start.
    auto* row = new QHBoxLayout;
    auto* box = new QSpinBox(parent);
    // The range must come before the value, because setValue clamps to the range in force: under
    // Qt's default 0..99 a remembered 200 would become 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    row->addWidget(new QLabel(text, parent), labelStretch);
    row->addWidget(box, boxStretch);
    layout->addLayout(row);
    return box;
}

}  // namespace

// ---- DialogMosaic ----

int& DialogMosaic::rememberedSize()
{
    // Callers get a reference to the static itself, so the assignment in hideEvent() is what the
    // next constructor reads.
    static int size = 16;
    return size;
}

TDialogPlace& DialogMosaic::place()
{
    static TDialogPlace place;
    return place;
}

// The parent passed in is ignored: the dialog is a top-level window, and no parent widget will
// delete it.
DialogMosaic::DialogMosaic(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowTitle(kMosaicText(0));
    auto* layout = new QVBoxLayout(this);
    m_size = SmallFilterSpinRow(this, layout, kMosaicText(1), 2, 256, rememberedSize(), 1, 3);
    addOkCancelButtons(this, layout);
    // Connected only after the start value is set, so filling the box cannot call preview() while
    // m_size is still null.
    connect(m_size, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMosaic::onSpinChange);
}

void DialogMosaic::onSpinChange(int) { preview(); }

void DialogMosaic::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    const int size = m_size->value();
    canvas->GetController()->PreviewMosaic(size, size, m_mode);
    canvas->repaintDirty();
}

void DialogMosaic::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    const int size = m_size->value();
    // Must be matched by endProcessing() below; the return for a missing canvas therefore comes
    // before it.
    beginProcessing();
    mainWindow->startBenchTimer();
    canvas->GetController()->FilterMosaic(size, size, m_mode);
    mainWindow->addBenchTime(QStringLiteral("Mosai: "));
    endProcessing();
}

void DialogMosaic::showEvent(QShowEvent* event)
{
    // QDialog may position the window itself when it is first shown, so the remembered place is
    // restored after the base call.
    QDialog::showEvent(event);
    restorePlace(this, place());
    preview();
}

void DialogMosaic::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    // This is the one place the size is stored; while the dialog is open, rememberedSize() still
    // holds the earlier value.
    rememberedSize() = m_size->value();
    QDialog::hideEvent(event);
}

// ---- DialogFilterNoise ----

int& DialogFilterNoise::rememberedStrength()
{
    static int strength = 50;
    return strength;
}

TDialogPlace& DialogFilterNoise::place()
{
    static TDialogPlace place;
    return place;
}

DialogFilterNoise::DialogFilterNoise(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowTitle(kNoiseText(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    const QString strengthName = kNoiseText(1);
    // The row helper also fills in m_value, which the next line already uses. The slider starts at
    // 1, so strength() runs from 1/255 to 1.0 and is not zero.
    m_strength = filterSliderRow(this, layout, &strengthName, 1, 255, rememberedStrength(), m_value, 1, 1, 1);
    m_value->setText(QString::number(m_strength->value()));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(kNoiseText(2), this), 1);
    m_type = new QComboBox(this);
    m_type->addItem(kNoiseText(3));
    m_type->addItem(kNoiseText(4));
    m_type->setCurrentIndex(0);
    row->addWidget(m_type, 2);
    layout->addLayout(row);
    addOkCancelButtons(this, layout);
    connect(m_strength, &QSlider::valueChanged, this, &DialogFilterNoise::onValueChange);
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogFilterNoise::onCombo);
    // Tells showEvent() that all widgets exist and the preview tick may be started.
    m_constructed = true;
}

// The height of 1 is only a token: the layout's minimum size raises it to what the rows need, so
// just the width counts.
QSize DialogFilterNoise::sizeHint() const { return QSize(ScaleByDpiCeil(350), 1); }

// The starting slider value 50 gives 50 / 255, about 0.196.
double DialogFilterNoise::strength() const { return m_strength->value() / 255.0; }

int DialogFilterNoise::type() const { return m_type->currentIndex(); }

// The label and the remembered strength follow at once; only the canvas preview waits for the
// debounce.
void DialogFilterNoise::onValueChange(int value)
{
    m_value->setText(QString::number(value));
    rememberedStrength() = value;
    m_debounce.changed();
}

void DialogFilterNoise::onCombo(int) { m_debounce.changed(); }

void DialogFilterNoise::onPreviewTick()
{
    // Leaves before the wait cursor is set, so ticks with nothing due do not touch the cursor.
    if (!m_debounce.takeDue())
        return;
    CWaitCursorScope wait;
    preview();
}

void DialogFilterNoise::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    canvas->GetController()->PreviewNoise(strength(), type());
    canvas->repaintDirty();
    // The preview has just used the current values, so a change still pending would only repeat it
    // at a later tick.
    m_debounce.clear();
}

void DialogFilterNoise::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    // Holds the wait cursor until the function returns, on any path.
    CWaitCursorScope wait;
    mainWindow->startBenchTimer();
    canvas->GetController()->FilterNoise(strength(), type());
    canvas->repaintDirty();
    mainWindow->addBenchTime(QStringLiteral("Noise: "));
}

void DialogFilterNoise::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, place());
    preview();
    // The tick is created at the first show and reused afterwards, as m_tick is then no longer
    // null.
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { onPreviewTick(); });
    // preview() returns before its own clear when there is no canvas, so a pending change is
    // dropped here as well.
    m_debounce.clear();
}

void DialogFilterNoise::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    QDialog::hideEvent(event);
}

// ---- DialogFilterPoster ----

int& DialogFilterPoster::rememberedSteps()
{
    static int steps = 4;
    return steps;
}

TDialogPlace& DialogFilterPoster::place()
{
    static TDialogPlace place;
    return place;
}

DialogFilterPoster::DialogFilterPoster(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowTitle(kPosterText(0));
    auto* layout = new QVBoxLayout(this);
    m_steps = SmallFilterSpinRow(this, layout, kPosterText(1), 2, 128, rememberedSteps(), 0, 0);
    addOkCancelButtons(this, layout);
    connect(m_steps, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogFilterPoster::onSpin);
}

void DialogFilterPoster::onSpin(int value)
{
    // Stored at every change, so hideEvent() has only the place to save; preview() reads the box,
    // not this copy.
    rememberedSteps() = value;
    preview();
}

void DialogFilterPoster::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    canvas->GetController()->PreviewPoster(m_steps->value());
    canvas->repaintDirty();
}

void DialogFilterPoster::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    // Brackets the filter call, which reports through progressCallback, and is closed by
    // endProcessing() once the time is logged.
    beginProcessing();
    mainWindow->startBenchTimer();
    canvas->GetController()->FilterPoster(m_steps->value(), progressCallback);
    mainWindow->addBenchTime(QStringLiteral("Poster: "));
    endProcessing();
}

void DialogFilterPoster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, place());
    preview();
}

void DialogFilterPoster::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    QDialog::hideEvent(event);
}
