#pragma once
// The finished strokes of a pen layer as the stroke tool hands them over: each keeps its points, the brush
// it was drawn with, its rectangle and its dirty cells, so the layer can draw it again. The replay through
// the dab loop joins when the stroke engine does.

#include <cstdint>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "core/image/dirty_grid.h"
#include "core/image/rect.h"

struct TVectorStroke {
    bool selected = false;
    uint32_t colour = 0xFF000000u;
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
    int GetSelectedCount() const
    {
        int n = 0;
        for (const TVectorStroke& s : m_strokes)
            n += s.selected ? 1 : 0;
        return n;
    }
    // The union of the selected strokes' rectangles (canvas pixels); empty when none is selected.
    TRect GetSelectedBounds() const
    {
        TRect bounds;
        for (const TVectorStroke& s : m_strokes)
            if (s.selected)
                bounds.Unite(s.rect);
        return bounds;
    }
    void SetSelected(int index, bool on) { m_strokes[size_t(index)].selected = on; }
    // The cells whose re-render is pending.
    CDirtyGrid& GetDirtyGrid() { return m_dirty; }
    // Resumes an interrupted re-render for at most budgetMs: the rectangle redrawn (empty) and whether the
    // re-render is finished. The replay through the dab loop is not part of the build yet, so there is never
    // one to resume.
    bool ResumeRender(int budgetMs, TRect& redrawn)
    {
        (void)budgetMs;
        redrawn = TRect();
        m_rendering = false;
        return true;
    }

private:
    std::vector<TVectorStroke> m_strokes;
    bool m_rendering = false;
    CDirtyGrid m_dirty;
};
