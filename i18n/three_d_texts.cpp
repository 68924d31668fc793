/*
 * Supplies the texts of the 3D perspective editor by id from one English section, through the
 * shared table lookup with its default route.
 */
#include "i18n/three_d_texts.h"

#include "i18n/text_table.h"

namespace three_d_table {

// The ids have gaps, for instance 8, 9 and 15. A new text may fill one if it is placed in
// ascending order; changing an existing id changes what the callers of that number get.
constexpr TTextEntry kEnglish[] = {
    {0, "Edit 3D Perspective"},
    {1, "Div Num of Long Side"},
    {2, "Div Num of Short Side"},
    {3, "Default Camera"},
    {4, "Update"},
    {5, "Close without applying updates?"},
    {6, "FOV"},
    {7, "deg"},
    {10, "Camera Mode"},
    {11, "Select Tool"},
    {12, "Move Tool"},
    {13, "Rotation Tool"},
    {14, "Show the Composite Canvas"},
    {16, "Ground an Object"},
    {20, "Add Box"},
    {21, "Add Plane"},
    {22, "Add Camera"},
    {23, "Delete"},
    {24, "Duplicate"},
    {30, "Click to select an active object"},
    {31, "Drag to rotate a camera, Right-drag to move a camera, Use the mouse wheel to zoom"},
    {32, "Drag to move an object, Right-drag to move up/down an object"},
    {33, "Use the slider control to rotate an object (Right-click to reset)"},
    {34, "Stage cannot be controlled"},
    {35, "Camera cannot be controlled"},
    {40, "3D Object Property"},
    {41, "Name"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};
constexpr TTextTable kTable = TextTable(kSections);

}  // namespace three_d_table

// No section exists for other languages, so each of them reaches the English entry.
QString tr3D(int id) { return LookupText(three_d_table::kTable, id); }
