#pragma once
// The 3D perspective editor's texts (tr3D): the editor dialog, its tool bar and hint line (0-16, 30-35), the
// object list (20-24), the object properties (1-7) and the object property dialog (40, 41). An id without a
// text gives an empty text.

#include <QString>

QString tr3D(int id);
