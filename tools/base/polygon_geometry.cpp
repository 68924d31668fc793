/*
 * Plane geometry for polygons and polylines: line crossings, Catmull-Rom resampling, shape
 * builders, outlines, offsets and point tests. The shape builders clear their output and leave it
 * empty on non-finite input. The outline functions move edges along their normals and rejoin
 * neighbours where the moved lines cross, so they rest on TSegment::IntersectLines. Where a
 * function takes both an input and an output polygon, the two must be different objects, because
 * the output is cleared before the input is read. Angles are in radians, and a positive one turns
 * +x toward +y.
 */
#include "core/util/numeric.h"
#include "tools/base/polygon_geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Treats both segments as endless lines, so the crossing may lie outside either one. Horizontal
// and vertical lines are handled apart because the slope form would divide by zero. Parallel
// lines, coincident ones included, return false with out untouched.
bool TSegment::IntersectLines(const TSegment& o, TPointD& out) const
{
    const bool hThis = y1 == y2, vThis = x1 == x2;
    const bool hOther = o.y1 == o.y2, vOther = o.x1 == o.x2;
    if (hThis) {
        if (hOther)
            return false;
        if (vOther) {
            out = TPointD(o.x1, y1);
            return true;
        }
        const double k = (o.y2 - o.y1) / (o.x2 - o.x1);
        out = TPointD((y1 - o.y1) / k + o.x1, y1);
        return true;
    }
    if (vThis) {
        if (vOther)
            return false;
        if (hOther) {
            out = TPointD(x1, o.y1);
            return true;
        }
        const double k = (o.y2 - o.y1) / (o.x2 - o.x1);
        out = TPointD(x1, (x1 - o.x1) * k + o.y1);
        return true;
    }
    const double k1 = (y2 - y1) / (x2 - x1);
    if (hOther) {
        const double y = o.y1;
        out = TPointD((y - y1) / k1 + x1, y);
        return true;
    }
    if (vOther) {
        const double x = o.x1;
        out = TPointD(x, (x - x1) * k1 + y1);
        return true;
    }
    const double k2 = (o.y2 - o.y1) / (o.x2 - o.x1);
    if (k1 == k2)
        return false;
    const double c1 = y1 - x1 * k1;
    const double c2 = o.y1 - o.x1 * k2;
    // From c1 + k1 x = c2 + k2 x: the lines y = x and y = 4 - x give (4 - 0) / (1 + 1) = 2.
    const double x = (c2 - c1) / (k1 - k2);
    out = TPointD(x, c1 + k1 * x);
    return true;
}

// Gives 1 when the turns share one direction, -1 when both occur, and 0 for fewer than three
// points or no turn at all. Only turns are examined, so a pentagram, which keeps turning one way,
// also gives 1.
int PolygonConvexity(const TPolygon& p)
{
    const size_t n = p.size();
    if (n < 3)
        return 0;
    bool negative = false, positive = false;
    for (size_t i = 0; i < n; ++i) {
        const TPointD& a = p[(i + n - 1) % n];
        const TPointD& b = p[i];
        const TPointD& c = p[(i + 1) % n];
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        negative |= turn < 0.0;
        positive |= turn > 0.0;
        if (negative && positive)
            return -1;
    }
    return negative || positive ? 1 : 0;
}

// A cubic Hermite span from p1 at t = 0 to p2 at t = 1, each end slope being half the difference
// of the neighbours around it. The values 0, 1, 2, 3 at t = 0.5 give 1.5.
double CatmullRom1D(double p0, double p1, double p2, double p3, double t)
{
    const double m1 = (p2 - p0) / 2.0;
    const double m2 = (p3 - p1) / 2.0;
    return ((2.0 * p1 - 2.0 * p2 + m1 + m2) * t + (3.0 * p2 - 3.0 * p1 - 2.0 * m1 - m2)) * t * t + m1 * t + p1;
}

TPointD CatmullRomPoint(const TPointD& p0, const TPointD& p1, const TPointD& p2, const TPointD& p3, double t)
{
    return TPointD(CatmullRom1D(p0.x, p1.x, p2.x, p3.x, t), CatmullRom1D(p0.y, p1.y, p2.y, p3.y, t));
}

namespace {

double AngleOf(const TPointD& d) { return d.x == 0.0 && d.y == 0.0 ? 0.0 : std::atan2(d.y, d.x); }
TPointD Sub(const TPointD& a, const TPointD& b) { return TPointD(a.x - b.x, a.y - b.y); }

}  // namespace

// Supplies the resampler with neighbours beyond both ends. With three or more points it continues
// the bend: the end heading a is turned on by its change a - b, at a quarter of the end edge's
// length. For (0, 0), (4, 0), (4, 4) and i = 3, the headings are 90 and 0 degrees, so theta is 180
// and the point is (3, 4).
TPointD GetExtrapolatedPoint(const TPolygon& p, int i)
{
    const int n = int(p.size());
    if (n == 0)
        return TPointD();
    if (i >= 0 && i < n)
        return p[size_t(i)];
    if (n <= 2)
        return i < 0 ? p.front() : p.back();
    const TPointD& e0 = i < 0 ? p[0] : p[size_t(n - 1)];
    const TPointD& e1 = i < 0 ? p[1] : p[size_t(n - 2)];
    const TPointD& e2 = i < 0 ? p[2] : p[size_t(n - 3)];
    const double a = AngleOf(Sub(e0, e1));
    const double b = AngleOf(Sub(e1, e2));
    const double theta = 2.0 * a - b;
    const double len = Sub(e1, e0).Length() / 4.0;
    return TPointD(e0.x + std::cos(theta) * len, e0.y + std::sin(theta) * len);
}

// Samples the spans between neighbouring points. A span emits its start but not its end, which the
// next span supplies, and the last input point closes the list. Fewer than two points give an
// empty result.
void CatmullRomResample(const TPolygon& in, TPolygon& out, double step)
{
    out.clear();
    const int n = int(in.size());
    for (int s = 0; s + 1 < n; ++s) {
        const TPointD p0 = GetExtrapolatedPoint(in, s - 1);
        const TPointD& p1 = in[size_t(s)];
        const TPointD& p2 = in[size_t(s + 1)];
        const TPointD p3 = GetExtrapolatedPoint(in, s + 2);
        double length = 0.0;
        TPointD prev = CatmullRomPoint(p0, p1, p2, p3, 0.0);
        for (int j = 1; j <= 5; ++j) {
            const TPointD q = CatmullRomPoint(p0, p1, p2, p3, j * 0.2);
            length += Sub(q, prev).Length();
            prev = q;
        }
        if (length == 0.0 || !std::isfinite(length))
            continue;
        // A length of 20 gives 4 samples at step 6; with step 0 it gives 10, one about every 2
        // units, while a length of 40 gives 8.
        double count;
        if (step != 0.0)
            count = std::trunc(length / step) + 1.0;
        else if (length > 30.0)
            count = std::trunc(length / 5.0);
        else if (length > 15.0)
            count = std::trunc(length / 2.0);
        else if (length >= 2.0)
            count = 5.0;
        else
            count = 1.0;
        // Negated so that a NaN count, from a NaN step, is skipped along with a count below 1 from
        // a negative step.
        if (!(count >= 1.0))
            continue;
        // Compared as doubles, because converting a value too large for int is undefined.
        const int samples = count < double(kCatmullRomMaxSamples) ? int(count) : kCatmullRomMaxSamples;
        for (int j = 0; j < samples; ++j)
            out.push_back(CatmullRomPoint(p0, p1, p2, p3, double(j) / samples));
    }
    if (n >= 2)
        out.push_back(in.back());
}

namespace {



bool Finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A zero vector stays zero, so coincident points get a zero normal instead of NaN.
TPointD Unit(const TPointD& d)
{
    const double len = d.Length();
    return len == 0.0 ? d : TPointD(d.x / len, d.y / len);
}

// The direction turned by angle (radians).
TPointD Turn(const TPointD& d, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return TPointD(d.x * c - d.y * s, d.x * s + d.y * c);
}

TPointD LeftNormal(const TPointD& from, const TPointD& to) { return Turn(Unit(Sub(to, from)), kPi / 2.0); }

TPointD Add(const TPointD& a, const TPointD& d, double f) { return TPointD(a.x + d.x * f, a.y + d.y * f); }

double Turn3(const TPointD& a, const TPointD& b, const TPointD& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// The mitre of the edges a -> b and b -> c, each moved by its own offset vector; b moved by the first's
// when the edges are parallel.
TPointD Mitre(const TPointD& a, const TPointD& b, const TPointD& c, const TPointD& offA, const TPointD& offB)
{
    const TSegment lineA(TPointD(a.x + offA.x, a.y + offA.y), TPointD(b.x + offA.x, b.y + offA.y));
    const TSegment lineB(TPointD(b.x + offB.x, b.y + offB.y), TPointD(c.x + offB.x, c.y + offB.y));
    TPointD out;
    // The crossing has no length limit, so a sharp corner throws the point far out. The corner (0,
    // 0), (4, 0), (4, 4), offset by 1 along its left normals, meets at (3, 1).
    if (lineA.IntersectLines(lineB, out))
        return out;
    return TPointD(b.x + offA.x, b.y + offA.y);
}

TPointD Scaled(const TPointD& d, double f) { return TPointD(d.x * f, d.y * f); }

// The band around a polyline: side 0 at +width / 2, side 1 at -width / 2. prev and next give the
// neighbours of point j, or -1 at an open end.
template <class TPrev, class TNext>
void OutlineSides(TPolygon& out, const TPolygon& p, double width, TPrev prev, TNext next)
{
    const int n = int(p.size());
    // Side 1 is stored backwards to make one ring: three points put side 0 in slots 0, 1, 2 and
    // side 1 in 5, 4, 3.
    out.assign(size_t(2 * n), TPointD());
    for (int side = 0; side < 2; ++side) {
        const double off = side == 0 ? width / 2.0 : -width / 2.0;
        for (int j = 0; j < n; ++j) {
            const int a = prev(j), c = next(j);
            TPointD q;
            // An open end has one edge to follow, so it is cut square along that edge's normal.
            if (a < 0)
                q = Add(p[size_t(j)], LeftNormal(p[size_t(j)], p[size_t(c)]), off);
            else if (c < 0)
                q = Add(p[size_t(j)], LeftNormal(p[size_t(a)], p[size_t(j)]), off);
            else
                q = Mitre(p[size_t(a)], p[size_t(j)], p[size_t(c)],
                          Scaled(LeftNormal(p[size_t(a)], p[size_t(j)]), off),
                          Scaled(LeftNormal(p[size_t(j)], p[size_t(c)]), off));
            out[size_t(side == 0 ? j : 2 * n - 1 - j)] = q;
        }
    }
}

}  // namespace

// True when p is at no obtuse angle to the segment at either end, so its foot falls between them.
// For (0, 0) to (10, 0), the point (12, 3) fails at the second end. A p on an end passes.
bool TSegment::ProjectsOnto(const TPointD& p) const
{
    const TPointD a(x1, y1), b(x2, y2);
    const TPointD ab = Unit(Sub(b, a)), ap = Unit(Sub(p, a));
    const TPointD ba = Unit(Sub(a, b)), bp = Unit(Sub(p, b));
    return ab.x * ap.x + ab.y * ap.y >= 0.0 && ba.x * bp.x + ba.y * bp.y >= 0.0;
}

void TSegment::OffsetLeft(double distance)
{
    // Taken before either end moves, so both shift equally and the direction is kept. A segment of
    // zero length stays put.
    const TPointD n = LeftNormal(TPointD(x1, y1), TPointD(x2, y2));
    x1 += n.x * distance, y1 += n.y * distance;
    x2 += n.x * distance, y2 += n.y * distance;
}

double TSegment::DistanceToLine(const TPointD& p, double& footX, double& footY) const
{
    // There is no direction to measure against, so the distance is the largest finite double,
    // which no finite distance exceeds.
    if (x1 == x2 && y1 == y2) {
        footX = x1, footY = y1;
        return 1.7976931348623157e308;
    }
    if (y1 == y2) {
        footX = p.x, footY = y1;
        return std::fabs(y1 - p.y);
    }
    if (x1 == x2) {
        footX = x1, footY = p.y;
        return std::fabs(x1 - p.x);
    }
    // Crosses the line with its perpendicular through p, of slope -1 / k; the cases above keep
    // both divisions from a zero divisor. For y = x and p = (4, 0), k = 1 and c = 0, so the foot
    // is (2, 2).
    const double k = (y2 - y1) / (x2 - x1);
    const double c = y1 - x1 * k;
    const double x = (p.y - (-1.0 / k) * p.x - c) / (k + 1.0 / k);
    const double y = k * x + c;
    footX = x, footY = y;
    const double sq = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
    return sq > 0.0 ? std::sqrt(sq) : 0.0;
}

void MakeEllipsePolygon(TPolygon& out, double cx, double cy, double width, double height, double angle)
{
    out.clear();
    if (!Finite({cx, cy, width, height, angle}) || width == 0.0 || height == 0.0)
        return;
    const double hw = width / 2.0, hh = height / 2.0;
    // One point for about every 8 units of the circle on the larger half axis: 100 gives 78. The
    // limits 32 and 512 are applied before the conversion to int.
    const double count = std::trunc(std::max(hw, hh) * 2.0 * kPi * 0.125);
    const int n = count < 32.0 ? 32 : count > 512.0 ? 512 : int(count);
    const double ca = std::cos(angle), sa = std::sin(angle);
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n * 2.0 * kPi;
        const double ex = hw * std::cos(t), ey = hh * std::sin(t);
        out.emplace_back(cx + ex * ca - ey * sa, cy + ex * sa + ey * ca);
    }
}

void MakeRotatedRectPolygon(TPolygon& out, double cx, double cy, double width, double height, double angle)
{
    out.clear();
    if (!Finite({cx, cy, width, height, angle}) || width == 0.0 || height == 0.0)
        return;
    const double hw = width / 2.0, hh = height / 2.0;
    out = {{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}};
    RotatePoints(out, cx, cy, angle);
}

void MakeRoundRectPolygon(TPolygon& out, double cx, double cy, double width, double height, double ratio)
{
    out.clear();
    if (!Finite({cx, cy, width, height, ratio}) || width == 0.0 || height == 0.0)
        return;
    const double hw = width / 2.0, hh = height / 2.0;
    // The radius is a share of the shorter half side, so ratio 1 rounds that side fully. Needs
    // 0..1: above 1, the two arcs on that side would overlap.
    const double r = std::min(hw, hh) * ratio;
    const double count = std::trunc(r * 2.0 * kPi * 0.25 * 0.125);
    const int n = count < 16.0 ? 16 : count > 256.0 ? 256 : int(count);
    const double L = cx - hw, R = cx + hw, T = cy - hh, B = cy + hh;
    out.reserve(size_t(4 * (n + 1)));
    // Skips both ends of the arc, because the tangent points are added separately; each corner
    // thus adds n + 1 points, matching the reserve. The lambdas swap s and c so that each arc runs
    // on in ring order.
    auto arc = [&](auto point) {
        for (int i = 1; i < n; ++i) {
            const double th = double(i) / n * kPi / 2.0;
            out.push_back(point(std::sin(th), std::cos(th)));
        }
    };
    out.emplace_back(L + r, T);
    out.emplace_back(R - r, T);
    arc([&](double s, double c) { return TPointD(R - r + r * s, T + r - r * c); });
    out.emplace_back(R, T + r);
    out.emplace_back(R, B - r);
    arc([&](double s, double c) { return TPointD(R - r + r * c, B - r + r * s); });
    out.emplace_back(R - r, B);
    out.emplace_back(L + r, B);
    arc([&](double s, double c) { return TPointD(L + r - r * s, B - r + r * c); });
    out.emplace_back(L, B - r);
    out.emplace_back(L, T + r);
    arc([&](double s, double c) { return TPointD(L + r - r * c, T + r - r * s); });
}

void MakeRotatedRoundRectPolygon(TPolygon& out, double cx, double cy, double width, double height, double angle,
                                 double ratio)
{
    MakeRoundRectPolygon(out, cx, cy, width, height, ratio);
    if (std::isfinite(angle))
        RotatePoints(out, cx, cy, angle);
    else
        out.clear();
}

void MakeRotatedRectRing(TPolygon& out, double cx, double cy, double width, double height, double angle)
{
    out.clear();
    if (!Finite({cx, cy, width, height, angle}) || width == 0.0 || height == 0.0)
        return;
    const double hw = width / 2.0, hh = height / 2.0;
    // Corners sit at even indices and edge midpoints at odd ones, with i and i + 4 opposite each
    // other.
    out = {{cx - hw, cy - hh}, {cx, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy},
           {cx + hw, cy + hh}, {cx, cy + hh}, {cx - hw, cy + hh}, {cx - hw, cy}};
    RotatePoints(out, cx, cy, angle);
}

void MakeTaperedSegmentPolygon(TPolygon& out, double x1, double y1, double x2, double y2, double w1, double w2)
{
    out.clear();
    if (!Finite({x1, y1, x2, y2, w1, w2}))
        return;
    const TPointD p1(x1, y1), p2(x2, y2), n = LeftNormal(p1, p2);
    // w1 and w2 are distances to each side, so the end at p1 is 2 * w1 wide.
    out = {Add(p1, n, w1), Add(p1, n, -w1), Add(p2, n, -w2), Add(p2, n, w2)};
}

void MakeWedgePolygon(TPolygon& out, double x1, double y1, double x2, double y2, double w)
{
    out.clear();
    if (!Finite({x1, y1, x2, y2, w}))
        return;
    const TPointD p1(x1, y1), p2(x2, y2), n = LeftNormal(p1, p2);
    out = {Add(p1, n, w), Add(p1, n, -w), p2};
}

void MakeSegmentBulgePolygon(TPolygon& out, double x1, double y1, double x2, double y2, double w, double f,
                             double g)
{
    out.clear();
    if (!Finite({x1, y1, x2, y2, w, f, g}))
        return;
    const TPointD p1(x1, y1), p2(x2, y2), d = Sub(p2, p1);
    const TPointD n = Scaled(LeftNormal(p1, p2), w);
    // A range of length g centred on f, in fractions of the segment, is shifted into 0..1 with its
    // length kept: f = 0.1 and g = 0.4 give -0.1..0.3, then 0..0.4. This needs g of at most 1.
    double a = f - g / 2.0, e = f + g / 2.0;
    if (a < 0.0) {
        e -= a;
        a = 0.0;
    }
    if (e > 1.0) {
        a -= e - 1.0;
        e = 1.0;
    }
    const TPointD pa = Add(p1, d, a), pe = Add(p1, d, e);
    out = {p1, Add(pa, n, 1.0), Add(pe, n, 1.0), p2, Add(pe, n, -1.0), Add(pa, n, -1.0)};
}

void OutlineClosedPolygon(TPolygonList& out, const TPolygon& p, double width, bool inside)
{
    out.assign(2, TPolygon());
    const int n = int(p.size());
    if (n < 3 || !std::isfinite(width))
        return;
    const int o = PolygonOrientation(p);
    // Toward the inside: the edge direction turned by -90 degrees for orientation 1, else by +90.
    const double turn = inside ? (o == 1 ? -kPi / 2.0 : kPi / 2.0) : kPi / 2.0;
    // For inside, ring 0 is the moved outline and ring 1 the polygon itself; otherwise the rings
    // lie half a width to either side.
    const double offsets[2] = {inside ? width : width / 2.0, inside ? 0.0 : -width / 2.0};
    for (int ring = 0; ring < 2; ++ring) {
        out[size_t(ring)].reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const TPointD& a = p[size_t((i + n - 1) % n)];
            const TPointD& b = p[size_t(i)];
            const TPointD& c = p[size_t((i + 1) % n)];
            if (offsets[ring] == 0.0) {
                out[size_t(ring)].push_back(b);  // the polygon itself, not a recomputed crossing
                continue;
            }
            const TPointD offA = Scaled(Turn(Unit(Sub(b, a)), turn), offsets[ring]);
            const TPointD offB = Scaled(Turn(Unit(Sub(c, b)), turn), offsets[ring]);
            out[size_t(ring)].push_back(Mitre(a, b, c, offA, offB));
        }
    }
}

void OutlineOpenPolyline(TPolygon& out, const TPolygon& p, double width)
{
    out.clear();
    const int n = int(p.size());
    if (n < 2 || !std::isfinite(width))
        return;
    OutlineSides(out, p, width, [](int j) { return j == 0 ? -1 : j - 1; },
                 [n](int j) { return j == n - 1 ? -1 : j + 1; });
}

void OutlineClosedPolyline(TPolygon& out, const TPolygon& p, double width)
{
    out.clear();
    const int n = int(p.size());
    if (n < 4 || !std::isfinite(width))
        return;
    // Expects the last point to repeat the first, as ClosePolyline leaves it, and steps over the
    // copy. In a closed square n = 5: point 0 looks back to 3 and point 4 ahead to 1, so both get
    // the same mitre.
    OutlineSides(out, p, width, [n](int j) { return j == 0 ? n - 2 : j - 1; },
                 [n](int j) { return j == n - 1 ? 1 : j + 1; });
}

void RotatePoints(TPolygon& points, double cx, double cy, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (TPointD& q : points) {
        const double dx = q.x - cx, dy = q.y - cy;
        q = TPointD(cx + dx * c - dy * s, cy + dx * s + dy * c);
    }
}

void ClosePolyline(TPolygon& points)
{
    if (!points.empty())
        points.push_back(points.front());
}

// The mean of the vertices, not of the area, so closely spaced vertices pull it their way.
bool PolygonCentroid(const TPolygon& points, double& x, double& y)
{
    x = y = 0.0;
    if (points.empty())
        return false;
    for (const TPointD& q : points)
        x += q.x, y += q.y;
    x /= double(points.size());
    y /= double(points.size());
    return true;
}

// A vote over the corners: more positive turns give -1, more negative ones 1, and a tie 0. The
// square (0, 0), (1, 0), (1, 1), (0, 1) gives -1.
int PolygonOrientation(const TPolygon& p)
{
    const size_t n = p.size();
    if (n < 3)
        return 0;
    size_t positive = 0, negative = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = Turn3(p[(i + n - 1) % n], p[i], p[(i + 1) % n]);
        positive += t > 0.0;
        negative += t < 0.0;
    }
    return positive > negative ? -1 : negative > positive ? 1 : 0;
}

// Looks for a change of side between neighbouring edges, so either winding works. In the square
// (0, 0), (4, 0), (4, 4), (0, 4), the point (6, 2) gets +8 from the first edge and -8 from the
// second, hence -1.
int IsPointInConvexPolygon(const TPolygon& p, double x, double y)
{
    const size_t n = p.size();
    if (n < 3)
        return 0;
    int previous = 0;
    for (size_t i = 0; i < n; ++i) {
        const TPointD& a = p[i];
        const TPointD& b = p[(i + 1) % n];
        const double side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const int sign = side > 0.0 ? 1 : side < 0.0 ? -1 : 0;
        if (i > 0 && sign * previous < 0)
            return -1;
        previous = sign;
    }
    return 1;
}

bool OffsetPolygonAxisAligned(const TPolygon& p, TPolygon& out, double dx, double dy)
{
    out.clear();
    const size_t n = p.size();
    if (n == 0)
        return false;
    double mx = 0.0, my = 0.0;
    PolygonCentroid(p, mx, my);
    std::vector<TSegment> moved(n);
    for (size_t i = 0; i < n; ++i) {
        const TPointD& a = p[i];
        const TPointD& b = p[(i + 1) % n];
        double ox = 0.0, oy = 0.0;
        // An edge nearer the horizontal moves in y, a steeper one in x, and positive distances
        // move it away from the vertex mean. An exact diagonal counts as horizontal.
        if (std::fabs(b.x - a.x) >= std::fabs(b.y - a.y))
            oy = my > (a.y + b.y) / 2.0 ? -dy : dy;
        else
            ox = mx > (a.x + b.x) / 2.0 ? -dx : dx;
        moved[i].SetCoords(a.x + ox, a.y + oy, b.x + ox, b.y + oy);
    }
    for (size_t j = 0; j < n; ++j) {
        TPointD q;
        // Output point j joins edges j and j + 1, so it matches p[j + 1]: the square (0, 0), (10,
        // 0), (10, 10), (0, 10) moved by 2 starts with (12, -2). Parallel neighbours end the call
        // with false, leaving the points found so far in out.
        if (!moved[j].IntersectLines(moved[(j + 1) % n], q))
            return false;
        out.push_back(q);
    }
    return true;
}
