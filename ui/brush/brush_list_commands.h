#pragma once
// The group commands of the brush lists as plain operations on a list's entries and groups, and what the
// two context menus offer. Entries are brushes or owning pointers to them.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "brush/base/brush_info.h"

#include "ui/brush/dialog_brush_presets.h"

class QMenu;

// The brush list's own prompts (the group name, the preset, one file, the menus); tests replace them. Saving
// and opening files and running dialogs go through CanvasPrompts().
struct TBrushListPrompts {
    // The group dialog run with the name; true and the new name when accepted.
    std::function<bool(QString& name)> groupName;
    // The preset dialogs (built-in, unified); true and the brush when accepted.
    std::function<bool(CBrushInfo& brush)> preset;
    std::function<bool(CBrushInfo& brush)> unifiedPreset;
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)> openFile;
    // Runs the menu at the point.
    std::function<void(QMenu& menu, const QPoint& globalPos)> popup;
};
// The commands' prompts: the platform's dialogs unless a test set others.
TBrushListPrompts& BrushListPrompts();
TBrushListPrompts DefaultBrushListPrompts();

namespace brushlist {

inline CBrushInfo& Entry(CBrushInfo& brush) { return brush; }
inline const CBrushInfo& Entry(const CBrushInfo& brush) { return brush; }
inline CBrushInfo& Entry(const std::unique_ptr<CBrushInfo>& brush) { return *brush; }

template <class TEntries>
int BrushesInGroup(const TEntries& entries, int group)
{
    int n = 0;
    for (const auto& e : entries)
        n += Entry(e).group == group;
    return n;
}

// Removes an empty group; the brushes of the later groups are renumbered. False (nothing changed) for a
// group outside the list or one that holds brushes.
template <class TEntries, class TGroups>
bool DeleteGroup(TEntries& entries, TGroups& groups, int group)
{
    if (group < 0 || group >= int(groups.size()) || BrushesInGroup(entries, group) > 0)
        return false;
    for (auto& e : entries) {
        CBrushInfo& b = Entry(e);
        if (b.group >= group)
            --b.group;
    }
    groups.erase(groups.begin() + group);
    return true;
}

// Swaps a group with its neighbour above (up) or below, brushes following their group. False when there
// is no such neighbour.
template <class TEntries, class TGroups>
bool MoveGroup(TEntries& entries, TGroups& groups, int group, bool up)
{
    const int target = up ? group - 1 : group + 1;
    if (group < 0 || group >= int(groups.size()) || target < 0 || target >= int(groups.size()))
        return false;
    for (auto& e : entries) {
        CBrushInfo& b = Entry(e);
        if (b.group == target)
            b.group = group;
        else if (b.group == group)
            b.group = target;
    }
    std::swap(groups[size_t(group)], groups[size_t(target)]);
    return true;
}

}  // namespace brushlist

// What the group menu enables for a group of a list.
struct TGroupMenuState {
    bool canDelete = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
};
inline TGroupMenuState GroupMenuState(int groupCount, int group, int brushesInGroup)
{
    TGroupMenuState s;
    s.canDelete = brushesInGroup == 0;
    s.canMoveUp = groupCount >= 2 && group > 0;
    s.canMoveDown = groupCount >= 2 && group < groupCount - 1;
    return s;
}
