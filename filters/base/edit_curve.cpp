/*
 * Keeps a curve's control points and derives from them an identity flag and a sampled polyline,
 * which the distance query and the lookup tables read. Each edit of the points ends in Update,
 * which sets the flag before rebuilding the polyline, because the rebuild branches on it. The
 * slider map at the end is independent of the curve and interpolates between its pairs in either
 * direction.
 */
#include "filters/base/edit_curve.h"

#include <algorithm>
#include <cmath>

#include "tools/base/polygon_geometry.h"

namespace {

double EditCurveClamp01(double v)
{
    // NaN becomes 0.
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

}  // namespace

void CEditCurve::Reset()
{
    m_points = {{0.0, 0.0}, {1.0, 1.0}};
    Update();
}

void CEditCurve::SetPoints(const std::vector<TPoint>& points)
{
    if (points.size() < 2) {
        Reset();
        return;
    }
    m_points.clear();
    m_points.reserve(points.size());
    for (const TPoint& p : points)
        m_points.emplace_back(EditCurveClamp01(p.first), EditCurveClamp01(p.second));
    Update();
}

// Unlike SetPoints, this and MovePoint store x and y unclamped, so keeping them within 0..1 is up
// to the caller.
void CEditCurve::InsertPoint(double x, double y, int index)
{
    index = std::clamp(index, 0, int(m_points.size()));
    m_points.insert(m_points.begin() + index, TPoint(x, y));
    Update();
}

void CEditCurve::MovePoint(double x, double y, int index)
{
    if (index < 0 || index >= int(m_points.size()))
        return;
    m_points[size_t(index)] = TPoint(x, y);
    Update();
}

void CEditCurve::RemovePoint(int index)
{
    if (index < 0 || index >= int(m_points.size()))
        return;
    m_points.erase(m_points.begin() + index);
    Update();
}

// Inverting the identity gives (0, 1) and (1, 0), which clears the flag; inverting again restores
// it.
void CEditCurve::Invert()
{
    for (TPoint& p : m_points)
        p.second = 1.0 - p.second;
    Update();
}

void CEditCurve::Update()
{
    // The comparison is exact and looks at points, not shape: a third point at (0.5, 0.5) already
    // makes the curve go through the spline.
    m_identity = m_points.size() == 2 && m_points[0] == TPoint(0.0, 0.0) && m_points[1] == TPoint(1.0, 1.0);
    RebuildPolyline();
}

void CEditCurve::RebuildPolyline()
{
    if (m_identity) {
        // All identity curves share this one polyline, so resetting a curve allocates no new one.
        static const std::shared_ptr<const TPolygon> identity =
            std::make_shared<const TPolygon>(TPolygon{TPointD(0.0, 0.0), TPointD(1.0, 1.0)});
        m_polyline = identity;
        return;
    }
    TPolygon control;
    control.reserve(m_points.size());
    for (const TPoint& p : m_points)
        control.emplace_back(p.first, p.second);
    auto polyline = std::make_shared<TPolygon>();
    SampleCatmullRom(control, *polyline, kSampleStep);
    m_polyline = std::move(polyline);
}

double CEditCurve::NearestPoint(double x, double y, int& index) const
{
    TPolygon control;
    control.reserve(m_points.size());
    for (const TPoint& p : m_points)
        control.emplace_back(p.first, p.second);
    return NearestVertex(control, x, y, index);
}

double CEditCurve::DistanceToPolyline(double x, double y, int& segment) const
{
    double px = 0.0, py = 0.0;
    return PolylineDistance(*m_polyline, false, x, y, segment, px, py);
}

void CEditCurve::BuildTable(std::vector<double>& table, int n) const
{
    table.assign(size_t(n), 0.0);
    const double top = double(n - 1);
    if (m_identity || m_points.empty()) {
        for (int i = 0; i < n; ++i)
            table[size_t(i)] = i;
        return;
    }
    const TPoint& first = m_points.front();
    const TPoint& last = m_points.back();
    // With n = 256, a first point at x 0.25 gives trunc(63.75), so entries 0 to 63 are flat. Only
    // the upper bound is clamped, as a negative end just leaves the loop empty.
    const int firstEnd = std::min(int(std::trunc(first.first * top)), n - 1);
    const double firstY = std::trunc(first.second * top);
    for (int i = 0; i <= firstEnd; ++i)
        table[size_t(i)] = firstY;
    const int lastStart = std::max(int(std::trunc(last.first * top)), 0);
    const double lastY = std::trunc(last.second * top);
    for (int i = lastStart; i < n; ++i)
        table[size_t(i)] = lastY;
    // The polyline may be shared with other curves, so a copy is scaled.
    TPolygon scaled = *m_polyline;
    for (TPointD& p : scaled) {
        p.x *= top;
        p.y *= top;
    }
    RasterizePolylineToTable(scaled, table.data(), n, true);
    // The spline can overshoot its control points, so the entries are brought back into 0..top;
    // NaN becomes 0.
    for (double& v : table)
        v = v > 0.0 ? (v < top ? v : top) : 0.0;
}

void RasterizePolylineToTable(const TPolygon& polyline, double* table, int n, bool keepMax)
{
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
        double x1 = polyline[i].x, y1 = polyline[i].y;
        const double x2 = polyline[i + 1].x, y2 = polyline[i + 1].y;
        // Also refuses NaN ends.
        if (!(x1 < x2) || !(x1 >= 0.0) || !(x2 >= 0.0) || !(x1 < n) || !(x2 < n))
            continue;
        const double slope = (y2 - y1) / (x2 - x1);
        const double f = x1 - std::floor(x1);
        // From (2.25, 10) to (5.5, 23) the slope is 4: the start moves to (3, 13), and entries 3,
        // 4 and 5 get 13, 17 and 21.
        if (f != 0.0) {
            x1 += 1.0 - f;
            y1 += (1.0 - f) * slope;
            if (x2 <= x1)
                continue;
        }
        double y = y1;
        // x2 < n was checked above, so end is at most n - 1 and the writes stay inside the table.
        for (int j = int(x1), end = int(x2); j <= end; ++j, y += slope)
            if (!keepMax || y > table[j])
                table[j] = y;
    }
}

// ---- CSliderMap ----

double CSliderMap::ValueToPos(double value, int sliderMaximum) const
{
    const size_t count = m_values.size();
    if (count == 0)
        return value;
    const size_t n = count - 1;
    if (value >= m_values[n])
        return sliderMaximum * m_positions[n];
    if (!(value >= m_values[0]))  // NaN too
        return sliderMaximum * m_positions[0];
    // The end tests leave V(0) <= value < V(n), so the scan stops with i at least 1. The pair
    // found has V(i) <= value < V(i + 1), which keeps the divisor above zero even where values
    // repeat.
    size_t i = n;
    while (i > 0 && !(value >= m_values[i - 1]))
        --i;
    --i;  // the largest i below n with value >= V(i)
    return ((value - m_values[i]) / (m_values[i + 1] - m_values[i]) * (m_positions[i + 1] - m_positions[i]) +
            m_positions[i]) *
           sliderMaximum;
}

double CSliderMap::PosToValue(double sliderPosition, int sliderMaximum) const
{
    const size_t count = m_positions.size();
    if (count == 0)
        return sliderPosition;
    const size_t n = count - 1;
    // With a sliderMaximum of 0, a position of 0 gives NaN and so the first value, and a positive
    // one gives infinity and so the last.
    const double f = sliderPosition / sliderMaximum;
    if (m_positions[n] <= f)
        return m_values[n];
    if (!(f >= m_positions[0]))  // NaN too
        return m_values[0];
    // With positions 0, 0.5, 1 and values 1, 10, 100, position 150 of 200 gives f = 0.75 and i =
    // 1, so the result is 0.5 * 90 + 10 = 55.
    size_t i = n;
    while (i > 0 && !(f >= m_positions[i - 1]))
        --i;
    --i;
    return (f - m_positions[i]) / (m_positions[i + 1] - m_positions[i]) * (m_values[i + 1] - m_values[i]) +
           m_values[i];
}
