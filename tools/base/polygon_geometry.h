#pragma once
// Free functions on point vectors and line segments in canvas coordinates (y down, angles in radians): shape
// polygons, rotation, offset bands, orientation, convexity and containment, Catmull-Rom curves and their
// resampling, and line-segment measures. A polygon is closed implicitly. Builders clear their output first;
// input that is not finite, or a shape of zero width or height, gives an empty output.

#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"

// A polygon with a rectangle beside it; the builders write the points.
struct TPointList {
    TPolygon points;
    TRect rect;
};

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
    // Whether the foot of the perpendicular from p lies on the closed segment.
    bool ProjectsOnto(const TPointD& p) const;
    // Both ends moved by the left normal of the unit direction times distance.
    void OffsetLeft(double distance);
    // The distance from p to the infinite line and the foot of the perpendicular; the largest double for a
    // segment whose ends coincide.
    double DistanceToLine(const TPointD& p, double& footX, double& footY) const;

    // The names the drawing aids use.
    bool IntersectLine(const TSegment& other, TPointD& out) const { return IntersectLines(other, out); }
    bool IsWithin(const TPointD& p) const { return ProjectsOnto(p); }
    // Both ends moved by d x the unit normal (-dy, dx) / length.
    void Offset(double d) { OffsetLeft(d); }
};

// ---- Shape builders ----
// n = trunc(max(w, h) / 2 x 2 pi x 0.125) within 32..512 points, starting at (cx + w / 2, cy) before the
// rotation, clockwise on the screen.
void MakeEllipsePolygon(TPolygon& out, double cx, double cy, double width, double height, double angle);
void MakeRotatedRectPolygon(TPolygon& out, double cx, double cy, double width, double height, double angle);
// Corner radius min(w, h) / 2 x ratio, each corner in n steps (16..256): 4 (n + 1) points.
void MakeRoundRectPolygon(TPolygon& out, double cx, double cy, double width, double height, double ratio);
void MakeRotatedRoundRectPolygon(TPolygon& out, double cx, double cy, double width, double height, double angle,
                                 double ratio);
// Corners and edge midpoints from the top-left clockwise, rotated.
void MakeRotatedRectRing(TPolygon& out, double cx, double cy, double width, double height, double angle);
void MakeTaperedSegmentPolygon(TPolygon& out, double x1, double y1, double x2, double y2, double w1, double w2);
void MakeWedgePolygon(TPolygon& out, double x1, double y1, double x2, double y2, double w);
// A band of half-width w along the part f - g / 2 .. f + g / 2 (moved inside 0..1) of the segment.
void MakeSegmentBulgePolygon(TPolygon& out, double x1, double y1, double x2, double y2, double w, double f,
                             double g);
// Two rings that, filled even-odd, give a band of the width: inside the polygon with inside set (ring one
// every edge moved width inward and mitred, ring two the polygon itself), else centred on the outline (the
// polygon moved by +width / 2 and -width / 2 along the +90-degree normal). Empty rings for fewer than 3
// points.
void OutlineClosedPolygon(TPolygonList& out, const TPolygon& points, double width, bool inside);
inline void BuildOutlineBand(TPolygonList& rings, const TPolygon& polygon, double width, bool inside)
{
    OutlineClosedPolygon(rings, polygon, width, inside);
}
// 2n points around an open polyline (ends cut square); empty for fewer than 2 points.
void OutlineOpenPolyline(TPolygon& out, const TPolygon& points, double width);
inline void MakeThickPolyline(TPolygon& out, const TPolygon& points, double width)
{
    OutlineOpenPolyline(out, points, width);
}
// The same for a polyline whose last point repeats its first; empty for fewer than 4 points.
void OutlineClosedPolyline(TPolygon& out, const TPolygon& points, double width);

// ---- Transforms and measures ----
void RotatePoints(TPolygon& points, double cx, double cy, double angle);
void ClosePolyline(TPolygon& points);
// The mean point; false with (0, 0) for no points.
bool PolygonCentroid(const TPolygon& points, double& x, double& y);
// -1 when more turns are positive than negative, 1 when more are negative, else 0 (and for < 3 points).
int PolygonOrientation(const TPolygon& points);
// 0 for fewer than 3 points; -1 outside (two consecutive edge tests of strictly opposite signs), else 1.
int IsPointInConvexPolygon(const TPolygon& points, double x, double y);
inline int PointInConvexPolygon(const TPolygon& points, double x, double y)
{
    return IsPointInConvexPolygon(points, x, y);
}
// Each edge moved by dx or dy away from the mean point; false when two moved edges are parallel.
bool OffsetPolygonAxisAligned(const TPolygon& points, TPolygon& out, double dx, double dy);
inline bool GrowPolygon(const TPolygon& polygon, double gx, double gy, TPolygon& out)
{
    return OffsetPolygonAxisAligned(polygon, out, gx, gy);
}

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
inline void SampleCatmullRom(const TPolygon& points, TPolygon& out, double step) { CatmullRomResample(points, out, step); }
// The Catmull-Rom curve through the points with a segment count chosen from each span's length: the
// automatic spacing of CatmullRomResample (a sample about every 5 pixels on spans over 30 pixels, every 2
// over 15, 5 samples from 2 pixels, else 1), then the last point; nothing for fewer than two points.
inline void SmoothCatmullRom(const TPolygon& points, TPolygon& out) { CatmullRomResample(points, out, 0.0); }

// ---- The builders under the names the pattern generators and line effects use ----
// The bar from P1 (half-width w1) to P2 (half-width w2).
inline void MakeBarPolygon(TPolygon& out, double x1, double y1, double w1, double x2, double y2, double w2)
{
    MakeTaperedSegmentPolygon(out, x1, y1, x2, y2, w1, w2);
}
// The band of the width along a closed polyline whose last point repeats its first (non-zero rule).
inline void MakeRingPolygon(TPolygon& out, const TPolygon& closedPolyline, double width)
{
    OutlineClosedPolyline(out, closedPolyline, width);
}
// The band of the width along an open polyline, cut straight across at its ends (non-zero rule).
inline void MakeStrokePolygon(TPolygon& out, const TPolygon& polyline, double width)
{
    OutlineOpenPolyline(out, polyline, width);
}
// A w x h rectangle with quarter-circle corners of radius min(w, h) / 2 x roundness, turned about its centre.
inline void MakeRotatedEllipsePolygon(TPolygon& out, double cx, double cy, double width, double height,
                                      double angle, double roundness)
{
    MakeRotatedRoundRectPolygon(out, cx, cy, width, height, angle, roundness);
}
inline void MakeSpindlePolygon(TPolygon& out, double x0, double y0, double x1, double y1, double w, double position,
                               double plateau)
{
    MakeSegmentBulgePolygon(out, x0, y0, x1, y1, w, position, plateau);
}
