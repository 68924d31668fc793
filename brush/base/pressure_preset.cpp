#include "brush/base/pressure_preset.h"

#include <cmath>

double TPressurePreset::FadeProfile(double a, double peak) const
{
    auto shape = [this](double v) { return ppFadeFunc == 1 ? std::sin(v * 3.14159265358979323846 / 2.0) : v; };
    double v = 1.0;
    if (ppFadeInLen != 0.0 && a < ppFadeInLen)
        v = shape(a / ppFadeInLen);
    if (ppFadeOutLen != 0.0 && a > 1.0 - ppFadeOutLen)
        v = shape(1.0 - (a - (1.0 - ppFadeOutLen)) / ppFadeOutLen);
    const double r = v * peak;
    return r < 0.0 ? 0.0 : r > 1.0 ? 1.0 : r;
}
