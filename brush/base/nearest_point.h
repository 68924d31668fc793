#pragma once
// The point of a list nearest to a position.

#include <vector>

#include "core/image/point.h"

// The index of the point with the smallest squared distance to (x, y), the first on ties; distance gets
// the square root of that squared distance. An empty list gives 0 and distance 0.
int NearestPointIndex(const std::vector<TPointD>& points, double x, double y, double* distance);
