#pragma once
// The canvas grids drawn into a view's work image (the zoomed canvas before rotation): pixel, centimetre
// with tenths, millimetre and division grids, in blue for the view grid or red for the grid snap ruler.

#include <cstdint>

#include "canvas/base/grid_settings.h"
#include "core/image/image.h"
#include "core/image/rect.h"

// Where the canvas lies in the work image and what it is.
struct TGridView {
    double scale = 1.0;    // work-image pixels per canvas pixel
    double originX = 0.0;  // the canvas origin in the work image
    double originY = 0.0;
    double zoom = 1.0;     // the view zoom, for the automatic pixel grid
    int width = 0;         // the document
    int height = 0;
    int dpi = 0;
};

constexpr uint32_t kGridBlue = 0xFF0000FFu;
constexpr uint32_t kGridRed = 0xFFFF0000u;

// The automatic one-pixel grid is due: switched on and the zoom at its threshold or beyond.
bool IsAutoPixelGrid(const TGridSettings& grid, const TGridView& view);

// The view grid in blue as the settings ask. Nothing when snapGridDrawn (a drawing tool with the grid
// snap ruler, whose overlay draws the grid itself), or when the grid is hidden and no automatic grid is due.
void DrawGrid(koru::CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
              bool snapGridDrawn);

// The single grids; blue true draws in blue, false in red. Lines lie at whole steps from the canvas origin,
// none at 0 and none closing a last partial cell; a step that is not above 0 draws nothing.
void DrawPixelGrid(koru::CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
                   bool blue);
void DrawCmGrid(koru::CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
                bool blue);
void DrawMmGrid(koru::CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
                bool blue);
void DrawDivisionGrid(koru::CImage32& image, const TRect& clip, const TGridSettings& grid, const TGridView& view,
                      bool blue);
