#include "i18n/menu_texts.h"

#include "i18n/text_table.h"

namespace menu_snap_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Snap(&N)"},
    {1, "Off(&O)"},
    {2, "Parallel(&P)"},
    {3, "Crisscross(&C)"},
    {4, "Vanishing Point(&V)"},
    {5, "Radial(&R)"},
    {6, "Circle(&E)"},
    {7, "Curve(&K)"},
    {8, "Save Snap(&S)..."},
    {9, "Draw Curve"},
    {10, "Draw Curve (Fade In/Out)"},
    {12, "3D Perspective"},
    {13, "Add 3D Perspective"},
    {14, "Snap Settings"},
    {15, "Grid(&G)"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace menu_snap_table

QString trMenuSnap(int id) { return LookupText(menu_snap_table::kTable, id); }
