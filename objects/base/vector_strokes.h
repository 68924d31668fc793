#pragma once
// The finished strokes of a pen layer as the stroke tool hands them over: each keeps its points, the brush
// it was drawn with, its rectangle and its dirty cells, so the layer can draw it again. The replay through
// the dab loop joins when the stroke engine does.

#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "core/image/dirty_grid.h"
#include "core/image/rect.h"

struct TVectorStroke {
    CStrokeList points;
    CBrushInfo brush;
    TRect rect;
    CDirtyGrid dirty;
};

class CVectorStrokeList {
public:
    // A copy of the finished stroke appended (its points through CStrokeList::AssignFrom).
    void Append(const CStrokeList& points, const CBrushInfo& brush, const TRect& rect, const CDirtyGrid& dirty)
    {
        m_strokes.emplace_back();
        TVectorStroke& s = m_strokes.back();
        s.points.AssignFrom(points);
        s.brush = brush;
        s.rect = rect;
        s.dirty.Assign(dirty);
    }
    // Drops the last stroke (its undo).
    void RemoveLast()
    {
        if (!m_strokes.empty())
            m_strokes.pop_back();
    }
    int Count() const { return int(m_strokes.size()); }
    const TVectorStroke& At(int index) const { return m_strokes[size_t(index)]; }
    // A replay is in progress.
    bool IsRendering() const { return m_rendering; }

private:
    std::vector<TVectorStroke> m_strokes;
    bool m_rendering = false;
};
