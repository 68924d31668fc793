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
