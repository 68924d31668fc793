#pragma once
// The quads of a warp: the free transform's quad, the four-corner distort's quad, and their subdivisions
// into small affinely mapped quads (a bilinear grid, a perspective-correct subdivision, the cells of a
// Catmull-Rom mesh surface).
//
// Vertex order is top-left, top-right, bottom-right, bottom-left of the source; x, y are destination
// pixels and u, v source pixels.

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/raster/quad.h"

using TQuadList = std::vector<TQuad>;

// The placement of a free transform.
struct TTransformPlacement {
    double centreX = 0.0;
    double centreY = 0.0;
    double angle = 0.0;  // radians
    double scaleX = 1.0;
    double scaleY = 1.0;
    uint8_t flip = 0;
};

// A mesh of C x R points (rows outer), each a destination position with its source coordinates.
struct TMeshGrid {
    int columns = 0;
    int rows = 0;
    std::vector<TQuadVertex> points;

    // Point (c, r) for c, r inside the grid.
    const TQuadVertex& At(int c, int r) const { return points[size_t(r) * size_t(columns) + size_t(c)]; }
    // Point (c, r) with c in -1..columns and r in -1..rows: beyond the border the inner neighbour is
    // reflected through the border point; indices are clamped into that range first.
    TPointD Extrapolated(int c, int r) const;
};

// Appends the four vertices of the source rectangle (left, top, w, h) placed by the free transform: local
// corner (X, Y) of the centred rectangle goes to (cx + sx X cos a - sy Y sin a, cy + sy Y cos a + sx X sin a);
// the source coordinates are the rectangle's corners with the two u swapped when flipped.
void TransformQuadVertices(const TTransformPlacement& placement, double left, double top, double w, double h,
                           TQuad& quad);

// The quad of the tool's four distort corners in tile pixels ((x - rect.x) x scale, (y - rect.y) x scale)
// with source coordinates (0, 0), (w, 0), (w, h), (0, h), u mirrored (w - u) when flipped. TTool has
// GetCorner(i) and IsFlipped() (the transform tool).
template <class TTool>
void DistortQuadVertices(TQuad& quad, const TTool& tool, double w, double h, double scale, const TRect& rect)
{
    quad.Clear();
    const double us[4] = {0, w, w, 0}, vs[4] = {0, 0, h, h};
    const bool flip = tool.IsFlipped();
    for (int i = 0; i < 4; ++i) {
        const TPointD& p = *tool.GetCorner(i);
        quad.AddVertex((p.x - rect.x) * scale, (p.y - rect.y) * scale, flip ? w - us[i] : us[i], vs[i]);
    }
}

// The tool's mesh as a grid: point (c, r) at the tool's mesh point in canvas coordinates, u = c w / (C - 1),
// v = r h / (R - 1). TTool has GetMeshColumns(), GetMeshRows() and GetMeshPoint(c, r).
template <class TTool>
void BuildMeshGrid(TMeshGrid& grid, const TTool& tool, double w, double h)
{
    grid.columns = tool.GetMeshColumns();
    grid.rows = tool.GetMeshRows();
    grid.points.clear();
    if (grid.columns < 2 || grid.rows < 2) {
        grid.columns = grid.rows = 0;
        return;
    }
    grid.points.reserve(size_t(grid.columns) * size_t(grid.rows));
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            const TPointD& p = *tool.GetMeshPoint(c, r);
            grid.points.push_back(TQuadVertex{p.x, p.y, c * w / (grid.columns - 1), r * h / (grid.rows - 1)});
        }
    }
}

// The point of a four-vertex quad at grid position (a, b) of an n x n grid: per coordinate
// (1 - t)((1 - s) V0 + s V1) + t((1 - s) V3 + s V2) with s = a / n, t = b / n.
TQuadVertex QuadGridPoint(const TQuad& quad, int a, int b, int n);

// Appends the n x n quads of the grid (rows outer); nothing for n < 1 or a quad of fewer than 4 vertices.
void SubdivideQuadGrid(int n, const TQuad& quad, TQuadList& list);

// The perspective construction of one cell (corners tl, tr, br, bl): its centre and the midpoints of its
// top, right, bottom and left edges. False when the diagonals are parallel or a midpoint cut fails.
bool SplitPerspectiveCell(const TPointD& tl, const TPointD& tr, const TPointD& br, const TPointD& bl,
                          TPointD& centre, TPointD& top, TPointD& right, TPointD& bottom, TPointD& left);

// Appends 2^d x 2^d perspective-correct quads and returns true; false, appending nothing, when the quad is
// not a convex four-vertex polygon or a cell cannot be split. d is limited to 0..8.
bool SubdividePerspective(int d, const TQuad& quad, TQuadList& list);

// The (n + 1) x (n + 1) positions (rows outer) of mesh cell (c, r) on the Catmull-Rom surface through the
// 4 x 4 neighbourhood: each neighbourhood row is evaluated at s = i / n, then the four results at t = a / n.
void SubdivideMeshCell(int n, std::vector<TPointD>& points, const TMeshGrid& grid, int c, int r);

// Clears the list and appends the n x n quads of every mesh cell (rows outer), the source coordinates
// spread evenly between each cell's corner points.
void BuildMeshQuads(int n, const TMeshGrid& grid, TQuadList& list);

// The same under the transform engine's names.
inline void SplitQuadBilinear(int n, const TQuad& quad, TQuadList& list) { SubdivideQuadGrid(n, quad, list); }
inline bool SplitQuadPerspectiveStep(const TPointD& tl, const TPointD& tr, const TPointD& br, const TPointD& bl,
                                     TPointD& centre, TPointD& top, TPointD& right, TPointD& bottom, TPointD& left)
{
    return SplitPerspectiveCell(tl, tr, br, bl, centre, top, right, bottom, left);
}
inline bool EvalMeshCell(int k, std::vector<TPointD>& points, const TMeshGrid& grid, int c, int r)
{
    SubdivideMeshCell(k, points, grid, c, r);
    return !points.empty();
}
