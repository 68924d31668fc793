#include "i18n/selection_texts.h"

#include "i18n/text_table.h"

namespace selection_border_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Draw Selection Border"},
    {1, "Inside"},
    {2, "Outside"},
    {3, "On Boundary"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace selection_border_table

namespace panel_divide_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Divide Comic Panel"},
    {1, "Number of vertical divisions"},
    {2, "Number of horizontal divisions"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace panel_divide_table

QString trSelectionBorder(int id) { return LookupText(selection_border_table::kTable, id); }
QString trPanelDivide(int id) { return LookupText(panel_divide_table::kTable, id); }
