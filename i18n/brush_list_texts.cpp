#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace brush_list_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Add Brush"},
    {1, "Duplicate Brush"},
    {2, "Delete Brush"},
    {3, "Delete this brush?"},
    {4, "Add Bitmap Brush (File)"},
    {5, "Add Script Brush (File)"},
    {6, "Adding a file will be canceled due to high-load script file."},
    {7, "Add Brush Group"},
    {8, "From Canvas"},
    {9, "From File"},
    {10, "Add Bitmap Brush (Canvas)"},
    {11, "Add Bitmap Brush (Layer, Multiple Materials)"},
    {20, "Add Preset Brush"},
    {21, "Show Brush Store (Get a brush)"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace brush_list_table

namespace brush_group_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Brush Group"},
    {1, "Name"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace brush_group_table

QString trBrushList(int id) { return LookupText(brush_list_table::kTable, id); }
QString trBrushGroup(int id) { return LookupText(brush_group_table::kTable, id); }
