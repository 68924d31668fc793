/*
 * Keeps three decimal edits and one hexadecimal edit showing the same colour and draws two
 * swatches from it. A user edit enters through onTextEdited, which rewrites the other notation and
 * then refreshes the current swatch; hexadecimal input passes through the decimal edits, the ones
 * rgb() reads. Call setRgb before showing the dialog, because showEvent takes the previous colour
 * from the edits at that moment. accept() reads the hexadecimal edit once more, so the bytes the
 * opener gets agree with it.
 */
#include "ui/dialogs/layer/dialog_palette_name.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "i18n/panel_texts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/layer/hex_validator.h"

namespace {

// Outlives the single dialog: hideEvent fills it and showEvent of the next instance reads it.
TDialogPlace s_paletteNamePlace;

QString SwatchStyle(const QString& hex)
{
    return QStringLiteral("background-color: #%1;border-style: solid; border-width: 1px; border-color: #BCBCBC;")
        .arg(hex);
}

// Text that is no hexadecimal number converts to 0 and so gives opaque black.
uint32_t OpaqueOfHex(const QString& hex) { return 0xFF000000u | (hex.toUInt(nullptr, 16) & 0xFFFFFFu); }

// A decimal edit's byte: 0 when it holds no number, else held within 0..255.
uint32_t ChannelOf(const QLineEdit* edit)
{
    // An empty edit gives 0 and "300" gives 255, so a half-typed value still yields a valid byte.
    bool ok = false;
    const int v = edit->text().toInt(&ok, 10);
    return ok ? uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) : 0u;
}

}  // namespace

DialogPaletteName::DialogPaletteName(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trPalette(100));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(trPalette(102), this));
    m_name = new QLineEdit(QStringLiteral("---"), this);
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);
    auto* rgbRow = new QHBoxLayout;
    auto* channelValidator = new QIntValidator(0, 255, this);
    const char* labels[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        rgbRow->addWidget(new QLabel(QLatin1String(labels[i]), this));
        m_rgb[i] = new QLineEdit(QStringLiteral("0"), this);
        m_rgb[i]->setValidator(channelValidator);
        rgbRow->addWidget(m_rgb[i]);
        // textEdited fires for typing but not for setText, so the handler can rewrite the other
        // edits without calling itself again.
        connect(m_rgb[i], &QLineEdit::textEdited, this, &DialogPaletteName::onTextEdited);
    }
    layout->addLayout(rgbRow);
    auto* hexRow = new QHBoxLayout;
    hexRow->addStretch(1);
    hexRow->addWidget(new QLabel(QStringLiteral("#"), this));
    m_hex = new QLineEdit(QStringLiteral("000000"), this);
    m_hexValidator = new QHexValidator(0, 0xFFFFFF, this);
    m_hex->setValidator(m_hexValidator);
    hexRow->addWidget(m_hex);
    hexRow->addStretch(1);
    connect(m_hex, &QLineEdit::textEdited, this, &DialogPaletteName::onTextEdited);
    layout->addLayout(hexRow);
    auto* grid = new QGridLayout;
    const auto swatchRow = [this, grid](int row, int textId, QLabel*& code, QWidget*& swatch) {
        grid->addWidget(new QLabel(trPalette(textId), this), row, 0);
        code = new QLabel(this);
        grid->addWidget(code, row, 1);
        swatch = new QWidget(this);
        swatch->setMinimumHeight(ScaleByDpiCeil(24));
        grid->addWidget(swatch, row, 2);
    };
    swatchRow(0, 103, m_previousCode, m_previousSwatch);
    swatchRow(1, 104, m_currentCode, m_currentSwatch);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    addOkCancelButtons(this, layout);
    updateCurrentSwatch();
}

// The height of 1 leaves the real height to the layout's minimum size.
QSize DialogPaletteName::sizeHint() const { return QSize(ScaleByDpiCeil(250), 1); }

void DialogPaletteName::setRgb(uint32_t colour)
{
    // The shifts are 16, 8 and 0, so 0x3366CC fills the edits with 51, 102 and 204.
    for (int i = 0; i < 3; ++i)
        m_rgb[i]->setText(QString::number((colour >> (16 - 8 * i)) & 0xFFu));
    m_hex->setText(hexFromRgb());
    updateCurrentSwatch();
}

uint32_t DialogPaletteName::rgb() const
{
    return 0xFF000000u | ChannelOf(m_rgb[0]) << 16 | ChannelOf(m_rgb[1]) << 8 | ChannelOf(m_rgb[2]);
}

QString DialogPaletteName::name() const { return m_name->text(); }

QString DialogPaletteName::hexFromRgb() const
{
    // Padding to six digits keeps leading zeros: red 0, green 10 and blue 255 give "000AFF".
    return QStringLiteral("%1").arg(rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

void DialogPaletteName::rgbFromHex()
{
    bool ok = false;
    const uint value = m_hex->text().toUInt(&ok, 16);
    // The validator keeps the text within six digits' range; anything else counts as no number.
    const uint32_t rgb = ok && value <= 0xFFFFFFu ? value : 0u;
    for (int i = 0; i < 3; ++i)
        m_rgb[i]->setText(QString::number((rgb >> (16 - 8 * i)) & 0xFFu));
}

void DialogPaletteName::updateCurrentSwatch()
{
    const QString hex = hexFromRgb();
    m_currentColour = OpaqueOfHex(hex);
    m_currentSwatch->setStyleSheet(SwatchStyle(hex));
    m_currentSwatch->update();
    m_currentCode->setText(QStringLiteral("#%1").arg(hex));
}

// sender() is set only while a signal is being delivered; a direct call changes no edit and just
// refreshes the swatch.
void DialogPaletteName::onTextEdited(const QString&)
{
    QObject* from = sender();
    if (from == m_hex)
        rgbFromHex();
    else if (from == m_rgb[0] || from == m_rgb[1] || from == m_rgb[2])
        m_hex->setText(hexFromRgb());
    updateCurrentSwatch();
}

void DialogPaletteName::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_paletteNamePlace);
    // The hexadecimal edit and both swatches start from the decimal edits, so the previous swatch
    // keeps this colour until the dialog is shown again.
    const QString hex = hexFromRgb();
    m_hex->setText(hex);
    m_previousColour = OpaqueOfHex(hex);
    m_previousSwatch->setStyleSheet(SwatchStyle(hex));
    m_previousSwatch->update();
    m_previousCode->setText(QStringLiteral("#%1").arg(hex));
    updateCurrentSwatch();
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void DialogPaletteName::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_paletteNamePlace);
    QDialog::hideEvent(event);
}

void DialogPaletteName::accept()
{
    // Typing in a decimal edit has already rewritten the hexadecimal text, so this loses nothing;
    // it also turns an emptied decimal edit into "0".
    rgbFromHex();
    QDialog::accept();
}
