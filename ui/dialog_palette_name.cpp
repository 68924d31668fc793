/*
 * Edits one colour as three decimal fields and one hexadecimal field. The decimal fields are the
 * source that rgb reads; FromChannels rewrites the hexadecimal text from them, and FromHex goes
 * the other way. Both end in UpdateSwatch, which reads the decimal fields again, so these must be
 * set first.
 */
#include "ui/dialog_palette_name.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"
#include "core/util/display_scale.h"
#include "i18n/panel_texts.h"

DialogPaletteName::DialogPaletteName(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trPalette(100));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(QStringLiteral("---"), this);
    form->addRow(trPalette(102), m_name);
    auto* validator = new QIntValidator(0, 255, this);
    const char* labels[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        m_rgb[i] = new QLineEdit(QStringLiteral("0"), this);
        m_rgb[i]->setValidator(validator);
        form->addRow(QLatin1String(labels[i]), m_rgb[i]);
        // textEdited fires for the user's typing but not for setText, so the two directions can't
        // set each other off in a loop.
        connect(m_rgb[i], &QLineEdit::textEdited, this, [this] { FromChannels(); });
    }
    m_hex = new QLineEdit(QStringLiteral("000000"), this);
    // Extra leading zeros are accepted before the last six digits, so "00FF8000" is valid.
    m_hex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("0*[0-9A-Fa-f]{0,6}")), this));
    connect(m_hex, &QLineEdit::textEdited, this, [this] { FromHex(); });
    form->addRow(QStringLiteral("#"), m_hex);
    layout->addLayout(form);
    m_swatch = new QWidget(this);
    m_swatch->setMinimumHeight(ScaleByDpiCeil(24));
    layout->addWidget(m_swatch);
    addOkCancelButtons(this, layout);
    UpdateSwatch();
}

// The height of 1 is only nominal; the layout's minimum size keeps the dialog tall enough for its
// rows.
QSize DialogPaletteName::sizeHint() const { return QSize(ScaleByDpiCeil(250), 1); }

void DialogPaletteName::setRgb(uint32_t colour)
{
    // Shifts of 16, 8 and 0 pick red, green and blue: 0x336699 gives 51, 102 and 153. Alpha is
    // dropped.
    for (int i = 0; i < 3; ++i)
        m_rgb[i]->setText(QString::number((colour >> (16 - 8 * i)) & 0xFFu));
    // setText emits no textEdited, so the other fields are updated by hand.
    FromChannels();
}

uint32_t DialogPaletteName::rgb() const
{
    uint32_t colour = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = m_rgb[i]->text().toInt(&ok, 10);
        // An empty field passes through here while the user is typing and counts as 0.
        const uint32_t byte = ok ? uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) : 0u;
        colour |= byte << (16 - 8 * i);
    }
    return colour;
}

QString DialogPaletteName::name() const { return m_name->text(); }

void DialogPaletteName::FromChannels()
{
    // Padding keeps six digits: 10, 0, 255 becomes "0A00FF".
    m_hex->setText(QStringLiteral("%1").arg(rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper());
    UpdateSwatch();
}

void DialogPaletteName::FromHex()
{
    bool ok = false;
    // A short entry fills from the low end, so "FF" is blue 255; an empty one fails to convert and
    // sets all three fields to 0. The hexadecimal text itself is left alone while it is being
    // typed.
    const uint32_t value = m_hex->text().toUInt(&ok, 16) & 0xFFFFFFu;
    for (int i = 0; i < 3; ++i)
        m_rgb[i]->setText(QString::number(ok ? (value >> (16 - 8 * i)) & 0xFFu : 0u));
    UpdateSwatch();
}

void DialogPaletteName::UpdateSwatch()
{
    m_swatchColour = rgb();
    m_swatch->setStyleSheet(QStringLiteral("background-color: #%1; border: 1px solid #BCBCBC;")
                                .arg(m_swatchColour & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
}
