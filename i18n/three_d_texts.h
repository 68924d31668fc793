#pragma once
// The texts of the 3D stage editor, its panels and its rename dialog (tr3D).

#include <QString>

QString tr3D(int id);
