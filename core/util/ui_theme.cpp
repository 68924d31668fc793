/*
 * Keeps one atomic flag, so threads can set and read it without a data race.
 */
#include "core/util/ui_theme.h"

#include <atomic>

namespace {

std::atomic<bool> g_darkTheme{false};

}  // namespace

void SetDarkTheme(bool on) { g_darkTheme.store(on, std::memory_order_relaxed); }

bool IsDarkTheme() { return g_darkTheme.load(std::memory_order_relaxed); }
