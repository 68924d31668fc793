#pragma once
// Qt's file dialogs as the commands call them: no selected filter and no options; an empty result (or
// list) means cancelled.

#include <QString>
#include <QStringList>

class QWidget;

QString openFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QStringList openFilesDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// Proposes the path without the extension of its file name (saveFileDialogProposal); a name chosen without an
// extension gets the selected filter's.
QString saveFileDialog(QWidget* parent, const QString& caption, const QString& path, const QString& filter);
// The path with the file name's extension removed: from the name's last "." on, when that dot lies in the
// file name after its first character; a dot in a folder name, or a name such as ".config", is kept, and an
// existing folder is proposed whole.
QString saveFileDialogProposal(const QString& path);
