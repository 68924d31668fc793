/*
 * Runs the new-image and print dialogs; runNewImageDialog returns null whatever exec answers.
 */
#include "ui/dialog_new.h"

#include "ui/dialog_print.h"

WidgetCanvas* runNewImageDialog(MainWindow*, QSettings*, const QString&)
{
    DialogNew dialog;
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return nullptr;
}

void runPrintDialog(MainWindow*, WidgetCanvas*)
{
    DialogPrint dialog;
    dialog.exec();
}
