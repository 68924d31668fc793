/*
 * Supplies the default prompt functions and the one shared record that holds them. Callers go
 * through CanvasPrompts(), so a member replaced there takes effect for later calls everywhere.
 */
#include "ui/canvas/canvas_prompts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QUrl>
#include <QMessageBox>

#include "ui/dialogs/dialog_support.h"
#include "ui/file_dialogs.h"

QWidget* PromptParent(QWidget* parent)
{
    if (parent && parent->window()->isVisible())
        return parent;
    // With neither window visible the caller's parent is returned after all, and it may be null.
    QWidget* window = DialogCentreWindow();
    return window && window->isVisible() ? window : parent;
}

TCanvasPrompts DefaultCanvasPrompts()
{
    TCanvasPrompts p;
    p.saveFile = [](QWidget* parent, const QString& title, const QString& proposal, const QString& filter) {
        return saveFileDialog(parent, title, proposal, filter);
    };
    p.openFiles = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return openFilesDialog(parent, title, folder, filter);
    };
    p.okCancel = [](QWidget* parent, const QString& text) {
        // Closing the box or pressing Escape counts as Cancel, so the result is false.
        return QMessageBox::question(PromptParent(parent), QString(), text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    p.warn = [](QWidget* parent, const QString& text) { QMessageBox::warning(PromptParent(parent), QString(), text); };
    p.exec = [](QDialog* dialog) { return dialog->exec(); };
    p.popup = [](QMenu& menu, const QPoint& globalPos) { menu.exec(globalPos); };
    p.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return p;
}

TCanvasPrompts& CanvasPrompts()
{
    // Built on the first call and returned by reference; a copy would not see replaced members.
    static TCanvasPrompts prompts = DefaultCanvasPrompts();
    return prompts;
}
