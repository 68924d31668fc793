/*
 * Asks for a layer's opacity in percent through a single line edit with OK and Cancel. The edit
 * has no validator: percent() parses and clamps the text at each call and opacity() builds on it,
 * so whatever is typed gives a value in range.
 */
#include "ui/dialogs/layer/dialog_layer_opacity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/util/numeric.h"
#include "i18n/common_texts.h"
#include "ui/dialogs/dialog_support.h"

namespace {
// Outlives the dialog objects, so what hideEvent stores here is there for the showEvent of the
// next one.
TDialogPlace s_opacityPlace;
}  // namespace

DialogLayerOpacity::DialogLayerOpacity(int percent, QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trCommon(2900));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trCommon(2901), this));
    m_edit = new QLineEdit(QString::number(percent), this);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    layout->addLayout(row);
    addOkCancelButtons(this, layout);
    m_edit->setFocus(Qt::OtherFocusReason);
}

int DialogLayerOpacity::percent() const
{
    bool ok = false;
    const int value = m_edit->text().toInt(&ok);
    if (!ok)
        return 0;
    // 150 gives 100 and -5 gives 0; "12.5" is no whole number and has already returned 0 above.
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

int DialogLayerOpacity::opacity() const { return PercentToByte(percent()); }

void DialogLayerOpacity::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_opacityPlace);
    m_edit->setFocus(Qt::OtherFocusReason);
}

void DialogLayerOpacity::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_opacityPlace);
    QDialog::hideEvent(event);
}
