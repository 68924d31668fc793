#pragma once
// What the canvas knows of the tablet pen: whether a pen was seen and is in range (from the proximity
// events), and the last pen sample Qt delivered. Written on the UI thread and read by the canvas input
// thread: each value is a relaxed atomic, read and written on its own (a reader may see the values of two
// neighbouring samples mixed, as a sample between two moves would give).

#include <atomic>

class CTabletState {
public:
    CTabletState() = default;
    CTabletState(const CTabletState&) = delete;
    CTabletState& operator=(const CTabletState&) = delete;

    // Set at the first enter-proximity event; never cleared.
    bool IsPenSeen() const { return m_penSeen.load(std::memory_order_relaxed); }
    void SetPenSeen() { m_penSeen.store(true, std::memory_order_relaxed); }
    bool IsInProximity() const { return m_inProximity.load(std::memory_order_relaxed); }
    void SetInProximity(bool in) { m_inProximity.store(in, std::memory_order_relaxed); }
    // Enter proximity: pen seen and in proximity. Leave: in proximity cleared.
    void EnterProximity()
    {
        SetPenSeen();
        SetInProximity(true);
    }
    void LeaveProximity() { SetInProximity(false); }

    // Position in canvas-widget pixels, pressure 0..1 (0 for press and release events), altitude 0..1 from
    // the tilt (1 upright; -1 while the pen's eraser end is used).
    void SetSample(double x, double y, double pressure, double altitude)
    {
        Store(m_x, x);
        Store(m_y, y);
        Store(m_pressure, pressure);
        Store(m_altitude, altitude);
    }
    void SetAzimuth(double azimuth) { Store(m_azimuth, azimuth); }
    double GetX() const { return Load(m_x); }
    double GetY() const { return Load(m_y); }
    double GetPressure() const { return Load(m_pressure); }
    double GetAltitude() const { return Load(m_altitude); }
    // Carried into stroke points; nothing writes it.
    double GetSecondValue() const { return Load(m_secondValue); }
    double GetAzimuth() const { return Load(m_azimuth); }

private:
    static void Store(std::atomic<double>& a, double v) { a.store(v, std::memory_order_relaxed); }
    static double Load(const std::atomic<double>& a) { return a.load(std::memory_order_relaxed); }

    std::atomic<bool> m_penSeen{false};
    std::atomic<bool> m_inProximity{false};
    std::atomic<double> m_x{0.0};
    std::atomic<double> m_y{0.0};
    std::atomic<double> m_pressure{0.0};
    std::atomic<double> m_altitude{0.0};
    std::atomic<double> m_secondValue{0.0};
    std::atomic<double> m_azimuth{0.0};
};

// Altitude and azimuth (both 0..1) from a tablet event's x and y tilt in degrees (each held to -90..90; a
// tilt that is not a number reads as 0).
void TiltToAltitudeAzimuth(double tiltXDegrees, double tiltYDegrees, double& altitude, double& azimuth);
