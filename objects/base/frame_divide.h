#pragma once
// Geometry of cutting a comic panel outline along a drawn line, with a gutter between the pieces.

#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"

// A gap G in pixels: half = (G + 1) / 2 on either side of a slanted cut; a straight cut of a rectangle leaves
// half on one side and half - parity on the other, so the pieces lie exactly G apart.
struct TDivideGap {
    int half = 0;
    int parity = 0;
};
TDivideGap DivideGapFromPixels(int pixels);
// A gap value in pixels (inPixels) or millimetres at the resolution, as pixels.
int DivideGapToPixels(int value, bool inPixels, int dpi);
// |x0 - x1| < |y0 - y1|: the line takes the X gap.
bool IsSteepDivideLine(int x0, int y0, int x1, int y1);

// The drawn line from (x0, y0) to (x1, y1).
struct TDivideLine {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool IsSteep() const;
};

// One cut: either two rectangles (straight cut of a rectangle) or two polygons.
struct TDivideCut {
    bool straight = false;
    TRect first;   // the cut panel's new rectangle
    TRect second;  // the new panel's
    std::vector<TPointD> pieceA;  // the part holding point 0: the cut panel
    std::vector<TPointD> pieceB;  // the new panel
};

// The outline of a rectangle panel: (x, y), (x + w, y), (x + w, y + h), (x, y + h).
std::vector<TPointD> DivideRectOutline(const TRect& r);

// Frame items of raster layers: each crossing keeps the points half pixels (measured across the line) before
// and after it along its edge. False, out unchanged, unless the line crosses exactly two edges with room for
// both points. rect: the rectangle of a rectangle panel (outline is then its DivideRectOutline), else null.
bool CutFrameItemOutline(const std::vector<TPointD>& outline, const TRect* rect, const TDivideLine& line,
                         const TDivideGap& gap, TDivideCut& out);

// Frame materials of vector layers: the pieces end at two copies of the line moved half pixels to either side.
// False unless the line crosses exactly two edges and each copy crosses both of them.
bool CutFrameMaterialOutline(const std::vector<TPointD>& outline, const TRect* rect, const TDivideLine& line,
                             const TDivideGap& gap, TDivideCut& out);

// A grid of rows x columns cells inside r with gaps gx, gy: cell size truncated; false when a side is below 1.
bool DivideGridCells(const TRect& r, int rows, int columns, int gx, int gy, int& cw, int& ch);
