#pragma once
// The input points of a stroke: the stabiliser, the sampling between points and the pressure rework at
// pen up. A list is used by one thread at a time.

#include <cstdint>
#include <vector>

#include "brush/base/pressure_preset.h"
#include "core/image/point.h"

class CBrushInfo;

// v into lo..hi (lo <= 0 <= hi): an infinity lands on its end, NaN gives 0. std::clamp lets NaN through.
inline double ClampSampleValue(double v, double lo, double hi)
{
    return v >= lo ? (v <= hi ? v : hi) : (v < lo ? lo : 0.0);
}

// One input sample.
struct TStrokePoint {
    double x = 0.0;         // canvas pixels
    double y = 0.0;
    double pressure = 0.0;  // 0..1
    uint64_t time = 0;      // milliseconds of the elapsed-time clock
    double altitude = 0.0;  // 0..1 (1 upright); -1 marks eraser input
    double extra = 0.0;     // spare tablet value 0..1
    double azimuth = 0.0;   // fraction of a turn, 0..1
    double speed = 0.0;     // 0..1

    TStrokePoint() = default;
    TStrokePoint(double px, double py, double p) : x(px), y(py), pressure(p) { Clamp(); }
    TStrokePoint(double px, double py, double p, double alt, uint64_t t)
        : x(px), y(py), pressure(p), time(t), altitude(alt)
    {
        Clamp();
    }
    // pressure, extra, azimuth and speed into 0..1, altitude into -1..1; a field that is not a number
    // reads as 0.
    void Clamp();
    void Clear() { *this = TStrokePoint(); }

    // Integer tilt angles in degrees to the azimuth (fraction of a turn) and altitude (0..1).
    static void TiltToAzimuthAltitude(int xTilt, int yTilt, double& azimuth, double& altitude);
};

class CStrokeList {
public:
    int32_t windowLength = 0;      // stabiliser length; 0 switches it off
    bool curveInterp = true;       // Catmull-Rom between points, else straight lines
    CBrushInfo* brush = nullptr;   // not owned

    // Clamps and stabilises point in place, appends it and copies it to out; true.
    bool AddStabilised(TStrokePoint& point, TStrokePoint& out);
    void Add(const TStrokePoint& point);
    // Empties the window and the points; flags, length and brush stay.
    void Clear();

    const std::vector<TStrokePoint>& Points() const { return m_points; }
    std::vector<TStrokePoint>& Points() { return m_points; }
    // No bounds check.
    const TStrokePoint& PointAt(int index) const { return m_points[size_t(index)]; }
    int Count() const { return int(m_points.size()); }
    bool IsEmpty() const { return m_points.empty(); }
    // An all-zero point when empty.
    TStrokePoint LastPoint() const { return m_points.empty() ? TStrokePoint() : m_points.back(); }
    // Sum of the straight distances between consecutive points.
    double Length() const;
    // The point nearest to (x, y), the lower index on ties; -1 when empty.
    int NearestPoint(double x, double y) const;
    // Between points i and i + 1 at t (indices clamped to the list): x, y and pressure on the curve or the
    // line, altitude, speed and time on the line; extra and azimuth of out are left alone. segmentLength
    // receives the distance from point i to point i + 1. True.
    bool SampleAt(int i, double t, TStrokePoint& out, double* segmentLength = nullptr) const;
    // SampleAt (i, t) into first and (i, t + 0.01) into second, that is (i + 1, t + 0.01 - 1) once
    // t + 0.01 reaches 1; both pressures clamped into 0..1.
    void SampleDirectionPair(int i, double t, TStrokePoint& first, TStrokePoint& second) const;

    void SetSmoothPosition(bool on) { m_smoothPosition = on; }
    void SetSmoothPressure(bool on) { m_smoothPressure = on; }
    bool IsSmoothPosition() const { return m_smoothPosition; }
    bool IsSmoothPressure() const { return m_smoothPressure; }

    // Copies the points, the window length and the interpolation flag.
    void AssignFrom(const CStrokeList& other);
    // Reworks the pressures by the preset: multiplier, fades, ink pools (two draws of the calling thread's
    // random generator) and a rescale when a pressure exceeds 1.
    void Correct(const TPressurePreset& preset);

    static bool IsSamePosition(const TPointD& position, const TStrokePoint& point)
    {
        return position.x == point.x && position.y == point.y;
    }

private:
    std::vector<TStrokePoint> m_window;  // the most recent raw samples
    std::vector<TStrokePoint> m_points;  // accepted (stabilised) points
    bool m_smoothPosition = true;
    bool m_smoothPressure = true;
};
