/*
 * Gives the captions and choices of the preferences by id. trPreferences hands the id to
 * LookupText with kTable, whose single section is English, so the wording does not change with the
 * interface language.
 */
#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace preferences_table {

// The ids come in blocks with gaps between them: 11 is followed by 16, and 63 by 70. A heading and
// its choices are neighbours, as with 70, which asks for the pen pressure API, and its answers 71
// to 73. Id 3 is a unit to stand beside a number, not a caption.
constexpr TTextEntry kEnglish[] = {
    {0, "Wheel Direction"},
    {1, "Invert (upward to zoom in, downward to zoom out)"},
    {2, "Rotation Degree"},
    {3, "deg"},
    {4, "Environment Setting"},
    {5, "Jpeg Quality"},
    {6, "Zoom by Dragging"},
    {7, "Zoom by Preset %"},
    {8, "Smooth Zoom"},
    {9, "Drag Up & Down"},
    {10, "Drag Left & Right"},
    {11, "Disabled"},
    {16, "Brush Coordinate"},
    {17, "Use Tablet Coordinate (recommended)"},
    {18, "Use Mouse Coordinate"},
    {19, "Turn on the setting at start-up"},
    {20, "Right Button"},
    {21, "Eraser"},
    {22, "Eyedropper"},
    {26, "Always display Rotation Angle Bar"},
    {41, "File Path Indication"},
    {42, "Display Full Path"},
    {43, "Pen Tablet"},
    {44, "Check if there is a problem with HUION Tablet"},
    {45, "Wintab Settings"},
    {46, "Start brushing when pen pressure is detected"},
    {50, "Auto Save"},
    {51, "Enable Auto Save Function"},
    {52, "Canvas Button"},
    {53, "Show Tamrel Button"},
    {54, "Show pixiv Button"},
    {60, "Brush Environment Settings"},
    {61, "Pressure Sensitivity"},
    {62, "Hard"},
    {63, "Soft"},
    {70, "Select Pen Pressure API"},
    {71, "Touch PC + Pen Tablet (Wintab)"},
    {72, "PC + Pen Tablet (Wintab)"},
    {73, "Tablet PC"},
    {80, "Windows Pointer API"},
    {81, "Enable canvas rotation operation"},
    {82, "Enable finger canvas editing"},
    {83, "At the end of rotation, snap if close to 0 degrees"},
    {90, "Undo/Redo"},
    {91, "Apply layer display operations"},
    {100, "Layer Folder"},
    {101, "Added as Through Blend (cannot be clipped)"},
    {102, "Added as a Normal Blend"},
    {110, "Layer List Font"},
    {120, "Reference Window"},
    {121, "Synchronize with Reversed Display of Canvas"},
    {130, "Dominant Hand"},
    {131, "Right-Handed (right-handed cursor)"},
    {132, "Left-Handed (left-handed cursor)"},
};

// A translation needs an array of its own and a line here. It may be partial, since an id without
// a row in the active language shows the English text.
constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace preferences_table

QString trPreferences(int id) { return LookupText(preferences_table::kTable, id); }
