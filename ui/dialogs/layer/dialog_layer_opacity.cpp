#include "ui/panels/dialog_layer_opacity.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "brush/editor/dialog_helpers.h"
#include "i18n/common_texts.h"

DialogLayerOpacity::DialogLayerOpacity(int percent, QWidget* parent) : QDialog(parent), m_start(percent)
{
    setWindowTitle(trCommon(2900));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trCommon(2901), this));
    m_edit = new QLineEdit(QString::number(percent), this);
    m_edit->setValidator(new QIntValidator(0, 100, m_edit));
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int DialogLayerOpacity::percent() const
{
    bool ok = false;
    const int value = m_edit->text().trimmed().toInt(&ok);
    if (!ok)
        return m_start;
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

int DialogLayerOpacity::opacity() const
{
    const int byte = int(std::lround(percent() * 255.0 / 100.0));
    return byte < 0 ? 0 : byte > 255 ? 255 : byte;
}
