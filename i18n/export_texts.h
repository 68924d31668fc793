#pragma once
// The tables of the export and rasterize options: the save settings (trSaveSettings: the PNG kinds and the
// JPEG quality texts), the rasterize options (trRasterize) and the print dialog (trPrint). English only for
// now; an id without a text gives an empty text.

#include <QString>

QString trSaveSettings(int id);
QString trRasterize(int id);
QString trPrint(int id);
