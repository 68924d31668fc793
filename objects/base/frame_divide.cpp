#include "objects/base/frame_divide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/util/numeric.h"
#include "tools/base/polygon_geometry.h"

namespace {

// A crossing of the drawn line with edge k.
struct TDivideCrossing {
    int edge = 0;
    TPointD at;
};

int DivideTrunc(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
}

TSegment DivideEdge(const std::vector<TPointD>& p, int k)
{
    return TSegment(p[size_t(k)], p[(size_t(k) + 1) % p.size()]);
}

// Where the segment crosses edge k, within both; false for a zero edge or a parallel one.
bool DivideCross(const TSegment& line, const std::vector<TPointD>& p, int k, TPointD& at)
{
    const TSegment edge = DivideEdge(p, k);
    if (edge.x1 == edge.x2 && edge.y1 == edge.y2)
        return false;
    return line.IntersectLine(edge, at) && line.IsWithin(at) && edge.IsWithin(at);
}

// The edges the line crosses; exactly two wanted.
bool DivideTwoCrossings(const TSegment& line, const std::vector<TPointD>& p, TDivideCrossing c[2])
{
    int n = 0;
    for (int k = 0; k < int(p.size()); ++k) {
        TPointD at;
        if (!DivideCross(line, p, k, at))
            continue;
        if (n >= 2)
            return false;
        c[n++] = TDivideCrossing{k, at};
    }
    return n == 2;
}

// Pieces A (point 0 to k0, a0, a1, k1 + 1 to the last) and B (b0, k0 + 1 to k1, b1).
void DividePieces(const std::vector<TPointD>& p, int k0, int k1, const TPointD& a0, const TPointD& a1,
                  const TPointD& b0, const TPointD& b1, TDivideCut& out)
{
    out.straight = false;
    out.pieceA.assign(p.begin(), p.begin() + k0 + 1);
    out.pieceA.push_back(a0);
    out.pieceA.push_back(a1);
    out.pieceA.insert(out.pieceA.end(), p.begin() + k1 + 1, p.end());
    out.pieceB.clear();
    out.pieceB.push_back(b0);
    out.pieceB.insert(out.pieceB.end(), p.begin() + k0 + 1, p.begin() + k1 + 1);
    out.pieceB.push_back(b1);
}

// The rectangle r cut at c (x for a steep line, else y): near part to c - near, far part from c + far.
void DivideStraight(const TRect& r, bool steep, int c, int nearGap, int farGap, TDivideCut& out)
{
    out.straight = true;
    if (steep) {
        out.first = TRect(r.x, r.y, c - nearGap - r.x, r.h);
        out.second = TRect(c + farGap, r.y, r.x + r.w - (c + farGap), r.h);
    } else {
        out.first = TRect(r.x, r.y, r.w, c - nearGap - r.y);
        out.second = TRect(r.x, c + farGap, r.w, r.y + r.h - (c + farGap));
    }
}

// A rectangle crossed at equal x or equal y is cut straight at the first crossing.
bool DivideStraightIfRect(const TRect* rect, const TDivideCrossing c[2], const TDivideLine& line,
                          const TDivideGap& gap, TDivideCut& out)
{
    if (!rect || (c[0].at.x != c[1].at.x && c[0].at.y != c[1].at.y))
        return false;
    const bool steep = line.IsSteep();
    DivideStraight(*rect, steep, DivideTrunc(steep ? c[0].at.x : c[0].at.y), gap.half, gap.half - gap.parity, out);
    return true;
}

// The side of the line a point lies on: 1, -1 or 0.
int DivideSide(const TDivideLine& l, const TPointD& q)
{
    const double cross = (l.x1 - l.x0) * (q.y - l.y0) - (l.y1 - l.y0) * (q.x - l.x0);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// The side of the first of the points off the line; 0 when all lie on it.
int DivideSideOf(const TDivideLine& l, const std::vector<TPointD>& p, int from, int to)
{
    for (int i = from; i <= to; ++i)
        if (const int s = DivideSide(l, p[size_t(i) % p.size()]))
            return s;
    return 0;
}

}  // namespace

TDivideGap DivideGapFromPixels(int pixels)
{
    return TDivideGap{(pixels + 1) / 2, pixels % 2};
}

int DivideGapToPixels(int value, bool inPixels, int dpi)
{
    return inPixels ? value : CmToPixelsInt(value * 0.1, dpi);
}

bool IsSteepDivideLine(int x0, int y0, int x1, int y1)
{
    return std::abs(x0 - x1) < std::abs(y0 - y1);
}

bool TDivideLine::IsSteep() const
{
    return std::fabs(x0 - x1) < std::fabs(y0 - y1);
}

std::vector<TPointD> DivideRectOutline(const TRect& r)
{
    return {TPointD(r.x, r.y), TPointD(double(r.x) + r.w, r.y), TPointD(double(r.x) + r.w, double(r.y) + r.h),
            TPointD(r.x, double(r.y) + r.h)};
}

bool CutFrameItemOutline(const std::vector<TPointD>& p, const TRect* rect, const TDivideLine& line,
                         const TDivideGap& gap, TDivideCut& out)
{
    if (p.size() < 3)
        return false;
    const TSegment seg(TPointD(line.x0, line.y0), TPointD(line.x1, line.y1));
    const double lineLength = std::hypot(line.x1 - line.x0, line.y1 - line.y0);
    if (lineLength == 0.0)
        return false;
    TDivideCrossing c[2];
    TPointD before[2], after[2];
    int n = 0;
    for (int k = 0; k < int(p.size()); ++k) {
        TPointD at;
        if (!DivideCross(seg, p, k, at))
            continue;
        const TSegment edge = DivideEdge(p, k);
        const double dx = edge.x2 - edge.x1, dy = edge.y2 - edge.y1;
        const double edgeLength = std::hypot(dx, dy);
        const double cosA = std::clamp((dx * (line.x1 - line.x0) + dy * (line.y1 - line.y0)) /
                                           (lineLength * edgeLength), -1.0, 1.0);
        const double s = std::sin(std::acos(cosA));
        const double h = s == 0.0 ? gap.half : gap.half / s;
        const double ux = dx / edgeLength, uy = dy / edgeLength;
        const TPointD b(at.x - h * ux, at.y - h * uy), a(at.x + h * ux, at.y + h * uy);
        if (!edge.IsWithin(b) || !edge.IsWithin(a))
            continue;
        if (n >= 2)
            return false;
        c[n] = TDivideCrossing{k, at};
        before[n] = b;
        after[n] = a;
        ++n;
    }
    if (n != 2)
        return false;
    if (DivideStraightIfRect(rect, c, line, gap, out))
        return true;
    DividePieces(p, c[0].edge, c[1].edge, before[0], after[1], after[0], before[1], out);
    return true;
}

bool CutFrameMaterialOutline(const std::vector<TPointD>& p, const TRect* rect, const TDivideLine& line,
                             const TDivideGap& gap, TDivideCut& out)
{
    if (p.size() < 3 || (line.x0 == line.x1 && line.y0 == line.y1))
        return false;
    const TSegment seg(TPointD(line.x0, line.y0), TPointD(line.x1, line.y1));
    TDivideCrossing c[2];
    if (!DivideTwoCrossings(seg, p, c))
        return false;
    const int k0 = c[0].edge, k1 = c[1].edge;
    // Piece A holds point 0 (and k1 + 1 onwards), piece B points k0 + 1 to k1.
    const int n = int(p.size());
    int sideA = DivideSideOf(line, p, 0, k0);
    if (sideA == 0 && k1 + 1 < n)
        sideA = DivideSideOf(line, p, k1 + 1, n - 1);
    const int sideB = DivideSideOf(line, p, k0 + 1, k1);
    if (sideA == 0 || sideB == 0 || sideA == sideB)
        return false;
    // The copy on piece A's side, then on B's: Offset moves along (-dy, dx), which is the +1 side.
    TSegment copyA = seg, copyB = seg;
    copyA.Offset(sideA > 0 ? gap.half : -gap.half);
    copyB.Offset(sideB > 0 ? gap.half : -gap.half);
    TPointD a0, a1, b0, b1;
    if (!DivideCross(copyA, p, k0, a0) || !DivideCross(copyA, p, k1, a1) || !DivideCross(copyB, p, k0, b0) ||
        !DivideCross(copyB, p, k1, b1))
        return false;
    if (DivideStraightIfRect(rect, c, line, gap, out))
        return true;
    DividePieces(p, k0, k1, a0, a1, b0, b1, out);
    return true;
}

bool DivideGridCells(const TRect& r, int rows, int columns, int gx, int gy, int& cw, int& ch)
{
    if (rows < 1 || columns < 1)
        return false;
    cw = (r.w - gx * (columns - 1)) / columns;
    ch = (r.h - gy * (rows - 1)) / rows;
    return cw >= 1 && ch >= 1;
}
