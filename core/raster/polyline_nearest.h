#pragma once
// The nearest vertex of a point list, and the nearest point on a polyline among the segments that the
// point projects onto.

#include <vector>

#include "core/image/point.h"

// Over the segments (i, i + 1), and for a closed polyline also the last point to the first: only those onto
// which the foot of the perpendicular from (x, y) falls (on the segment, ends included; a segment of length
// 0 has none) take part. The first such segment is taken, a later one only when it is strictly nearer.
// segment gets its index (-1 when there is none) and (fx, fy) its foot (unchanged when there is none).
// Returns the distance to the foot, 0 when there is none.
double NearestPointOnPolyline(const std::vector<TPointD>& points, bool closed, double x, double y, int& segment,
                              double& fx, double& fy);

// The same under the curve editor's name: px and py get the foot.
inline double PolylineDistance(const std::vector<TPointD>& points, bool closed, double x, double y, int& segment,
                               double& px, double& py)
{
    return NearestPointOnPolyline(points, closed, x, y, segment, px, py);
}

// The index of the point nearest (x, y) by squared distance (the first on a tie; 0 without points), and
// the distance (0 without points or for a point on (x, y)).
double NearestVertex(const std::vector<TPointD>& points, double x, double y, int& index);
