/*
 * Gives the print dialog's title, sizing choices and scale label in ten languages, and a warning
 * for when there is no printer. trPrint passes the id to LookupText, which searches the sections
 * gathered in kTable. The ids 0 to 3 have a row in each language.
 */
#include "i18n/print_texts.h"

#include "i18n/text_table.h"

namespace print_table {

// 70 has its row in this array alone, and the fallback to English is what makes it work elsewhere:
// with Russian active, trPrint(70) finds nothing among the ids 0 to 3 there and gives "No printer
// is available."
constexpr TTextEntry kEnglish[] = {
    {0, "Print"},
    {1, "Print to Fit Paper"},
    {2, "Use Image Resolution"},
    {3, "Printing Scale"},
    // Our own warning when no printer can be found; English in every language.
    {70, "No printer is available."},
};

constexpr TTextEntry kJapanese[] = {{0, "印刷"}, {1, "用紙に合わせて印刷"}, {2, "画像の解像度を使用"}, {3, "倍率"}};
constexpr TTextEntry kChineseSimplified[] = {
    {0, "打印"}, {1, "适合纸张打印"}, {2, "使用图像分辨率"}, {3, "倍率"}};
constexpr TTextEntry kChineseTraditional[] = {
    {0, "列印"}, {1, "配合紙張列印"}, {2, "使用圖像解析度"}, {3, "倍率"}};
constexpr TTextEntry kKorean[] = {{0, "인쇄"}, {1, "용지에 맞춰 인쇄"}, {2, "이미지 해상도 사용"}, {3, "인쇄 배율"}};
constexpr TTextEntry kPortuguese[] = {
    {0, "Imprimir"}, {1, "Ajustar ao Papel"}, {2, "Usar Resolução da Imagem"}, {3, "Escala de Impressão"}};
constexpr TTextEntry kSpanish[] = {
    {0, "Imprimir"}, {1, "Imprimir sin Margen"}, {2, "Usar resolución de imagen"}, {3, "Escala (aumento/reducción)"}};
// German keeps the English words.
constexpr TTextEntry kGerman[] = {
    {0, "Print"}, {1, "Print to Fit Paper"}, {2, "Use Image Resolution"}, {3, "Printing Scale"}};
constexpr TTextEntry kFrench[] = {{0, "Imprimer"},
                                  {1, "Ajuster à la page"},
                                  {2, "Utiliser la résolution de l\u2019image"},
                                  {3, "Échelle d\u2019impression"}};
constexpr TTextEntry kRussian[] = {
    {0, "Печать"}, {1, "Печать по размеру бумаги"}, {2, "Использовать разрешение изображения"}, {3, "Масштаб печати"}};

// German is listed although its words equal the English ones, so a German wording can go into its
// array without a change here. Pairing a language constant with the wrong array would compile just
// the same.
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

}  // namespace print_table

QString trPrint(int id) { return LookupText(print_table::kTable, id); }
