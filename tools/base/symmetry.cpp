/*
 * Computes where each symmetric copy of a point falls. Callers run k from 0 up to GetCopyCount and
 * pass it to Apply, which moves the point according to the mode, so the two must agree on how
 * copies are numbered. The list methods apply the same k and reference to each point.
 */
#include "tools/base/symmetry.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>

namespace {


// The fields are public and can be set without SetGrid, so counts are raised to 1 where they are
// used; this keeps the divisions in Apply away from zero.
int AtLeastOne(int v) { return std::max(1, v); }

}  // namespace

int CSymmetry::GetCopyCount() const
{
    switch (mode) {
    case kMirror: return 2;
    case kRotation: return alternate ? 2 * AtLeastOne(count) : AtLeastOne(count);
    case kGrid: return (AtLeastOne(cols) + 2) * (AtLeastOne(rows) + 2);
    default: return 1;
    }
}

void CSymmetry::Apply(double& x, double& y, int k, int w, int h, const TPointD& reference) const
{
    const double cx = w / 2.0, cy = h / 2.0;
    switch (mode) {
    case kMirror:
        if (k == 0)
            return;
        if (axis == 0)
            x = w - x;
        else
            y = h - y;
        return;
    case kRotation: {
        if (k == 0)
            return;
        const int n = AtLeastOne(count);
        const double dx = x - cx, dy = y - cy;
        // Copies 0 to n - 1 are plain rotations; with alternate, n to 2n - 1 are the mirrored
        // ones.
        if (!alternate || k < n) {
            const double a = kTwoPi * k / n;
            x = cx + dx * std::cos(a) - dy * std::sin(a);
            y = cy + dx * std::sin(a) + dy * std::cos(a);
            return;
        }
        const int j = k - n;
        const double r = dx == 0.0 && dy == 0.0 ? 0.0 : std::sqrt(dx * dx + dy * dy);
        const double v = std::atan2(dy, dx);
        // Taking v with a minus sign is what mirrors the point. With n = 2 and j = 0 the angle is
        // -v, a flip across the horizontal line through the centre.
        const double angle = kTwoPi / n - v - 3.141592653589793 + j * kTwoPi / n;
        x = cx + r * std::cos(angle);
        y = cy + r * std::sin(angle);
        return;
    }
    case kGrid: {
        const int c = AtLeastOne(cols), rws = AtLeastOne(rows);
        const double cw = double(w) / c, ch = double(h) / rws;
        const int l = cw != 0.0 ? int(reference.x / cw) : 0;
        const int m = ch != 0.0 ? int(reference.y / ch) : 0;
        // Cells run from -1 to c, which makes the outer ring. With 2 by 2 cells, k = 5 is cell (0,
        // 0), and the unmoved copy is the one whose cell is the reference's, not k = 0.
        const int tc = k % (c + 2) - 1;
        const int tr = k / (c + 2) - 1;
        x += (tc - l) * cw;
        y += (tr - m) * ch;
        // The remainder of a negative number is negative in C++, so 2 is added to make column -1
        // count as odd.
        if (stagger && (((tc % 2) + 2) % 2) != (((l % 2) + 2) % 2))
            y -= ch / 2.0;
        return;
    }
    default:
        return;
    }
}

void CSymmetry::ApplyToPoints(std::vector<TPointD>& points, int k, int w, int h, TPointD reference) const
{
    // One reference for the whole list gives all its points the same grid shift, so a shape that
    // crosses cells stays in one piece.
    for (TPointD& p : points)
        Apply(p.x, p.y, k, w, h, reference);
}

void CSymmetry::ApplyToPolylines(std::vector<std::vector<TPointD>>& polylines, int k, int w, int h,
                                 TPointD reference) const
{
    for (std::vector<TPointD>& points : polylines)
        ApplyToPoints(points, k, w, h, reference);
}

void CSymmetry::SetGrid(int columns, int rowCount)
{
    cols = std::min(16, std::max(1, columns));
    rows = std::min(16, std::max(1, rowCount));
}
