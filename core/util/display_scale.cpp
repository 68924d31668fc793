#include "core/util/display_scale.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<double> g_displayScale{1.0};

}  // namespace

void SetDisplayScale(double scale)
{
    if (std::isfinite(scale) && scale > 0.0)
        g_displayScale.store(scale, std::memory_order_relaxed);
}

double GetDisplayScale() { return g_displayScale.load(std::memory_order_relaxed); }

double ScaleByDpi(double x) { return x * GetDisplayScale(); }

int ScaleByDpiCeil(double x) { return int(std::ceil(ScaleByDpi(x))); }

int ScaleByDpiStep(int n)
{
    const double s = GetDisplayScale();
    if (s >= 2.0)
        n *= 2;
    if (s >= 4.0)
        n *= 2;
    if (s >= 8.0)
        n *= 2;
    return n;
}
