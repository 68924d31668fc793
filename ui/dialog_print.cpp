/*
 * Runs the print dialog from the stack and ignores its result.
 */
#include "ui/dialog_print.h"

void runPrintDialog(MainWindow*, WidgetCanvas*)
{
    DialogPrint dialog;
    dialog.exec();
}
