/*
 * Thin wrappers over Qt's static file dialogs, the save one going through a helper that adds a
 * missing extension. The save path is first stripped by saveFileDialogProposal.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

#include "brush/editor/save_file_dialog.h"

QString openFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, QFileDialog::Options());
}

QStringList openFilesDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter, nullptr, QFileDialog::Options());
}

QString saveFileDialogProposal(const QString& path)
{
    // A folder proposed alone keeps its name whole.
    if (QFileInfo(path).isDir())
        return path;
    // Without a separator lastIndexOf gives -1, so the name starts at 0. For "a.b/.config" the
    // name starts at 4 and the dot is at 4, so the path is kept; "a.b/c.png" becomes "a.b/c".
    const int nameStart = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > nameStart ? path.left(dot) : path;
}

QString saveFileDialog(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
    return getSaveFileNameWithExtension(parent, caption, saveFileDialogProposal(path), filter);
}
