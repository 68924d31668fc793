/*
 * Fills the fixed four-slot lists and moves stored vertices in place, so edges pointing at them
 * see the new positions.
 */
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
        // The shift comes before the scale: x 3, dx 2 and scale 10 give 50, not 32.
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
