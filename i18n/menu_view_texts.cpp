/*
 * Finds the View menu's labels by id; the table has one section, English, so no other language has
 * wording of its own here.
 */
#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_view_table {

// 15 to 20, 25 and 26 have no row and so yield an empty text. Past 14, id and position part: 27
// stands at index 19.
constexpr TTextEntry kEnglish[] = {
    {0, "View(&V)"},
    {1, "Zoom In(&I)"},
    {2, "Zoom Out(&O)"},
    {3, "Fit to Window Size(&F)"},
    {4, "Rotate Left(&L)"},
    {5, "Release Rotate/Flip(&S)"},
    {6, "Rotate Right(&R)"},
    {7, "Flip Horizontally(&H)"},
    {8, "Grid(&G)"},
    {9, "Transparent Background(&T)"},
    {10, "Brush Size(&B)"},
    {11, "Pixel Grid(&P)"},
    {12, "Background Color(&D)..."},
    {13, "Show Comic Guide Lines(&M)"},
    {14, "Comic Guide Lines Settings(&S)..."},
    {21, "Display with Applying Color Profile"},
    {22, "CMYK Soft Proof"},
    {23, "Color Management Settings..."},
    {24, "Guides"},
    {27, "Grid Settings..."},
    {28, "100%"},
    {29, "200%"},
    {30, "Show only Active Layer(&A)"},
    {31, "Dark Checkered Pattern"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_view_table

QString trMenuView(int id) { return LookupText(menu_view_table::kTable, id); }
