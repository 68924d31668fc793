#pragma once
// Snap rulers: the active ruler of the application and the rulers stored with a document.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/image/point.h"

// One stored snap ruler.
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

    int pointSnapMode = 0;      // 0 whole pixels, 1 view grid, 2 steps of 1 cm, 3 steps of 0.1 cm
    int kind = kOff;
    int centreX = 10;           // radial and circle kinds
    int centreY = 10;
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
    bool editing = false;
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

    bool IsXY() const { return kind == kXY; }
    bool IsCurve() const { return kind == kCurve; }
    bool Is3D() const { return kind == k3D; }
    bool IsRound() const { return kind == kCircle || kind == kCurve; }
    // The kinds whose direction the stroke tool fixes once the stroke has started.
    bool IsStraight() const { return kind == kParallel || kind == kXY || kind == k3D || kind == kGrid; }
    void ResetChoice3D() { choiceLayer = choiceObject = choiceVanish = choiceAxisAngle = -1; }

    // The grid position the grid ruler snaps to. Until the view grid's settings exist it is the start
    // position itself.
    TPointD GridPosition(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi,
                         const TPointD& start) const;
};
