#pragma once
// A point of two doubles; polygons are vectors of them, closed from the last back to the first.

#include <vector>

struct TPointD {
    double x = 0.0;
    double y = 0.0;

    TPointD() = default;
    TPointD(double px, double py) : x(px), y(py) {}
    bool operator==(const TPointD& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPointD& o) const { return !(*this == o); }
};

using TPolygon = std::vector<TPointD>;
using TPolygonList = std::vector<TPolygon>;
