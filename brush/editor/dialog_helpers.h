#pragma once
// Small helpers of the application's dialogs.

#include <QPoint>
#include <QSize>

class QDialog;
class QDialogButtonBox;
class QLayout;
class QWidget;

// Removes the context-help button from the window's title bar.
void removeHelpButton(QWidget* widget);
// Moves the window so that its frame is centred on the other widget's frame (on the primary screen's
// available area when other is null).
void moveToCenterOf(QWidget* widget, QWidget* other);
// An OK/Cancel box wired to the dialog's accept and reject, added to layout when one is given.
QDialogButtonBox* addOkCancelButtons(QDialog* dialog, QLayout* layout);

// Where a dialog was last hidden, for the program's run.
struct TDialogPlace {
    QPoint point;
    bool known = false;
    QSize size;  // kept only by the dialogs that restore their size
};
// Moves the dialog to the remembered place, else centres it on other.
void placeDialog(QWidget* dialog, const TDialogPlace& place, QWidget* other);
