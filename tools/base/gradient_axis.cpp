/*
 * Turns the two end points of a drag into a row of coefficients, so that the gradient parameter of
 * a point costs one dot product.
 */
#include "tools/base/gradient_axis.h"

#include <cmath>

bool TGradientAxis::Set(double startX, double startY, double endX, double endY)
{
    x1 = startX, y1 = startY, x2 = endX, y2 = endY;
    angle = std::atan2(y2 - y1, x2 - x1);
    const double sq = (y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2);
    // A reused axis keeps its previous coefficients here.
    if (sq == 0.0)
        return false;
    squaredLength = sq;
    length = std::sqrt(sq);
    inverseLength = 1.0 / length;
    // scale(1 / length) x rotate(-angle) x translate(-x1, -y1), first row.
    const double cs = std::cos(angle), sn = std::sin(angle);
    a = cs * inverseLength;
    b = sn * inverseLength;
    c = -(x1 * cs + y1 * sn) * inverseLength;
    return true;
}
