#include "i18n/transform_texts.h"

#include "i18n/text_table.h"

namespace transform_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)"},
    {1, "Ok"},
    {2, "Cancel"},
    {3, "Filtering"},
    {4, "Perspective"},
    {5, "Nearest neighbor (Jaggies)"},
    {6, "Bilinear (Smooth)"},
    {7, "Bicubic (Sharp)"},
    {10, "Column"},
    {11, "Row"},
    {12, "Vertical Link"},
    {13, "Horizontal Link"},
    {14, "Flip"},
    {15, "Fix Center"},
    {16, "Fix Diagonal"},
    {17, "Bilateral Symmetry"},
    {18, "Upper and lower symmetry"},
    {19, "Lock Translation and Rotation"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

// English first, replaced by the language's text; a null text for an id the table lacks.
constexpr TTextOptions kOptions{TTextRoute::kEnglishFirstNull};

}  // namespace transform_table

namespace rotate_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Designate Rotate Degree"},
    {1, "Angle"},
    {2, "Degree"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace rotate_table

QString trTransform(int id) { return LookupText(transform_table::kTable, id, transform_table::kOptions); }
QString trRotate(int id) { return LookupText(rotate_table::kTable, id); }
