#include "tools/base/snap.h"

void TSnap::Scale(double sx, double sy)
{
    x = int(x * sx);
    y = int(y * sy);
    for (TPointD& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    for (TPointD& p : vanishPoints) {
        p.x *= sx;
        p.y *= sy;
    }
}

void TSnap::Offset(int dx, int dy)
{
    x += dx;
    y += dy;
    for (TPointD& p : points) {
        p.x += dx;
        p.y += dy;
    }
    for (TPointD& p : vanishPoints) {
        p.x += dx;
        p.y += dy;
    }
}

namespace {

void ScalePoints(std::vector<TPointD>& points, double sx, double sy)
{
    for (TPointD& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
}

void OffsetPoints(std::vector<TPointD>& points, int dx, int dy)
{
    for (TPointD& p : points) {
        p.x += dx;
        p.y += dy;
    }
}

}  // namespace

void CSnapRuler::Scale(double sx, double sy)
{
    centreX = int(centreX * sx);
    centreY = int(centreY * sy);
    ScalePoints(points, sx, sy);
    ScalePoints(savedPoints, sx, sy);
    ScalePoints(curvePath, sx, sy);
    for (TPointD& p : vanishPoints) {
        p.x *= sx;
        p.y *= sy;
    }
}

void CSnapRuler::Offset(int dx, int dy)
{
    centreX += dx;
    centreY += dy;
    OffsetPoints(points, dx, dy);
    OffsetPoints(savedPoints, dx, dy);
    OffsetPoints(curvePath, dx, dy);
    for (TPointD& p : vanishPoints) {
        p.x += dx;
        p.y += dy;
    }
}

TPointD CSnapRuler::GridPosition(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi,
                                 const TPointD& start) const
{
    (void)grid, (void)zoom, (void)canvasWidth, (void)canvasHeight, (void)dpi;
    return start;
}
