#pragma once
// Snap rulers: the active ruler of the application and the rulers stored with a document.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"

// One stored snap ruler.
class CSnapRuler;

struct TSnap {
    enum : int { kParallel = 0, kRadial = 1, kCircle = 2, kCurve = 3, kVanish = 4 };

    int type = kParallel;
    QString name;
    double rad = 0.0;             // angle of a parallel snap
    int x = 0;                    // centre of a radial or circle snap
    int y = 0;
    std::vector<TPointD> points;  // points of a curve snap
    bool ellipse = false;         // a curve snap is an ellipse
    TPointD vanishPoints[4];
    int vanishCount = 0;          // vanishing points in use, 0..4

    // The centre is multiplied and truncated; the points are multiplied.
    void Scale(double sx, double sy);
    void Offset(int dx, int dy);
    // The active ruler's kind and data (CSnapRuler::SaveToSnap); kinds that are never saved leave the
    // record as it is.
    void FromRuler(const CSnapRuler& ruler);
};

struct TGridSettings;

// The active snap ruler; every document keeps a pointer to it. The stroke tool reads the kind and its
// values and writes the per-stroke choices (axis, perpendicular, 3D choice); the ruler's editors set the
// rest.
class CSnapRuler {
public:
    enum : int {
        kOff = 0, kParallel = 1, kXY = 2, kVanish = 3, kRadial = 4, kCircle = 5, kCurve = 6, k3D = 7, kGrid = 8
    };

    int gridSnapShapes = 0;     // 1 while the fill, selection or gradient bar's "Snap to grid" is checked
    int pointSnapMode = 0;      // 0 whole pixels, 1 view grid, 2 steps of 1 cm, 3 steps of 0.1 cm
    int kind = kOff;
    int centreX = 10;           // radial and circle kinds
    int centreY = 10;
    bool locked = false;        // the ruler's settings may not be changed or saved
    int viewCentreX = 0;        // the canvas point at the view's centre when the Snap menu last opened
    int viewCentreY = 0;
    int axis = 0;               // XY and grid: 0 the stroke runs along x, 1 along y
    TPointD vanishPoints[4];
    int vanishCount = 0;        // 0..4
    double angle = 0.7853981633974483;  // parallel kind, radians
    int perpendicular = 0;      // parallel kind: 1 when the stroke runs across the angle
    int handleX = 0;            // the parallel ruler's handle, and the live pointer while not editing
    int handleY = 0;
    std::vector<TPointD> points;       // the curve's control points
    std::vector<TPointD> savedPoints;  // copy taken when an edit starts
    std::vector<TPointD> curvePath;    // the curve resampled through its points
    bool curveReady = false;    // the curve may be drawn along
    TPointD pointer;            // last pointer position over the curve
    bool ellipse = false;
    bool savedEllipse = false;
    uint64_t editTime = 0;      // GetElapsedMs of the last finished ellipse
    bool editing = false;       // being placed or adjusted (edit mode): the overlay draws it brighter
    bool ctrlEllipse = false;   // a curve in edit mode is being dragged out as an ellipse (Ctrl at press)
    double radiusX = 0.0;       // the radii of the last box dragged out for the ruler (canvas pixels)
    double radiusY = 0.0;
    // ---- What the curve's on-canvas editor keeps ----
    TRect curvePanel;           // the curve kind's panel
    bool moveAllDrag = false;   // the whole curve is being moved
    bool pointDrag = false;     // one control point is being moved
    int pointDragIndex = -1;
    bool nearCurve = false;     // the pointer is near the curve
    bool placingPoint = false;  // a curve point is being placed with the pen
    bool keepSize = false;      // rotating does not scale the curve
    bool fixedCentre = false;   // rotate about fixedCentrePoint instead of the points' centre
    TPointD fixedCentrePoint;
    TRect panelButtons[4];      // off, flip vertically, flip horizontally, rotate
    bool rotateDrag = false;
    double rotateAngle = 0.0;   // accumulated rotation of the drag, radians
    TRect scaleButtons[3];      // horizontally, vertically, both
    bool scaleDrags[3] = {false, false, false};
    int handleIndices[5] = {-1, -1, -1, -1, -1};  // the handles under the pointer
    // ---- What the overlays read and keep ----
    int vanishX = 0;            // the vanishing point last found by the overlay (whole pixels)
    int vanishY = 0;
    bool verticesFixed = false; // the curve's points show no markers
    bool transforming = false;  // the curve is being turned about its pivot
    bool pivotShown = false;    // with fixedCentre: the stored pivot is marked
    std::vector<TPointD> curveWindowPoints;  // the curve smoothed in window pixels, as last drawn
    TRect curveTitleBar;        // the curve editor's title bar, window pixels

    // The 3D choice of the stroke in progress: layer and object (-1 for none), and either a vanishing
    // point or an axis angle of that object (the other -1).
    int choiceLayer = -1;
    int choiceObject = -1;
    int choiceVanish = -1;
    int choiceAxisAngle = -1;

    CSnapRuler() = default;
    CSnapRuler(const CSnapRuler&) = delete;
    CSnapRuler& operator=(const CSnapRuler&) = delete;

    // Every coordinate of the ruler multiplied per axis (the centre truncated), or moved.
    void Scale(double sx, double sy);
    void Offset(int dx, int dy);

    // ---- A document's saved rulers ----
    // Clears the editing flag, then takes the saved ruler's kind and values (a curve's points into the
    // saved points too); a saved type outside 0..4 leaves the ruler as it was.
    void LoadFromSnap(const TSnap& snap);
    // The kind and values into snap; the off, XY, 3D and grid kinds leave it as it was.
    void SaveToSnap(TSnap& snap) const;

    // ---- The curve ----
    // The control points mirrored inside their own bounding box, then copied into the saved points; fewer
    // than 2 points are left alone.
    void FlipCurveHorizontal();
    void FlipCurveVertical();
    // The saved points and ellipse flag back (an edit cancelled).
    void RestoreCurve();
    // Edit mode left without keeping the edit: a curve gets its saved points back, the Ctrl ellipse ends.
    void CancelEdit();
    // Edit mode left keeping the points: the Ctrl ellipse ends, the points saved, the change time noted.
    void LeaveEdit();
    // 65 control points around the ellipse, point i at t = 2 pi i / 64 at (cx + rx sin t, cy + ry cos t),
    // copied into the saved points; the ellipse flag set.
    void MakeEllipse(double cx, double cy, double rx, double ry);
    // The edit ends: editing and the move drag cleared, points saved, the edit time noted, the ellipse
    // flag and its saved copy set.
    void FinishEllipse();
    // Each drag cleared, then the points saved.
    void EndMoveDrag();
    void EndRotateDrag();
    void EndScaleDrag();
    void ClearPointer() { pointDrag = false, pointDragIndex = -1, placingPoint = false; }
    void ClearHandleIndices();
    void ClearVanishingPoints() { vanishCount = 0; }
    // A vanishing-point ruler whose two lines (points 0-1 and 2-3) do not meet, or meet at no finite
    // point, is cleared: its points are placed again.
    void Reset();

    // ---- Predicates ----
    // A drag of the ruler is on: the canvas gives its pointer events to the ruler.
    bool IsEditing() const;
    bool IsBeingEdited() const { return IsEditing(); }
    // The kinds with a settings dialog: all but off, XY and grid.
    bool HasSettings() const { return kind != kOff && kind != kXY && kind != kGrid; }
    bool IsXY() const { return kind == kXY; }
    bool IsCurve() const { return kind == kCurve; }
    bool Is3D() const { return kind == k3D; }
    bool IsRound() const { return kind == kCircle || kind == kCurve; }
    // The kinds whose direction the stroke tool fixes once the stroke has started.
    bool IsStraight() const { return kind == kParallel || kind == kXY || kind == k3D || kind == kGrid; }
    void ResetChoice3D() { choiceLayer = choiceObject = choiceVanish = choiceAxisAngle = -1; }

    // The grid position the grid ruler snaps to: the start snapped to the view grid (unchanged without one).
    TPointD GridPosition(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi,
                         const TPointD& start) const;

    // The point rounded to whole pixels, then by the point-snap mode: 1 onto the view grid while it is
    // shown, 2 to steps of 1 cm, 3 to steps of 0.1 cm at the dpi.
    TPointD SnapPoint(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi, double x,
                      double y) const;
    // The point moved onto the ruler where the ruler alone decides it (the curve's nearest point); the
    // point itself while no ruler is set and for the kinds that follow the stroke's start.
    TPointD NearestPoint(const TPointD& p) const;
};

// The nearest multiple of step (pixels), then rounded to a whole pixel; an exact half goes down. Values
// below 0 use floor division; a step below 0.001 pixels, which has no multiple, rounds the value alone.
double SnapToStep(double value, double step);
// The point snapped to the view grid's steps by its unit (a centimetre grid shown at 100 screen pixels or
// more snaps to millimetres); unchanged without a grid.
TPointD SnapToGrid(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi, double x,
                   double y);

// The point-snap mode of the ruler (its first int field).
inline void SetFirstInt(CSnapRuler& ruler, int value) { ruler.pointSnapMode = value; }
