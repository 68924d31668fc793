#include "canvas/base/brush_display.h"

#include <atomic>

#include "core/image/dirty_grid.h"

namespace {

std::atomic<bool> g_brushDirtyMode{false};
QString g_dataFolder;  // written once at start-up on the user-interface thread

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

void SetDataFolder(const QString& folder) { g_dataFolder = folder; }
QString GetDataFolder() { return g_dataFolder; }

QString GetBrushScriptFolder()
{
    if (g_dataFolder.isEmpty())
        return QString();
    QString folder = g_dataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("brush_script/");
}
