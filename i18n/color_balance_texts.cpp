/*
 * Supplies the colour-balance dialog's texts by id, from per-language arrays joined into sections
 * and one compile-time table that trColorBalance searches through LookupText. Ids start at 200, so
 * the dialog's own 1 arrives as 201, "Red".
 */
#include "i18n/color_balance_texts.h"

#include "i18n/text_table.h"

namespace color_balance_table {

// The dialog's forwarder adds 200 to its own ids; the European languages show English.
constexpr TTextEntry kEnglish[] = {
    {200, "Color Balance"}, {201, "Red"},     {202, "Green"},  {203, "Blue"},
    {204, "Cyan"},          {205, "Mazenda"}, {206, "Yellow"}, {207, "Reset"},
};

constexpr TTextEntry kJapanese[] = {
    {200, "カラーバランス"}, {201, "レッド"},   {202, "グリーン"}, {203, "ブルー"},
    {204, "シアン"},         {205, "マゼンダ"}, {206, "イエロー"}, {207, "リセット"},
};

constexpr TTextEntry kChineseSimplified[] = {
    {200, "色彩平衡"}, {201, "红"},   {202, "绿"}, {203, "蓝"},
    {204, "青"},       {205, "洋红"}, {206, "黄"}, {207, "重置"},
};

constexpr TTextEntry kChineseTraditional[] = {
    {200, "色彩平衡"}, {201, "紅"},   {202, "綠"}, {203, "藍"},
    {204, "青"},       {205, "洋紅"}, {206, "黃"}, {207, "重置"},
};

// 203 repeats 202's word, as the program has it.
constexpr TTextEntry kKorean[] = {
    {200, "색상 균형"}, {201, "레드"},   {202, "그린"}, {203, "그린"},
    {204, "시안"},      {205, "마젠타"}, {206, "옐로"}, {207, "리셋"},
};

// Lists only the five languages that have an array; a further language needs both an array and a
// line here.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
    TextSection(LanguageManager::kJapanese, kJapanese),
    TextSection(LanguageManager::kChineseSimplified, kChineseSimplified),
    TextSection(LanguageManager::kChineseTraditional, kChineseTraditional),
    TextSection(LanguageManager::kKorean, kKorean),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace color_balance_table

// Expects the id with 200 already added: nothing is added here, and a bare 0 to 7 matches no row.
QString trColorBalance(int id) { return LookupText(color_balance_table::kTable, id); }
