#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace comic_panel_table {

constexpr TTextEntry kEnglish[] = {
    {1300, "Comic Panel Property"},
    {1301, "Line Width"},
    {1302, "Border Color"},
    {1303, "Black"},
    {1304, "Foreground Color"},
    {1305, "Position"},
    {1306, "Unspecified"},
    {1307, "Inner Frame"},
    {1308, "Outer Frame"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace comic_panel_table

QString trComicPanel(int id) { return LookupText(comic_panel_table::kTable, id); }
