/*
 * Serves the labels of the comic panel division dialog and of the panel properties in five
 * languages. Each language has its own array of id and text rows, kSections ties every array to a
 * LanguageManager language id, and kTable wraps the sections for LookupText, which trComicPanel
 * calls. The five arrays hold the same twelve ids, so a new label needs a row in each of them.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

// Two groups of plain ids: 0 to 2 for the division dialog, 1300 to 1308 for the panel properties.
namespace comic_panel_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Divide Comic Panel"},
    {1, "Number of vertical divisions"},
    {2, "Number of horizontal divisions"},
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

constexpr TTextEntry kJapanese[] = {
    {0, "コマ分割"},
    {1, "縦の分割数"},
    {2, "横の分割数"},
    {1300, "コマのプロパティ"},
    {1301, "線の幅"},
    {1302, "枠線の色"},
    {1303, "黒"},
    {1304, "前景色"},
    {1305, "位置"},
    {1306, "未指定"},
    {1307, "内側の枠"},
    {1308, "外側の枠"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {0, "框格分割"},
    {1, "纵向分割数"},
    {2, "横向分割术"},
    {1300, "框格属性"},
    {1301, "线宽"},
    {1302, "边框颜色"},
    {1303, "黑"},
    {1304, "前景色"},
    {1305, "位置"},
    {1306, "未指定"},
    {1307, "内框"},
    {1308, "外框"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {0, "框格分割"},
    {1, "縱向分割數"},
    {2, "橫向分割術"},
    {1300, "框格屬性"},
    {1301, "線寬"},
    {1302, "邊框顏色"},
    {1303, "黑"},
    {1304, "前景色"},
    {1305, "位置"},
    {1306, "未指定"},
    {1307, "內框"},
    {1308, "外框"},
};

constexpr TTextEntry kKorean[] = {
    {0, "칸 나누기"},
    {1, "세로 분할 수"},
    {2, "가로 분할 수"},
    {1300, "칸 속성"},
    {1301, "선 너비"},
    {1302, "테두리 색"},
    {1303, "검정"},
    {1304, "전경색"},
    {1305, "위치"},
    {1306, "지정 안 함"},
    {1307, "안쪽 테두리"},
    {1308, "바깥쪽 테두리"},
};

// The first argument is the language id, the second the array of the same name in this namespace;
// a wrong pair would file one language's texts under another. A language without a line here, such
// as Spanish, has no panel texts of its own.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
    TextSection(LanguageManager::kJapanese, kJapanese),
    TextSection(LanguageManager::kChineseSimplified, kChineseSimplified),
    TextSection(LanguageManager::kChineseTraditional, kChineseTraditional),
    TextSection(LanguageManager::kKorean, kKorean),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace comic_panel_table

// The ids belong to this table alone: 1300 is "Comic Panel Property" here but "Sea Urchin Flash"
// in trFilter.
QString trComicPanel(int id) { return LookupText(comic_panel_table::kTable, id); }
