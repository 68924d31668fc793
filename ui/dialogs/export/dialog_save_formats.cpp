/*
 * Holds three small option dialogs that share one pattern: the caller sets up the dialog, runs it
 * and reads the choice back through a getter. Each class has its own file-level place, stored on
 * hide and restored on show, so moving one kind of dialog leaves the other two where they were.
 */
#include "ui/dialogs/export/dialog_save_formats.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "fileio/psd_writer.h"
#include "i18n/common_texts.h"
#include "i18n/export_texts.h"
#include "ui/dialogs/dialog_support.h"

namespace {

TDialogPlace g_pngPlace;
TDialogPlace g_jpegPlace;
TDialogPlace g_psdPlace;

// The height of 1 is only nominal: the layout keeps the window at least as tall as its controls
// need.
QSize SaveOptionSizeHint() { return QSize(ScaleByDpiCeil(100), 1); }

}  // namespace

DialogPng::DialogPng(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trSaveSettings(0));
    auto* column = new QVBoxLayout(this);
    m_transparent = new QRadioButton(trSaveSettings(1), this);
    m_opaque = new QRadioButton(trSaveSettings(2), this);
    column->addWidget(m_transparent);
    column->addWidget(m_opaque);
    addOkCancelButtons(this, column);
}

// Checks the wanted button instead of unchecking the other, because Qt does not let the checked
// button of an exclusive group be unchecked directly.
void DialogPng::setTransparent(bool on) { (on ? m_transparent : m_opaque)->setChecked(true); }
// Also false while neither button is checked, that is before setTransparent() or a click.
bool DialogPng::isTransparent() const { return m_transparent->isChecked(); }
QSize DialogPng::sizeHint() const { return SaveOptionSizeHint(); }

void DialogPng::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_pngPlace);
}

void DialogPng::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_pngPlace);
    QDialog::hideEvent(event);
}

DialogJpeg::DialogJpeg(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trSaveSettings(0));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    m_slider = new QSlider(Qt::Horizontal, this);
    // Raises the slider's initial 0 to 5, so this has to come before the label below takes its
    // text from the slider.
    m_slider->setRange(5, 100);
    m_value = new QLabel(QString::number(m_slider->value()), this);
    row->addWidget(new QLabel(trSaveSettings(3), this), 1);
    row->addWidget(m_slider, 3);
    row->addWidget(m_value, 1);
    column->addLayout(row);
    column->addWidget(new QLabel(trSaveSettings(4), this));
    column->addWidget(new QLabel(trSaveSettings(5), this));
    addOkCancelButtons(this, column);
    connect(m_slider, &QSlider::valueChanged, this, &DialogJpeg::onSliderChange);
}

void DialogJpeg::setQuality(int quality)
{
    m_slider->setValue(quality);
    // Read back from the slider rather than from the argument, so the label shows the value in
    // effect: setQuality(200) leaves both at 100.
    m_value->setText(QString::number(m_slider->value()));
}

int DialogJpeg::quality() const { return m_slider->value(); }
void DialogJpeg::onSliderChange(int value) { m_value->setText(QString::number(value)); }
QSize DialogJpeg::sizeHint() const { return SaveOptionSizeHint(); }

void DialogJpeg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_jpegPlace);
}

void DialogJpeg::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_jpegPlace);
    QDialog::hideEvent(event);
}

DialogPsd::DialogPsd(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trCommon(1700));
    auto* column = new QVBoxLayout(this);
    m_noAlpha = new QCheckBox(trCommon(1701), this);
    m_noAlpha->setChecked(true);
    column->addWidget(m_noAlpha);
    addOkCancelButtons(this, column);
}

void DialogPsd::setDocument(const CDocument* document)
{
    // Without a document the box is disabled too. Only the enabled state changes, not the check
    // mark, so noAlpha() can still return true while the box is disabled.
    m_noAlpha->setEnabled(document && !NeedsLayeredPsd(*document));
}

bool DialogPsd::noAlpha() const { return m_noAlpha->isChecked(); }
QSize DialogPsd::sizeHint() const { return SaveOptionSizeHint(); }

void DialogPsd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_psdPlace);
}

void DialogPsd::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_psdPlace);
    QDialog::hideEvent(event);
}
