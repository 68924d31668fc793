/*
 * Supplies the labels of the text dialog by id from a single English section, so the text is the
 * same literal whatever interface language is set.
 */
#include "i18n/text_edit_texts.h"

#include "i18n/text_table.h"

namespace text_edit_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Edit Text"},
    {1, "Font Name"},
    {2, "Text Size"},
    {3, "Anti-aliasing"},
    {4, "Text Spacing"},
    {5, "Line Spacing"},
    {6, "Left Align Text"},
    {7, "Center Text"},
    {8, "Right Align Text"},
    {9, "Bold"},
    {10, "Italic"},
    {11, "Strikethrough"},
    {12, "Text Color"},
    {14, "Preview"},
    {16, "Edge Width"},
    {17, "Edge Color"},
    {19, "Exchange"},
    {20, "Clear"},
    {30, "Angle of Rotation"},
    {31, "deg."},
    {35, "Click to Select Font"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace text_edit_table

// With the default route an id in a gap, such as 13, gives an empty string that is not null.
QString trTextEdit(int id) { return LookupText(text_edit_table::kTable, id); }
