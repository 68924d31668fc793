#pragma once
// The brush and eraser lists ("BrushNew.xml", "EraserNew.xml"): the brushes in order, their named
// groups and the active entry.

#include <QString>

#include <vector>

#include "brush/base/brush_info.h"

// A named, collapsible group; brushes refer to it by index (CBrushInfo::group, -1 for none).
struct TBrushGroup {
    bool expanded = false;
    QString name;
};

// Writes the list by the save rule (a new file beside path, parsed back, then renamed over path); false,
// any old file kept, when it cannot be written.
bool WriteBrushList(const QString& path, const std::vector<CBrushInfo>& brushes,
                    const std::vector<TBrushGroup>& groups, int activeIndex, int scrollPos);
// The same for a list that holds its brushes by pointer (none null).
bool WriteBrushList(const QString& path, const std::vector<const CBrushInfo*>& brushes,
                    const std::vector<TBrushGroup>& groups, int activeIndex, int scrollPos);
// True when at least one brush element read successfully. A missing, unreadable, empty, malformed or
// rootless file gives false with a reason in error when given.
bool ReadBrushList(const QString& path, std::vector<CBrushInfo>& brushes, std::vector<TBrushGroup>& groups,
                   int& activeIndex, int& scrollPos, QString* error = nullptr);
