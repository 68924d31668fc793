#pragma once
// The file chooser, the warning box and the modal runner of the canvas window's exports, through one record
// that tests replace (the defaults are the platform's save dialog, a warning box and each dialog's exec).

#include <QString>

#include <functional>

class QDialog;
class QWidget;

struct TExportPrompts {
    // The chosen path, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& proposal, const QString& filter)>
        saveFile;
    // A warning with an empty title and OK.
    std::function<void(QWidget* parent, const QString& text)> warn;
    // Runs a modal dialog: its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog* dialog)> exec;
};

// The record the exports use (user-interface thread).
TExportPrompts& ExportPrompts();
// The platform's forms of every member.
TExportPrompts DefaultExportPrompts();
