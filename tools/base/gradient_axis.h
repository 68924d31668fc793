#pragma once
// The axis of a linear gradient: its two end points and the first row of the transform that maps a canvas
// point to the gradient parameter t (0 at the start, 1 at the end, constant across the axis).

struct TGradientAxis {
    double x1 = 0.0, y1 = 0.0;  // start
    double x2 = 0.0, y2 = 0.0;  // end
    double a = 0.0, b = 0.0, c = 0.0;  // t = a x + b y + c
    double squaredLength = 0.0;
    double length = 0.0;
    double inverseLength = 0.0;
    double angle = 0.0;  // radians

    // False when the points coincide; then only the points and the angle are stored.
    bool Set(double startX, double startY, double endX, double endY);
    double ParameterAt(double x, double y) const { return a * x + b * y + c; }
};

// The gradient geometry of a drag from (x0, y0) to (x1, y1): TGradientAxis::Set.
inline bool PrepareGradientGeometry(TGradientAxis& geometry, double x0, double y0, double x1, double y1)
{
    return geometry.Set(x0, y0, x1, y1);
}
