/*
 * Three option dialogs that gather values for the caller to read back. The GIF and APNG
 * constructors fill their boxes from g_choices, and only rememberValues or resetRemembered writes
 * to it, so closing a dialog changes no remembered choice. The frame rate is not part of that
 * record; it passes through the shared frame rate helpers. Window positions are kept separately,
 * saved at each hide and applied at each show.
 */
#include "ui/dialogs/export/dialog_animation_export.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/interface_helpers.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/frame_rate_combo.h"

namespace {

// The number passed is added to the base, so kAnimationText(3) asks trCommon for text 2703 and
// kConvertText(2) for 3302.
constexpr CTextForwarder kAnimationText(&trCommon, 2700);
constexpr CTextForwarder kConvertText(&trCommon, 3300);

// The choices of the last export that wrote a file.
struct TAnimationExportChoices {
    // These initial values also serve resetRemembered, which copies them from a fresh object, so a
    // changed default applies to both the first dialog and a reset.
    bool gifLoop = true;
    bool apngTransparent = false;
    bool apngLoop = true;
    int apngLoopCount = 1;
};
TAnimationExportChoices g_choices;

// One place per dialog class, so moving one kind of dialog does not move the others.
TDialogPlace g_gifPlace;
TDialogPlace g_apngPlace;
TDialogPlace g_convertPlace;

}  // namespace

DialogAGIF::DialogAGIF(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kAnimationText(2));
    auto* column = new QVBoxLayout(this);
    m_rate = addFrameRateRow(this, column);
    m_loop = new QCheckBox(kAnimationText(3), this);
    m_loop->setChecked(g_choices.gifLoop);
    column->addWidget(m_loop);
    addOkCancelButtons(this, column);
}

int DialogAGIF::frameRate() const { return frameRateOf(m_rate); }
void DialogAGIF::setFrameRate(int frameRate) { setFrameRateText(m_rate, frameRate); }
bool DialogAGIF::isInfiniteLoop() const { return m_loop->isChecked(); }
void DialogAGIF::setInfiniteLoop(bool on) { m_loop->setChecked(on); }
// Writes only the GIF field and leaves the APNG choices alone. It can be const because the shared
// record changes, not the dialog.
void DialogAGIF::rememberValues() const { g_choices.gifLoop = m_loop->isChecked(); }
void DialogAGIF::resetRemembered() { g_choices.gifLoop = TAnimationExportChoices().gifLoop; }
// The height of 1 leaves the real height to the layout's minimum; the width is raised where the
// title needs more than the scaled 240.
QSize DialogAGIF::sizeHint() const { return QSize(std::max(ScaleByDpiCeil(240), TitleFitWidth(this)), 1); }

void DialogAGIF::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // QDialog's own handler may position a dialog that has not been moved, so the remembered place
    // is applied after it.
    restorePlace(this, g_gifPlace);
}

void DialogAGIF::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_gifPlace);
    QDialog::hideEvent(event);
}

DialogAPNG::DialogAPNG(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kAnimationText(0));
    auto* column = new QVBoxLayout(this);
    m_rate = addFrameRateRow(this, column);
    m_transparent = new QCheckBox(kAnimationText(1), this);
    m_transparent->setChecked(g_choices.apngTransparent);
    column->addWidget(m_transparent);
    m_loop = new QCheckBox(kAnimationText(3), this);
    m_loop->setChecked(g_choices.apngLoop);
    column->addWidget(m_loop);
    auto* row = new QHBoxLayout();
    m_countLabel = new QLabel(kAnimationText(4), this);
    m_count = new QSpinBox(this);
    // The range must come before the value: a spin box starts with 0..99, which would cut a
    // remembered 100 down to 99.
    m_count->setRange(1, 100);
    m_count->setValue(g_choices.apngLoopCount);
    row->addWidget(m_countLabel);
    row->addWidget(m_count);
    column->addLayout(row);
    addOkCancelButtons(this, column);
    // The box was set before the signal is connected, so the starting state is applied by hand.
    // Later changes arrive through toggled, including those made by setInfiniteLoop.
    onInfinite(m_loop->isChecked());
    connect(m_loop, &QCheckBox::toggled, this, &DialogAPNG::onInfinite);
}

int DialogAPNG::frameRate() const { return frameRateOf(m_rate); }
void DialogAPNG::setFrameRate(int frameRate) { setFrameRateText(m_rate, frameRate); }
bool DialogAPNG::isTransparent() const { return m_transparent->isChecked(); }
void DialogAPNG::setTransparent(bool on) { m_transparent->setChecked(on); }
bool DialogAPNG::isInfiniteLoop() const { return m_loop->isChecked(); }
void DialogAPNG::setInfiniteLoop(bool on) { m_loop->setChecked(on); }
// Returns the box's number even while it is disabled, so the caller has to check isInfiniteLoop
// first.
int DialogAPNG::loopCount() const { return m_count->value(); }
void DialogAPNG::setLoopCount(int count) { m_count->setValue(count); }

void DialogAPNG::onInfinite(bool on)
{
    m_countLabel->setEnabled(!on);
    m_count->setEnabled(!on);
}

void DialogAPNG::rememberValues() const
{
    g_choices.apngTransparent = m_transparent->isChecked();
    g_choices.apngLoop = m_loop->isChecked();
    // The count is kept even when the loop is endless, so it is there again once the next dialog's
    // loop box is unchecked.
    g_choices.apngLoopCount = m_count->value();
}

void DialogAPNG::resetRemembered()
{
    const TAnimationExportChoices start;
    g_choices.apngTransparent = start.apngTransparent;
    g_choices.apngLoop = start.apngLoop;
    g_choices.apngLoopCount = start.apngLoopCount;
}

QSize DialogAPNG::sizeHint() const { return QSize(std::max(ScaleByDpiCeil(240), TitleFitWidth(this)), 1); }

void DialogAPNG::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_apngPlace);
}

void DialogAPNG::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_apngPlace);
    QDialog::hideEvent(event);
}

DialogConvertGif::DialogConvertGif(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kConvertText(0));
    auto* column = new QVBoxLayout(this);
    m_source = new QLabel(this);
    m_length = new QLabel(this);
    column->addWidget(m_source);
    column->addWidget(m_length);
    column->addSpacing(10);
    m_fit = new QCheckBox(kConvertText(1), this);
    m_fit->setChecked(true);
    column->addWidget(m_fit);
    auto* row = new QHBoxLayout();
    m_seconds = new QComboBox(this);
    setNumberComboEditable(m_seconds);
    m_seconds->addItems({"5", "10", "15", "30", "60"});
    // Adding items to an empty combo box selects the first, "5", so the starting text is set
    // afterwards.
    m_seconds->setCurrentText(QStringLiteral("10"));
    row->addWidget(m_seconds, 3);
    row->addWidget(new QLabel(kConvertText(2), this), 1);
    row->addStretch(8);
    column->addLayout(row);
    addOkCancelButtons(this, column);
    column->addStretch();
    onCheckShort(m_fit->isChecked());
    // clicked is not emitted by setChecked, so code that changes fitBox() that way also has to
    // call onCheckShort.
    connect(m_fit, &QCheckBox::clicked, this, &DialogConvertGif::onCheckShort);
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
    const int value = m_seconds->currentText().toInt(&ok, 10);
    // "15" gives 15, while "", "abc", "1.5", "-3" and a number too large for int all give 0.
    return ok && value > 0 ? value : 0;
}

// A checked box with an unusable number also gives 0, so the caller sees the same "no limit" as
// with the box unchecked.
int DialogConvertGif::limitSeconds() const { return isFitted() ? seconds() : 0; }

void DialogConvertGif::onCheckShort(bool checked) { m_seconds->setEnabled(checked); }

QSize DialogConvertGif::sizeHint() const { return QSize(ScaleByDpiCeil(450), ScaleByDpiCeil(100)); }

void DialogConvertGif::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_convertPlace);
}

void DialogConvertGif::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_convertPlace);
    QDialog::hideEvent(event);
}
