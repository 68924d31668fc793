/*
 * Records which parts of an image changed, as square cells that hold a dirty flag, a handed-out
 * flag and a union rectangle. MarkRect finds the cells a rectangle covers and MarkCell clips it to
 * each one; the queries then walk the cells row by row. m_clean lets the queries return without
 * that walk, so code that sets a cell dirty must also reset it, as MarkCell does. CDirtyRegionList
 * keeps such a grid per source image, matched by pointer: AddLocked adds marks under the mutex and
 * TakeAll swaps the collected entries out under the same mutex.
 */
#include "core/image/dirty_grid.h"

#include <algorithm>

#include "core/image/image.h"

namespace {

int CellCount(int side, int cellSize)
{
    // Rounds up, so a partial last cell counts: side 300 with cells of 128 gives 427 / 128 = 3.
    // The sum is 64-bit so that a side near the int limit cannot overflow. cellSize must be above
    // 0, which the callers test before they get here.
    return int((int64_t(side) + cellSize - 1) / cellSize);
}

}  // namespace

CDirtyGrid::CDirtyGrid() { SetGeometry(128, 128, 128); }

CDirtyGrid::CDirtyGrid(int w, int h, int cellSize)
{
    // When the size is refused the member defaults stay: no columns or rows, so CellAt finds
    // nothing and marks are dropped.
    if (cellSize > 0)
        SetGeometry(w, h, cellSize);
}

CDirtyGrid::CDirtyGrid(const CDirtyGrid& other) = default;

CDirtyGrid& CDirtyGrid::operator=(const CDirtyGrid& other)
{
    Assign(other);
    return *this;
}

CDirtyGrid::~CDirtyGrid() = default;

void CDirtyGrid::SetGeometry(int w, int h, int cellSize)
{
    // A negative side covers nothing.
    m_width = std::max(w, 0);
    m_height = std::max(h, 0);
    m_cellSize = cellSize;
    m_cols = CellCount(m_width, cellSize);
    m_rows = CellCount(m_height, cellSize);
    // Replaces the cells, so earlier marks and handed-out flags are lost even where the old and
    // new areas overlap.
    m_cells.assign(size_t(m_cols) * size_t(m_rows), TDirtyCell());
    m_clean = true;
}

void CDirtyGrid::Reset(int w, int h, int cellSize, bool clearIfSame)
{
    if (cellSize <= 0)
        return;
    // Compares the sides as SetGeometry would store them. A repeated negative side therefore
    // counts as the same geometry and does not drop the marks.
    if (std::max(w, 0) != m_width || std::max(h, 0) != m_height || cellSize != m_cellSize)
        SetGeometry(w, h, cellSize);
    else if (clearIfSame)
        Clear();
}

void CDirtyGrid::Assign(const CDirtyGrid& other)
{
    if (this == &other || other.m_cellSize <= 0)
        return;
    m_width = other.m_width;
    m_height = other.m_height;
    m_cellSize = other.m_cellSize;
    m_cols = other.m_cols;
    m_rows = other.m_rows;
    m_cells = other.m_cells;
    m_clean = other.m_clean;
}

void CDirtyGrid::Clear()
{
    std::fill(m_cells.begin(), m_cells.end(), TDirtyCell());
    m_clean = true;
}

void CDirtyGrid::ClearCell(int col, int row)
{
    // Resetting the cell also drops its handed-out flag, so TakeNewDirtyCells can report it again
    // after the next mark.
    if (TDirtyCell* cell = CellAt(col, row))
        *cell = TDirtyCell();
}

TDirtyCell* CDirtyGrid::CellAt(int col, int row)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return nullptr;
    return &m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
}

const TDirtyCell* CDirtyGrid::CellAt(int col, int row) const
{
    // The cast only shares the range test; the other overload changes nothing itself.
    return const_cast<CDirtyGrid*>(this)->CellAt(col, row);
}

TRect CDirtyGrid::CellSquare(int col, int row) const
{
    return TRect(col * m_cellSize, row * m_cellSize, m_cellSize, m_cellSize);
}

void CDirtyGrid::MarkRect(const TRect& rect)
{
    TRect a = rect;
    // Only the copy is aligned, to find the cells. The original rectangle goes to MarkCell, so the
    // stored parts stay exact: x = 100, w = 60 with cells of 128 leaves 100..127 in column 0 and
    // 128..159 in column 1.
    a.AlignOutward(m_cellSize, m_cellSize);
    // Only the covered cells inside the grid are visited.
    const int64_t col0 = a.x / m_cellSize, row0 = a.y / m_cellSize;
    const int64_t colEnd = std::min<int64_t>(col0 + a.w / m_cellSize, m_cols);
    const int64_t rowEnd = std::min<int64_t>(row0 + a.h / m_cellSize, m_rows);
    for (int64_t row = std::max<int64_t>(row0, 0); row < rowEnd; ++row)
        for (int64_t col = std::max<int64_t>(col0, 0); col < colEnd; ++col)
            MarkCell(int(col), int(row), &rect);
}

void CDirtyGrid::MarkCell(int col, int row, const TRect* rect)
{
    TDirtyCell* cell = CellAt(col, row);
    if (!cell)
        return;
    cell->dirty = true;
    m_clean = false;
    // Without a rectangle the cell is only flagged: GetDirtyCells and GetCellBounds report it,
    // while GetDirtyRects passes over it if its rectangle is still empty.
    if (!rect)
        return;
    TRect part;
    part.SetIntersection(*rect, CellSquare(col, row));
    // Trims the last column and row, whose squares may reach past the area: at width 300, column 2
    // spans 256..383 but keeps only 256..299.
    part.SetIntersection(part, TRect(m_width, m_height));
    // A part without area (including one left with a negative side by a negative rectangle) adds nothing.
    if (part.w > 0 && part.h > 0)
        cell->rect.Unite(part);
}

void CDirtyGrid::Merge(const CDirtyGrid& other)
{
    // Works on a copy of the rectangles, in area coordinates, so the two grids may differ in cell
    // size and other may even be this grid. Cells flagged without a rectangle are not carried
    // over.
    const std::vector<TRect> rects = other.GetDirtyRects();
    for (const TRect& r : rects)
        MarkRect(r);
}

TRect CDirtyGrid::GetBounds() const
{
    TRect bounds;
    if (m_clean)
        return bounds;
    for (const TDirtyCell& cell : m_cells)
        if (cell.dirty)
            bounds.Unite(cell.rect);
    return bounds;
}

TRect CDirtyGrid::GetCellBounds() const
{
    TRect bounds;
    if (m_clean)
        return bounds;
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            if (m_cells[size_t(row) * size_t(m_cols) + size_t(col)].dirty)
                bounds.Unite(CellSquare(col, row));
    return bounds;
}

bool CDirtyGrid::IsClean() const
{
    // Looks at the cells instead of returning m_clean, because ClearCell can remove the last dirty
    // cell while m_clean stays false.
    return GetCellBounds().IsEmpty();
}

std::vector<TRect> CDirtyGrid::GetDirtyRects() const
{
    std::vector<TRect> out;
    if (m_clean)
        return out;
    for (const TDirtyCell& cell : m_cells)
        if (cell.dirty && !cell.rect.IsEmpty())
            out.push_back(cell.rect);
    return out;
}

std::vector<TRect> CDirtyGrid::GetDirtyRuns() const
{
    std::vector<TRect> out;
    if (m_clean)
        return out;
    for (int row = 0; row < m_rows; ++row) {
        TRect run;
        for (int col = 0; col < m_cols; ++col) {
            const TDirtyCell& cell = m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
            if (cell.dirty && !cell.rect.IsEmpty()) {
                run.Unite(cell.rect);
                // No later cell can close a run that reaches the last column, so it is stored
                // here. With columns 0, 1 and 3 of 4 dirty, column 2 closes the first run and
                // column 3 stores the second.
                if (col == m_cols - 1)
                    out.push_back(run);
            } else if (!run.IsEmpty()) {
                out.push_back(run);
                run.SetEmpty();
            }
        }
    }
    return out;
}

void CDirtyGrid::GetRects(std::vector<TRect>& out, bool merged) const
{
    out = merged ? GetDirtyRuns() : GetDirtyRects();
}

void CDirtyGrid::GetDirtyCells(std::vector<TRect>& out) const
{
    out.clear();
    if (m_clean)
        return;
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            if (m_cells[size_t(row) * size_t(m_cols) + size_t(col)].dirty)
                out.push_back(CellSquare(col, row));
}

void CDirtyGrid::TakeNewDirtyCells(std::vector<TRect>& out)
{
    out.clear();
    if (m_clean)
        return;
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col) {
            TDirtyCell& cell = m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
            // Marking does not touch taken, so a cell marked again after it was handed out is not
            // reported a second time until it is cleared.
            if (cell.dirty && !cell.taken) {
                cell.taken = true;
                out.push_back(CellSquare(col, row));
            }
        }
}

int CDirtyGrid::GetCoveragePercent() const
{
    const TRect bounds = GetBounds();
    const int64_t boundsArea = bounds.Area();
    // Also keeps the division below from dividing by zero.
    if (boundsArea == 0)
        return 100;
    int64_t sum = 0;
    for (const TRect& r : GetDirtyRects())
        sum += r.Area();
    // Cell rectangles do not overlap, so nothing is counted twice. Two full 128 x 128 cells
    // touching at a corner give 32768 x 100 / 65536 = 50.
    return int(sum * 100 / boundsArea);
}

// ---- CDirtyRegionList ----

void CDirtyRegionList::MarkDirty(const koru::CImage32* source, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0 || !source)
        return;
    for (TDirtyRegion& entry : m_entries)
        if (entry.source == source) {
            entry.grid.MarkRect(x, y, w, h);
            return;
        }
    TDirtyRegion entry;
    entry.source = source;
    // A new entry starts with the default 128 x 128 grid, so it must get the size of the source
    // before the first mark, or marks beyond that would be clipped away.
    entry.grid.Reset(source->Width(), source->Height(), 128, true);
    entry.grid.MarkRect(x, y, w, h);
    m_entries.push_back(std::move(entry));
}

void CDirtyRegionList::AddLocked(const koru::CImage32* source, int x, int y, int w, int h)
{
    // std::mutex is not recursive, so a caller that already holds Mutex() must use MarkDirty
    // instead.
    std::lock_guard<std::mutex> lock(m_mutex);
    MarkDirty(source, x, y, w, h);
}

void CDirtyRegionList::TakeAll(std::vector<TDirtyRegion>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    // The swap only exchanges buffers, so the lock is held briefly however many entries there are.
    out.swap(m_entries);
}

void CDirtyRegionList::GetBounds(TRect& out, const koru::CImage32* source) const
{
    out.SetEmpty();
    for (const TDirtyRegion& entry : m_entries)
        if (entry.source == source)
            out.Unite(entry.grid.GetBounds());
}

void CDirtyRegionList::GetFirstBounds(TRect& out) const
{
    if (m_entries.empty())
        out.SetEmpty();
    else
        GetBounds(out, m_entries.front().source);
}

void CDirtyRegionList::Clear()
{
    // Takes no lock itself, unlike TakeAll.
    m_entries.clear();
}
