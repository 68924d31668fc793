/*
 * Runs a save dialog and makes sure the chosen name carries an extension: filterExtension takes it
 * from the selected filter, the dialog gets it as default suffix, and withExtension checks the
 * returned path once more.
 */
#include "brush/editor/save_file_dialog.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

QString filterExtension(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("(?:^|[\\s(])\\*\\.([A-Za-z0-9_]+)(?=[\\s)]|$)"));
    // The search starts at the last parenthesis, so a pattern quoted in the description is passed
    // over; a filter without parentheses is searched from its start. The extension must end at a
    // space, a closing parenthesis or the end, so "(*.tar.gz)" and "(*.*)" both give an empty
    // result.
    const int open = filter.lastIndexOf(QLatin1Char('('));
    const QRegularExpressionMatch match = pattern.match(filter, std::max(0, open));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString withExtension(const QString& path, const QString& ext)
{
    // Only dots after the last separator count: "/a.b/brush" with "txt" becomes "/a.b/brush.txt",
    // while "/a/brush.v2" stays as it is. A path ending in a separator has no name to extend and
    // is returned unchanged.
    const int nameStart = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    if (ext.isEmpty() || nameStart >= path.size() || path.indexOf(QLatin1Char('.'), nameStart) >= 0)
        return path;
    return path + QLatin1Char('.') + ext;
}

QString getSaveFileNameWithExtension(QWidget* parent, const QString& caption, const QString& path,
                                     const QString& filter)
{
    QFileDialog dialog(parent, caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds it before its overwrite question; the result is checked again for a platform dialog
    // that does not.
    dialog.setDefaultSuffix(filterExtension(dialog.selectedNameFilter()));
    // Keeps the suffix in step when the user picks another file type while the dialog is open.
    QObject::connect(&dialog, &QFileDialog::filterSelected,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(filterExtension(chosen)); });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return QString();
    return withExtension(files.front(), filterExtension(dialog.selectedNameFilter()));
}
