#include "i18n/canvas_size_texts.h"

#include "i18n/text_table.h"

namespace canvas_size_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Top Left"},     {1, "Top Center"},     {2, "Top Right"},     {3, "Left"},
    {4, "Center"},       {5, "Right"},          {6, "Bottom Left"},   {7, "Bottom Center"},
    {8, "Bottom Right"}, {10, "Width"},         {11, "Height"},       {13, "Canvas Size"},
    {16, "Delete Cropped Area"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace canvas_size_table

namespace image_size_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Width"},
    {1, "Height"},
    {4, "Constrain Proportions"},
    {5, "Image Size"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace image_size_table

QString trCanvasSize(int id) { return LookupText(canvas_size_table::kTable, id); }
QString trImageSize(int id) { return LookupText(image_size_table::kTable, id); }
