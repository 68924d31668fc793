/*
 * Builds each of the A, R, G and B channels from a source picked in a combo, with presets and a
 * reset that fill all four. A source is known everywhere by its row in the combo list, and that
 * number goes unchanged to the controller. Every change is copied into a static array and
 * previewed at once, without debounce or Preview box. preview reads the static array and apply
 * reads the combos, so code that sets the combos must also store them. The array also supplies the
 * starting choice of the next dialog.
 */
#include "ui/dialogs/filter/dialog_filter_channel_op.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "canvas/canvas_controller.h"
#include "i18n/filter_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

// In the order A, R, G, B; the start value gives each channel itself as its source.
int DialogFilterChannelOp::s_sources[4] = {0, 1, 2, 3};
TDialogPlace DialogFilterChannelOp::s_place;

// Rows follow the preset combo's items and columns are A, R, G, B; each number is a row of the
// source list. {9, 1, 8, 8} therefore reads A = 255, R = R, G = 0, B = 0: an opaque picture of the
// red component alone.
const int DialogFilterChannelOp::kPresets[kPresetCount][4] = {
    {0, 0, 0, 0},    // "---": unused
    {9, 1, 8, 8},    // R component
    {9, 8, 2, 8},    // G component
    {9, 8, 8, 3},    // B component
    {11, 8, 8, 8},   // line extraction
    {0, 10, 10, 10}, // monochrome
};

namespace {

constexpr CTextForwarder kChannelText(trFilter, 300);
constexpr int kIdentitySources[4] = {0, 1, 2, 3};

}  // namespace

// Changes only the stored values: a dialog already built keeps its combos, and its next change
// stores them again.
void DialogFilterChannelOp::resetRemembered()
{
    for (int i = 0; i < 4; ++i)
        s_sources[i] = kIdentitySources[i];
}

DialogFilterChannelOp::DialogFilterChannelOp(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kChannelText(0));
    auto* layout = new QVBoxLayout(this);
    // The order is fixed by the numbers in kPresets and in the stored sources. Rows 4 to 7 are the
    // inverses of rows 0 to 3, so 5 is 255 - R.
    const QStringList sources = {QStringLiteral("A"),       QStringLiteral("R"),       QStringLiteral("G"),
                                 QStringLiteral("B"),       QStringLiteral("255 - A"), QStringLiteral("255 - R"),
                                 QStringLiteral("255 - G"), QStringLiteral("255 - B"), QStringLiteral("0"),
                                 QStringLiteral("255"),     kChannelText(1),           kChannelText(2)};
    const char* const labels[4] = {"A =", "R =", "G =", "B ="};
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), 1);
        m_channel[i] = new QComboBox(this);
        m_channel[i]->setMaxVisibleItems(20);
        m_channel[i]->addItems(sources);
        // Set before the signals are connected: onComboChanged reads all four combos, and the
        // later ones do not exist yet at this point.
        m_channel[i]->setCurrentIndex(s_sources[i]);
        row->addWidget(m_channel[i], 2);
        layout->addLayout(row);
    }
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    m_reset = new QPushButton(kChannelText(3), this);
    resetRow->addWidget(m_reset, 2);
    layout->addLayout(resetRow);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(kChannelText(4), this), 1);
    m_preset = new QComboBox(this);
    // The items must stay in step with the rows of kPresets, as the index is used there directly.
    m_preset->addItems({QStringLiteral("---"), kChannelText(10), kChannelText(11), kChannelText(12), kChannelText(13),
                        kChannelText(14)});
    presetRow->addWidget(m_preset, 2);
    layout->addLayout(presetRow);
    addOkCancelButtons(this, layout);

    for (QComboBox* combo : m_channel)
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &DialogFilterChannelOp::onComboChanged);
    connect(m_preset, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DialogFilterChannelOp::onComboPreset);
    connect(m_reset, &QPushButton::clicked, this, &DialogFilterChannelOp::onReset);
}

void DialogFilterChannelOp::onComboChanged(int)
{
    // All four are stored, as the slot is not told which combo changed.
    for (int i = 0; i < 4; ++i)
        s_sources[i] = m_channel[i]->currentIndex();
    preview();
}

// Each combo whose row really changes fires onComboChanged, which stores and previews. Going from
// the start values to {0, 10, 10, 10} leaves A alone and fires three times, with the last call
// seeing the complete set. The second loop stores the result even when no combo fired.
void DialogFilterChannelOp::setChannels(const int (&sources)[4])
{
    for (int i = 0; i < 4; ++i)
        m_channel[i]->setCurrentIndex(sources[i]);
    for (int i = 0; i < 4; ++i)
        s_sources[i] = m_channel[i]->currentIndex();
}

void DialogFilterChannelOp::onComboPreset(int index)
{
    // Row 0, "---", leaves the channels as they are, so a manual choice survives going back to it.
    if (index > 0 && index < kPresetCount)
        setChannels(kPresets[index]);
    preview();
}

void DialogFilterChannelOp::onReset(bool)
{
    setChannels(kIdentitySources);
    // If a preset was selected this fires onComboPreset with 0, which does not touch the channels
    // just reset.
    m_preset->setCurrentIndex(0);
    preview();
}

void DialogFilterChannelOp::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    canvas->GetController()->PreviewChannelOp(s_sources[0], s_sources[1], s_sources[2], s_sources[3]);
    canvas->repaintDirty();
}

void DialogFilterChannelOp::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    beginProcessing();
    mainWindow->startBenchTimer();
    // Read from the combos, in the same A, R, G, B order that preview passes.
    canvas->GetController()->FilterChannelOp(m_channel[0]->currentIndex(), m_channel[1]->currentIndex(),
                                             m_channel[2]->currentIndex(), m_channel[3]->currentIndex());
    mainWindow->addBenchTime(QStringLiteral("ChannelOp: "));
    endProcessing();
}

void DialogFilterChannelOp::showEvent(QShowEvent* event)
{
    restorePlace(this, s_place);
    QDialog::showEvent(event);
    // The remembered sources may differ from the start values, so the canvas has to show their
    // effect as soon as the dialog opens.
    preview();
}

void DialogFilterChannelOp::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
