#pragma once
// The rubber-band outlines of the shape, line and lasso tools: computed in window coordinates, once per
// symmetry copy, and appended to the global overlay list for the next canvas paint. Each routine marks the
// whole screen image dirty first (the rectangle and ellipse after their layer test), so the next paint
// restores the canvas under the previous outline.

#include <functional>
#include <vector>

#include "canvas/base/tool_state.h"
#include "core/image/point.h"

class CSymmetry;

// What the overlays read of the view, the object tool, the clicked points and the shape options.
struct TOverlayInput {
    std::function<TPointD(const TPointD&)> canvasToWindow;  // identity when empty
    std::function<TPointD(const TPointD&)> windowToCanvas;  // identity when empty
    std::function<void()> markDirtyAll;                     // the view's AddDirtyAll; may be empty

    // The symmetry of the tool (ChooseOverlaySymmetry); null draws one copy unmapped. The shift-line
    // preview reads brushSymmetry instead.
    const CSymmetry* symmetry = nullptr;
    const CSymmetry* brushSymmetry = nullptr;
    int canvasWidth = 0;
    int canvasHeight = 0;

    // Object-tool positions, canvas pixels.
    TPointD pointerCanvas, pointerSnapped, pressCanvas, pressSnapped, lineAnchor;
    bool movingSelection = false;
    // The clicked points of a polygon or lasso under construction, canvas pixels.
    std::vector<TPointD> clickedPoints;

    TToolState tool;
    int shapeMode = 0;            // the brush shape mode
    bool layerUsable = true;      // the controller's current-layer test for shapes
    bool snapRulerSetup = false;  // the snap ruler is being set up: no shift-line preview
    bool documentShift = false;   // the document's Shift flag
    bool shiftHeld = false;
    bool shapeConstrain = false;  // the brush shape's own constrain flag
    bool fillConstrain = false, fillFromCentre = false, fillRoundCorner = false;
    double fillRoundness = 1.0;
    bool selectConstrain = false, selectFromCentre = false, selectRoundCorner = false;
    double selectRoundness = 1.0;
};

// The brush symmetry for the draw kind, and for the move and path tools on a pen layer; the shape
// symmetry for the shape fills; null (off) otherwise.
const CSymmetry* ChooseOverlaySymmetry(const TToolState& tool, bool penLayer, const CSymmetry& brushSymmetry,
                                       const CSymmetry& shapeSymmetry);

// (ex, ey) moved onto the nearest multiple of 45 degrees about (sx, sy) when within 5 degrees of it, its
// distance from the start kept.
void SnapOverlayAngleTo45(double sx, double sy, double& ex, double& ey);

void DrawShiftLineOverlay(const TOverlayInput& in);
void DrawLineOverlay(const TOverlayInput& in);
void DrawRectOverlay(const TOverlayInput& in);
void DrawEllipseOverlay(const TOverlayInput& in);
void DrawPolygonOverlay(const TOverlayInput& in, bool closing);
void DrawLassoOverlay(const TOverlayInput& in);
void DrawRubberBandOverlay(const TOverlayInput& in);
