#include "i18n/color_balance_texts.h"

#include "i18n/text_table.h"

namespace color_balance_table {

constexpr TTextEntry kEnglish[] = {
    {200, "Color Balance"}, {201, "Red"},     {202, "Green"},  {203, "Blue"},
    {204, "Cyan"},          {205, "Mazenda"}, {206, "Yellow"}, {207, "Reset"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace color_balance_table

QString trColorBalance(int id) { return LookupText(color_balance_table::kTable, id); }
