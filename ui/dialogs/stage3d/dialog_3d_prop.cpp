/*
 * Asks for an object's name in one text row, restoring the window's place when shown and storing
 * it when hidden, both through one static record.
 */
#include "ui/dialogs/stage3d/dialog_3d_prop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "i18n/stage3d_texts.h"
#include "ui/dialogs/dialog_support.h"

namespace {

TDialogPlace& Object3DPropPlace()
{
    // Static, as the rename code builds a new dialog for each double click and the place must
    // outlive it.
    static TDialogPlace place;
    return place;
}

}  // namespace

Dialog3DProp::Dialog3DProp(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(tr3D(40));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr3D(41), this), 1);
    m_name = new QLineEdit(this);
    row->addWidget(m_name, 2);
    layout->addLayout(row);
    addOkCancelButtons(this, layout);
}

void Dialog3DProp::showEvent(QShowEvent* event)
{
    restorePlace(this, Object3DPropPlace());
    QDialog::showEvent(event);
}

void Dialog3DProp::hideEvent(QHideEvent* event)
{
    rememberPlace(this, Object3DPropPlace());
    QDialog::hideEvent(event);
}
