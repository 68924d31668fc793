#pragma once
// The selection-border dialog's table (trSelectionBorder) and the panel-division dialog's texts
// (trPanelDivide, English only for now). An id without a text gives an empty text.

#include <QString>

QString trSelectionBorder(int id);
QString trPanelDivide(int id);
