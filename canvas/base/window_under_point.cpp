/*
 * Keeps one process-wide function pointer in an atomic and forwards each query to it.
 */
#include "canvas/base/window_under_point.h"

#include <atomic>

namespace {
std::atomic<TWindowUnderPointFunc> g_provider{nullptr};
}  // namespace

void SetWindowUnderPointProvider(TWindowUnderPointFunc provider)
{
    g_provider.store(provider, std::memory_order_relaxed);
}

TWindowHandle WindowUnderPoint(TWindowHandle window, double x, double y)
{
    // Loaded once, so removal by another thread cannot null it before the call.
    const TWindowUnderPointFunc f = g_provider.load(std::memory_order_relaxed);
    return f ? f(window, x, y) : nullptr;
}
