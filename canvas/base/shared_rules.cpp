/*
 * Squares off drags, limits canvas sides and ranks layers for compositing. The integer
 * ConstrainToSquare goes through the double one, so both follow one sign rule.
 */
#include "canvas/base/shared_rules.h"

#include <climits>
#include <cmath>

namespace {

// Only the size of INT_MIN, 2147483648, can exceed INT_MAX here; it becomes 2147483647, as
// converting it directly would be undefined.
int ToInt(double v) { return v > INT_MAX ? INT_MAX : int(v); }

int ClampSide(int v) { return v < 1 ? 1 : v > 32760 ? 32760 : v; }

}  // namespace

void ConstrainToSquare(double& dx, double& dy)
{
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    if (ax > ay)
        dy = dy > 0 ? ax : -ax;
    else
        dx = dx > 0 ? ay : -ay;
}

void ConstrainToSquare(int& dx, int& dy)
{
    double x = dx, y = dy;  // exact, and the size of INT_MIN fits
    ConstrainToSquare(x, y);
    dx = ToInt(x);
    dy = ToInt(y);
}

void ClampCanvasSize(int& w, int& h)
{
    w = ClampSide(w);
    h = ClampSide(h);
}

int LayerCompositeClass(bool clipped, bool mask, bool base) { return base ? 3 : mask ? 2 : clipped ? 1 : 0; }
