#include "ui/dialog_snap.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/interface_helpers.h"

DialogSnap::DialogSnap(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    m_name = new QLineEdit(this);
    layout->addWidget(m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
