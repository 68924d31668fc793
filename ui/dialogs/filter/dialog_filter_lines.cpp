/*
 * Runs three speed-line dialogs that share one base for sliders, timer, preview and apply, each
 * supplying its rows, its remembered values and its line engine. A slider change refreshes the
 * labels and marks the debounce, and the timer tick later calls preview(); releases and the
 * buttons call it directly. preview() and apply() differ in the TLineDrawSetup they build, then
 * both go through the virtual drawLines(), which fills a record from the sliders, seeds the
 * generator and picks the engine by target depth. The pickers write into the same static values
 * the dialogs hold by reference, and reach the open dialog through its static pointer. A derived
 * constructor has to call buildControls() before loadValues(), since loading walks the sliders
 * built there.
 */
#include "ui/dialogs/filter/dialog_filter_lines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "brush/base/paint_context.h"
#include "brush/disc_plain.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/poly_fill.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "core/util/random.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/line_effects.h"
#include "i18n/filter_texts.h"
#include "tools/base/selection.h"
#include "tools/region_fill.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

WidgetCanvas* LineDialogCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// Null at any step of the chain gives null, so callers test just the final document or layer.
CDocument* LineDialogDocument(WidgetCanvas* canvas)
{
    return canvas && canvas->GetController() ? canvas->GetController()->GetDocument() : nullptr;
}

// The head of every record from the values: the common sliders (rows 0..4) and the setup.
void FillLineHead(TLineEffectParams& p, const TLineDialogValues& v, const std::vector<int>& s)
{
    (void)v;
    // Percent sliders become fractions (70 gives 0.7) while row 2 stays in pixels. The fixed
    // indices mean each dialog's rows() has to keep these five rows first and in this order.
    p.length = s[0] / 100.0;
    p.lengthRandom = s[1] / 100.0;
    p.spacing = double(s[2]);
    p.density = s[3] / 100.0;
    p.positionRandom = s[4] / 100.0;
}

// Copies the part of the setup that lives in the record; target, scale and colour are passed to
// the engines as arguments instead.
void ApplyLineSetup(TLineEffectParams& p, const TLineDrawSetup& setup)
{
    p.area = setup.clip;
    p.highQuality = setup.fine ? 1 : 0;
    // The record's field is a non-const pointer while the setup holds the mask as const, hence the
    // cast.
    p.selection = const_cast<koru::CImageTile8*>(setup.selection);
    p.offsetX = setup.offsetX;
    p.offsetY = setup.offsetY;
    p.progress = setup.progress;
}

// The generator takes 32 bits, so the upper half of the seed is dropped; seeds made by
// onPushSeed() stay below 10000 and lose nothing.
void SeedLineGenerator(uint64_t seed) { SeedRandom(uint32_t(seed & 0xFFFFFFFFu)); }

// The engines of one effect over the setup's target; Draw32/8/1 take (record, target, area, scale, colour).
template <class Params, class Draw32, class Draw8, class Draw1>
void DrawLineTargets(Params& params, const TLineDrawSetup& setup, Draw32 draw32, Draw8 draw8, Draw1 draw1)
{
    // A local copy, because the draw callbacks take the area by non-const reference and the setup
    // is const. The first non-null target wins, in the order 32, 8, 1 bit, and with none set
    // nothing is drawn.
    TRect area = setup.canvas;
    if (setup.target32)
        draw32(params, setup.target32, area, setup.scale, setup.colour32);
    else if (setup.target8)
        draw8(params, setup.target8, area, setup.scale, setup.value8);
    else if (setup.target1)
        draw1(params, setup.target1, area, setup.scale, setup.bit1);
}

// The result keeps the row order, which loadValues() and storeValues() rely on when they index by
// row.
const std::vector<int> LineSliderResets(const std::vector<TLineSliderRow>& rows)
{
    std::vector<int> out;
    for (const TLineSliderRow& row : rows)
        out.push_back(row.resetValue);
    return out;
}

}  // namespace

// A null document or no current selection gives null, which the callers treat as the whole canvas.
const koru::CImageTile8* LineDialogSelection(const CDocument* document)
{
    const CSelection* selection = document ? document->GetCurrentSelection() : nullptr;
    return selection ? selection->GetLimitMask() : nullptr;
}

// ---- DialogFilterLineBase ----

DialogFilterLineBase::DialogFilterLineBase(const CTextForwarder& text, std::vector<TLineSliderRow> rows,
                                           TLineDialogValues& values, TDialogPlace& place, bool stopTimerAtHide)
    : QDialog(nullptr), m_text(text), m_rows(std::move(rows)), m_values(values), m_place(place),
      m_stopTimerAtHide(stopTimerAtHide)
{
    removeHelpButton(this);
    // storeValues() writes by row index without a size check, so the remembered list must have
    // exactly one entry per row from here on.
    if (m_values.sliders.size() != m_rows.size())
        m_values.sliders = LineSliderResets(m_rows);
}

DialogFilterLineBase::~DialogFilterLineBase() = default;

void DialogFilterLineBase::buildControls(QWidget* picker, int pickerTextId, int resetTextId, int width)
{
    // Constructing the layout on the dialog installs it, and the nested layouts added below hand
    // their widgets to the dialog as parent.
    auto* top = new QHBoxLayout(this);
    if (picker) {
        auto* left = new QVBoxLayout;
        left->addWidget(picker);
        left->addWidget(new QLabel(m_text(pickerTextId), this));
        left->addStretch();
        top->addLayout(left);
        // Stays null for a dialog without a picker, which is why onPushReset() tests it.
        m_picker = picker;
    }
    auto* right = new QVBoxLayout;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TLineSliderRow& row = m_rows[i];
        auto* line = new QHBoxLayout;
        auto* name = new QLabel(m_text(row.textId), this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(row.minimum, row.maximum);
        // A placeholder until updateLabels() runs, at the latest in showEvent().
        auto* value = new QLabel(QStringLiteral("---"), this);
        // The aspect row (the only one reaching below 0) gives its value label more room.
        const bool wide = row.minimum < 0;
        line->addWidget(name, 3);
        line->addWidget(slider, wide ? 6 : 8);
        line->addWidget(value, wide ? 3 : 1);
        right->addLayout(line);
        m_nameLabels.push_back(name);
        m_sliders.push_back(slider);
        m_valueLabels.push_back(value);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_reset = new QPushButton(m_text(resetTextId), this);
    m_seed = new QPushButton(m_text(resetTextId + 1), this);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_seed);
    right->addLayout(buttons);
    addOkCancelButtons(this, right);
    top->addLayout(right);
    // Height 1 is below what the layout needs, so the window ends up as low as its rows allow.
    resize(ScaleByDpiCeil(width), 1);

    // Connected after the loop that builds the rows: setRange() with a minimum of 1 moves a new
    // slider off 0 and emits valueChanged, which would otherwise run updateLabels() on a
    // half-built dialog.
    for (QSlider* slider : m_sliders) {
        connect(slider, &QSlider::sliderReleased, this, [this] { onSliderRelease(); });
        connect(slider, &QSlider::sliderMoved, this, [this](int v) { onSliderMove(v); });
        // Keyboard and wheel steps emit valueChanged but not sliderMoved. A drag emits both, so
        // the handler may run twice for one step, which just repeats the label text and the
        // debounce mark.
        connect(slider, &QSlider::valueChanged, this, [this](int v) { onSliderMove(v); });
    }
    connect(m_reset, &QPushButton::pressed, this, [this] { onPushReset(); });
    connect(m_seed, &QPushButton::pressed, this, [this] { onPushSeed(); });
}

// Leaves the value labels as they were, so callers refresh them with updateLabels() afterwards or
// rely on showEvent().
void DialogFilterLineBase::loadValues(bool reset)
{
    if (reset) {
        m_values.sliders = LineSliderResets(m_rows);
        m_values.seed = 0;
    }
    for (size_t i = 0; i < m_sliders.size() && i < m_values.sliders.size(); ++i) {
        // Without the block each setValue() would run onSliderMove() and schedule a preview for
        // values that are merely being loaded.
        const QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(m_values.sliders[i]);
    }
    valuesLoaded();
}

// Called on slider release. Drawing does not depend on it, because the fillParams() methods read
// the sliders themselves; it decides what the next opening of the dialog starts with.
void DialogFilterLineBase::storeValues()
{
    for (size_t i = 0; i < m_sliders.size(); ++i)
        m_values.sliders[i] = m_sliders[i]->value();
}

QString DialogFilterLineBase::labelText(int row, int value) const
{
    // With the suffix " %" a value of 70 reads "70 %".
    return QString::number(value) + QString::fromUtf8(m_rows[size_t(row)].suffix);
}

void DialogFilterLineBase::updateLabels()
{
    for (size_t i = 0; i < m_sliders.size(); ++i)
        m_valueLabels[i]->setText(labelText(int(i), m_sliders[i]->value()));
}

void DialogFilterLineBase::onSliderMove(int)
{
    updateLabels();
    // Marks the change without drawing; timerEvent() previews once the sliders have come to rest,
    // so a fast drag does not redraw the lines at each step.
    m_debounce.changed();
}

void DialogFilterLineBase::onSliderRelease()
{
    updateLabels();
    preview();
    storeValues();
}

void DialogFilterLineBase::onPushReset()
{
    loadValues(true);
    updateLabels();
    // loadValues(true) leaves the picked point alone, so it returns to the middle here, before the
    // picker repaints and the preview reads it.
    m_values.pointX = m_values.pointY = 0.5;
    if (m_picker)
        m_picker->update();
    preview();
}

void DialogFilterLineBase::onPushSeed()
{
    // An elapsed count of 123456 gives seed 3456. The sliders keep their values, so the same
    // settings are drawn with another random pattern, and the seed goes straight into the
    // remembered values.
    m_values.seed = uint64_t(GetElapsedMs()) % 10000u;
    preview();
}

void DialogFilterLineBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, m_place);
    preview();
    updateLabels();
    // The timer may still be running from an earlier show when m_stopTimerAtHide is false; the
    // test prevents starting a second one whose id would replace the first.
    if (!m_timer)
        m_timer = startTimer(kTickMs, Qt::CoarseTimer);
}

void DialogFilterLineBase::hideEvent(QHideEvent* event)
{
    rememberPlace(this, m_place);
    // Clearing the id together with the timer lets the next showEvent() start a new one.
    if (m_stopTimerAtHide && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    QDialog::hideEvent(event);
}

void DialogFilterLineBase::timerEvent(QTimerEvent* event)
{
    // Timers that belong to QDialog or its bases are passed on rather than taken for the preview
    // tick.
    if (event->timerId() != m_timer) {
        QDialog::timerEvent(event);
        return;
    }
    if (m_debounce.takeDue())
        preview();
}

void DialogFilterLineBase::preview()
{
    // Counted before the checks, so a call that finds no layer still counts.
    ++m_previews;
    WidgetCanvas* canvas = LineDialogCanvas();
    CDocument* doc = LineDialogDocument(canvas);
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    CCanvasController* controller = canvas->GetController();
    CCanvasView* view = controller->GetView();
    CFilterPreview& copies = view->GetFilterPreview();
    // Captured before the entry and the scale are read below, since both come from these copies.
    copies.CaptureCurrentLayer(CCanvasController::kFilterMargin);
    TRect levelRect;
    copies.GetLevelRect(levelRect, layer, CFilterPreview::kOffsetLayer);
    TFilterPreviewEntry* entry = copies.EntryAt(0);
    const CPaintContext* paint = controller->GetToolController()->GetPaintContext();
    if (entry && paint) {
        TLineDrawSetup setup;
        // Limits the work to the part of the canvas in view; apply() has no such limit. The
        // setup's fine flag also stays false here, trading quality for speed.
        view->GetVisibleCanvasRect(setup.clip);
        setup.selection = LineDialogSelection(doc);
        // The target is a copy of the layer, so the layer's offset goes along. The coverage in
        // apply() has the canvas's own origin and leaves both offsets at 0.
        setup.offsetX = layer->GetOffsetX();
        setup.offsetY = layer->GetOffsetY();
        setup.scale = copies.GetScale();
        setup.canvas = TRect(0, 0, doc->GetWidth(), doc->GetHeight());
        bool draw = true;
        if (layer->Is32bpp()) {
            setup.target32 = entry->image32.get();
            setup.colour32 = paint->ForeColor();
        } else if (layer->IsLayer8Bit() || (layer->Is1bpp() && setup.scale < 1.0)) {
            // A 1-bit layer's copy above level 0 is 8-bit.
            setup.target8 = entry->image8.get();
            setup.value8 = uint8_t(paint->ForeInvertedGrey());
        } else if (layer->Is1bpp()) {
            // Reached at scale 1.0 or more: at 0.5 the same layer takes the 8-bit branch above.
            setup.target1 = entry->image1.get();
            setup.bit1 = paint->IsForeDark() ? 1 : 0;
        } else {
            // Other layer kinds get no lines, matching the kinds apply() refuses.
            draw = false;
        }
        // The entry may lack the image of the expected depth, in which case all three targets are
        // null.
        if (draw && (setup.target32 || setup.target8 || setup.target1))
            drawLines(setup);
    }
    // Repaints even when no lines were drawn, because the copies were captured again.
    canvas->onUpdateDirty();
}

void DialogFilterLineBase::apply()
{
    WidgetCanvas* canvas = LineDialogCanvas();
    CDocument* doc = LineDialogDocument(canvas);
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    CCanvasController* controller = canvas->GetController();
    CToolController* tools = controller->GetToolController();
    const CPaintContext* paint = tools->GetPaintContext();
    CUndoManager* undo = tools->GetUndoManager();
    // Only these kinds take the fill; the others are left without drawing anything.
    if (!paint || !undo || !(layer->Is32bpp() || layer->IsLayer8Bit() || layer->Is1bpp()))
        return;
    // Placed after the last early return, so each beginProcessing() meets its endProcessing()
    // below.
    beginProcessing();
    const char* bench = benchName();
    if (bench && mainWindow)
        mainWindow->startBenchTimer();
    TLineDrawSetup setup;
    setup.selection = LineDialogSelection(doc);
    setup.progress = progressCallback;
    setup.fine = true;
    // Clips to the bounds of the selected area; without a selection the clip stays empty, which
    // means no clipping.
    if (setup.selection)
        setup.clip = setup.selection->GetContentRect();
    setup.canvas = TRect(0, 0, doc->GetWidth(), doc->GetHeight());
    koru::CImageTile8 coverage;
    TRect changed;
    // If the coverage cannot be allocated, drawing and filling are skipped and the function still
    // reaches the closing calls.
    if (coverage.Resize(doc->GetWidth(), doc->GetHeight())) {
        setup.target8 = &coverage;
        // Full coverage rather than a colour: the foreground colour enters in the fill below, so
        // one 8-bit drawing serves all three layer depths.
        setup.value8 = 255;
        drawLines(setup);
        const uint32_t colour = paint->ForeColor();
        if (layer->Is32bpp())
            changed = FillRegion32(colour, coverage, *doc, *undo, "");
        else if (layer->IsLayer8Bit())
            changed = FillRegion8(colour, coverage, *doc, *undo, "");
        else
            changed = FillRegion1(colour, coverage, *doc, *undo, "");
        // An empty rectangle means the fill changed nothing, so there is no layer area to refresh.
        if (changed.w > 0 && changed.h > 0)
            controller->GetView()->UpdateLayerRect(layer, changed);
    }
    if (bench && mainWindow)
        mainWindow->addBenchTime(QString::fromUtf8(bench));
    endProcessing();
}

// ---- The pickers ----

WidgetLinePointPicker::WidgetLinePointPicker(TLineDialogValues& values, QWidget* parent)
    : QWidget(parent), m_values(values), m_view(8, 8)
{
    // The fixed policy holds the widget to sizeHint(), which keeps the picker square.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
}

QSize WidgetLinePointPicker::sizeHint() const
{
    const int side = ScaleByDpiCeil(150);
    return QSize(side, side);
}

void WidgetLinePointPicker::setFromMouse(const QPoint& position)
{
    // At least 1, so a widget without size does not divide by zero. In a width of 150, x = 75
    // gives 0.5, and a drag to x = -20 is held at 0.
    const double w = std::max(1, width()), h = std::max(1, height());
    m_values.pointX = std::clamp(position.x() / w, 0.0, 1.0);
    m_values.pointY = std::clamp(position.y() / h, 0.0, 1.0);
}

void WidgetLinePointPicker::render()
{
    // The image starts at 8 x 8 and render() is public, so the size is matched here too and not
    // just in resizeEvent().
    if (m_view.Width() != width() || m_view.Height() != height())
        m_view.Resize(width(), height());
    if (m_view.Width() > 0 && m_view.Height() > 0)
        draw(m_view);
}

void WidgetLinePointPicker::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    setFromMouse(event->pos());
    update();
}

void WidgetLinePointPicker::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves with no button held; these must not shift the point.
    if (!m_dragging)
        return;
    setFromMouse(event->pos());
    update();
}

void WidgetLinePointPicker::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    setFromMouse(event->pos());
    update();
    // Comes after the final position is stored, because the preview started here reads the point
    // from the shared values.
    released();
}

void WidgetLinePointPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view.Resize(width(), height());
}

void WidgetLinePointPicker::paintEvent(QPaintEvent*)
{
    render();
    QPainter painter(this);
    m_view.Draw(&painter);
}

WidgetLineConcentCenter::WidgetLineConcentCenter(QWidget* parent)
    : WidgetLinePointPicker(DialogFilterLineConcent::values(), parent)
{
}

void WidgetLineConcentCenter::draw(koru::CImage32& image)
{
    const int w = image.Width(), h = image.Height();
    image.Fill(0xFFFFFFFFu);
    // A one-pixel grey cross through the middle, where Reset puts the point.
    image.FillRect(w / 2, 0, 1, h, 0xFFA0A0A0u);
    image.FillRect(0, h / 2, w, 1, 0xFFA0A0A0u);
    const double x = std::floor(w * m_values.pointX), y = std::floor(h * m_values.pointY);
    // The larger black disc goes first, leaving a dark rim around the accent-coloured one drawn
    // over it.
    DrawDiscAA32(image, x, y, ScaleByDpi(5), 0xFF000000u, 255);
    DrawDiscAA32(image, x, y, ScaleByDpi(3), koru::GetAccentColorLight(), 255);
}

void WidgetLineConcentCenter::released()
{
    // Looked up through the static pointer rather than the widget's parent, so a picker used
    // without an open dialog does nothing.
    if (DialogFilterLineConcent* dialog = DialogFilterLineConcent::openDialog())
        dialog->preview();
}

WidgetLineRyusenDir::WidgetLineRyusenDir(QWidget* parent)
    : WidgetLinePointPicker(DialogFilterLineRyusen::values(), parent)
{
}

void WidgetLineRyusenDir::draw(koru::CImage32& image)
{
    const int w = image.Width(), h = image.Height();
    image.Fill(0xFFFFFFFFu);
    DrawDiscAA32(image, w / 2, h / 2, 0.45 * w, 0xFFC0C0C0u, 255);
    const double a = DialogFilterLineRyusen::directionAngle(), c = std::cos(a), s = std::sin(a);
    // A triangle pointing along +x with its centroid at the origin, so it turns about its own
    // middle. For w = 150 the tip lies at 52.5, the base at -26.25 and the half width is 7.5.
    const TPointD corners[3] = {{-0.175 * w, -0.05 * w}, {0.35 * w, 0.0}, {-0.175 * w, 0.05 * w}};
    TPolygon arrow;
    // Rotates each corner by the angle and moves it to the middle of the picture. With y growing
    // downwards, as in directionAngle(), the arrow points from the middle towards the picked
    // point.
    for (const TPointD& p : corners)
        arrow.push_back(TPointD(p.x * c - p.y * s + w / 2, p.x * s + p.y * c + h / 2));
    CPolyFill fill;
    fill.Init(true);
    fill.FillImage32(image, arrow, 0xFFFFFFFFu, 255);
}

void WidgetLineRyusenDir::released()
{
    if (DialogFilterLineRyusen* dialog = DialogFilterLineRyusen::openDialog())
        dialog->preview();
}

// ---- Concentrated lines ----

QPointer<DialogFilterLineConcent> DialogFilterLineConcent::s_open;

// Columns are text id, minimum, maximum, suffix and reset value. The indices are used directly in
// labelText() and fillParams(), so inserting or moving a row means changing those as well.
const std::vector<TLineSliderRow>& DialogFilterLineConcent::rows()
{
    static const std::vector<TLineSliderRow> rows = {
        {1, 1, 100, " %", 70},  {2, 0, 100, " %", 20}, {3, 1, 100, " px", 10},
        {4, 3, 100, " %", 50},  {5, 0, 100, " %", 0},  {6, -100, 100, "", 0},
    };
    return rows;
}

// A function-local static, so the values outlive each dialog and are built from rows() at first
// use.
TLineDialogValues& DialogFilterLineConcent::values()
{
    static TLineDialogValues values{0.5, 0.5, LineSliderResets(rows()), 0};
    return values;
}

TDialogPlace& DialogFilterLineConcent::place()
{
    static TDialogPlace place;
    return place;
}

// The parent is not used: the base constructs QDialog without one. The last base argument makes
// this dialog stop its timer when hidden.
DialogFilterLineConcent::DialogFilterLineConcent(QWidget* parent)
    : DialogFilterLineBase(CTextForwarder(trFilter, 1100), rows(), values(), place(), true)
{
    (void)parent;
    s_open = this;
    setWindowTitle(m_text(0));
    m_centre = new WidgetLineConcentCenter(this);
    buildControls(m_centre, 12, 10, 600);
    loadValues(false);
}

DialogFilterLineConcent::~DialogFilterLineConcent()
{
    // Cleared just when it still names this dialog, so destroying an older one does not unregister
    // a newer one.
    if (s_open == this)
        s_open = nullptr;
}

QString DialogFilterLineConcent::labelText(int row, int value) const
{
    // Row 5 is signed: 0 shows a text of its own, and otherwise a text for the side precedes the
    // magnitude, so -30 reads as text 9 followed by "30 %".
    if (row != 5)
        return DialogFilterLineBase::labelText(row, value);
    if (value == 0)
        return m_text(7);
    const QString side = value > 0 ? m_text(8) : m_text(9);
    return side + QStringLiteral("  ") + QString::number(std::abs(value)) + QStringLiteral(" %");
}

void DialogFilterLineConcent::fillParams(TLineConcentParams& params)
{
    // Defaults come first so that fields without a slider hold defined values and the sliders then
    // override the rest.
    InitLineConcentParams(&params);
    std::vector<int> s;
    for (int i = 0; i < rowCount(); ++i)
        s.push_back(slider(i)->value());
    FillLineHead(params, m_values, s);
    // The slider's -100..100 maps to -0.75..0.75; -40 gives -0.3.
    params.spread = s[5] / 100.0 * 0.75;
    const CDocument* doc = LineDialogDocument(LineDialogCanvas());
    const double w = doc ? doc->GetWidth() : 0, h = doc ? doc->GetHeight() : 0;
    m_centreX = w * m_values.pointX;
    m_centreY = h * m_values.pointY;
    // A selection replaces the canvas as the frame of the fractions: with r.x = 200, r.w = 400 and
    // pointX = 0.25 the centre lies at x = 300.
    if (const koru::CImageTile8* mask = LineDialogSelection(doc)) {
        const TRect r = mask->GetContentRect();
        m_centreX = r.x + r.w * m_values.pointX;
        m_centreY = r.y + r.h * m_values.pointY;
    }
    // The engine should be the next user of the generator; a random number drawn in between would
    // shift the whole pattern.
    SeedLineGenerator(m_values.seed);
}

void DialogFilterLineConcent::drawLines(const TLineDrawSetup& setup)
{
    TLineConcentParams params;
    fillParams(params);
    // Has to follow fillParams(), which begins by writing defaults into the record.
    ApplyLineSetup(params, setup);
    // Read after fillParams(), which recomputes the centre for the current point, canvas and
    // selection. It is in canvas pixels; the scale goes to the engine separately.
    const double cx = m_centreX, cy = m_centreY;
    DrawLineTargets(
        params, setup,
        [&](TLineConcentParams& p, koru::CImageTile32* t, TRect& a, double s, uint32_t c) {
            DrawLineConcent32(p, t, a, s, cx, cy, c);
        },
        [&](TLineConcentParams& p, koru::CImageTile8* t, TRect& a, double s, uint8_t v) {
            DrawLineConcent8(p, t, a, s, cx, cy, v);
        },
        [&](TLineConcentParams& p, koru::CImageTile1* t, TRect& a, double s, uint8_t b) {
            DrawLineConcent1(p, t, a, s, cx, cy, b);
        });
}

// ---- Parallel lines ----

QPointer<DialogFilterLineRyusen> DialogFilterLineRyusen::s_open;

const std::vector<TLineSliderRow>& DialogFilterLineRyusen::rows()
{
    static const std::vector<TLineSliderRow> rows = {
        {1, 1, 100, " %", 70}, {2, 0, 100, " %", 20}, {3, 1, 100, " px", 10},
        {4, 3, 100, " %", 50}, {5, 0, 100, " %", 0},
    };
    return rows;
}

TLineDialogValues& DialogFilterLineRyusen::values()
{
    static TLineDialogValues values{0.5, 0.5, LineSliderResets(rows()), 0};
    return values;
}

TDialogPlace& DialogFilterLineRyusen::place()
{
    static TDialogPlace place;
    return place;
}

double DialogFilterLineRyusen::directionAngle()
{
    const TLineDialogValues& v = values();
    // The point (1, 0.5) gives angle 0 and (0.5, 1) gives a quarter turn, pointing down. After
    // Reset both differences are 0, a case left to Atan2Safe.
    return Atan2Safe(v.pointY - 0.5, v.pointX - 0.5);
}

// Passes false for stopping the timer, so the tick goes on while the dialog is hidden and
// showEvent() finds it already running.
DialogFilterLineRyusen::DialogFilterLineRyusen(QWidget* parent)
    : DialogFilterLineBase(CTextForwarder(trFilter, 1200), rows(), values(), place(), false)
{
    (void)parent;
    s_open = this;
    setWindowTitle(m_text(0));
    m_direction = new WidgetLineRyusenDir(this);
    buildControls(m_direction, 8, 6, 500);
    loadValues(false);
}

DialogFilterLineRyusen::~DialogFilterLineRyusen()
{
    if (s_open == this)
        s_open = nullptr;
}

void DialogFilterLineRyusen::fillParams(TLineRyusenParams& params)
{
    InitLineRyusenParams(&params);
    std::vector<int> s;
    for (int i = 0; i < rowCount(); ++i)
        s.push_back(slider(i)->value());
    FillLineHead(params, m_values, s);
    // The angle comes from the shared values, the same source the picker's arrow uses, so picture
    // and lines agree.
    params.angle = directionAngle();
    SeedLineGenerator(m_values.seed);
}

void DialogFilterLineRyusen::drawLines(const TLineDrawSetup& setup)
{
    TLineRyusenParams params;
    fillParams(params);
    ApplyLineSetup(params, setup);
    DrawLineTargets(
        params, setup,
        [](TLineRyusenParams& p, koru::CImageTile32* t, TRect& a, double s, uint32_t c) { DrawLineRyusen32(p, t, a, s, c); },
        [](TLineRyusenParams& p, koru::CImageTile8* t, TRect& a, double s, uint8_t v) { DrawLineRyusen8(p, t, a, s, v); },
        [](TLineRyusenParams& p, koru::CImageTile1* t, TRect& a, double s, uint8_t b) { DrawLineRyusen1(p, t, a, s, b); });
}

void DialogFilterLineRyusen::onPushReset()
{
    // The Reset values straight into the statics and the sliders.
    m_values.sliders = LineSliderResets(m_rows);
    m_values.seed = 0;
    for (int i = 0; i < rowCount(); ++i) {
        // Blocked so that the reset leads to the one preview below instead of also marking the
        // debounce for each slider.
        const QSignalBlocker block(slider(i));
        slider(i)->setValue(m_values.sliders[size_t(i)]);
    }
    updateLabels();
    m_values.pointX = m_values.pointY = 0.5;
    m_direction->update();
    preview();
}

// ---- Urchin flash ----

const std::vector<TLineSliderRow>& DialogFilterLineUrchin::rows()
{
    // The first five rows are the common ones; rows 5 and 6 are read by this dialog's own
    // fillParams().
    static const std::vector<TLineSliderRow> rows = {
        {1, 1, 100, " %", 50}, {2, 0, 100, " %", 20}, {3, 1, 100, " px", 5}, {4, 3, 100, " %", 30},
        {5, 0, 100, " %", 0},  {6, 0, 100, " %", 0},  {7, 0, 100, " %", 50},
    };
    return rows;
}

TLineDialogValues& DialogFilterLineUrchin::values()
{
    static TLineDialogValues values{0.5, 0.5, LineSliderResets(rows()), 0};
    return values;
}

TDialogPlace& DialogFilterLineUrchin::place()
{
    static TDialogPlace place;
    return place;
}

DialogFilterLineUrchin::DialogFilterLineUrchin(QWidget* parent)
    : DialogFilterLineBase(CTextForwarder(trFilter, 1300), rows(), values(), place(), false)
{
    (void)parent;
    setWindowTitle(m_text(0));
    // No picker, so its text id 0 is never looked up and the left column is not built.
    buildControls(nullptr, 0, 8, 500);
    // Called in this class's own constructor body, so the virtual valuesLoaded() already resolves
    // to the override below.
    loadValues(false);
}

// The centre is set on construction and on Reset, not at each drawing, so a selection changed in
// between does not move it. Without a document the previous centre stays.
void DialogFilterLineUrchin::valuesLoaded()
{
    const CDocument* doc = LineDialogDocument(LineDialogCanvas());
    if (!doc)
        return;
    // Integer division: a width of 1001 gives 500.
    m_centreX = doc->GetWidth() / 2;
    m_centreY = doc->GetHeight() / 2;
    if (const koru::CImageTile8* mask = LineDialogSelection(doc)) {
        const TRect r = mask->GetContentRect();
        m_centreX = r.x + r.w / 2;
        m_centreY = r.y + r.h / 2;
    }
}

void DialogFilterLineUrchin::fillParams(TLineUrchinParams& params)
{
    InitLineUrchinParams(&params);
    std::vector<int> s;
    for (int i = 0; i < rowCount(); ++i)
        s.push_back(slider(i)->value());
    FillLineHead(params, m_values, s);
    // Both extra sliders are percentages turned into fractions, so the reset value 50 of row 6
    // gives 0.5.
    params.innerRadiusRandom = s[5] / 100.0;
    params.spikeFactor = s[6] / 100.0;
    SeedLineGenerator(m_values.seed);
}

void DialogFilterLineUrchin::drawLines(const TLineDrawSetup& setup)
{
    TLineUrchinParams params;
    fillParams(params);
    ApplyLineSetup(params, setup);
    const double cx = m_centreX, cy = m_centreY;
    DrawLineTargets(
        params, setup,
        [&](TLineUrchinParams& p, koru::CImageTile32* t, TRect& a, double s, uint32_t c) {
            DrawLineUrchin32(p, t, a, s, cx, cy, c);
        },
        [&](TLineUrchinParams& p, koru::CImageTile8* t, TRect& a, double s, uint8_t v) {
            DrawLineUrchin8(p, t, a, s, cx, cy, v);
        },
        [&](TLineUrchinParams& p, koru::CImageTile1* t, TRect& a, double s, uint8_t b) {
            DrawLineUrchin1(p, t, a, s, cx, cy, b);
        });
}

void DialogFilterLineUrchin::onPushReset()
{
    // Also recomputes the centre through valuesLoaded(). There is no picked point to restore, so
    // the base version's point and picker steps are left out.
    loadValues(true);
    updateLabels();
    preview();
}
