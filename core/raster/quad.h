#pragma once
// Vertex and edge lists of a textured quadrilateral, for scan-converting it row by row.
//
// A caller adds up to four vertices (destination position and texture coordinate), one edge per side (vertex
// k to k + 1, the last back to the first), and for each destination row y takes the crossings at y + 0.5.

#include <cstdint>

// A destination position and the texture coordinates that go with it.
struct TQuadVertex {
    double x = 0.0;
    double y = 0.0;
    double u = 0.0;
    double v = 0.0;
};

// At most four vertices; count comes first.
struct TQuad {
    int32_t count = 0;
    TQuadVertex vertices[4];

    // count = 0; returns the list.
    TQuad& Clear()
    {
        count = 0;
        return *this;
    }
    void Reset() { count = 0; }
    // False, changing nothing, when four vertices are held.
    bool AddVertex(double x, double y, double u, double v);
    // No range tests: 0 <= i < count is the caller's duty.
    TQuadVertex* VertexAt(int i) { return &vertices[i]; }
    const TQuadVertex* VertexAt(int i) const { return &vertices[i]; }
    void GetVertex(TQuadVertex& out, int i) const { out = vertices[i]; }
    void GetXY(double& x, double& y, int i) const
    {
        x = vertices[i].x;
        y = vertices[i].y;
    }
    // x = (x + dx) x scale and y = (y + dy) x scale for every vertex; u and v stay.
    void OffsetScale(double scale, double dx, double dy);
};

// One side of a quad: two vertices it does not own.
struct TQuadEdge {
    const TQuadVertex* a = nullptr;
    const TQuadVertex* b = nullptr;
};

// At most four edges into a TQuad that must outlive them; count comes first.
struct TQuadEdges {
    int32_t count = 0;
    TQuadEdge edges[4];

    TQuadEdges& Clear()
    {
        count = 0;
        return *this;
    }
    // False, changing nothing, when four edges are held.
    bool Add(const TQuadVertex* a, const TQuadVertex* b);
    // Where edge i crosses the horizontal line y. An edge covers [lower y, upper y): false above or at its
    // upper end, below its lower end, for a horizontal edge and for an edge i that is not held. At the lower
    // end x, u and v are that vertex's own values; elsewhere they are interpolated linearly.
    bool IntersectRow(int i, double y, double& x, double& u, double& v) const;
};

// Inline: the scan of every warp row asks each edge.
inline bool TQuadEdges::IntersectRow(int i, double y, double& x, double& u, double& v) const
{
    if (unsigned(i) >= unsigned(count))
        return false;
    const TQuadVertex* a = edges[i].a;
    const TQuadVertex* b = edges[i].b;
    if (a->y == b->y)
        return false;
    const TQuadVertex& lo = a->y < b->y ? *a : *b;
    const TQuadVertex& up = a->y < b->y ? *b : *a;
    // Written so that a NaN row crosses nothing.
    if (!(y >= lo.y && y < up.y))
        return false;
    if (y == lo.y) {
        x = lo.x;
        u = lo.u;
        v = lo.v;
        return true;
    }
    const double t = (y - lo.y) / (up.y - lo.y);
    x = (up.x - lo.x) * t + lo.x;
    u = (up.u - lo.u) * t + lo.u;
    v = (up.v - lo.v) * t + lo.v;
    return true;
}
