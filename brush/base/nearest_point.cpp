/*
 * Scans the list once and compares squared distances, so that a square root is needed only for the
 * final result.
 */
#include "brush/base/nearest_point.h"

#include <cmath>

int NearestPointIndex(const std::vector<TPointD>& points, double x, double y, double* distance)
{
    int best = 0;
    double bestSq = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x - x, dy = points[i].y - y;
        const double d = dx * dx + dy * dy;
        // The first point is taken unconditionally, so the starting 0 of bestSq never competes.
        if (i == 0 || d < bestSq) {
            best = int(i);
            bestSq = d;
        }
    }
    if (distance)
        *distance = bestSq > 0.0 ? std::sqrt(bestSq) : 0.0;
    return best;
}
