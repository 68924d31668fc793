#pragma once
// The texts of the text dialog and its font chooser (trTextEdit). An id without a text gives an empty text.

#include <QString>

QString trTextEdit(int id);
