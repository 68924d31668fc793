/*
 * Keeps one display scale for the process, which SetDisplayScale limits and stores and the scaling
 * functions read afresh on every call.
 */
#include "core/util/display_scale.h"

#include <atomic>
#include <cmath>

#include "core/image/image.h"

namespace {

// Atomic so that threads may read it while it is set; relaxed order is enough for a single value
// that guards no other data.
std::atomic<double> g_displayScale{1.0};

}  // namespace

void SetDisplayScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    g_displayScale.store(scale < 0.1 ? 0.1 : scale > 3.0 ? 3.0 : scale, std::memory_order_relaxed);
}

double GetDisplayScale() { return g_displayScale.load(std::memory_order_relaxed); }

int GetIntScale()
{
    // The cast truncates: 1.75 gives 1, and 0.5 gives 0, which is raised to 1.
    const int n = int(GetDisplayScale());
    return n < 1 ? 1 : n;
}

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

void ScaleImageForDpi(koru::CImage32* target)
{
    const double s = GetDisplayScale();
    if (s == 1.0 || !target)
        return;
    koru::CImage32& image = *target;
    const int w = int(std::ceil(image.Width() * s));
    const int h = int(std::ceil(image.Height() * s));
    // Resize and StretchFrom change the image itself, so the old pixels are kept here, both as the
    // source and to put back when resizing fails.
    koru::CImage32 source(image);
    if (source.Width() != image.Width() || source.Height() != image.Height())
        return;  // no memory for the copy
    if (!image.Resize(w, h) || image.Width() != w || image.Height() != h) {
        image = source;
        return;
    }
    image.StretchFrom(source, 0, 0, w, h, 3, nullptr);
}
