#pragma once
// A point of two doubles; polygons are vectors of them, closed from the last back to the first.

#include <algorithm>
#include <cmath>
#include <vector>

struct TPointD {
    double x = 0.0;
    double y = 0.0;

    TPointD() = default;
    TPointD(double px, double py) : x(px), y(py) {}
    bool operator==(const TPointD& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPointD& o) const { return !(*this == o); }
    // Distance from the origin; 0 when x squared plus y squared is 0.
    double Length() const
    {
        const double s = x * x + y * y;
        return s == 0.0 ? 0.0 : std::sqrt(s);
    }
};

// A coordinate as the pixel holding it (its floor); not-a-number gives 0 and huge values saturate.
inline int PixelOfCoord(double v)
{
    if (!(v == v))
        return 0;
    return int(std::floor(std::max(-1073741824.0, std::min(1073741824.0, v))));
}

using TPolygon = std::vector<TPointD>;
using TPolygonList = std::vector<TPolygon>;
