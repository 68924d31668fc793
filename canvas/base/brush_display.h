#pragma once
// Switches of how brush strokes reach the screen, and where brush scripts are found.

#include <QString>

class CDirtyGrid;

// The brush dirty mode: strokes repaint region by region. The main window switches it on at start and
// toggles it from its help menu.
bool IsBrushDirtyMode();
void SetBrushDirtyMode(bool on);
// Whether a stroke's merge and repaint go cell by cell: never outside brush dirty mode; always for a
// stroke that is not one copy; else when the grid's bounds exceed 16,383 pixels and its cells cover less
// than 51 percent of them.
bool SplitMergeByParts(const CDirtyGrid& grid, bool oneCopy);

// The application's data folder; empty until the application sets it.
void SetDataFolder(const QString& folder);
QString GetDataFolder();
// The "brush_script" folder of the data folder with a trailing separator; empty before the data folder
// is known.
QString GetBrushScriptFolder();
