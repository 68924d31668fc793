/*
 * Looks up the Tool menu's labels by id, through a table whose single section is English.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_tool_table {

// Ids run from 0 to 19 without a gap. Only the title has a mnemonic; the tools are plain names.
constexpr TTextEntry kEnglish[] = {
    {0, "Tool(&T)"},
    {1, "Brush"},
    {2, "Eraser"},
    {3, "Dot Brush"},
    {4, "Move"},
    {5, "Fill"},
    {6, "Bucket"},
    {7, "Gradient"},
    {8, "Select"},
    {9, "MagicWand"},
    {10, "Select Pen"},
    {11, "Select Eraser"},
    {12, "Eyedropper"},
    {13, "Hand"},
    {14, "Text"},
    {15, "Object"},
    {16, "Lasso"},
    {17, "Panel Divide"},
    {18, "Lasso Fill"},
    {19, "Liquify"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_tool_table

QString trMenuTool(int id) { return LookupText(menu_tool_table::kTable, id); }
