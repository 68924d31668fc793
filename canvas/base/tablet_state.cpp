/*
 * Turns the two tilt angles of a pen into an altitude and an azimuth, both scaled to 0..1, from
 * the sines of the tilts.
 */
#include "canvas/base/tablet_state.h"

#include <algorithm>
#include <cmath>

void TiltToAltitudeAzimuth(double tiltXDegrees, double tiltYDegrees, double& altitude, double& azimuth)
{
    constexpr double kPi = 3.14159265358979323846;
    // Tilts into -90..90 degrees; one that is not a number reads as upright.
    const auto clampTilt = [](double d) { return d >= -90.0 ? (d <= 90.0 ? d : 90.0) : (d < -90.0 ? -90.0 : 0.0); };
    const double tx = clampTilt(tiltXDegrees) * kPi / 180.0, ty = clampTilt(tiltYDegrees) * kPi / 180.0;
    const double sx = std::sin(tx), sy = std::sin(ty);
    double a = std::atan2(sy, sx) / (2 * kPi);
    if (a < 0)
        a += 1.0;
    // Shifts the direction by a quarter turn and wraps it below 1: x tilt 0 with y tilt -90 goes
    // from 0.75 to 1.0, then 0.
    a += 0.25;
    if (a >= 1.0)
        a -= 1.0;
    azimuth = a;
    const double sum = sx * sx + sy * sy;
    double s = sum > 0 ? std::sqrt(sum) : 0.0;
    // Both tilts at 90 give a root of about 1.41, for which acos is not a number; capped at 1, the
    // altitude is 0.
    if (s > 1.0)
        s = 1.0;
    altitude = std::min(1.0, std::acos(s) / (kPi / 2));
}
