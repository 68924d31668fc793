#pragma once
// The freehand stroke tool of a canvas. This part holds the snapping of stroke points to the straight-line
// rulers: the projection of each new point and, once the direction is chosen, of every accepted point.
// Points are in layer coordinates; the projections work in canvas coordinates through the coordinate
// offset (the layer's, or the edited mask's; none in selection-pen mode).

#include "brush/base/stroke_list.h"
#include "core/image/point.h"

class CSnapRuler;
struct TGridSettings;

class CStrokeTool {
public:
    // ---- What the snapping reads ----
    void SetRuler(CSnapRuler* ruler) { m_ruler = ruler; }
    CSnapRuler* GetRuler() const { return m_ruler; }
    // The press position of the stroke, canvas coordinates.
    void SetStartPosition(const TPointD& start) { m_start = start; }
    void SetCoordinateOffset(double dx, double dy) { m_offset = TPointD(dx, dy); }
    void SetGridContext(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi);

    // ---- Per stroke ----
    bool rulerLocked = false;
    TPointD strokeDirection;

    // The new point projected onto the active ruler: radial and vanishing-point rulers always, parallel,
    // XY and grid rulers once locked; other kinds leave it.
    TPointD SnapPoint(const TPointD& p) const;
    TPointD ProjectParallel(double x, double y) const;
    TPointD ProjectGrid(double x, double y) const;
    // Normalises (dx, dy); turns angle by pi when it points the same way.
    static void FlipTowards(double dx, double dy, double& angle);
    // Every accepted point of the list moved onto the locked line, in place.
    void ReprojectXY(CStrokeList& list) const;
    void ReprojectGrid(CStrokeList& list) const;
    void ReprojectParallel(CStrokeList& list) const;
    // The direction part of the lock: strokeDirection from the first to the last accepted point, the
    // axis (XY, grid) or the perpendicular flag (parallel) chosen from it, every accepted point projected
    // and rulerLocked set. False for an empty list or a ruler without a direction choice.
    bool ChooseRulerDirection(CStrokeList& list);

private:
    TPointD ToCanvas(const TPointD& p) const { return TPointD(p.x + m_offset.x, p.y + m_offset.y); }
    TPointD ToLayer(const TPointD& p) const { return TPointD(p.x - m_offset.x, p.y - m_offset.y); }
    TPointD ProjectOntoRay(const TPointD& canvasPoint, const TPointD& centre) const;
    double ParallelAngle() const;

    CSnapRuler* m_ruler = nullptr;  // not owned
    TPointD m_start;
    TPointD m_offset;
    const TGridSettings* m_grid = nullptr;
    double m_zoom = 1.0;
    int m_canvasWidth = 1;
    int m_canvasHeight = 1;
    int m_dpi = 350;
};
