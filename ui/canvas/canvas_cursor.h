#pragma once
// The canvas window's cursor for a cursor id of the tool controller: a cursor image of ":/images_cursor/" or
// a standard Qt shape.

#include <QCursor>
#include <QString>

// The image name of an id ("cursor_brush"), empty for the ids shown with a Qt shape.
QString CanvasCursorImageName(int id);
// The resource path of an image name: with "inv_" before the name for the left-handed images of the pen
// cursors when rightHanded is off, with "_x2" before ".png" at a display scale of 2 or more.
QString CanvasCursorImagePath(const QString& name, bool rightHanded, bool doubleSize);
// The cursor of an id. handleDirection is the handle the transform hit reports (id 55): 1 or 5 vertical, 3 or
// 7 horizontal, 2 or 6 rising, 0 or 4 falling. An image that cannot be read gives the arrow.
QCursor CanvasCursorForId(int id, int handleDirection = 0, bool rightHanded = true, bool doubleSize = false);
// The cursor of an image name of the set (also those no id selects, "cursor_material_move"); the arrow for a
// name outside it.
QCursor CanvasCursorForImage(const QString& name, bool rightHanded = true, bool doubleSize = false);
