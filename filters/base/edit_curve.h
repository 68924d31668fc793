#pragma once
// An editable curve from 0..1 to 0..1: control points joined by a monotone cubic (no overshoot between
// points, so a rising set of points gives a rising curve), flat before the first and after the last
// point. The identity flag is set exactly when the points are (0, 0) and (1, 1).

#include <utility>
#include <vector>

class CEditCurve {
public:
    using TPoint = std::pair<double, double>;
    static constexpr int kTableSize = 65536;
    static constexpr int kEvaluatedCount = 256;

    CEditCurve() { Reset(); }

    // Control points (0, 0) and (1, 1).
    void Reset();
    // Fewer than two points reset the curve; otherwise each coordinate is clamped to 0..1.
    void SetPoints(const std::vector<TPoint>& points);
    // Every control point's y becomes 1 - y.
    void Invert();

    bool IsIdentity() const { return m_identity; }
    const std::vector<TPoint>& Points() const { return m_points; }
    // The curve sampled at kEvaluatedCount evenly spaced x from 0 to 1 (for drawing), computed on first use.
    const std::vector<TPoint>& Evaluated() const;

    // The curve's value at x (flat outside the first and last point).
    double Evaluate(double x) const;
    // kTableSize entries in 0..65535: entry i = i for the identity; else the flat ends (truncated) and
    // the curve scaled by 65535 between the first and last point.
    void BuildTable65536(std::vector<double>& table) const;

    bool operator==(const CEditCurve& other) const { return m_points == other.m_points; }
    bool operator!=(const CEditCurve& other) const { return !(*this == other); }

private:
    void Refresh();

    bool m_identity = true;
    std::vector<TPoint> m_points;     // as given (clamped)
    std::vector<TPoint> m_knots;      // sorted by x, one point per distinct x
    std::vector<double> m_slopes;     // tangent at each knot
    mutable std::vector<TPoint> m_evaluated;  // empty until asked for
};
