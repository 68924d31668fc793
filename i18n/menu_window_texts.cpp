#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_window_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Window(&W)"},
    {1, "Initialize(&I)..."},
    {2, "Show/Hide(&S)"},
    {3, "Color"},
    {4, "Brush Preview"},
    {5, "Brush Control"},
    {6, "Brush"},
    {7, "Navigator"},
    {8, "Layer"},
    {9, "Palette"},
    {10, "Status Bar"},
    {11, "Reference"},
    {13, "Brush Size"},
    {14, "New View of Canvas"},
    {15, "Styles"},
    {16, "Light UI"},
    {17, "Dark UI"},
    {18, "Color History"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_window_table

QString trMenuWindow(int id) { return LookupText(menu_window_table::kTable, id); }
