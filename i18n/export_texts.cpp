#include "i18n/export_texts.h"

#include "i18n/text_table.h"

namespace save_settings_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Save Settings"},
    {1, "Transparent PNG"},
    {2, "24-bit PNG"},
    {3, "Quality"},
    {4, "JPEG format deteriorates."},
    {5, "If you want to save a file with high quality, we recommend saving as a PNG."},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace save_settings_table

namespace rasterize_table {

constexpr TTextEntry kEnglish[] = {
    {4, "Force black or white as a layer color"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace rasterize_table

QString trSaveSettings(int id) { return LookupText(save_settings_table::kTable, id); }
QString trRasterize(int id) { return LookupText(rasterize_table::kTable, id); }
