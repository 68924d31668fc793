#pragma once
// The texts of the text dialog and its font chooser (trTextEdit).

#include <QString>

QString trTextEdit(int id);
