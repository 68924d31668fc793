/*
 * Lays out the animation page and keeps a pixel count for width and height in step with what is
 * typed. Typing goes from the edit through pixelsFromEdit into the count; choosing a unit goes the
 * other way and rewrites the edit from the count. The stored unit kinds tell in which unit the
 * edits' text is written, and stay at the old unit until a conversion is done. Frames, rate,
 * folder choice and background are read straight from their controls when asked for.
 */
#include "ui/dialogs/newimage/widget_new_anime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/interface_helpers.h"
#include "i18n/panel_texts.h"
#include "ui/dialogs/export/frame_rate_table.h"
#include "ui/dialogs/newimage/size_units.h"

namespace {

// With input methods off, keys reach the edit directly and no composed text can appear in a number
// field.
QLineEdit* AnimeSizeEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    setDecimalValidator(edit, edit);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

}  // namespace

WidgetNewAnime::WidgetNewAnime(QWidget* parent) : QWidget(parent)
{
    m_widthEdit = AnimeSizeEdit(this, QStringLiteral("1600"));
    m_heightEdit = AnimeSizeEdit(this, QStringLiteral("1200"));
    m_resolutionCombo = new QComboBox(this);
    setNumberComboEditable(m_resolutionCombo);
    m_resolutionCombo->addItem(QStringLiteral("350"));
    m_resolutionCombo->addItem(QStringLiteral("600"));
    m_resolutionCombo->setEditText(QStringLiteral("350"));
    m_widthUnitCombo = new QComboBox(this);
    fillUnitCombo(m_widthUnitCombo);
    m_heightUnitCombo = new QComboBox(this);
    fillUnitCombo(m_heightUnitCombo);
    m_exchangeButton = new QPushButton(trNewImage(9), this);
    m_backgroundCombo = new QComboBox(this);
    m_backgroundCombo->addItem(trNewImage(23));
    m_backgroundCombo->addItem(trNewImage(29));
    m_framesCombo = new QComboBox(this);
    setNumberComboEditable(m_framesCombo);
    for (const char* frames : {"8", "12", "24", "30", "36", "48", "60"})
        m_framesCombo->addItem(QString::fromLatin1(frames));
    m_framesCombo->setCurrentIndex(0);
    m_folderBox = new QCheckBox(trNewImage(61), this);
    m_folderBox->setChecked(true);
    m_fpsCombo = new QComboBox(this);
    fillFpsCombo(m_fpsCombo);

    auto* grid = new QGridLayout;
    int row = 0;
    // Puts caption, control and an optional third widget on one grid row. The row counter is
    // shared with the direct addWidget calls, which must advance it themselves.
    const auto addRow = [&](int textId, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(trNewImage(textId), this), row, 0);
        grid->addWidget(a, row, 1);
        if (b)
            grid->addWidget(b, row, 2);
        ++row;
    };
    addRow(0, m_widthEdit, m_widthUnitCombo);
    addRow(1, m_heightEdit, m_heightUnitCombo);
    grid->addWidget(m_exchangeButton, row++, 1, 1, 2, Qt::AlignRight);
    addRow(21, m_resolutionCombo, new QLabel(QStringLiteral("dpi"), this));
    addRow(22, m_backgroundCombo, nullptr);
    addRow(62, m_framesCombo, nullptr);
    grid->addWidget(m_folderBox, row++, 1, 1, 2, Qt::AlignRight);
    addRow(64, m_fpsCombo, new QLabel(QStringLiteral("fps"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    // Connected last, so that filling the controls above runs no slot. textEdited and activated
    // report user actions, not setText or setCurrentIndex, which lets the setters and onExchange
    // change controls without a second conversion. editTextChanged does follow setEditText, so
    // setResolution runs onDpiChanged.
    connect(m_widthEdit, &QLineEdit::textEdited, this, &WidgetNewAnime::onWidthKeyUp);
    connect(m_heightEdit, &QLineEdit::textEdited, this, &WidgetNewAnime::onHeightKeyUp);
    connect(m_widthUnitCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewAnime::onUnitXChanged);
    connect(m_heightUnitCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewAnime::onUnitYChanged);
    connect(m_resolutionCombo, &QComboBox::editTextChanged, this, &WidgetNewAnime::onDpiChanged);
    connect(m_resolutionCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewAnime::onDpiChanged2);
    connect(m_exchangeButton, &QPushButton::pressed, this, &WidgetNewAnime::onExchange);
    connect(m_backgroundCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetNewAnime::onComboBG);
}

int WidgetNewAnime::widthUnit() const { return m_widthUnitCombo->currentIndex(); }
int WidgetNewAnime::heightUnit() const { return m_heightUnitCombo->currentIndex(); }
QString WidgetNewAnime::widthText() const { return m_widthEdit->text(); }
QString WidgetNewAnime::heightText() const { return m_heightEdit->text(); }
int WidgetNewAnime::resolution() const { return resolutionFromText(m_resolutionCombo->currentText()); }

int WidgetNewAnime::frameCount() const
{
    bool ok = false;
    const int frames = m_framesCombo->currentText().toInt(&ok, 10);
    return ok && frames > 0 ? std::min(frames, kMaxFrames) : 1;
}

bool WidgetNewAnime::folderPerFrame() const { return m_folderBox->isChecked(); }
int WidgetNewAnime::frameRate() const { return fpsOfComboIndex(m_fpsCombo->currentIndex()); }
int WidgetNewAnime::backgroundIndex() const { return m_backgroundCombo->currentIndex(); }

// Writes a plain pixel number whatever the unit kind is, so it belongs before setWidthUnit, while
// the page is still in pixels.
void WidgetNewAnime::setWidthPixels(int pixels)
{
    m_widthPixels = pixels;
    m_widthEdit->setText(QString::number(pixels));
}

void WidgetNewAnime::setHeightPixels(int pixels)
{
    m_heightPixels = pixels;
    m_heightEdit->setText(QString::number(pixels));
}

// In pixels the counts stay as typed; with cm or inch text the changed resolution gives new
// counts.
void WidgetNewAnime::setResolution(int dpi) { m_resolutionCombo->setEditText(QString::number(dpi)); }

void WidgetNewAnime::setWidthUnit(int unit)
{
    if (unit < kSizeUnitPixel || unit > kSizeUnitInch)
        return;
    // Called by hand because setCurrentIndex raises no activated signal; it converts the text from
    // the pixel count. A text to be kept exactly must therefore be set after the unit.
    onUnitXChanged(unit);
    m_widthUnitCombo->setCurrentIndex(unit);
}

void WidgetNewAnime::setHeightUnit(int unit)
{
    if (unit < kSizeUnitPixel || unit > kSizeUnitInch)
        return;
    onUnitYChanged(unit);
    m_heightUnitCombo->setCurrentIndex(unit);
}

void WidgetNewAnime::setWidthText(const QString& text) { m_widthEdit->setText(text); }
void WidgetNewAnime::setHeightText(const QString& text) { m_heightEdit->setText(text); }
void WidgetNewAnime::setFrameCount(int frames) { m_framesCombo->setEditText(QString::number(frames)); }
void WidgetNewAnime::setFrameRate(int fps) { selectFpsInCombo(m_fpsCombo, fps); }

void WidgetNewAnime::setBackgroundIndex(int index)
{
    // An index outside the list would clear the combo's selection.
    if (index >= 0 && index < m_backgroundCombo->count())
        m_backgroundCombo->setCurrentIndex(index);
}

void WidgetNewAnime::onWidthKeyUp() { pixelsFromEdit(m_widthPixels, resolution(), m_widthUnitKind, m_widthEdit); }
void WidgetNewAnime::onHeightKeyUp() { pixelsFromEdit(m_heightPixels, resolution(), m_heightUnitKind, m_heightEdit); }

// Rewrites the text from the stored count instead of from the old text, so switching back and
// forth loses nothing. With 1600 pixels at 350 dpi, cm shows "11.61"; that text read back would
// give 1599, but the count stays 1600 and returning to pixels shows 1600.
void WidgetNewAnime::onUnitXChanged(int unit)
{
    if (unit == m_widthUnitKind)
        return;
    showPixelsInUnit(m_widthPixels, resolution(), unit, m_widthEdit);
    m_widthUnitKind = unit;
}

void WidgetNewAnime::onUnitYChanged(int unit)
{
    if (unit == m_heightUnitKind)
        return;
    showPixelsInUnit(m_heightPixels, resolution(), unit, m_heightEdit);
    m_heightUnitKind = unit;
}

// The texts stay and the counts follow: 10 inch are 3500 pixels at 350 dpi and 6000 at 600.
void WidgetNewAnime::onDpiChanged(const QString&)
{
    onWidthKeyUp();
    onHeightKeyUp();
}

void WidgetNewAnime::onDpiChanged2(int)
{
    onWidthKeyUp();
    onHeightKeyUp();
}

// Text, unit combo, pixel count and unit kind change sides together. If the kinds stayed behind,
// the next key typed in an edit would be read in the other side's unit.
void WidgetNewAnime::onExchange()
{
    const QString width = m_widthEdit->text();
    m_widthEdit->setText(m_heightEdit->text());
    m_heightEdit->setText(width);
    const int widthUnit = m_widthUnitCombo->currentIndex();
    m_widthUnitCombo->setCurrentIndex(m_heightUnitCombo->currentIndex());
    m_heightUnitCombo->setCurrentIndex(widthUnit);
    std::swap(m_widthPixels, m_heightPixels);
    std::swap(m_widthUnitKind, m_heightUnitKind);
}

void WidgetNewAnime::onComboBG(int) {}
