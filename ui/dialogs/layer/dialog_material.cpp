/*
 * Provides two dialogs for the line of a comic panel: one with position, width and a choice
 * between two colour sources, the other with width and a swatch grid. Both convert the width to
 * millimetres at the current document's resolution, through onSpin at each change and once more
 * when shown. The results stay in the controls for the caller to read; no document or layer is
 * changed here.
 */
#include "ui/dialogs/layer/dialog_material.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "core/util/text_helpers.h"
#include "document/document.h"
#include "i18n/panel_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/panels/widget_color_bg.h"

namespace {

TDialogPlace s_panelKomaPlace;
TDialogPlace s_panelPropPlace;

// The current document's resolution; false without a canvas.
bool PanelDialogDpi(int& dpi)
{
    // A missing main window is treated like a missing canvas.
    const CDocument* doc = DocumentOf(mainWindow ? mainWindow->currentCanvas() : nullptr);
    if (!doc)
        return false;
    dpi = doc->GetDpi();
    return true;
}

void UpdateMillimetreLabel(QLabel* label, int pixels)
{
    int dpi = 0;
    // Without a document there is no resolution to convert with, and the label keeps its former
    // text.
    if (PanelDialogDpi(dpi))
        label->setText(panelWidthMillimetres(pixels, dpi));
}

void FocusSpin(QSpinBox* spin)
{
    spin->setFocus(Qt::OtherFocusReason);
    spin->selectAll();
}

}  // namespace

// Centimetres times 1000 are hundredths of a millimetre, and dividing the rounded count by 100
// gives millimetres: 12 pixels at 300 dpi are 0.1016 cm, so 101.6 rounds to 102 and the text is
// 1.02 mm.
QString panelWidthMillimetres(int pixels, int dpi)
{
    // Rounded to hundredths first, so that a whole or one-decimal value shows no needless digits.
    const double mm = std::round(PixelsToCm(pixels, dpi) * 1000.0) / 100.0;
    return QString::fromStdString(DoubleToStringFixed(mm, 2)) + QStringLiteral(" mm");
}

// ---- DialogMaterialKoma ----

DialogMaterialKoma::DialogMaterialKoma(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trComicPanel(1300));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(trComicPanel(1305), this));
    m_position = new QComboBox(this);
    for (int id : {1306, 1307, 1308})
        m_position->addItem(trComicPanel(id));
    layout->addWidget(m_position);
    layout->addWidget(new QLabel(trComicPanel(1301), this));
    m_width = new QSpinBox(this);
    m_width->setRange(1, 100);
    layout->addWidget(m_width);
    auto* mmRow = new QHBoxLayout;
    mmRow->addStretch(1);
    m_mm = new QLabel(QStringLiteral("1 mm"), this);
    m_mm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mmRow->addWidget(m_mm);
    layout->addLayout(mmRow);
    layout->addWidget(new QLabel(trComicPanel(1302), this));
    m_color = new QComboBox(this);
    for (int id : {1303, 1304})
        m_color->addItem(trComicPanel(id));
    layout->addWidget(m_color);
    addOkCancelButtons(this, layout);
    // Connected after setRange, which already lifts the value from 0 to 1; the label keeps its
    // initial text until a change or the first show.
    connect(m_width, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMaterialKoma::onSpin);
}

// Only the width is a real wish. The height of 1 is raised by the layout to the minimum its rows
// need.
QSize DialogMaterialKoma::sizeHint() const { return QSize(ScaleByDpiCeil(250), 1); }

void DialogMaterialKoma::setPositionEnabled(bool enabled)
{
    // When enabled, the second entry is preselected; when disabled, the first, which matches the 0
    // that position() then returns.
    m_position->setEnabled(enabled);
    m_position->setCurrentIndex(enabled ? 1 : 0);
}

void DialogMaterialKoma::setLineWidth(int width) { m_width->setValue(width); }

int DialogMaterialKoma::position() const { return m_position->isEnabled() ? m_position->currentIndex() : 0; }

// Parses the shown text, which works because the spin box has no prefix or suffix; with one, toInt
// would fail and give 0.
int DialogMaterialKoma::lineWidth() const { return m_width->text().toInt(); }

// Depends on the order in which the constructor adds the two entries.
bool DialogMaterialKoma::useForegroundColor() const { return m_color->currentIndex() == 1; }

void DialogMaterialKoma::onSpin(int value) { UpdateMillimetreLabel(m_mm, value); }

void DialogMaterialKoma::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_panelKomaPlace);
    FocusSpin(m_width);
    // Called directly because valueChanged stays silent when setLineWidth sets the value already
    // held, for example 1, and the label would then keep its placeholder.
    onSpin(m_width->value());
}

void DialogMaterialKoma::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_panelKomaPlace);
    QDialog::hideEvent(event);
}

// ---- DialogMaterialProp ----

DialogMaterialProp::DialogMaterialProp(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trComicPanel(1300));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_width = new QSpinBox(this);
    m_width->setRange(1, 100);
    row->addWidget(m_width);
    row->addWidget(new QLabel(QStringLiteral("pixel"), this));
    layout->addLayout(row);
    auto* mmRow = new QHBoxLayout;
    mmRow->addStretch(1);
    m_mm = new QLabel(QStringLiteral("1 mm"), this);
    mmRow->addWidget(m_mm);
    layout->addLayout(mmRow);
    m_grid = new WidgetColorLayer(this);
    // The grid only picks: the panel takes the colour on OK, the layer never.
    m_grid->setWritesLayer(false);
    layout->addWidget(m_grid);
    layout->addStretch(1);
    addOkCancelButtons(this, layout);
    connect(m_width, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMaterialProp::onSpin);
}

QSize DialogMaterialProp::sizeHint() const { return QSize(ScaleByDpiCeil(200), 1); }

void DialogMaterialProp::setLineWidth(int width) { m_width->setValue(width); }

void DialogMaterialProp::setColor(uint32_t colour)
{
    // Kept besides the grid because the grid takes over the colour only at the first show; until
    // then color() answers from here.
    m_colour = colour;
    if (m_shown)
        m_grid->grid().setColor(colour);
}

int DialogMaterialProp::lineWidth() const { return m_width->value(); }

uint32_t DialogMaterialProp::color() const { return m_shown ? m_grid->grid().color() : m_colour; }

void DialogMaterialProp::onSpin(int value) { UpdateMillimetreLabel(m_mm, value); }

void DialogMaterialProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_panelPropPlace);
    FocusSpin(m_width);
    onSpin(m_width->value());
    // Each show starts the grid from the colour last given to setColor, so a pick from an earlier
    // show is dropped unless the caller passed it back.
    m_grid->grid().setColor(m_colour);
    // hideEvent leaves this set, so color() still returns the grid's pick after the dialog has
    // closed.
    m_shown = true;
    m_grid->update();
    update();
}

void DialogMaterialProp::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_panelPropPlace);
    QDialog::hideEvent(event);
}
