/*
 * The brush control bar: size, opacity, stabilizer, antialiasing and the option rows of the
 * current brush. User input goes through a handler that writes to the brush and then refreshes the
 * list and previews as needed; updateControl and updateOptionRows go the other way and fill the
 * widgets from the brush. Writes are dropped while the canvas is busy with input, except that
 * option changes stay pending. Slider moves only mark the options as pending, and the commit
 * follows on release or when checkOptionIdle finds that the sliders have rested.
 */
#include "ui/brush/widget_brush_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/base/tip_image.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/stabiliser_scale.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "i18n/common_texts.h"
#include "i18n/status_texts.h"
#include "i18n/tool_texts.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_edit_option.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"

namespace {

// Typed, stepped and directly set sizes are all held between these two.
constexpr double kMinSize = 0.1;
constexpr double kMaxSize = 2000.0;

WidgetBrushControl* g_brushControl = nullptr;
// The wheel's steps are counted once for the whole program: the size's, and those over the other bars.
int g_wheelAccumulator = 0;
int g_barWheelAccumulator = 0;

// The vertical delta added to sum: one notch (+1 up, -1 down) once the sum's magnitude reached 120, and
// the sum restarts; else 0.
int WheelNotch(int& sum, const QWheelEvent& event)
{
    // Fine wheels send small deltas, so three events of 40 make one notch. A single event of 240
    // still counts as one, since the sum restarts at 0.
    sum += event.angleDelta().y();
    if (std::abs(sum) < 120)
        return 0;
    const int notch = sum < 0 ? -1 : 1;
    sum = 0;
    return notch;
}

// Six significant digits without trailing zeros hide binary rounding: 0.30000000000000004 shows as
// 0.3.
QString ShortNumber(double v) { return QString::number(v, 'g', 6); }

}  // namespace

int stabilizerIndexFromLevel(int level) { return StabiliserToSlider(level); }

// Goes from a combo index back to a level, held within -1 to 100.
int stabilizerLevelFromIndex(int index) { return std::clamp(StabiliserFromSlider(index), -1, 100); }

// ---- Pure rules ----

QString WidgetBrushControl::sizeText(double size)
{
    // From 15 up the fraction is cut off, not rounded: 15.9 shows as 15. Below that the size is
    // rounded to a tenth, so 12.34 shows as 12.3.
    if (size >= 15)
        return QString::number(int(size));
    return ShortNumber(std::round(size * 10) * 0.1);
}

QString WidgetBrushControl::opacityText(double opacity)
{
    return QString::number(int(std::round(opacity * 100))) + QStringLiteral(" %");
}

// Text that does not parse gets a second try with commas turned into points and double points
// joined: "2,5" gives 2.5 and "1..5" gives 1.5. What still fails, and also "inf" or "nan", gives
// 0, which callers treat as no usable number.
double WidgetBrushControl::parseSizeText(const QString& text)
{
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok) {
        QString repaired = text;
        repaired.replace(QLatin1Char(','), QLatin1Char('.'));
        repaired.replace(QStringLiteral(".."), QStringLiteral("."));
        v = repaired.toDouble(&ok);
    }
    return ok && std::isfinite(v) ? v : 0.0;
}

// The limits differ by direction so that a step up and a step down undo each other at the borders:
// 15 goes down to 14.5 and 14.5 goes up to 15; 1 goes down to 0.9 and 0.9 goes up to 1.
double WidgetBrushControl::steppedSize(double x, bool down)
{
    double step = 1;
    if (down)
        step = x <= 1 ? 0.1 : x <= 15 ? 0.5 : 1;
    else
        step = x < 1 ? 0.1 : x < 15 ? 0.5 : 1;
    return std::clamp(down ? x - step : x + step, kMinSize, kMaxSize);
}

void WidgetBrushControl::setupWidgetTrackbarSimple2(WidgetTrackbarSimple2* bar)
{
    if (!bar)
        return;
    auto& model = bar->model();
    // Cleared first, so that setting up the same bar again does not add the points twice.
    model.clearPoints();
    // Each pair is a place on the bar and the size there. The first stretch, 0 to 0.5, covers only
    // sizes up to 25, while 1.75 to 2 covers 1000 to 2000, which gives small sizes the finer
    // control.
    static const double kPoints[][2] = {{0, 0.1}, {0.5, 25}, {0.75, 50}, {1, 150}, {1.5, 500}, {1.75, 1000},
                                        {2, 2000}};
    for (const auto& p : kPoints)
        model.addPoint(p[0], p[1]);
    // Needed before the first setValue, because the model's own starting minimum is far above any
    // brush size.
    model.setMinimum(0.1);
}

// ---- Construction ----

WidgetBrushControl::WidgetBrushControl(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* sizeRow = new QHBoxLayout;
    m_sizeBar = new WidgetTrackbarSimple2(this);
    setupWidgetTrackbarSimple2(m_sizeBar);
    m_sizeEdit = new QLineEdit(QStringLiteral("xxx"), this);
    m_sizeEdit->setMaximumWidth(ScaleByDpiCeil(35));
    auto* validator = new QDoubleValidator(1, 1000, 1, m_sizeEdit);
    // Refuses exponents such as 1e3 in the field.
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_sizeEdit->setValidator(validator);
    m_sizeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    sizeRow->addWidget(m_sizeBar, 100);
    sizeRow->addWidget(m_sizeEdit, 0);
    layout->addLayout(sizeRow);

    auto* opacityRow = new QHBoxLayout;
    m_opacityBar = new WidgetTrackbarSimple(this);
    // The bar works in percent, the brush's alpha in fractions: 50 here is 0.5 there.
    m_opacityBar->model().setRange(1, 100, 100);
    m_opacityLabel = new QLabel(QStringLiteral("100%"), this);
    opacityRow->addWidget(m_opacityBar);
    opacityRow->addWidget(m_opacityLabel);
    layout->addLayout(opacityRow);

    // Adds a captioned combo row to the layout and returns the combo, still empty, for the caller
    // to fill.
    const auto comboRow = [this, layout](const QString& caption, int visible) {
        auto* row = new QHBoxLayout;
        // The caption keeps the width its text needs; the combo gives way.
        auto* label = new QLabel(caption, this);
        auto* combo = new QComboBox(this);
        combo->setMinimumWidth(ScaleByDpiCeil(10));
        combo->setMaxVisibleItems(visible);
        row->addWidget(label, 1);
        row->addWidget(combo, 2);
        layout->addLayout(row);
        return combo;
    };
    m_stabilizer = comboRow(trTool(21), 50);
    m_stabilizer->addItem(trCommon(2201));
    // Index 0 is the text entry above, so levels 0 to 40 stand at indexes 1 to 41 and levels 50 to
    // 100 at 42 to 47. The two stabilizer index functions rely on this order.
    for (int level = 0; level <= 40; ++level)
        m_stabilizer->addItem(QString::number(level));
    for (int level = 50; level <= 100; level += 10)
        m_stabilizer->addItem(QString::number(level));
    m_antialias = comboRow(trCommon(2205), 3);
    // The order is fixed: the index of the entry is stored in the brush as uAA.
    m_antialias->addItems({trCommon(2201), trCommon(2206), trCommon(2207)});

    m_optionArea = new QScrollArea(this);
    m_optionArea->setContentsMargins(0, 0, 0, 0);
    m_optionArea->setFrameShape(QFrame::NoFrame);
    m_optionArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_optionArea->setWidgetResizable(true);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_optionContainer = new QWidget;
    m_optionContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_optionLayout = new QVBoxLayout(m_optionContainer);
    m_optionLayout->setContentsMargins(2, 2, 2, 2);
    m_hint = new QLabel(trStatus(32), m_optionContainer);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    m_optionLayout->addWidget(m_hint);
    // All rows are built once and reused for every brush. Each holds both a slider and a check
    // box, and updateOptionRows shows the one that suits the option.
    for (int i = 0; i < kOptionRows; ++i) {
        m_rows[i] = new QHBoxLayout;
        m_captions[i] = new QLabel(QStringLiteral("Option"), m_optionContainer);
        m_sliders[i] = new QSlider(Qt::Horizontal, m_optionContainer);
        m_sliders[i]->setMinimumHeight(ScaleByDpiCeil(16));
        m_checks[i] = new QCheckBox(m_optionContainer);
        m_checks[i]->hide();
        m_values[i] = new QLabel(QStringLiteral("100"), m_optionContainer);
        m_rows[i]->addWidget(m_captions[i], 3);
        m_rows[i]->addWidget(m_sliders[i], 6);
        m_rows[i]->addWidget(m_checks[i], 6);
        m_rows[i]->addWidget(m_values[i], 2);
        m_optionLayout->addLayout(m_rows[i]);
        m_sliders[i]->installEventFilter(this);
        // A change by wheel or key sends no sliderReleased, so it is committed later by
        // checkOptionIdle.
        connect(m_sliders[i], &QSlider::valueChanged, this, [this](int v) { onSlider(v); });
        connect(m_sliders[i], &QSlider::sliderReleased, this, [this] { onOption(); });
        // clicked comes only from the user, so the setChecked in updateOptionRows does not start a
        // commit.
        connect(m_checks[i], &QCheckBox::clicked, this, [this] { onOption(); });
    }
    m_optionLayout->addStretch();
    m_optionArea->setWidget(m_optionContainer);
    layout->addWidget(m_optionArea);
    layout->addStretch();

    setMinimumHeight(ScaleByDpiCeil(130));
    // The height hint is ignored: the panel takes the height it is given, down to the minimum
    // above.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    connect(m_sizeEdit, &QLineEdit::textEdited, this, [this](const QString& t) { onEditChange(t); });
    // Both combos are connected only after they are filled. Adding the first entry moves the index
    // from -1 to 0, which would otherwise write that entry into the current brush.
    connect(m_stabilizer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { onStabilizer(i); });
    connect(m_antialias, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) { onAA(i); });
    // The track bars reach the bar through the global pointer, as their plain hooks do.
    m_sizeBar->onPress = m_sizeBar->onMove = [] {
        if (g_brushControl)
            g_brushControl->onSizeTrackbarChanged();
    };
    m_sizeBar->onRelease = [] {
        if (g_brushControl)
            g_brushControl->onSizeTrackbarReleased();
    };
    m_opacityBar->onPress = m_opacityBar->onMove = [] {
        if (g_brushControl)
            g_brushControl->onOpacityTrackbarChanged();
    };
    m_opacityBar->onRelease = [] {
        if (g_brushControl)
            g_brushControl->onOpacityTrackbarReleased();
    };
    // The wheel over the opacity bar and the option sliders is theirs alone; over the size bar it goes on
    // to the panel's size step.
    m_opacityBar->installEventFilter(this);
    g_brushControl = this;
}

WidgetBrushControl::~WidgetBrushControl()
{
    // A bar built later may already have taken over the pointer, and its entry must stay.
    if (g_brushControl == this)
        g_brushControl = nullptr;
}

WidgetBrushControl* WidgetBrushControl::instance() { return g_brushControl; }

QSize WidgetBrushControl::sizeHint() const { return QSize(ScaleByDpiCeil(240), 1); }

// ---- The current brush ----

CBrushInfo* WidgetBrushControl::currentBrush()
{
    CAppCore* core = CAppCore::Get();
    // Null as long as there is no core. The handlers ask for the brush anew each time instead of
    // keeping the pointer, since another brush may have become current.
    return core ? &core->GetPaintContext().CurrentBrush() : nullptr;
}

// The current brush for writing, or null while the canvas is busy with input. Without an open
// canvas nothing blocks the write. Code that only reads uses currentBrush.
CBrushInfo* WidgetBrushControl::writableBrush()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    if (canvas && canvas->IsInputBusy())
        return nullptr;
    return currentBrush();
}

// With stroke set, the preview is first given the brush again; without it, it is only rendered, as
// during a drag of the size bar.
void WidgetBrushControl::renderPreview(bool stroke)
{
    if (WidgetBrushPreview* preview = PanelManager::instance().brushPreview) {
        if (stroke)
            preview->setBrush();
        preview->renderPreview();
    }
}

void WidgetBrushControl::repaintList()
{
    if (WidgetBrushList* list = PanelManager::instance().brushList())
        list->update();
}

// ---- Refresh ----

void WidgetBrushControl::updateControl()
{
    CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    // Setting the models calls no hooks, so this refresh does not come back through the track bar
    // handlers.
    m_sizeBar->model().setValue(brush->curR);
    m_opacityBar->model().SetTrackbarValue(0, brush->alpha * 100);
    m_sizeBar->update();
    m_opacityBar->update();
    // setText does not send textEdited, so onEditChange is not run by a refresh.
    m_sizeEdit->setText(sizeText(brush->curR));
    m_opacityLabel->setText(opacityText(brush->alpha));
    // A changed index writes the entry's own value back (a level of 45 becomes 40).
    m_stabilizer->setCurrentIndex(stabilizerIndexFromLevel(brush->correction));
    m_antialias->setCurrentIndex(brush->blocks[0].uAA);
    updateOptionRows();
}

void WidgetBrushControl::updateOptionRows()
{
    CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    const TBrushOptions& o = brush->options;
    // The brush's count is held to the rows that exist, since it indexes the widget arrays below.
    const int n = std::clamp<int>(o.count, 0, kOptionRows);
    const bool severalTips = LoadedCount(brush->blocks[0].tipImages) > 1;
    for (int i = 0; i < kOptionRows; ++i) {
        m_captions[i]->setVisible(i < n);
        m_values[i]->setVisible(i < n);
        if (i >= n) {
            m_sliders[i]->hide();
            m_checks[i]->hide();
            m_values[i]->hide();
            continue;
        }
        // An option whose maximum is 1 is treated as a yes or no choice and gets the check box.
        const bool check = o.max[i] == 1;
        m_sliders[i]->setVisible(!check);
        m_checks[i]->setVisible(check);
        {
            // Filling the slider is no user move.
            const QSignalBlocker block(m_sliders[i]);
            // The range has to come before the value, because QSlider fits a value to the range it
            // has at that moment: 150 set while the maximum is still 100 would end as 100.
            m_sliders[i]->setMaximum(o.max[i]);
            m_sliders[i]->setMinimum(o.min[i]);
            m_sliders[i]->setValue(o.value[i]);
        }
        m_checks[i]->setChecked(o.value[i] == 1);
        m_captions[i]->setText(o.caption[i]);
        // Removes a tooltip that the row may still carry from the brush shown before.
        m_captions[i]->setToolTip(QString());
        if (check)
            m_values[i]->hide();
        // The number shown is the stored value plus an offset: a stored 0 with an offset of 1
        // reads as 1. onSlider builds its text the same way.
        m_values[i]->setText(QString::number(o.value[i] + o.displayOffset[i]));
        // Options that need several tips stay visible but are greyed out while at most one tip
        // image is loaded.
        const bool enabled = !o.needsSeveralTips[i] || severalTips;
        m_captions[i]->setEnabled(enabled);
        m_checks[i]->setEnabled(enabled);
        m_sliders[i]->setEnabled(enabled);
    }
    m_hint->setVisible(brush->kind == kBrushScript && o.useBase);
    // Comes after the brush's own captions are in place, so that a caption set here is not
    // overwritten by them.
    setOptionCaptions(*brush, m_captions);
    // The rows now show the brush's own values, so nothing is left to commit.
    m_optionsPending = false;
    m_optionContainer->setVisible(n > 0);
    m_optionArea->setVisible(n > 0);
    m_optionContainer->adjustSize();
}

// ---- Handlers ----

void WidgetBrushControl::onStabilizer(int index)
{
    if (CBrushInfo* brush = writableBrush())
        if (index >= 0)
            brush->correction = stabilizerLevelFromIndex(index);
}

void WidgetBrushControl::onAA(int index)
{
    if (CBrushInfo* brush = writableBrush())
        if (index >= 0 && index <= 2)
            brush->blocks[0].uAA = index;
}

// Runs at each keystroke. It does not call updateControl, which would reformat the text under the
// cursor, for example 15.5 to 15.
void WidgetBrushControl::onEditChange(const QString& text)
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    const double typed = parseSizeText(text);
    const double v = std::clamp(typed, kMinSize, kMaxSize);
    // A number outside the limits is corrected in the field, so 3000 becomes 2000. A typed 0 or
    // unreadable text is left alone, so the user can go on from "0" to "0.5"; until then the brush
    // has the smallest size.
    if (v != typed && typed != 0)
        m_sizeEdit->setText(ShortNumber(v));
    brush->SetCurrentRadius(v);
    m_sizeBar->model().setValue(v);
    m_sizeBar->update();
    repaintList();
    renderPreview(true);
}

void WidgetBrushControl::onSizeTrackbarChanged()
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    // The brush is set before updateControl, which reads the size back from it for the bar and the
    // text.
    brush->SetCurrentRadius(m_sizeBar->model().value());
    updateControl();
    if (PanelManager::instance().window)
        if (WidgetCanvas* canvas = PanelManager::instance().window->currentCanvas())
            canvas->updateBrushCircle(brush->curR, true);
    repaintList();
    // During the drag the preview is only rendered; the release handler also hands it the brush.
    renderPreview(false);
}

void WidgetBrushControl::onSizeTrackbarReleased()
{
    // The brush was already changed during the drag, so the pointer serves only as a test that
    // input is not busy.
    if (!writableBrush())
        return;
    if (PanelManager::instance().window)
        if (WidgetCanvas* canvas = PanelManager::instance().window->currentCanvas())
            canvas->onUpdate();
    renderPreview(true);
}

void WidgetBrushControl::onOpacityTrackbarChanged()
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    // Percent becomes a fraction, held to at least 0.01, so this bar cannot make the brush fully
    // transparent.
    brush->alpha = std::clamp(m_opacityBar->model().TrackbarValue(0) / 100.0, 0.01, 1.0);
    updateControl();
}

void WidgetBrushControl::onOpacityTrackbarReleased()
{
    if (!writableBrush())
        return;
    renderPreview(true);
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    // An open brush editor shows the same brush, so its opacity bar is synced before its sliders
    // are applied and its previews redrawn.
    if (editor && editor->isVisible()) {
        editor->syncOpacityTrackbar();
        editor->applySliders();
        editor->updateMainPreview();
        editor->updateStrokePreviews();
    }
}

// Steps from the number in the field, not from the brush's radius: a radius of 20.7 shows as 20
// and steps up to 21. Unreadable text counts as 0, which gives 0.1 in either direction.
void WidgetBrushControl::stepBrushSize(bool down)
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    bool ok = false;
    double x = m_sizeEdit->text().toDouble(&ok);
    if (!ok || !std::isfinite(x))
        x = 0;
    brush->SetCurrentRadius(steppedSize(x, down));
    updateControl();
    // Every early return lies above this line, so the wait cursor is always ended again.
    BeginWaitCursor();
    repaintList();
    renderPreview(true);
    EndWaitCursor();
}

void WidgetBrushControl::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    event->accept();
    // The sum may need several events to reach a notch; until then the size stays. Turning up
    // enlarges the brush.
    if (const int notch = WheelNotch(g_wheelAccumulator, *event))
        stepBrushSize(notch < 0);
}

void WidgetBrushControl::stepOpacity(int notch)
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    // Rounded to whole percent first, so an alpha of 0.456 counts as 46 and one notch up gives 47.
    const double percent = std::round(brush->alpha * 100);
    const double next = std::clamp(percent + notch, 1.0, 100.0);
    // At 1 or 100 a further notch changes nothing and costs no redraw.
    if (next == percent)
        return;
    // The bar has to hold the new value first, because the change handler reads it from there. The
    // two handlers then do the same work as a drag and its release.
    m_opacityBar->model().SetTrackbarValue(0, next);
    onOpacityTrackbarChanged();
    onOpacityTrackbarReleased();
}

// Returning true keeps a wheel event from the watched widget and from the panel, so it cannot also
// change the brush size. Other events go the usual way.
bool WidgetBrushControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return PanelWidget::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    wheel->accept();
    if (wheel->angleDelta().isNull() && wheel->pixelDelta().isNull())
        return true;
    if (watched == m_opacityBar) {
        if (const int notch = WheelNotch(g_barWheelAccumulator, *wheel))
            stepOpacity(notch);
        return true;
    }
    // An option slider: one single step, nothing at its ends or while it is disabled.
    auto* slider = qobject_cast<QSlider*>(watched);
    const int notch = WheelNotch(g_barWheelAccumulator, *wheel);
    // QSlider holds the value within its range and sends valueChanged only on a real change. That
    // reaches onSlider, which leaves the commit to the idle check.
    if (slider && notch && slider->isEnabled())
        slider->setValue(slider->value() + notch * slider->singleStep());
    return true;
}

// Sets the size from code. setText does not trigger onEditChange, so the brush, the bar and the
// previews are updated here.
void WidgetBrushControl::setBrushSize(double size)
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    const double v = std::clamp(size, kMinSize, kMaxSize);
    m_sizeEdit->setText(ShortNumber(v));
    brush->SetCurrentRadius(v);
    m_sizeBar->model().setValue(v);
    m_sizeBar->update();
    repaintList();
    renderPreview(true);
}

// Does not use the new value or look for its sender; it rewrites the numbers of all rows in use.
// The brush itself is not changed yet.
void WidgetBrushControl::onSlider(int)
{
    CBrushInfo* brush = currentBrush();
    if (!brush)
        return;
    m_optionsPending = true;
    // Each move restarts the wait, so a slider in motion is not committed until it rests.
    m_lastSliderTime = GetElapsedMs();
    const int n = std::clamp<int>(brush->options.count, 0, kOptionRows);
    for (int i = 0; i < n; ++i)
        m_values[i]->setText(QString::number(m_sliders[i]->value() + brush->options.displayOffset[i]));
}

void WidgetBrushControl::applyOptionWidgets()
{
    CBrushInfo* brush = writableBrush();
    if (!brush)
        return;
    const int n = std::clamp<int>(brush->options.count, 0, kOptionRows);
    for (int i = 0; i < n; ++i) {
        // isHidden tells only whether the widget itself was hidden, which updateOptionRows decides
        // per row. isVisible would also be false whenever the whole panel is out of sight, and the
        // values would be lost.
        if (!m_sliders[i]->isHidden())
            brush->options.value[i] = m_sliders[i]->value();
        if (!m_checks[i]->isHidden())
            brush->options.value[i] = m_checks[i]->isChecked() ? 1 : 0;
    }
}

void WidgetBrushControl::onOption()
{
    if (!currentBrush())
        return;
    // A brush exists but is busy: the flag stays set, and checkOptionIdle tries again at a later
    // call.
    if (!writableBrush()) {
        // The commit waits for the input thread.
        m_optionsPending = true;
        return;
    }
    BeginWaitCursor();
    applyOptionWidgets();
    renderPreview(true);
    // Read back after the commit, so the rows show what the brush now holds.
    updateOptionRows();
    EndWaitCursor();
    m_optionsPending = false;
}

// Has to be called repeatedly from outside, as no timer runs here. It commits once kIdleCommitMs
// have passed since the last slider move, even if the slider is still held, and does nothing when
// no change is pending.
void WidgetBrushControl::checkOptionIdle()
{
    if (m_optionsPending && GetElapsedMs() - m_lastSliderTime >= kIdleCommitMs)
        onOption();
}
