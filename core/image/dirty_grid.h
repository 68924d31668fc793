#pragma once
// Changed areas of an image, kept per square cell as the exact union of the rectangles marked inside it.

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/image/rect.h"

namespace koru {
class CImage32;
}

struct TDirtyCell {
    bool dirty = false;
    // Already handed out by TakeNewDirtyCells; only Clear and ClearCell reset it.
    bool taken = false;
    // Union of the marked parts inside the cell and inside the area; all 0 when nothing with an area was marked.
    TRect rect;
};

// Cell (col, row) covers (col x cellSize, row x cellSize, cellSize, cellSize); the last column and row may reach
// past the area. Every query reports nothing while the grid is clean.
class CDirtyGrid {
public:
    // A 128 x 128 area of one cell.
    CDirtyGrid();
    // A cell size <= 0 gives a grid that covers nothing.
    CDirtyGrid(int w, int h, int cellSize = 128);
    CDirtyGrid(const CDirtyGrid& other);
    CDirtyGrid& operator=(const CDirtyGrid& other);
    ~CDirtyGrid();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }
    int CellSize() const { return m_cellSize; }

    // Adopts a new geometry and clears; with the same geometry clears only when clearIfSame is set.
    void Reset(int w, int h, int cellSize, bool clearIfSame);
    // Takes other's geometry, cells and clean flag.
    void Assign(const CDirtyGrid& other);
    void Clear();
    // Clears one cell's flags and rectangle; the clean flag stays as it is.
    void ClearCell(int col, int row);
    TDirtyCell* CellAt(int col, int row);
    const TDirtyCell* CellAt(int col, int row) const;

    void MarkRect(const TRect& rect);
    void MarkRect(int x, int y, int w, int h) { MarkRect(TRect(x, y, w, h)); }
    // Marks the cell dirty and unites the part of rect inside the cell and the area into its rectangle.
    void MarkCell(int col, int row, const TRect* rect);
    // Marks every non-empty cell rectangle of other.
    void Merge(const CDirtyGrid& other);

    // Union of the dirty cells' rectangles.
    TRect GetBounds() const;
    // Union of the dirty cells' full squares.
    TRect GetCellBounds() const;
    bool IsClean() const;
    // The non-empty rectangles of the dirty cells, row by row.
    std::vector<TRect> GetDirtyRects() const;
    // Per row, one rectangle for each run of neighbouring dirty cells with non-empty rectangles.
    std::vector<TRect> GetDirtyRuns() const;
    void GetRects(std::vector<TRect>& out, bool merged) const;
    // The full square of every dirty cell, row by row.
    void GetDirtyCells(std::vector<TRect>& out) const;
    // As GetDirtyCells, for the cells not handed out before; marks them as handed out.
    void TakeNewDirtyCells(std::vector<TRect>& out);
    // Area of the dirty rectangles in percent of their bounds (truncated); 100 for empty bounds.
    int GetCoveragePercent() const;
    // The same under the names the stroke code uses.
    void GetCellRects(std::vector<TRect>& out) const { out = GetDirtyRects(); }
    void GetRowRuns(std::vector<TRect>& out) const { out = GetDirtyRuns(); }
    int CoveragePercent() const { return GetCoveragePercent(); }

private:
    TRect CellSquare(int col, int row) const;
    void SetGeometry(int w, int h, int cellSize);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_cols = 0;
    int32_t m_rows = 0;
    int32_t m_cellSize = 128;
    bool m_clean = true;
    std::vector<TDirtyCell> m_cells;
};

struct TDirtyRegion {
    const koru::CImage32* source = nullptr;
    CDirtyGrid grid;
};

// One dirty grid per source image. Its plain operations do not lock: users take Mutex() around every call
// while another thread may add. AddLocked and TakeAll take it themselves. A standard mutex, so that the
// thread sanitizer sees the hand-over (Qt's own lock is not instrumented).
class CDirtyRegionList {
public:
    // Marks the rectangle in the grid of source, creating one of the source's size on first use. A rectangle
    // with w <= 0 or h <= 0, or a null source, changes nothing.
    void MarkDirty(const koru::CImage32* source, int x, int y, int w, int h);
    void Add(const koru::CImage32* source, const TRect& r) { MarkDirty(source, r.x, r.y, r.w, r.h); }
    // MarkDirty under the mutex.
    void AddLocked(const koru::CImage32* source, int x, int y, int w, int h);
    // Under the mutex: moves every entry into out (replacing its contents) and leaves the list empty, so that
    // the caller can repaint them after unlocking.
    void TakeAll(std::vector<TDirtyRegion>& out);
    // Union of the bounds of every entry of source; empty when there is none.
    void GetBounds(TRect& out, const koru::CImage32* source) const;
    void GetFirstBounds(TRect& out) const;
    // The bounds of the first entry's source.
    TRect GetBounds() const
    {
        TRect r;
        GetFirstBounds(r);
        return r;
    }
    int Count() const { return int(m_entries.size()); }
    int GetCount() const { return Count(); }
    // No range test.
    TDirtyRegion& EntryAt(int i) { return m_entries[size_t(i)]; }
    const TDirtyRegion& EntryAt(int i) const { return m_entries[size_t(i)]; }
    const koru::CImage32* FirstSource() const { return m_entries.empty() ? nullptr : m_entries.front().source; }
    const koru::CImage32* GetFirstSource() const { return FirstSource(); }
    void Clear();
    std::mutex& Mutex() { return m_mutex; }

private:
    std::vector<TDirtyRegion> m_entries;
    std::mutex m_mutex;
};
