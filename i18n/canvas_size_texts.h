#pragma once
// The canvas-size dialog's table (trCanvasSize: the nine anchors 0-8, the fields, the title) and the
// image-size dialogs' table (trImageSize). An id without a text gives an empty text.

#include <QString>

QString trCanvasSize(int id);
QString trImageSize(int id);
