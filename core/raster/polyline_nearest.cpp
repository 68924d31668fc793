/*
 * Finds what lies nearest to a given position, either the foot of a perpendicular on a polyline's
 * segments or one of a list's points. Each search is a single pass that holds the best candidate
 * so far and shares no state with the other. A returned distance of 0 can also mean that nothing
 * was found, so callers need segment, or the list's size, to tell the cases apart.
 */
#include "core/raster/polyline_nearest.h"

#include <cmath>
#include <cstddef>

double NearestPointOnPolyline(const std::vector<TPointD>& points, bool closed, double x, double y, int& segment,
                              double& fx, double& fy)
{
    segment = -1;
    const size_t n = points.size();
    if (n < 2)
        return 0.0;
    const size_t count = closed ? n : n - 1;
    double best = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const TPointD& a = points[i];
        // Only a closed polyline reaches i = n - 1, where the end wraps to point 0.
        const TPointD& b = points[i + 1 < n ? i + 1 : 0];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        if (!(len2 > 0.0))
            continue;
        // From (0, 0) to (10, 0) with the point (3, 4), t is 30 / 100 = 0.3, the foot (3, 0) and
        // the distance 4.
        const double t = ((x - a.x) * dx + (y - a.y) * dy) / len2;
        // Also refuses a NaN t.
        if (!(t >= 0.0 && t <= 1.0))
            continue;
        const double px = a.x + t * dx, py = a.y + t * dy;
        const double d = std::hypot(x - px, y - py);
        // best starts at 0, which no distance could beat, so the first foot is accepted through
        // segment < 0.
        if (segment < 0 || d < best) {
            segment = int(i);
            best = d;
            fx = px;
            fy = py;
        }
    }
    return best;
}

double NearestVertex(const std::vector<TPointD>& points, double x, double y, int& index)
{
    index = 0;
    double bestSq = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x - x, dy = points[i].y - y;
        const double sq = dx * dx + dy * dy;
        if (i == 0 || sq < bestSq) {
            index = int(i);
            bestSq = sq;
        }
    }
    return bestSq > 0.0 ? std::sqrt(bestSq) : 0.0;
}
