#pragma once
// The canvas-size dialog's table (trCanvasSize) and the image-size dialogs' table (trImageSize). English only
// for now; an id without a text gives an empty text.

#include <QString>

QString trCanvasSize(int id);
QString trImageSize(int id);
