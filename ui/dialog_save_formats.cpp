/*
 * Builds three small option dialogs, with AddButtons closing each layout and wiring OK and Cancel
 * to accept and reject. A start value goes in through a setter, and the getter asks the widget
 * itself, so no second copy of the choice can fall out of step. After Cancel the widgets still
 * hold the last input, so check the dialog's result before using a getter.
 */
#include "ui/dialog_save_formats.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "brush/editor/dialog_helpers.h"
#include "i18n/common_texts.h"

namespace {

// OK and Cancel at the bottom of the dialog's layout.
void AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    removeHelpButton(dialog);
}

}  // namespace

DialogPng::DialogPng(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PNG"));
    auto* layout = new QVBoxLayout(this);
    // Both radios have this dialog as parent, so Qt's auto-exclusive rule unchecks one when the
    // other is checked.
    m_transparent = new QRadioButton(QStringLiteral("Transparent PNG"), this);
    m_opaque = new QRadioButton(QStringLiteral("24-bit PNG"), this);
    layout->addWidget(m_transparent);
    layout->addWidget(m_opaque);
    m_opaque->setChecked(true);
    AddButtons(this, layout);
}

// Checks one radio of the pair instead of unchecking the other, because an exclusive radio that is
// on cannot be switched off directly.
void DialogPng::setTransparent(bool on) { (on ? m_transparent : m_opaque)->setChecked(true); }
bool DialogPng::isTransparent() const { return m_transparent->isChecked(); }

DialogJpeg::DialogJpeg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("JPEG"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(1, 100);
    m_value = new QLabel(this);
    row->addWidget(m_slider);
    row->addWidget(m_value);
    layout->addLayout(row);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { m_value->setText(QString::number(v)); });
    setQuality(95);
    AddButtons(this, layout);
}

void DialogJpeg::setQuality(int quality)
{
    m_slider->setValue(std::clamp(quality, 1, 100));
    // setValue signals only a changed value, so the label is also written here. For example, 150
    // is held at 100 in both.
    m_value->setText(QString::number(m_slider->value()));
}

int DialogJpeg::quality() const { return m_slider->value(); }

DialogPsd::DialogPsd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PSD"));
    auto* layout = new QVBoxLayout(this);
    m_noAlpha = new QCheckBox(trCommon(1701), this);
    layout->addWidget(m_noAlpha);
    AddButtons(this, layout);
}

// The document is not read; the box is just cleared, so an earlier tick does not carry over.
void DialogPsd::setDocument(const CDocument*) { m_noAlpha->setChecked(false); }
bool DialogPsd::noAlpha() const { return m_noAlpha->isChecked(); }
