#pragma once
// The switches of the debug menu (how brush strokes reach the screen, the debug view of the layer list) and
// the folders brushes read from. The switches are read by pool workers and the input thread.

#include <QString>

class CDirtyGrid;

// The per-region repaint switch (brush dirty mode): strokes repaint region by region. The application core
// switches it on when the main window is built; the help menu toggles it.
bool IsBrushDirtyMode();
void SetPerRegionRepaint(bool on);
inline void SetBrushDirtyMode(bool on) { SetPerRegionRepaint(on); }
// Whether a stroke's merge and repaint go region by region: never while the switch is off; without check
// always; with check only when the grid's dirty bounds cover at least 16,384 pixels and its dirty cells fill
// at most 50 percent of them.
bool ShouldRepaintByRegion(const CDirtyGrid& grid, bool check);
inline bool SplitMergeByParts(const CDirtyGrid& grid, bool oneCopy) { return ShouldRepaintByRegion(grid, oneCopy); }

// The debug-layer switch: the layer list shows its debug details.
bool IsDebugLayer();
void SetDebugLayer(bool on);

// The application's data folder; empty until the application sets it.
void SetDataFolder(const QString& folder);
QString GetDataFolder();
// The brush folders, each with a trailing "/": "brush_bitmap/" (tip pictures), "brush_script/" and
// "brush_texture/" of the data folder unless set on their own; empty before either is known. A folder set
// with "\" separators is stored with "/".
QString GetBrushBitmapFolder();
QString GetBrushScriptFolder();
QString GetBrushTextureFolder();
void SetBrushBitmapFolder(const QString& folder);
void SetBrushScriptFolder(const QString& folder);
void SetBrushTextureFolder(const QString& folder);
