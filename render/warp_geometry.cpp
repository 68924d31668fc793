/*
 * Turns a placed rectangle, four corners or a point mesh into lists of small quads that pair
 * destination positions with source coordinates; it is pure geometry and touches no pixels. The
 * bilinear path interpolates a quad's corners into an even grid. The perspective path splits a
 * convex quad again and again, finding each cell's centre and edge midpoints from crossing lines.
 * The mesh path takes the 4 x 4 points around a cell, reflected beyond the border where needed,
 * and evaluates a Catmull-Rom surface. Nothing is kept between calls, so each result depends on
 * the arguments alone.
 */
#include "render/warp_geometry.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>

#include "tools/base/polygon_geometry.h"

namespace {

// Directions within this many degrees count as equal (vertical, parallel).
constexpr double kAngleTolerance = 0.05;

// The direction of b - a in degrees, in [0, 360).
double Direction(const TPointD& a, const TPointD& b)
{
    // atan2 gives -180 to 180 degrees. With b straight above a (smaller y) it gives -90, which
    // becomes 270.
    double d = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi;
    if (d < 0)
        d += 360.0;
    // A tiny negative angle such as -1e-17 plus 360 rounds to exactly 360, which would fall
    // outside the range; this takes it back to 0.
    if (d >= 360.0)
        d -= 360.0;
    return d;
}

// The segment a-b, made exactly vertical (a's x set to b's) when its direction lies within the tolerance
// of 90 or 270 degrees.
TSegment Line(TPointD a, const TPointD& b)
{
    const double d = Direction(a, b);
    // Only a moves and b stays put. The shift is small: 0.05 degrees over a side 1000 pixels long
    // is about 0.87 pixel.
    if (std::fabs(d - 90.0) < kAngleTolerance || std::fabs(d - 270.0) < kAngleTolerance)
        a.x = b.x;
    return TSegment(a, b);
}

// The crossing of the lines a0-a1 and b0-b1, both sides or diagonals of the cell unless the first is the
// line from the centre (straightenA false), which is taken as it is. Met along the lines' directions, not
// by slopes and intercepts: the line from the centre towards the meeting point of two nearly vertical
// sides is nearly vertical itself, and its huge slope would cancel the crossing away. False for parallel
// lines.
bool Cross(const TPointD& a0, const TPointD& a1, const TPointD& b0, const TPointD& b1, TPointD& out,
           bool straightenA = true)
{
    const TSegment a = straightenA ? Line(a0, a1) : TSegment(a0, a1);
    const TSegment b = Line(b0, b1);
    const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
    // The cross product of the two directions. It is zero when they are exactly parallel or when a
    // segment has no length, and the division below needs it nonzero.
    const double den = ax * by - ay * bx;
    if (den == 0.0)
        return false;
    // t is the position along the first line and may lie outside 0..1, so lines cross even where
    // their segments don't. For the diagonals (0,0)-(1,1) and (1,0)-(0,1), den is 2 and t is 1 /
    // 2, giving (0.5, 0.5).
    const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / den;
    out = TPointD(a.x1 + t * ax, a.y1 + t * ay);
    // Almost parallel lines can overflow the division. out is already written by then, so a caller
    // must not use it after false.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The point where the sides s0-s1 and t0-t1 meet, or for nearly parallel sides a point along their
// direction from the centre.
bool VanishingPoint(const TPointD& s0, const TPointD& s1, const TPointD& t0, const TPointD& t1,
                    const TPointD& centre, TPointD& out)
{
    // Both sides must be passed in the same sense (tl-bl with tr-br): for opposed parallel sides
    // the two differences below would cancel and leave the centre itself, which gives no line. For
    // the square (0,0) to (2,2) with centre (1,1) the fallback is (1, -3), straight above the
    // centre.
    if (std::fabs(Direction(s0, s1) - Direction(t0, t1)) < kAngleTolerance || !Cross(s0, s1, t0, t1, out)) {
        out = TPointD(centre.x + (s0.x - s1.x) + (t0.x - t1.x), centre.y + (s0.y - s1.y) + (t0.y - t1.y));
    }
    return true;
}

TPointD Mid(const TPointD& a, const TPointD& b) { return TPointD((a.x + b.x) * 0.5, (a.y + b.y) * 0.5); }

}  // namespace

TPointD TMeshGrid::Extrapolated(int c, int r) const
{
    // SubdivideMeshCell asks only for grids of at least two columns and rows, so an inner
    // neighbour exists on either axis.
    c = std::clamp(c, -1, columns);
    r = std::clamp(r, -1, rows);
    // Columns are resolved first and the recursion then handles the row, so the corner (-1, -1) is
    // reflected on both axes. With columns at x = 0 and 10, column -1 lies at 2 * 0 - 10 = -10.
    if (c < 0 || c >= columns) {
        const int b = c < 0 ? 0 : columns - 1, in = c < 0 ? 1 : columns - 2;
        const TPointD p = Extrapolated(b, r), q = Extrapolated(std::max(in, 0), r);
        return TPointD(2 * p.x - q.x, 2 * p.y - q.y);
    }
    if (r < 0 || r >= rows) {
        // c is inside the grid here, so At can be read directly. Only the position is extended;
        // source coordinates are not.
        const int b = r < 0 ? 0 : rows - 1, in = r < 0 ? 1 : rows - 2;
        const TQuadVertex& p = At(c, b);
        const TQuadVertex& q = At(c, std::max(in, 0));
        return TPointD(2 * p.x - q.x, 2 * p.y - q.y);
    }
    const TQuadVertex& p = At(c, r);
    return TPointD(p.x, p.y);
}

void TransformQuadVertices(const TTransformPlacement& pl, double left, double top, double w, double h, TQuad& quad)
{
    // Scaling acts along the rectangle's own axes before the rotation, so a rotated rectangle
    // keeps its right angles.
    const double c = std::cos(pl.angle), s = std::sin(pl.angle);
    const double hw = w / 2.0, hh = h / 2.0;
    const double xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    // A flip leaves the positions alone and swaps only where they read: for left 0 and w 100 the
    // left corners take u = 100 and the right ones u = 0.
    const double uL = pl.flip ? left + w : left, uR = pl.flip ? left : left + w;
    const double us[4] = {uL, uR, uR, uL}, vs[4] = {top, top, top + h, top + h};
    for (int i = 0; i < 4; ++i) {
        const double X = xs[i], Y = ys[i];
        quad.AddVertex(pl.centreX + pl.scaleX * X * c - pl.scaleY * Y * s,
                       pl.centreY + pl.scaleY * Y * c + pl.scaleX * X * s, us[i], vs[i]);
    }
}

TQuadVertex QuadGridPoint(const TQuad& q, int a, int b, int n)
{
    // n must not be zero and the quad needs four vertices; SubdivideQuadGrid checks both before
    // calling. Cells that share a point compute it from the same a, b and n, so their edges meet
    // exactly.
    const double s = double(a) / n, t = double(b) / n;
    const TQuadVertex *v0 = q.VertexAt(0), *v1 = q.VertexAt(1), *v2 = q.VertexAt(2), *v3 = q.VertexAt(3);
    auto mix = [&](double p0, double p1, double p2, double p3) {
        // Vertices run around the outline, so the bottom edge goes from vertex 3 to vertex 2. At a
        // = b = 1 and n = 2 the result is the mean of the four corners.
        return (1 - t) * ((1 - s) * p0 + s * p1) + t * ((1 - s) * p3 + s * p2);
    };
    return TQuadVertex{mix(v0->x, v1->x, v2->x, v3->x), mix(v0->y, v1->y, v2->y, v3->y),
                       mix(v0->u, v1->u, v2->u, v3->u), mix(v0->v, v1->v, v2->v, v3->v)};
}

void SubdivideQuadGrid(int n, const TQuad& quad, TQuadList& list)
{
    if (n < 1 || quad.count < 4)
        return;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const TQuadVertex p[4] = {QuadGridPoint(quad, j, i, n), QuadGridPoint(quad, j + 1, i, n),
                                      QuadGridPoint(quad, j + 1, i + 1, n), QuadGridPoint(quad, j, i + 1, n)};
            TQuad q;
            for (const TQuadVertex& v : p)
                q.AddVertex(v.x, v.y, v.u, v.v);
            list.push_back(q);
        }
    }
}

bool SplitPerspectiveCell(const TPointD& tl, const TPointD& tr, const TPointD& br, const TPointD& bl,
                          TPointD& centre, TPointD& top, TPointD& right, TPointD& bottom, TPointD& left)
{
    // A perspective mapping keeps straight lines straight, so the crossing of the diagonals is the
    // image of the source's centre, not the average of the corners.
    if (!Cross(tl, br, tr, bl, centre))
        return false;
    TPointD vp;
    // Left and right sides: the line from the centre to their meeting point halves top and bottom.
    VanishingPoint(tl, bl, tr, br, centre, vp);
    // The result of VanishingPoint needs no test, as it returns true in every case. The cuts can
    // still fail, and then some of the outputs have been written and some not.
    if (!Cross(centre, vp, tl, tr, top, false) || !Cross(centre, vp, bl, br, bottom, false))
        return false;
    // Top and bottom sides: the line halves left and right.
    VanishingPoint(tl, tr, bl, br, centre, vp);
    if (!Cross(centre, vp, tl, bl, left, false) || !Cross(centre, vp, tr, br, right, false))
        return false;
    return true;
}

bool SubdividePerspective(int d, const TQuad& quad, TQuadList& list)
{
    if (quad.count != 4 || d < 0 || d > 8)
        return false;
    TPolygon corners;
    for (int i = 0; i < 4; ++i)
        corners.emplace_back(quad.vertices[i].x, quad.vertices[i].y);
    // The construction relies on the diagonals crossing inside the quad, which holds only for a
    // convex one.
    if (PolygonConvexity(corners) != 1)
        return false;
    // All points live on one lattice of (m + 1) x (m + 1). d = 2 gives m = 4 and 25 points; d = 0
    // has just the corners and yields the quad itself.
    const int m = 1 << d, side = m + 1;
    std::vector<TPointD> pos(size_t(side) * side), src(size_t(side) * side);
    auto at = [side](std::vector<TPointD>& g, int col, int row) -> TPointD& { return g[size_t(row) * side + col]; };
    const int cc[4] = {0, m, m, 0}, rr[4] = {0, 0, m, m};
    for (int i = 0; i < 4; ++i) {
        at(pos, cc[i], rr[i]) = TPointD(quad.vertices[i].x, quad.vertices[i].y);
        at(src, cc[i], rr[i]) = TPointD(quad.vertices[i].u, quad.vertices[i].v);
    }
    // Each pass halves the cells, from corners that earlier passes have filled in. For d = 2 the
    // first pass splits one cell with h = 2, the second splits four cells with h = 1.
    for (int k = 0; k < d; ++k) {
        const int h = m >> (k + 1), cells = 1 << k;
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                const int x0 = j * 2 * h, y0 = i * 2 * h, x1 = x0 + 2 * h, y1 = y0 + 2 * h;
                const TPointD tl = at(pos, x0, y0), tr = at(pos, x1, y0), br = at(pos, x1, y1), bl = at(pos, x0, y1);
                TPointD c, t, r, b, l;
                if (!SplitPerspectiveCell(tl, tr, br, bl, c, t, r, b, l))
                    return false;
                // Neighbouring cells both write the midpoint of their shared edge. The later value
                // stands for both, so rounding can't open a crack between them.
                at(pos, x0 + h, y0 + h) = c;
                at(pos, x0 + h, y0) = t;
                at(pos, x1, y0 + h) = r;
                at(pos, x0 + h, y1) = b;
                at(pos, x0, y0 + h) = l;
                const TPointD stl = at(src, x0, y0), str = at(src, x1, y0), sbr = at(src, x1, y1), sbl = at(src, x0, y1);
                // Source points are halved evenly while positions follow the perspective cuts;
                // this difference is what carries the foreshortening.
                at(src, x0 + h, y0 + h) = Mid(Mid(stl, sbr), Mid(str, sbl));
                at(src, x0 + h, y0) = Mid(stl, str);
                at(src, x1, y0 + h) = Mid(str, sbr);
                at(src, x0 + h, y1) = Mid(sbl, sbr);
                at(src, x0, y0 + h) = Mid(stl, sbl);
            }
        }
    }
    // Quads already in the list belong to the caller; a position that isn't finite removes just
    // those added from here on.
    const size_t before = list.size();
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            const int cs[4] = {j, j + 1, j + 1, j}, rs[4] = {i, i, i + 1, i + 1};
            TQuad q;
            for (int v = 0; v < 4; ++v) {
                const TPointD& p = at(pos, cs[v], rs[v]);
                const TPointD& s = at(src, cs[v], rs[v]);
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                    list.resize(before);
                    return false;
                }
                q.AddVertex(p.x, p.y, s.x, s.y);
            }
            list.push_back(q);
        }
    }
    return true;
}

void SubdivideMeshCell(int n, std::vector<TPointD>& points, const TMeshGrid& grid, int c, int r)
{
    // An empty result is how failure shows, and EvalMeshCell tests for it.
    points.clear();
    if (n < 1 || grid.columns < 2 || grid.rows < 2)
        return;
    TPointD nb[4][4];
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            nb[k][j] = grid.Extrapolated(c - 1 + j, r - 1 + k);
    points.reserve(size_t(n + 1) * size_t(n + 1));
    for (int a = 0; a <= n; ++a) {
        const double t = double(a) / n;
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n;
            TPointD rows[4];
            // A Catmull-Rom curve passes through its two middle points, so the surface meets the
            // cell's own corners at s and t of 0 and 1, and neighbouring cells join there.
            for (int k = 0; k < 4; ++k)
                rows[k] = CatmullRomPoint(nb[k][0], nb[k][1], nb[k][2], nb[k][3], s);
            points.push_back(CatmullRomPoint(rows[0], rows[1], rows[2], rows[3], t));
        }
    }
}

void BuildMeshQuads(int n, const TMeshGrid& grid, TQuadList& list)
{
    // Unlike the other subdivisions, which append, this replaces the list, even when the grid is
    // refused.
    list.clear();
    if (n < 1 || grid.columns < 2 || grid.rows < 2)
        return;
    std::vector<TPointD> pts;
    const int side = n + 1;
    // All at once: a commit's mesh makes tens of thousands of quads.
    list.reserve(size_t(grid.rows - 1) * size_t(grid.columns - 1) * size_t(n) * size_t(n));
    for (int r = 0; r + 1 < grid.rows; ++r) {
        for (int c = 0; c + 1 < grid.columns; ++c) {
            SubdivideMeshCell(n, pts, grid, c, r);
            const TQuadVertex &p00 = grid.At(c, r), &p10 = grid.At(c + 1, r);
            const TQuadVertex &p11 = grid.At(c + 1, r + 1), &p01 = grid.At(c, r + 1);
            auto uv = [&](int i, int a, double& u, double& v) {
                const double s = double(i) / n, t = double(a) / n;
                // Source coordinates are bilinear although positions follow the curve: corners at
                // u = 0 and 50 with n = 2 give 25 in the middle, however far the surface bends.
                u = (1 - t) * ((1 - s) * p00.u + s * p10.u) + t * ((1 - s) * p01.u + s * p11.u);
                v = (1 - t) * ((1 - s) * p00.v + s * p10.v) + t * ((1 - s) * p01.v + s * p11.v);
            };
            for (int a = 0; a < n; ++a) {
                for (int i = 0; i < n; ++i) {
                    const int is[4] = {i, i + 1, i + 1, i}, as[4] = {a, a, a + 1, a + 1};
                    TQuad q;
                    for (int k = 0; k < 4; ++k) {
                        // The points come with rows outer and n + 1 to a row, so the row index is
                        // multiplied by side, not n.
                        const TPointD& p = pts[size_t(as[k]) * side + is[k]];
                        double u, v;
                        uv(is[k], as[k], u, v);
                        q.AddVertex(p.x, p.y, u, v);
                    }
                    list.push_back(q);
                }
            }
        }
    }
}
