#include "core/raster/quad.h"

bool TQuad::AddVertex(double x, double y, double u, double v)
{
    if (count >= 4)
        return false;
    vertices[count++] = TQuadVertex{x, y, u, v};
    return true;
}

void TQuad::OffsetScale(double scale, double dx, double dy)
{
    for (int i = 0; i < count; ++i) {
        vertices[i].x = (vertices[i].x + dx) * scale;
        vertices[i].y = (vertices[i].y + dy) * scale;
    }
}

bool TQuadEdges::Add(const TQuadVertex* a, const TQuadVertex* b)
{
    if (count >= 4)
        return false;
    edges[count++] = TQuadEdge{a, b};
    return true;
}

bool TQuadEdges::IntersectRow(int i, double y, double& x, double& u, double& v) const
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
