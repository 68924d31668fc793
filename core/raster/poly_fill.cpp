// Settings of the polygon filler, its edge lists and the edge lists of polygons.

#include "core/raster/poly_fill.h"

#include <algorithm>
#include <cmath>

#include "core/raster/poly_fill_scan.h"

void CPolyFill::Init(bool antialias)
{
    *this = CPolyFill();
    horizontalAntialias = antialias;
    verticalAntialias = antialias;
}

bool CPolyFill::IsPlain() const
{
    return !verticalAntialias && !maximumWrite && !alternateWrite && !falloff && !mask && !texture;
}

void PolyEdgeListCollect(const TPolyEdgeList& edges, TPolyEdgeList& active, double y, double band)
{
    const double bottom = y + band;
    for (const TPolyEdge& e : edges) {
        const double y0 = e.p0->y, y1 = e.p1->y;
        if (std::max(y0, y1) >= y && std::min(y0, y1) <= bottom)
            active.push_back(e);
    }
}

void PolyEdgeListPrepare(TPolyEdgeList& active)
{
    for (TPolyEdge& e : active) {
        const TPointD& a = *e.p0;
        const TPointD& b = *e.p1;
        e.slope = a.y == b.y ? 0.0 : (b.x - a.x) / (b.y - a.y);
        e.down = b.y > a.y;
        const TPointD& top = b.y < a.y ? b : a;
        e.xTop = top.x;
        e.yTop = top.y;
        e.yBottom = std::max(a.y, b.y);
    }
}

namespace poly_detail {
namespace {

// A polygon that can enclose something: at least 3 finite points, not all on one line.
bool IsFillable(const TPolygon& polygon)
{
    const size_t n = polygon.size();
    if (n < 3)
        return false;
    for (const TPointD& p : polygon)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    const TPointD& a = polygon[0];
    size_t i = 1;
    while (i < n && polygon[i] == a)
        ++i;
    if (i == n)
        return false;
    const double dx = polygon[i].x - a.x, dy = polygon[i].y - a.y;
    for (size_t k = i + 1; k < n; ++k)
        if ((polygon[k].x - a.x) * dy - (polygon[k].y - a.y) * dx != 0.0)
            return true;
    return false;
}

// A point's row, truncated toward zero; far-off values are brought near the target first, which changes
// no comparison with 0 or the height.
int RowOf(double y, int height) { return int(std::trunc(std::clamp(y, -2.0, double(height) + 2.0))); }

// Edges that can meet the target's rows: not both ends above 0 or both below the height.
void AddEdges(const TPolygon& polygon, int height, TPolyEdgeList& edges)
{
    const double h = height;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const TPointD* a = &polygon[i];
        const TPointD* b = &polygon[i + 1 == n ? 0 : i + 1];
        if ((a->y < 0.0 && b->y < 0.0) || (a->y > h && b->y > h))
            continue;
        PolyEdgeListAdd(edges, a, b);
    }
}

}  // namespace

bool BuildPolygonEdges(const TPolygon& polygon, int height, TPolyEdgeList& edges, int* firstRow, int* lastRow)
{
    if (height <= 0 || !IsFillable(polygon))
        return false;
    int minY = RowOf(polygon[0].y, height), maxY = minY;
    for (const TPointD& p : polygon) {
        const int r = RowOf(p.y, height);
        minY = std::min(minY, r);
        maxY = std::max(maxY, r);
    }
    minY = std::max(minY, 0);
    if (minY >= height || maxY < 0)
        return false;
    maxY = std::min(maxY, height - 1);
    edges.reserve(edges.size() + polygon.size());
    AddEdges(polygon, height, edges);
    *firstRow = minY - 1;
    *lastRow = maxY + 1;
    return true;
}

void BuildPolygonListEdges(const TPolygonList& polygons, int height, TPolyEdgeList& edges, int* firstRow,
                           int* lastRow)
{
    int minY = 0, maxY = 0;
    if (!polygons.empty() && IsFillable(polygons[0]))
        minY = maxY = RowOf(polygons[0][0].y, height);
    size_t total = 0;
    for (const TPolygon& p : polygons)
        total += p.size();
    edges.reserve(edges.size() + total);
    for (const TPolygon& polygon : polygons) {
        if (!IsFillable(polygon))
            continue;
        for (const TPointD& p : polygon) {
            const int r = RowOf(p.y, height);
            minY = std::min(minY, r);
            maxY = std::max(maxY, r);
        }
        minY = std::max(minY, 0);
        if (minY >= height || maxY < 0)
            continue;
        maxY = std::min(maxY, height - 1);
        AddEdges(polygon, height, edges);
    }
    // Rows that cannot reach the target are not visited.
    *firstRow = std::clamp(minY - 1, -1, std::max(height, 0));
    *lastRow = std::clamp(maxY + 1, -1, std::max(height, 0));
}

}  // namespace poly_detail
