#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace new_image_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Width"},
    {1, "Height"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace new_image_table

QString trNewImage(int id) { return LookupText(new_image_table::kTable, id); }
