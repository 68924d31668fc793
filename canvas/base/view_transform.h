#pragma once
// The zoom, rotation and mirror of a canvas view, and the display-pyramid level its zoom reads from.

#include <cmath>

// What GetPyramidLevel gives: the level's scale 0.5^level, the residual zoom / scale, the level (0..9, or
// -1 when the zoom is at or below 1 / 1024).
struct TPyramidLevel {
    double scale = 1.0;
    double residual = 1.0;
    int level = 0;
};

class CViewTransform {
public:
    // The first and last of the 25 zoom steps.
    static constexpr double kMinZoom = 0.015625;
    static constexpr double kMaxZoom = 64.0;

    double GetZoom() const { return m_zoom; }
    // Clamped to the zoom steps.
    void SetZoom(double zoom) { m_zoom = zoom < kMinZoom ? kMinZoom : zoom > kMaxZoom ? kMaxZoom : zoom; }
    // Radians in [0, 2 pi].
    double GetAngle() const { return m_angle; }
    void SetAngle(double a)
    {
        constexpr double kTwoPi = 6.283185307179586;
        m_angle = a;
        if (a < 0)
            m_angle = (1 - std::trunc(-a / -kTwoPi)) * kTwoPi + a;
        if (m_angle > kTwoPi)
            m_angle = m_angle - (1 - std::trunc((m_angle - kTwoPi) / -kTwoPi)) * kTwoPi;
    }
    void SetMirror(bool on) { m_xFactor = on ? -1.0 : 1.0; }
    bool IsMirroredX() const { return m_xFactor != 1.0; }
    double GetXFactor() const { return m_xFactor; }
    bool IsRotatedOrMirrored() const { return m_angle != 0.0 || m_xFactor != 1.0; }

    TPyramidLevel GetPyramidLevel() const
    {
        TPyramidLevel r;
        if (m_zoom > 0.5) {
            r.residual = m_zoom;
            return r;
        }
        double b = 0.25;
        for (int k = 1; k <= 9; ++k, b *= 0.5) {
            if (m_zoom > b) {
                r.level = k;
                r.scale = 2 * b;
                r.residual = m_zoom / r.scale;
                return r;
            }
        }
        r.level = -1;
        return r;
    }
    TPyramidLevel GetLevel() const { return GetPyramidLevel(); }

private:
    double m_zoom = 1.0;
    double m_angle = 0.0;
    double m_xFactor = 1.0;
};
