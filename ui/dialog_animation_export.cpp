/*
 * Builds three small option dialogs for animated pictures and turns the state of their controls
 * into plain values. Each constructor creates the controls with their starting values and adds the
 * OK and Cancel buttons last. A caller can then preset values through the setters, run the dialog
 * and read the getters. The two export dialogs share the frame-rate row and its reading rule,
 * while the conversion dialog reads its seconds by a rule of its own. Nothing is stored outside
 * the controls, so the getters always reflect what is shown.
 */
#include "ui/dialog_animation_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "brush/editor/dialog_helpers.h"
#include "i18n/common_texts.h"

namespace {

// The editable frame-rate list with "fps" beside it, as the MP4 dialog shows it.
QComboBox* AddRateRow(QDialog* dialog, QVBoxLayout* column)
{
    auto* row = new QHBoxLayout();
    auto* combo = new QComboBox(dialog);
    combo->setEditable(true);
    combo->setMaxVisibleItems(20);
    combo->addItems({"60", "30", "24", "12", "10", "8", "6", "5", "4", "3", "2", "1"});
    // Row 3 is "12", the rate shown until setFrameRate is called.
    combo->setCurrentIndex(3);
    row->addWidget(combo);
    row->addWidget(new QLabel(QStringLiteral("fps"), dialog));
    column->addLayout(row);
    return combo;
}

int RateOf(const QComboBox* combo)
{
    // The box is editable, so any text can arrive. "0" gives 1, "500" gives 120, and both "abc"
    // and "12.5" give 8, because toInt accepts whole numbers only.
    bool ok = false;
    const int value = combo->currentText().toInt(&ok);
    return ok ? std::min(120, std::max(1, value)) : 8;
}

}  // namespace

DialogAGIF::DialogAGIF(QWidget* parent) : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    m_rate = AddRateRow(this, column);
    m_loop = new QCheckBox(trCommon(2703), this);
    m_loop->setChecked(true);
    column->addWidget(m_loop);
    addOkCancelButtons(this, column);
    setWindowTitle(trCommon(2702));
    removeHelpButton(this);
}

int DialogAGIF::frameRate() const { return RateOf(m_rate); }
// In an editable box setCurrentText writes the text as it is, so a rate outside the list, such as
// 25, is shown too. The limits apply on reading: after 200 the box shows 200 and frameRate()
// returns 120.
void DialogAGIF::setFrameRate(int frameRate) { m_rate->setCurrentText(QString::number(frameRate)); }
bool DialogAGIF::isInfiniteLoop() const { return m_loop->isChecked(); }
void DialogAGIF::setInfiniteLoop(bool on) { m_loop->setChecked(on); }

DialogAPNG::DialogAPNG(QWidget* parent) : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    m_rate = AddRateRow(this, column);
    m_transparent = new QCheckBox(trCommon(2701), this);
    column->addWidget(m_transparent);
    m_loop = new QCheckBox(trCommon(2703), this);
    m_loop->setChecked(true);
    column->addWidget(m_loop);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(trCommon(2704), this));
    m_count = new QSpinBox(this);
    m_count->setRange(1, 100);
    m_count->setValue(1);
    // Starts disabled to match the endless loop checked above; the connection that keeps the two
    // in step is made only at the end.
    m_count->setEnabled(false);
    row->addWidget(m_count);
    column->addLayout(row);
    addOkCancelButtons(this, column);
    setWindowTitle(trCommon(2700));
    removeHelpButton(this);
    // The count matters only for a loop that ends, so the box is enabled exactly while the check
    // box is off.
    connect(m_loop, &QCheckBox::toggled, m_count, [this](bool on) { m_count->setEnabled(!on); });
}

int DialogAPNG::frameRate() const { return RateOf(m_rate); }
void DialogAPNG::setFrameRate(int frameRate) { m_rate->setCurrentText(QString::number(frameRate)); }
bool DialogAPNG::isTransparent() const { return m_transparent->isChecked(); }
void DialogAPNG::setTransparent(bool on) { m_transparent->setChecked(on); }
bool DialogAPNG::isInfiniteLoop() const { return m_loop->isChecked(); }
void DialogAPNG::setInfiniteLoop(bool on)
{
    m_loop->setChecked(on);
    // toggled is not emitted when the state stays the same, so the count box is set here directly
    // as well.
    m_count->setEnabled(!on);
}
// The number is returned even while its box is disabled, so ask isInfiniteLoop() first.
int DialogAPNG::loopCount() const { return m_count->value(); }
// The spin box cuts the number to its range: 0 becomes 1 and 500 becomes 100.
void DialogAPNG::setLoopCount(int count) { m_count->setValue(count); }

DialogConvertGif::DialogConvertGif(QWidget* parent) : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    m_source = new QLabel(this);
    m_length = new QLabel(this);
    column->addWidget(m_source);
    column->addWidget(m_length);
    m_fit = new QCheckBox(trCommon(3301), this);
    m_fit->setChecked(true);
    column->addWidget(m_fit);
    auto* row = new QHBoxLayout();
    m_seconds = new QComboBox(this);
    m_seconds->setEditable(true);
    m_seconds->addItems({"5", "10", "15", "30", "60"});
    // Row 1 is "10".
    m_seconds->setCurrentIndex(1);
    row->addWidget(m_seconds);
    row->addWidget(new QLabel(trCommon(3302), this));
    column->addLayout(row);
    addOkCancelButtons(this, column);
    setWindowTitle(trCommon(3300));
    removeHelpButton(this);
}

void DialogConvertGif::setTexts(const QString& source, const QString& length)
{
    m_source->setText(source);
    m_length->setText(length);
}

QString DialogConvertGif::sourceText() const { return m_source->text(); }
QString DialogConvertGif::lengthText() const { return m_length->text(); }
bool DialogConvertGif::isFitted() const { return m_fit->isChecked(); }

int DialogConvertGif::seconds() const
{
    bool ok = false;
    // The number is not limited to a range, so a typed "-5" comes back as -5. Text such as "1.5"
    // is not a whole number and gives 0.
    const int value = m_seconds->currentText().toInt(&ok, 10);
    return ok ? value : 0;
}
