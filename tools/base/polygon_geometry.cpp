#include "tools/base/polygon_geometry.h"

#include <cmath>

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
    const double x = (c2 - c1) / (k1 - k2);
    out = TPointD(x, c1 + k1 * x);
    return true;
}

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
        if (!(count >= 1.0))
            continue;
        const int samples = count < double(kCatmullRomMaxSamples) ? int(count) : kCatmullRomMaxSamples;
        for (int j = 0; j < samples; ++j)
            out.push_back(CatmullRomPoint(p0, p1, p2, p3, double(j) / samples));
    }
    if (n >= 2)
        out.push_back(in.back());
}
