#include "ui/dialog_snap.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/interface_helpers.h"

namespace {

// Where the dialog was last hidden, for the program's run.
struct TDialogPosition {
    QPoint point;
    bool known = false;
};

TDialogPosition& LastPosition()
{
    static TDialogPosition position;
    return position;
}

}  // namespace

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

void DialogSnap::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const TDialogPosition& last = LastPosition();
    if (last.known)
        move(last.point);
    else
        moveToCenterOf(this, parentWidget());
}

void DialogSnap::hideEvent(QHideEvent* event)
{
    LastPosition() = {pos(), true};
    QDialog::hideEvent(event);
}
