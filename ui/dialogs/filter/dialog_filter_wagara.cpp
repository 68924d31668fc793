/*
 * The thumbnail strip is drawn once, when the picker is built, with the same tile builder that
 * serves the preview and the final fill. Presses on the strip reach the dialog through its static
 * open pointer, and combo choices join them in choosePattern. Slider changes are debounced and
 * previewed from a timer, whereas the other controls preview at once. Pattern, size and density
 * live in a static record that outlasts the dialog and also tells the strip which cell to frame.
 */
#include "ui/dialogs/filter/dialog_filter_wagara.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/line_clipped.h"
#include "core/image/pixel_helpers.h"
#include "core/util/display_scale.h"
#include "filters/traditional_patterns.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

// Ids 0 to 18 are the pattern names in index order, and 50 to 57 are the dialog's own texts.
const CTextForwarder kWagaraText(trFilter, 1000);

WidgetCanvas* WagaraCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// A labelled slider row: name (stretch 2), slider (5), value label (1).
QSlider* WagaraSliderRow(QWidget* parent, QVBoxLayout* layout, QLabel*& name, QLabel*& value, int textId, int minimum,
                         int maximum, int initial)
{
    auto* row = new QHBoxLayout;
    name = new QLabel(kWagaraText(textId), parent);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    // The range has to be set first: a new slider spans 0 to 99, so a remembered size of 300 would
    // be cut to 99.
    slider->setValue(initial);
    value = new QLabel(parent);
    row->addWidget(name, 2);
    row->addWidget(slider, 5);
    row->addWidget(value, 1);
    layout->addLayout(row);
    return slider;
}

}  // namespace

// ---- WidgetWagara ----

WidgetWagara::WidgetWagara(QWidget* parent) : QWidget(parent), m_view(8, 8)
{
    m_cell = ScaleByDpiCeil(64);
    m_scrollHeight = ScaleByDpiCeil(20);
    const int a = m_cell;
    m_strip.Resize(DialogFilterWagara::kPatternCount * a, a);
    m_strip.Fill(0xFF404040u);
    for (int i = 0; i < DialogFilterWagara::kPatternCount; ++i) {
        koru::CImageTile32 tile;
        // A pattern that cannot be built keeps its cell, left in the plain background colour, so
        // the later cells still match their indices.
        if (!DialogFilterWagara::buildTile(tile, i, a, 0xFF000000u, 0xFFFFFFFFu, 30, false))
            continue;
        // The thumbnail is fitted into the cell less 6 pixels and then centred: 58 pixels in a
        // cell of 64 start at 32 - 29 = 3. The lower bound of 1 keeps a very narrow tile from
        // rounding to an empty image.
        const TRect fit = GetFitRect(a - 6, a - 6, tile.Width(), tile.Height());
        const int fw = std::max(1, fit.w), fh = std::max(1, fit.h);
        koru::CImageTile32 small;
        koru::CImage32 thumb;
        if (!small.Resize(fw, fh))
            continue;
        small.StretchFrom(tile, 0, 0, fw, fh, 3, nullptr);
        if (small.CopyToImage(thumb))
            m_strip.CopyImage(i * a + a / 2 - fw / 2, a / 2 - fh / 2, thumb);
    }
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) { onScroll(v); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A width of 1 keeps the long strip from widening the dialog; the scroll bar covers whatever does
// not fit.
QSize WidgetWagara::sizeHint() const { return QSize(1, m_cell + m_scrollHeight); }

int WidgetWagara::cellAt(int x) const
{
    const int cell = (x + m_scroll->value()) / m_cell;
    // With cells of 64 and a scroll of 100, x = 50 gives 150 / 64 = cell 2. Negative x needs its
    // own test, since integer division rounds towards zero and -10 / 64 would count as cell 0.
    return x >= 0 && cell >= 0 && cell < DialogFilterWagara::kPatternCount ? cell : -1;
}

void WidgetWagara::onScroll(int) { update(); }

void WidgetWagara::mousePressEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->pos().x());
    DialogFilterWagara* dialog = DialogFilterWagara::openDialog();
    if (cell >= 0 && dialog)
        dialog->choosePattern(cell);
    update();
}

void WidgetWagara::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(0, m_cell, width(), m_scrollHeight);
    m_view.Resize(width(), height());
    // With 19 cells of 64 the strip is 1216 wide, so a view of 480 scrolls over 0 to 736. A view
    // wider than the strip gets the range 0 to 0.
    m_scroll->setRange(0, std::max(0, m_strip.Width() - m_view.Width()));
    m_scroll->setPageStep(m_view.Width());
    m_scroll->setSingleStep(10);
}

void WidgetWagara::render()
{
    // render is public and may run before a resize event has arrived, so it matches the backing
    // image to the widget itself.
    if (m_view.Width() != width() || m_view.Height() != height())
        m_view.Resize(width(), height());
    if (m_view.Width() < 1 || m_view.Height() < 1)
        return;
    const int scroll = m_scroll->value();
    m_view.Fill(0xFFF0F0F0u);
    m_view.CopyImage(-scroll, 0, m_strip);
    // The frame follows the remembered index, not the combo, so choosePattern must store the index
    // before the strip is repainted. Index 3 at a scroll of 100 is framed from x = 192 - 100 = 92.
    const int index = DialogFilterWagara::memory().index;
    DrawRectFrame(m_view, index * m_cell - scroll, 0, m_cell, m_cell, koru::GetAccentColor(), 255, 2);
}

void WidgetWagara::paintEvent(QPaintEvent*)
{
    render();
    QPainter painter(this);
    m_view.Draw(&painter);
}

// ---- DialogFilterWagara ----

QPointer<DialogFilterWagara> DialogFilterWagara::s_open;

DialogFilterWagara::TMemory& DialogFilterWagara::memory()
{
    static TMemory memory;
    return memory;
}

bool DialogFilterWagara::buildTile(koru::CImageTile32& out, int index, int size, uint32_t colour1, uint32_t colour2,
                                   int density, bool transparent)
{
    if (index < 0 || index >= kPatternCount)
        return false;
    return BuildWagaraPattern(out, index, size, colour1, transparent ? 0u : colour2, density, transparent);
}

// The parent is ignored and the dialog is a top-level window, so no parent deletes it; whoever
// creates it must.
DialogFilterWagara::DialogFilterWagara(QWidget* parent) : QDialog(nullptr)
{
    (void)parent;
    removeHelpButton(this);
    s_open = this;
    const TMemory& mem = memory();
    setWindowTitle(kWagaraText(50));
    auto* layout = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    m_combo = new QComboBox(this);
    m_combo->setMaxVisibleItems(30);
    for (int i = 0; i < kPatternCount; ++i)
        m_combo->addItem(QIcon(), kWagaraText(i));
    m_combo->setCurrentIndex(std::clamp(mem.index, 0, kPatternCount - 1));
    nameRow->addWidget(new QLabel(kWagaraText(51), this), 1);
    nameRow->addWidget(m_combo, 3);
    layout->addLayout(nameRow);

    m_picker = new WidgetWagara(this);
    layout->addWidget(m_picker);

    QLabel* name = nullptr;
    // One throwaway pointer takes the name labels of size and angle. The density label is kept,
    // because that whole row is enabled and disabled with the pattern. The angle starts at 0 each
    // time, as it is not remembered.
    m_size = WagaraSliderRow(this, layout, name, m_sizeValue, 52, 8, 512, mem.size);
    m_angle = WagaraSliderRow(this, layout, name, m_angleValue, 57, -180, 180, 0);
    m_density = WagaraSliderRow(this, layout, m_densityName, m_densityValue, 56, 0, 100, mem.density);
    // Set here as well as in choosePattern, because setting the combo's index above does not go
    // through that method.
    const bool dots = m_combo->currentIndex() == kPolkaDot;
    m_densityName->setEnabled(dots);
    m_density->setEnabled(dots);
    m_densityValue->setEnabled(dots);

    m_transparent = new QCheckBox(kWagaraText(53), this);
    layout->addWidget(m_transparent);
    auto* buttons = new QHBoxLayout;
    m_exchange = new QPushButton(kWagaraText(54), this);
    m_random = new QPushButton(kWagaraText(55), this);
    buttons->addWidget(m_exchange);
    buttons->addWidget(m_random);
    layout->addLayout(buttons);
    addOkCancelButtons(this, layout);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    resize(ScaleByDpiCeil(500), 1);

    // The connections come after the initial values, so filling in the controls triggers no
    // handler and no preview.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { onComboType(i); });
    connect(m_size, &QSlider::valueChanged, this, [this](int v) { onSizeChange(v); });
    connect(m_angle, &QSlider::valueChanged, this, [this](int v) { onRotChange(v); });
    connect(m_density, &QSlider::valueChanged, this, [this](int v) { onDensityChange(v); });
    connect(m_transparent, &QCheckBox::clicked, this, [this](bool) { preview(); });
    connect(m_exchange, &QPushButton::clicked, this, [this](bool) {
        std::swap(m_colour1, m_colour2);
        preview();
    });
    connect(m_random, &QPushButton::clicked, this, [this](bool) {
        m_colour1 = koru::RandomOpaqueColor();
        m_colour2 = koru::RandomOpaqueColor();
        preview();
    });
    updateLabels();
    m_constructed = true;
}

DialogFilterWagara::~DialogFilterWagara()
{
    // The comparison keeps an older dialog's destruction from clearing the pointer to a newer one.
    // Clearing here also hides the dialog from the picker before its base classes are torn down.
    if (s_open == this)
        s_open = nullptr;
}

// For example, 90 degrees becomes about 1.571.
double DialogFilterWagara::angleRadians() const { return m_angle->value() / 180.0 * M_PI; }

void DialogFilterWagara::updateLabels()
{
    m_sizeValue->setText(QString::number(m_size->value()));
    m_angleValue->setText(QString::number(m_angle->value()));
    m_densityValue->setText(QString::number(m_density->value()));
}

void DialogFilterWagara::choosePattern(int index)
{
    if (index >= 0 && index < kPatternCount) {
        // The combo must change before preview, which reads the pattern from it. Setting it from
        // code emits no activated signal, so this does not call itself again.
        m_combo->setCurrentIndex(index);
        memory().index = index;
        const bool dots = index == kPolkaDot;
        m_densityName->setEnabled(dots);
        m_density->setEnabled(dots);
        m_densityValue->setEnabled(dots);
        preview();
    }
    m_picker->update();
}

void DialogFilterWagara::onComboType(int index) { choosePattern(index); }

void DialogFilterWagara::onSizeChange(int value)
{
    // The value is remembered and shown at once, but the preview waits for timerEvent, so a drag
    // does not build a tile at each step.
    memory().size = value;
    updateLabels();
    m_debounce.changed();
}

void DialogFilterWagara::onRotChange(int)
{
    updateLabels();
    m_debounce.changed();
}

void DialogFilterWagara::onDensityChange(int value)
{
    memory().density = value;
    updateLabels();
    m_debounce.changed();
}

void DialogFilterWagara::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, memory().place);
    if (m_constructed) {
        // One timer serves every opening: hideEvent leaves it running, and the test prevents a
        // second one.
        if (!m_timer)
            m_timer = startTimer(kPreviewTickMs, Qt::CoarseTimer);
        // Drops a change still pending from an earlier opening, since the preview at the end of
        // this method covers it.
        m_debounce.clear();
        WidgetCanvas* canvas = WagaraCanvas();
        const CPaintContext* paint =
            canvas && canvas->GetController() ? canvas->GetController()->GetToolController()->GetPaintContext() : nullptr;
        if (paint) {
            // Each showing takes the current drawing colours again, so exchanged or random colours
            // last until the next one. Without a paint context the former colours stay.
            m_colour1 = paint->ForeColor();
            m_colour2 = paint->BackColor();
        }
    }
    preview();
}

void DialogFilterWagara::hideEvent(QHideEvent* event)
{
    rememberPlace(this, memory().place);
    QDialog::hideEvent(event);
}

void DialogFilterWagara::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        QDialog::timerEvent(event);
        return;
    }
    // Each tick asks whether a slider change has become due; otherwise nothing is built.
    if (m_debounce.takeDue()) {
        CWaitCursorScope wait;
        preview();
    }
}

bool DialogFilterWagara::buildCurrentTile(koru::CImageTile32& out) const
{
    return buildTile(out, m_combo->currentIndex(), m_size->value(), m_colour1, m_colour2, m_density->value(),
                     m_transparent->isChecked());
}

void DialogFilterWagara::preview()
{
    // Counted before the canvas check, so the counter covers calls that drew nothing as well.
    ++m_previews;
    WidgetCanvas* canvas = WagaraCanvas();
    if (!canvas || !canvas->GetController())
        return;
    koru::CImageTile32 tile;
    if (buildCurrentTile(tile))
        canvas->GetController()->PreviewWagara(&tile, angleRadians());
    canvas->repaintDirty();
}

void DialogFilterWagara::apply()
{
    WidgetCanvas* canvas = WagaraCanvas();
    if (!canvas || !canvas->GetController())
        return;
    CWaitCursorScope wait;
    beginProcessing();
    koru::CImageTile32 tile;
    // The tile is built from the controls as they stand, so a slider change still waiting for its
    // preview is included. If building fails, the layer is left alone and endProcessing still
    // runs.
    if (buildCurrentTile(tile))
        canvas->GetController()->FilterWagara(&tile, angleRadians());
    endProcessing();
}
