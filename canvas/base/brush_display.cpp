#include "canvas/base/brush_display.h"

#include <atomic>

#include "canvas/base/app_context.h"
#include "core/image/dirty_grid.h"

namespace {

std::atomic<bool> g_brushDirtyMode{false};
std::atomic<bool> g_debugLayer{false};

}  // namespace

bool IsBrushDirtyMode() { return g_brushDirtyMode.load(std::memory_order_relaxed); }
void SetPerRegionRepaint(bool on) { g_brushDirtyMode.store(on, std::memory_order_relaxed); }

bool ShouldRepaintByRegion(const CDirtyGrid& grid, bool check)
{
    if (!IsBrushDirtyMode())
        return false;
    if (!check)
        return true;
    const TRect bounds = grid.GetBounds();
    return int64_t(bounds.w) * bounds.h >= 16384 && grid.GetCoveragePercent() <= 50;
}

bool IsDebugLayer() { return g_debugLayer.load(std::memory_order_relaxed); }
void SetDebugLayer(bool on) { g_debugLayer.store(on, std::memory_order_relaxed); }

void SetDataFolder(const QString& folder) { AppContext().SetDataFolder(folder); }
QString GetDataFolder() { return AppContext().DataFolder(); }
QString GetBrushBitmapFolder() { return AppContext().BrushTipFolder(); }
QString GetBrushScriptFolder() { return AppContext().BrushScriptFolder(); }
QString GetBrushTextureFolder() { return AppContext().BrushTextureFolder(); }
void SetBrushBitmapFolder(const QString& folder) { AppContext().SetBrushTipFolder(folder); }
void SetBrushScriptFolder(const QString& folder) { AppContext().SetBrushScriptFolder(folder); }
void SetBrushTextureFolder(const QString& folder) { AppContext().SetBrushTextureFolder(folder); }

CAppContext& AppContext()
{
    static CAppContext context;
    return context;
}
