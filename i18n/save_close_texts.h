#pragma once
// The texts of the canvas window's save and close questions (trSaveClose). English only for now; an id
// without a text gives an empty text.

#include <QString>

QString trSaveClose(int id);
