#pragma once
// The tables of the export and rasterize options: the save settings (trSaveSettings: the PNG kinds and the
// JPEG quality texts) and the rasterize options (trRasterize). An id without a text gives an empty text.

#include <QString>

QString trSaveSettings(int id);
QString trRasterize(int id);
