/*
 * Asks for a name in one line edit; hideEvent keeps the window position in a place shared by all
 * instances while the program runs, and showEvent hands it to placeDialog for the next opening.
 */
#include "ui/dialog_snap.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "app/interface_helpers.h"

namespace {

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
    placeDialog(this, LastPlace(), parentWidget());
}

void DialogSnap::hideEvent(QHideEvent* event)
{
    LastPlace() = {pos(), true};
    QDialog::hideEvent(event);
}
