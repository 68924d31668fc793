/*
 * Asks for a name in a single line edit; the caller reads it through nameEdit() after acceptance,
 * and the text is not checked here.
 */
#include "ui/dialogs/export/dialog_snap.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_support.h"

namespace {

// One place for all instances, created at the first show or hide.
TDialogPlace& LastPlace()
{
    static TDialogPlace place;
    return place;
}

}  // namespace

DialogSnap::DialogSnap(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    m_name = new QLineEdit(this);
    layout->addWidget(m_name);
    addOkCancelButtons(this, layout);
}

void DialogSnap::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, LastPlace(), false, parentWidget());
}

void DialogSnap::hideEvent(QHideEvent* event)
{
    rememberPlace(this, LastPlace());
    QDialog::hideEvent(event);
}
