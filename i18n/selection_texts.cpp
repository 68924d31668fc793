/*
 * Gives the texts of the selection-border dialog in ten languages: its title and the three places
 * where the line can lie, inside, outside or on the boundary. trSelectionBorder passes the id to
 * LookupText, which searches the sections of kTable.
 */
#include "i18n/selection_texts.h"

#include "i18n/text_table.h"

namespace selection_border_table {

// The ids 0 to 3 have a row in each of the ten languages, so none of them relies on the English
// text. A new id can start with a row here and shows in English until a language gets its own.
constexpr TTextEntry kEnglish[] = {
    {0, "Draw Selection Border"},
    {1, "Inside"},
    {2, "Outside"},
    {3, "On Boundary"},
};

constexpr TTextEntry kJapanese[] = {
    {0, "選択範囲の境界線を描画"}, {1, "内側"}, {2, "外側"}, {3, "境界線上"}};
constexpr TTextEntry kChineseSimplified[] = {
    {0, "描绘选区边界"}, {1, "内侧"}, {2, "外侧"}, {3, "边界上"}};
constexpr TTextEntry kChineseTraditional[] = {
    {0, "描繪選取範圍邊界"}, {1, "內側"}, {2, "外側"}, {3, "邊界上"}};
constexpr TTextEntry kKorean[] = {
    {0, "선택 영역 테두리 그리기"}, {1, "안쪽"}, {2, "바깥쪽"}, {3, "경계선 위"}};
constexpr TTextEntry kPortuguese[] = {
    {0, "Desenhar Borda da Seleção"}, {1, "Dentro"}, {2, "Fora"}, {3, "Sobre a Borda"}};
constexpr TTextEntry kSpanish[] = {
    {0, "Dibujar borde de la selección"}, {1, "Dentro"}, {2, "Fuera"}, {3, "Sobre el borde"}};
constexpr TTextEntry kGerman[] = {
    {0, "Auswahlrand zeichnen"}, {1, "Innen"}, {2, "Außen"}, {3, "Auf der Grenze"}};
constexpr TTextEntry kFrench[] = {
    {0, "Tracer le contour de la sélection"}, {1, "Intérieur"}, {2, "Extérieur"}, {3, "Sur la limite"}};
constexpr TTextEntry kRussian[] = {
    {0, "Обвести границу выделения"}, {1, "Внутри"}, {2, "Снаружи"}, {3, "По границе"}};

// A language takes part through its line here; without the line its array would be ignored and the
// dialog would show English. The constant and the array must name the same language, which the
// compiler does not check.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
    TextSection(LanguageManager::kJapanese, kJapanese),
    TextSection(LanguageManager::kChineseSimplified, kChineseSimplified),
    TextSection(LanguageManager::kChineseTraditional, kChineseTraditional),
    TextSection(LanguageManager::kKorean, kKorean),
    TextSection(LanguageManager::kPortuguese, kPortuguese),
    TextSection(LanguageManager::kSpanish, kSpanish),
    TextSection(LanguageManager::kGerman, kGerman),
    TextSection(LanguageManager::kFrench, kFrench),
    TextSection(LanguageManager::kRussian, kRussian),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace selection_border_table

QString trSelectionBorder(int id) { return LookupText(selection_border_table::kTable, id); }
