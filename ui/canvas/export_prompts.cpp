/*
 * Supplies the default export prompts and the shared record, built on first use and returned by
 * reference so that replaced members stay in force.
 */
#include "ui/canvas/export_prompts.h"

#include <QDialog>
#include <QMessageBox>

#include "ui/file_dialogs.h"

TExportPrompts DefaultExportPrompts()
{
    TExportPrompts p;
    p.saveFile = [](QWidget* parent, const QString& title, const QString& proposal, const QString& filter) {
        return saveFileDialog(parent, title, proposal, filter);
    };
    // The box gets the caller's parent unchanged, without PromptParent.
    p.warn = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QString(), text, QMessageBox::Ok);
    };
    p.exec = [](QDialog* dialog) { return dialog->exec(); };
    return p;
}

TExportPrompts& ExportPrompts()
{
    static TExportPrompts prompts = DefaultExportPrompts();
    return prompts;
}
