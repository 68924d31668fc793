/*
 * Slider moves update the labels and mark the debounce; the tick timer then calls tick(), which
 * previews once the sliders have rested. The filtering itself is left to the canvas controller:
 * preview() and apply() hand it the same three values, read from the sliders at that moment. Only
 * the hue is converted on the way; saturation and brightness go out as raw positions with 100 in
 * the middle, while their labels show the distance from 100.
 */
#include "ui/dialogs/filter/dialog_filter_hue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

TDialogPlace DialogFilterHue::s_place;

namespace {

constexpr CTextForwarder kHueText(trFilter, 100);

}  // namespace

DialogFilterHue::DialogFilterHue(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kHueText(3));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    struct Row {
        int text, minimum, maximum, value;
    };
    // Text index, minimum, maximum and start value of each row.
    const Row rows[3] = {{0, -180, 180, 0}, {1, 0, 200, 100}, {2, 0, 200, 100}};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(kHueText(rows[i].text), this), 2);
        m_slider[i] = new QSlider(Qt::Horizontal, this);
        m_slider[i]->setRange(rows[i].minimum, rows[i].maximum);
        m_slider[i]->setValue(rows[i].value);
        row->addWidget(m_slider[i], 8);
        // "0" is right for all three rows at the start: hue is 0, and the other two show 100 -
        // 100.
        m_value[i] = new QLabel(QStringLiteral("0"), this);
        row->addWidget(m_value[i], 1);
        layout->addLayout(row);
    }
    addOkCancelButtons(this, layout);
    connect(m_slider[0], &QSlider::valueChanged, this, &DialogFilterHue::onHueChange);
    connect(m_slider[1], &QSlider::valueChanged, this, &DialogFilterHue::onSChange);
    connect(m_slider[2], &QSlider::valueChanged, this, &DialogFilterHue::onVChange);
    m_constructed = true;
}

QSize DialogFilterHue::sizeHint() const { return QSize(ScaleByDpiCeil(500.0), 1); }

// A slider at -30 hands over 330, one at 30 stays 30.
int DialogFilterHue::hue() const { return coreHue(m_slider[0]->value()); }
int DialogFilterHue::saturation() const { return m_slider[1]->value(); }
int DialogFilterHue::brightness() const { return m_slider[2]->value(); }

void DialogFilterHue::onHueChange(int value)
{
    m_value[0]->setText(signedValueText(value));
    m_debounce.changed();
}

void DialogFilterHue::onSChange(int value)
{
    // The label is relative, the filter value is not: at 130 the label's number is 30, while
    // saturation() returns 130.
    m_value[1]->setText(signedValueText(value - 100));
    m_debounce.changed();
}

void DialogFilterHue::onVChange(int value)
{
    m_value[2]->setText(signedValueText(value - 100));
    m_debounce.changed();
}

void DialogFilterHue::tick()
{
    if (!m_debounce.takeDue())
        return;
    CWaitCursorScope wait;
    preview();
}

void DialogFilterHue::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    canvas->GetController()->PreviewHLS(hue(), saturation(), brightness());
    canvas->repaintDirty();
}

void DialogFilterHue::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    beginProcessing();
    mainWindow->startBenchTimer();
    // Reads the sliders again, so a change still waiting in the debounce is included.
    canvas->GetController()->FilterHLS(hue(), saturation(), brightness(), progressCallback);
    mainWindow->addBenchTime(QStringLiteral("Hue: "));
    canvas->repaintDirty();
    endProcessing();
}

void DialogFilterHue::showEvent(QShowEvent* event)
{
    restorePlace(this, s_place);
    QDialog::showEvent(event);
    // Made at the first show and kept in m_tick, so later shows do not add a second timer.
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { tick(); });
    // A change made before the show is forgotten; the first preview waits for a new slider move.
    m_debounce.clear();
}

void DialogFilterHue::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
