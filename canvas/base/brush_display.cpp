#include "canvas/base/brush_display.h"

#include <atomic>

#include "canvas/base/app_context.h"
#include "core/image/dirty_grid.h"

namespace {

std::atomic<bool> g_brushDirtyMode{false};

}  // namespace

bool IsBrushDirtyMode() { return g_brushDirtyMode.load(std::memory_order_relaxed); }
void SetBrushDirtyMode(bool on) { g_brushDirtyMode.store(on, std::memory_order_relaxed); }

bool SplitMergeByParts(const CDirtyGrid& grid, bool oneCopy)
{
    if (!IsBrushDirtyMode())
        return false;
    if (!oneCopy)
        return true;
    const TRect bounds = grid.GetBounds();
    return int64_t(bounds.w) * bounds.h > 16383 && grid.GetCoveragePercent() < 51;
}

void SetDataFolder(const QString& folder) { AppContext().SetDataFolder(folder); }
QString GetDataFolder() { return AppContext().DataFolder(); }
QString GetBrushScriptFolder() { return AppContext().BrushScriptFolder(); }

CAppContext& AppContext()
{
    static CAppContext context;
    return context;
}
