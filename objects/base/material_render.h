#pragma once
// What a material render takes: where the material lands in the target and what it leaves out, and the
// outline it is drawn from.

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/raster/quad.h"
#include "core/tile/pixel_writer.h"
#include "core/tile/tiled_image.h"

// A canvas point (x, y) maps to ((x + dx) x sx + ox, (y + dy) x sy + oy).
struct TMaterialTransform {
    double ox = 0.0;
    double oy = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    double dx = 0.0;
    double dy = 0.0;

    TPointD Map(double x, double y) const { return TPointD((x + dx) * sx + ox, (y + dy) * sy + oy); }
};

struct TMaterialRenderParams {
    TMaterialTransform transform;
    int aaMode = 0;              // 0 the material's own aa, 1 always anti-aliased, 2 never
    bool hideGuides = false;     // page rectangles and crosses of kind 11, every 3D stage
    bool hideText = false;       // text bitmaps (kind 8)
    bool frameGuides = false;    // frames draw their editing guides
    int selectedVertex = -1;     // the frame vertex whose cross-hair the guides show
    // The view options' frame gaps: pixels when frameGapInPixels is 1, else millimetres.
    int frameGapX = 2;
    int frameGapY = 6;
    int frameGapInPixels = 0;
};

// handles: canvas points moved by (dx, dy) only; fill and polygons: target coordinates.
struct TMaterialOutline {
    TPolygon handles;
    TPolygon fill;
    TPolygonList polygons;

    void Clear()
    {
        handles.clear();
        fill.clear();
        polygons.clear();
    }
};

// The textured quads of scaled bitmaps: a 32-bit level sampled as it is, an 8-bit level or a 1-bit bitmap as
// coverage in params.colour. The renderers live above the material model; the compositor installs them at
// start-up (InstallCompositor). Without them a scaled bitmap draws nothing.
struct TMaterialQuadRenderers {
    bool (*from32)(const koru::TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                   const koru::CImageTile8* clip, const TQuad& quad) = nullptr;
    bool (*from8)(const koru::TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile8& src,
                  const koru::CImageTile8* clip, const TQuad& quad) = nullptr;
    bool (*from1)(const koru::TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile1& src,
                  const koru::CImageTile8* clip, const TQuad& quad) = nullptr;
    // from32 for a caller in job slot jobSlot (-1: on no parallel task, where a large quad's rows may be
    // split over the parallel runner); null: from32.
    bool (*from32InSlot)(const koru::TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                         const koru::CImageTile8* clip, const TQuad& quad, int jobSlot) = nullptr;
};
// The record must outlive every render (a static of the installer); null removes them.
void SetMaterialQuadRenderers(const TMaterialQuadRenderers* renderers);
const TMaterialQuadRenderers* GetMaterialQuadRenderers();
