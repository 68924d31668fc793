#pragma once
// The flags of one view render: what Update, Render, DrawOverlays and ComposeScreen draw and record.

#include <cstdint>

struct TRenderRequest {
    bool quick = false;             // the view is moving: no work-image overlays, few window overlays
    bool noSmoothing = false;       // never bilinear (unless the options force smoothing)
    bool smoothingAllowed = true;   // false forbids bilinear
    bool toolOverlays = true;       // the curve-ruler overlay and the guides
    bool penStrokes = false;        // the pen strokes of the current pen layer
    int32_t highlightedStroke = -1; // a pen stroke drawn highlighted, -1 none
    bool overlays = true;           // false skips the window overlays
    bool recordDirty = true;        // the composed rectangle goes into the dirty-region list

    static TRenderRequest Default() { return TRenderRequest(); }
    // UpdateFlat: no tool overlays, nothing recorded.
    static TRenderRequest Flat()
    {
        TRenderRequest r;
        r.toolOverlays = false;
        r.recordDirty = false;
        return r;
    }
    // UpdateRotating: quick and unsmoothed while a rotation is dragged.
    static TRenderRequest Rotating()
    {
        TRenderRequest r;
        r.quick = true;
        r.noSmoothing = true;
        return r;
    }
    // While the view is dragged.
    static TRenderRequest Quick()
    {
        TRenderRequest r;
        r.quick = true;
        return r;
    }
};
