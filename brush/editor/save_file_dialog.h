#pragma once
// Qt's save dialog with the chosen type's extension: a name typed without one gets the extension of the
// selected filter, as desktop programs on Qt do.

#include <QString>

class QWidget;

// The first extension of a filter such as "JPEG (*.jpg *.jpeg)" ("jpg"); empty for one without a plain
// extension ("All (*)").
QString filterExtension(const QString& filter);
// The path with ".ext" added when its file name has no dot; unchanged otherwise or for an empty ext.
QString withExtension(const QString& path, const QString& ext);
// The chosen path (empty when cancelled), starting at path (a folder, or a folder and a proposed name).
QString getSaveFileNameWithExtension(QWidget* parent, const QString& caption, const QString& path,
                                     const QString& filter);
