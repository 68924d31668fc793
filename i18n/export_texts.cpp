/*
 * Gives the English texts of the save settings, the rasterize options and the print dialog. Each
 * set sits in its own namespace, which lets all three use the names kEnglish, kSections and
 * kTable, and one function per set passes its table to LookupText. The id ranges overlap, so the
 * function called decides the text: 1 is "Transparent PNG" in trSaveSettings, "Output" in
 * trRasterize and "Print to Fit Paper" in trPrint.
 */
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

// A translation takes a further array of rows and a line here that pairs it with its language id.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace save_settings_table

namespace rasterize_table {

// The ids have gaps, 6 to 8 and 12 to 19, so a loop over them must expect empty texts.
constexpr TTextEntry kEnglish[] = {
    {0, "Rasterize Option"},
    {1, "Output"},
    {2, "Color (32bpp)"},
    {3, "Grayscale (8bpp)"},
    {4, "Force black or white as a layer color"},
    {5, "Rasterize Area"},
    {9, "Exclude Text Layers"},
    {10, "Monochrome (1bpp)"},
    {11, "Do not apply Halftoning"},
    {20, "Canvas"},
    {21, "Extended to Tombo"},
    {22, "Outer Frame"},
    {23, "Inner Frame"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace rasterize_table

namespace print_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Print"},
    {1, "Print to Fit Paper"},
    {2, "Use Image Resolution"},
    {3, "Printing Scale"},
    {70, "No printer is available."},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace print_table

QString trSaveSettings(int id) { return LookupText(save_settings_table::kTable, id); }
QString trRasterize(int id) { return LookupText(rasterize_table::kTable, id); }
QString trPrint(int id) { return LookupText(print_table::kTable, id); }
