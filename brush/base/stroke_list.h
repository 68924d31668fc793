#pragma once
// The input points of the stroke in progress.

#include <vector>

// One input sample.
struct TStrokePoint {
    double x = 0.0;         // canvas pixels
    double y = 0.0;
    double pressure = 0.0;  // 0..1
    double time = 0.0;      // milliseconds
    double altitude = 0.0;  // 0..1; -1 marks eraser input
    double spare = 0.0;
    double azimuth = 0.0;   // fraction of a turn
    double speed = 0.0;     // 0..1
};

class CStrokeList {
public:
    // Empties both point vectors.
    void Clear()
    {
        m_input.clear();
        m_points.clear();
    }
    bool IsEmpty() const { return m_input.empty() && m_points.empty(); }

    std::vector<TStrokePoint>& InputPoints() { return m_input; }
    std::vector<TStrokePoint>& Points() { return m_points; }

private:
    std::vector<TStrokePoint> m_input;   // as received
    std::vector<TStrokePoint> m_points;  // after the stabiliser
};
