#include "i18n/navigator_texts.h"

#include "i18n/text_table.h"

namespace navigator_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Zoom In"},
    {1, "Zoom Out"},
    {2, "Fit to Window Size"},
    {3, "Rotate Left"},
    {4, "Clear Rotation"},
    {5, "Rotate Right"},
    {6, "Flip Horizontally"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace navigator_table

QString trNavigator(int id) { return LookupText(navigator_table::kTable, id); }
