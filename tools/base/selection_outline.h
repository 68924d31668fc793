#pragma once
// The marching-ants outline of a selection: every unit edge between a selected and an unselected pixel of
// one pyramid level, traced once per level and mask change and drawn as 4-pixel dashes.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "render/base/mipmap.h"

// vertical 1: the edge on the left side of pixel (x, y), from (x, y) to (x, y + 1); 0: the edge on its top
// side, from (x, y) to (x + 1, y).
struct TOutlineEdge {
    int x = 0;
    int y = 0;
    uint8_t vertical = 0;
};

struct TSelectionOutline {
    std::vector<TOutlineEdge> edges;
    TRect clip{0, 0, 99999, 99999};  // destination rectangle in which edge starts are drawn
    int width = 0;                   // size of the level when traced
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    double angle = 0.0;  // radians
    double scale = 1.0;  // level pixels to destination pixels
    uint8_t mirrored = 0;

    // The unordered set of edges of the level image (a pixel is selected when not 0; outside reads as
    // unselected), each once. Visits only the tiles around the used rectangle.
    void Trace(const koru::CImageTile8& level);
    // Dashes of period 8 (4 pixels of colour1, 4 of colour2) shifted by phase; pixels outside the image
    // are ignored.
    void Draw(koru::CImage32& image, int phase, uint32_t colour1, uint32_t colour2, int originX,
              int originY) const;
};

// The level for a zoom: 0 above 0.5, else the first i in 1..9 with zoom > 0.5^(i+1); -1 below that. The
// residual scale is zoom x 2^level.
int ChooseOutlineLevel(double zoom, double* residualScale);

struct TOutlineCache {
    static constexpr int kLevels = 10;

    CMipmap8* pyramid = nullptr;  // level 0 is the mask
    TSelectionOutline outline[kLevels];
    uint8_t traced[kLevels] = {};
    double zoom = 1.0;
    int level = -1;

    // Chooses and stores the level for the zoom; true when it is valid and not traced yet.
    bool NeedsTrace(double zoom);
    // Stores the drawing parameters in the chosen level's outline, tracing it first when needed.
    void Prepare(int offsetX, int offsetY, double angle, double zoom, bool mirrored);
    void SetClipRect(int x, int y, int w, int h);
    // The chosen level's outline, when it is valid and traced.
    void Draw(koru::CImage32& image, int phase, uint32_t colour1, uint32_t colour2, int originX,
              int originY) const;
    // Every level marked not traced; the edges stay until the next trace.
    void Reset();
    // Every edge array emptied; level -1.
    void ClearOutlines();
};

// Whether the mask reached through the cache's pyramid has an allocated tile or a non-zero uniform value;
// false without a pyramid.
bool IsTiledMaskNonEmpty(const TOutlineCache& cache);
