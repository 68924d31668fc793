// Strokes along circle and curve rulers: the ruler as a polyline in layer coordinates, walked one point
// at a time from the point reached last toward the pen.

#include <cmath>

#include "brush/brush_engine.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/snap.h"

namespace {

double RulerPathDistance(const TPointD& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

}  // namespace

// Builds the path once for a given start point. Resetting rulerIndex makes the next NearestOnPath
// search the whole path instead of stepping from an index into the old one. With no ruler, or one
// of another kind, the path stays empty and FollowRulerPath passes points through unchanged.
void CBrush::BuildRulerPath(const CSnapRuler* r, double x, double y, int offsetX, int offsetY)
{
    rulerPath.clear();
    rulerIndex = -1;
    if (!r)
        return;
    if (r->kind == CSnapRuler::kCircle) {
        const TPointD c(double(r->centreX - offsetX), double(r->centreY - offsetY));
        // The circle runs through the given point; only its centre comes from the ruler.
        const double radius = RulerPathDistance(c, x, y);
        const double turn = 2.0 * M_PI;
        // Two points per pixel of circumference, at least ten.
        const double count = std::trunc(radius * turn * 2.0);
        int n = count < 1e7 ? int(count) : 10000000;
        // Tiny circles get more points, not just the minimum: 3 becomes 40, and radius 0 gives 10
        // points on the centre.
        if (n < 10)
            n = n * 10 + 10;
        rulerPath.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            // i / n never reaches a full turn, so the first point is not repeated at the end; the
            // closing step is made by wrapping the index.
            const double theta = turn * i / n;
            rulerPath.emplace_back(c.x + radius * std::cos(theta), c.y + radius * std::sin(theta));
        }
    } else if (r->kind == CSnapRuler::kCurve && r->points.size() >= 2) {
        ResampleCurve(r->points, rulerPath, 0.5);
    }
}

// The first call searches the whole path. Each later call moves one step to the nearer neighbour,
// even if the current point was nearer still, so a caller that wants to stop there must put
// rulerIndex back.
TPointD CBrush::NearestOnPath(double x, double y, bool closed)
{
    if (rulerPath.empty())
        return TPointD();
    const int last = int(rulerPath.size()) - 1;
    if (rulerIndex < 0 || rulerIndex > last) {
        rulerIndex = NearestPointIndex(rulerPath, x, y, nullptr);
        return rulerPath[size_t(rulerIndex)];
    }
    int previous = rulerIndex - 1, next = rulerIndex + 1;
    // At the end of an open path the missing neighbour is the end point itself, so the walk can
    // stay there.
    if (previous < 0)
        previous = closed ? last : 0;
    if (next > last)
        next = closed ? 0 : last;
    const double dp = RulerPathDistance(rulerPath[size_t(previous)], x, y);
    const double dn = RulerPathDistance(rulerPath[size_t(next)], x, y);
    // A tie goes forward.
    rulerIndex = dp < dn ? previous : next;
    return rulerPath[size_t(rulerIndex)];
}

bool CBrush::IsRulerPathClosed(const CSnapRuler* r) const
{
    if (!r)
        return false;
    if (r->kind == CSnapRuler::kCircle)
        return true;
    if (r->kind != CSnapRuler::kCurve || rulerPath.size() < 2)
        return false;
    // A curve counts as closed when its ends are less than one pixel apart.
    return RulerPathDistance(rulerPath.front(), rulerPath.back().x, rulerPath.back().y) < 1.0;
}

// Returns the path points from the one reached last toward the pen, so a fast movement still
// follows the ruler instead of cutting across it. At least one point is always returned.
std::vector<TStrokePoint> CBrush::FollowRulerPath(const CSnapRuler* r, const TStrokePoint& n,
                                                  const TStrokePoint& previous)
{
    std::vector<TStrokePoint> out;
    if (!r || (r->kind != CSnapRuler::kCircle && r->kind != CSnapRuler::kCurve) || rulerPath.empty()) {
        out.push_back(n);
        return out;
    }
    const bool closed = IsRulerPathClosed(r);
    auto append = [&](const TPointD& q) {
        // Fields not set here or blended below are the new point's own.
        TStrokePoint p = n;
        p.x = q.x;
        p.y = q.y;
        out.push_back(p);
    };
    TPointD q = NearestOnPath(n.x, n.y, closed);
    append(q);
    double d = RulerPathDistance(q, n.x, n.y);
    // A path never holds more points than this walk can take.
    for (size_t steps = 0; steps <= rulerPath.size(); ++steps) {
        const int remembered = rulerIndex;
        q = NearestOnPath(n.x, n.y, closed);
        const double dq = RulerPathDistance(q, n.x, n.y);
        // Stops at the first step that brings no gain and undoes it, so the next call continues
        // from the last point returned.
        if (!(dq < d)) {
            rulerIndex = remembered;
            break;
        }
        append(q);
        d = dq;
    }
    const size_t m = out.size();
    // Spreads the pen values evenly over the new points: with four, the shares are 0.25, 0.5, 0.75
    // and 1, so the last has exactly the new values. A single point already has them.
    if (m >= 2)
        for (size_t k = 0; k < m; ++k) {
            const double f = double(k + 1) / double(m);
            TStrokePoint& p = out[k];
            p.pressure = previous.pressure + f * (n.pressure - previous.pressure);
            p.altitude = previous.altitude + f * (n.altitude - previous.altitude);
            p.extra = previous.extra + f * (n.extra - previous.extra);
            p.speed = previous.speed + f * (n.speed - previous.speed);
        }
    return out;
}
