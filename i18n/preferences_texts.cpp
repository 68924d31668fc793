#include "i18n/panel_texts.h"

#include "i18n/text_table.h"

namespace preferences_table {

constexpr TTextEntry kEnglish[] = {
    {0, "Environment Settings"},
    {1, "Invert (upward to zoom in, downward to zoom out)"},
    {2, "Rotation Degree"},
    {3, "Zoom by Dragging"},
    {4, "Zoom by Preset %"},
    {5, "Smooth Zoom"},
    {6, "Disabled"},
    {7, "Drag Up & Down"},
    {8, "Drag Left & Right"},
    {9, "Anti-aliasing"},
    {10, "Turn on the setting at start-up"},
    {11, "Navigator"},
    {12, "Always display Rotation Angle Bar"},
    {13, "File Path Indication"},
    {14, "Display Full Path"},
    {15, "Auto Save"},
    {16, "Enable Auto Save Function"},
    {17, "Canvas Button"},
    {18, "Show Tamrel Button"},
    {19, "Show pixiv Button"},
    {20, "Windows Pointer API"},
    {21, "Enable canvas rotation operation"},
    {22, "Enable finger canvas editing"},
    {23, "At the end of rotation, snap if close to 0 degrees"},
    {24, "Undo/Redo"},
    {25, "Apply layer display operations"},
    {26, "Layer Folder"},
    {27, "Added as Through Blend (cannot be clipped)"},
    {28, "Added as a Normal Blend"},
    {29, "Reference Window"},
    {30, "Synchronize with Reversed Display of Canvas"},
    {31, "Dominant Hand"},
    {32, "Right-Handed (right-handed cursor)"},
    {33, "Left-Handed (left-handed cursor)"},
    {34, "Layer List Font"},
    {35, "Mouse Wheel"},
    {50, "Brush Environment Settings"},
    {51, "Select Pen Pressure API"},
    {52, "Touch PC + Pen Tablet (Wintab)"},
    {53, "PC + Pen Tablet (Wintab)"},
    {54, "Tablet PC"},
    {55, "Wintab Settings"},
    {56, "Start brushing when pen pressure is detected"},
    {57, "Brush Coordinate"},
    {58, "Use Tablet Coordinate (recommended)"},
    {59, "Use Mouse Coordinate"},
    {60, "Right Button"},
    {61, "Eraser"},
    {62, "Eyedropper"},
    {63, "Pen Tablet"},
    {64, "Check if there is a problem with HUION Tablet"},
    {65, "Pressure Sensitivity"},
    {66, "Hard"},
    {67, "Soft"},
};

constexpr TTextSection kSections[] = {
    TextSection(LanguageManager::kEnglish, kEnglish),
};

constexpr TTextTable kTable = TextTable(kSections);

}  // namespace preferences_table

QString trPreferences(int id) { return LookupText(preferences_table::kTable, id); }
