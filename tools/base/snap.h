#pragma once
// Snap rulers: the active ruler of the application and the rulers stored with a document.

#include <QString>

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

// The active snap ruler; every document keeps a pointer to it.
class CSnapRuler {
public:
    CSnapRuler() = default;
    CSnapRuler(const CSnapRuler&) = delete;
    CSnapRuler& operator=(const CSnapRuler&) = delete;

    // Every coordinate of the ruler multiplied per axis, or moved.
    void Scale(double sx, double sy) { (void)sx, (void)sy; }
    void Offset(int dx, int dy) { (void)dx, (void)dy; }
};
