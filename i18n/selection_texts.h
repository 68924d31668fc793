#pragma once
// The selection-border dialog's table (trSelectionBorder). An id without a text gives an empty text.

#include <QString>

QString trSelectionBorder(int id);
