#pragma once
// Two small value models: an editable curve from 0..1 to 0..1, drawn through its control points as a
// uniform Catmull-Rom spline and read through lookup tables (the tone curve and the brush input curves),
// and a piecewise-linear map between slider positions and parameter values.
//
// The curve keeps its control points as given (each coordinate clamped to 0..1); the curve editor keeps x
// strictly increasing. The polyline is the spline sampled at a step of 1/256 (SampleCatmullRom); the
// identity flag is set exactly when the points are (0, 0) and (1, 1), whose polyline is those two points.

#include <memory>
#include <utility>
#include <vector>

#include "core/image/point.h"
#include "core/raster/polyline_nearest.h"

class CEditCurve {
public:
    using TPoint = std::pair<double, double>;
    static constexpr int kTableSize = 65536;
    static constexpr double kSampleStep = 1.0 / 256.0;

    CEditCurve() { Reset(); }
    // Copies share the polyline. A moved-from curve keeps it (its points go), so none is ever without one.
    CEditCurve(const CEditCurve&) = default;
    CEditCurve& operator=(const CEditCurve&) = default;
    CEditCurve(CEditCurve&& other) noexcept
        : m_identity(other.m_identity), m_polyline(other.m_polyline), m_points(std::move(other.m_points))
    {
    }
    CEditCurve& operator=(CEditCurve&& other) noexcept
    {
        if (this != &other) {
            m_identity = other.m_identity;
            m_polyline = other.m_polyline;
            m_points = std::move(other.m_points);
        }
        return *this;
    }

    // Control points (0, 0) and (1, 1).
    void Reset();
    // Fewer than two points reset the curve; otherwise each coordinate is clamped to 0..1.
    void SetPoints(const std::vector<TPoint>& points);
    // The point goes before position index (clamped to 0 .. count).
    void InsertPoint(double x, double y, int index);
    // Nothing for an index outside the points.
    void MovePoint(double x, double y, int index);
    void RemovePoint(int index);
    // 0 < index < count - 1: the ends are never inner points.
    bool IsInnerPoint(int index) const { return index > 0 && index < int(m_points.size()) - 1; }
    // Every control point's y becomes 1 - y.
    void Invert();

    bool IsIdentity() const { return m_identity; }
    const std::vector<TPoint>& Points() const { return m_points; }
    const TPolygon& Polyline() const { return *m_polyline; }

    // The distance to the nearest control point and its index (NearestVertex).
    double NearestPoint(double x, double y, int& index) const;
    // The distance to the open polyline and the index of the nearest segment (PolylineDistance).
    double DistanceToPolyline(double x, double y, int& segment) const;

    // kTableSize entries in 0..65535, 256 entries in 0..255: entry i = i for the identity; otherwise the
    // flat ends at the first and last point's y (truncated), and over them the upper envelope of the
    // polyline (RasterizePolylineToTable with keepMax), every entry clamped to the range.
    void BuildTable65536(std::vector<double>& table) const { BuildTable(table, kTableSize); }
    void BuildTable256(std::vector<double>& table) const { BuildTable(table, 256); }

    // identity from the points, then RebuildPolyline.
    void Update();
    void RebuildPolyline();

    bool operator==(const CEditCurve& other) const { return m_points == other.m_points; }
    bool operator!=(const CEditCurve& other) const { return !(*this == other); }

private:
    void BuildTable(std::vector<double>& table, int n) const;

    bool m_identity = true;
    // Shared between copies (a brush copies many curves); a change builds a new one, so a reference from
    // Polyline() lasts until the curve changes.
    std::shared_ptr<const TPolygon> m_polyline;
    std::vector<TPoint> m_points;
};

// Each segment (x1, y1)-(x2, y2) with 0 <= x1 < x2 < n drawn into the table: its start moved on to the next
// whole x (y along the slope), then y written at every whole x from trunc(x1) to trunc(x2), growing by the
// slope per step; with keepMax only where it is greater than the entry.
void RasterizePolylineToTable(const TPolygon& polyline, double* table, int n, bool keepMax);

// A slider position (an integer 0 .. maximum) to a parameter value and back through pairs of (position
// fraction 0..1, value), both ascending; piecewise linear between pairs, held at the ends. Without pairs
// either direction returns its argument.
class CSliderMap {
public:
    // The caller adds pairs in ascending order, the first at position 0 and the last at 1.
    void AddPoint(double position, double value)
    {
        m_positions.push_back(position);
        m_values.push_back(value);
    }
    void Clear()
    {
        m_positions.clear();
        m_values.clear();
    }
    double ValueToPos(double value, int sliderMaximum) const;
    double PosToValue(double sliderPosition, int sliderMaximum) const;

private:
    std::vector<double> m_positions;
    std::vector<double> m_values;
};
