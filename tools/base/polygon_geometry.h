#pragma once
// Free functions on point vectors and line segments in canvas coordinates: convexity, Catmull-Rom
// curves and their resampling, and the crossing of two lines.

#include "core/image/point.h"

// A line segment from (x1, y1) to (x2, y2).
struct TSegment {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;

    TSegment() = default;
    TSegment(const TPointD& a, const TPointD& b) { Set(a, b); }
    void Set(const TPointD& a, const TPointD& b)
    {
        x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    }
    void SetCoords(double ax, double ay, double bx, double by) { x1 = ax, y1 = ay, x2 = bx, y2 = by; }

    // The crossing of the infinite lines through this segment and other; false when they are parallel
    // (equal slopes). Horizontal and vertical lines are met exactly.
    bool IntersectLines(const TSegment& other, TPointD& out) const;
};

// The turn at every vertex of the closed polygon, (b - a) x (c - b): 0 for fewer than 3 points or when
// every turn is 0, -1 once turns of both signs occur, else 1.
int PolygonConvexity(const TPolygon& points);

// (2p1 - 2p2 + m1 + m2)t^3 + (3p2 - 3p1 - 2m1 - m2)t^2 + m1 t + p1 with m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2.
double CatmullRom1D(double p0, double p1, double p2, double p3, double t);
TPointD CatmullRomPoint(const TPointD& p0, const TPointD& p1, const TPointD& p2, const TPointD& p3, double t);
// Point i, or beyond either end a virtual neighbour continuing the turn of the last two edges at a
// quarter of the last edge's length; the nearer end point for 2 points or fewer, (0, 0) for none.
TPointD GetExtrapolatedPoint(const TPolygon& points, int i);

// A segment never gives more samples than this, whatever its length and the step.
constexpr int kCatmullRomMaxSamples = 1 << 20;

// The Catmull-Rom curve through the points, each segment sampled trunc(length / step) + 1 times (step 0:
// about every 5 pixels on long segments, fewer on short ones), then the last point. A single point gives
// nothing; segments of length 0 or of no finite length are skipped.
void CatmullRomResample(const TPolygon& in, TPolygon& out, double step);
inline void ResampleCurve(const TPolygon& in, TPolygon& out, double spacing) { CatmullRomResample(in, out, spacing); }
