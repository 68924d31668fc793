#pragma once
// The nearest point on a polyline among the segments that the point projects onto.

#include <vector>

#include "core/image/point.h"

// Over the segments (i, i + 1), and for a closed polyline also the last point to the first: only those onto
// which the foot of the perpendicular from (x, y) falls (on the segment, ends included; a segment of length
// 0 has none) take part. The first such segment is taken, a later one only when it is strictly nearer.
// segment gets its index (-1 when there is none) and (fx, fy) its foot (unchanged when there is none).
// Returns the distance to the foot, 0 when there is none.
double NearestPointOnPolyline(const std::vector<TPointD>& points, bool closed, double x, double y, int& segment,
                              double& fx, double& fy);
