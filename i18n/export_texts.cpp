#include "i18n/export_texts.h"

#include "i18n/text_table.h"

namespace {

const TTextEntry kSaveSettingsTexts[] = {
    {0, "Save Settings"},
    {1, "Transparent PNG"},
    {2, "24-bit PNG"},
    {3, "Quality"},
    {4, "JPEG format deteriorates."},
    {5, "If you want to save a file with high quality, we recommend saving as a PNG."},
};

const TTextEntry kRasterizeTexts[] = {
    {4, "Force black or white as a layer color"},
};

}  // namespace

QString trSaveSettings(int id) { return LookupText(kSaveSettingsTexts, id); }
QString trRasterize(int id) { return LookupText(kRasterizeTexts, id); }
