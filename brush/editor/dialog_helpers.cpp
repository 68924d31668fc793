/*
 * Prepares and positions dialogs, keeping no state of its own: placeDialog uses the caller's
 * remembered point when there is one and otherwise falls back to moveToCenterOf.
 */
#include "brush/editor/dialog_helpers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

void removeHelpButton(QWidget* widget)
{
    // Qt hides a visible window when its flags change, so this belongs before the dialog is shown.
    if (widget)
        widget->setWindowFlags(widget->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void moveToCenterOf(QWidget* widget, QWidget* other)
{
    if (!widget)
        return;
    QRect area;
    if (other) {
        area = other->frameGeometry();
        // A child's geometry is relative to its parent, so its corner is mapped to the screen; a
        // window's frame is in screen coordinates already.
        if (other->parentWidget() && !other->isWindow())
            area.moveTopLeft(other->mapToGlobal(QPoint(0, 0)));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    // The frame keeps its size: 200x100 centred on an 800x600 area at (100, 100) lands at (400,
    // 350).
    QRect frame = widget->frameGeometry();
    frame.moveCenter(area.center());
    widget->move(frame.topLeft());
}

QDialogButtonBox* addOkCancelButtons(QDialog* dialog, QLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (layout)
        layout->addWidget(buttons);
    return buttons;
}

void placeDialog(QWidget* dialog, const TDialogPlace& place, QWidget* other)
{
    if (place.known)
        dialog->move(place.point);
    else
        moveToCenterOf(dialog, other);
}
