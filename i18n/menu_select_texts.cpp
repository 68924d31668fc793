#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_select_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Select(&S)"},
    {1, "Add(&A)"},
    {2, "Deselect(&D)"},
    {3, "Inverse(&I)"},
    {4, "Expand(&E)..."},
    {5, "Contract(&C)..."},
    {6, "Create Selection from Layer (&Opacity)"},
    {7, "Create Selection from Layer (&Brightness)"},
    {8, "Transform(&T)"},
    {9, "Draw Selection Border(&B)..."},
    {10, "Mesh Transform(&M)"},
    {11, "Highlight Outside(&H)"},
    {12, "Select Foreground Color Range"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_select_table

QString trMenuSelect(int id) { return LookupText(menu_select_table::kTable, id); }
