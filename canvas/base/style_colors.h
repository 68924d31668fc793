#pragma once
// The dark-style flag and the interface colours (ARGB) that follow it, with the two highlight fills of list
// rows and panel cells. Read from any thread; set by the main window when its style changes.

#include <cstdint>

namespace koru {
class CImage32;
}

void setDarkStyle(bool dark);
bool IsDarkStyle();

uint32_t PreviewBackColor();   // brush preview and brush-tip list background
uint32_t PreviewForeColor();   // their strokes
// The cells of the brush editor's tip strip.
inline uint32_t PanelCellBackground() { return PreviewBackColor(); }
inline uint32_t PanelCellForeground() { return PreviewForeColor(); }
uint32_t ListBackColor();      // a list widget of the panels
uint32_t ListMidColor();
uint32_t ListTextColor();
uint32_t SurroundColor();      // the canvas surround the window style stores in the view options
inline uint32_t canvasSurroundColor() { return SurroundColor(); }
uint32_t SwatchBackColor();    // brush-size list and palette cells
uint32_t SwatchFrameColor();
uint32_t PanelBackColor();     // layer-list rows and panel cells
uint32_t PanelLineColor();
uint32_t PanelTextColor();

// The highlight colour 0xFF80C4F7 blended over the rectangle at opacity 196 (strong) or 148.
void FillSelectionHighlight(koru::CImage32& image, int x, int y, int w, int h, bool strong);
// The hover tint: white at opacity 12 in the dark style, else the highlight colour at opacity 24.
void FillHoverHighlight(koru::CImage32& image, int x, int y, int w, int h);
