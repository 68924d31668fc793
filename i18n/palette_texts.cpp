/*
 * Gives the texts of the palette and colour history panels by id, in English. The ids form blocks
 * from 0, 100 and 200; "Add Color" stands under both 0 and 100, so either use can be reworded
 * alone.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace palette_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Add Color"},
    {1, "Delete Color"},
    {2, "Delete this color?"},
    {3, "All palettes in the group will be deleted. Are you sure?"},
    {100, "Add Color"},
    {101, "Edit Color"},
    {102, "Name"},
    {103, "Previous Color"},
    {104, "Current Color"},
    {200, "Do you want to clear all history?"},
    {201, "Delete active history"},
    {202, "Delete all history"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace palette_table

QString trPalette(int id) { return LookupText(palette_table::kTable, id); }
