/*
 * Keeps the installed provider in an atomic pointer and asks it anew at each query; the pointer is
 * loaded once, so the null test and the call agree.
 */
#include "brush/editor/current_brush_hook.h"

#include <atomic>

#include "brush/base/brush_info.h"

namespace {

std::atomic<TCurrentBrushProvider> g_provider{nullptr};

}  // namespace

void SetCurrentBrushProvider(TCurrentBrushProvider provider) { g_provider.store(provider); }

CBrushInfo* currentBrush()
{
    const TCurrentBrushProvider provider = g_provider.load();
    return provider ? provider() : nullptr;
}

CBrushInfo* currentScriptBrush()
{
    CBrushInfo* brush = currentBrush();
    return brush && brush->IsScript() ? brush : nullptr;
}
