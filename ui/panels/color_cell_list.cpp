/*
 * Shows a vector of colours as a scrollable grid and lets a drag reorder that vector in place.
 * Painting comes first: render works out the column and row counts that hitTest and the scroll bar
 * range in layout then rely on. The mouse methods keep the pressed and hovered indices between
 * events, and the next render draws its frames and drag ghost from them.
 */
#include "ui/panels/color_cell_list.h"

#include <QAbstractSlider>

#include <algorithm>

#include "canvas/base/style_colors.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"
#include "fileio/base/color_manager.h"
#include "ui/panels/scroll_bar_range.h"

void CColorCellList::attach(QAbstractSlider* scrollBar, std::vector<TColorCell>* cells)
{
    m_scrollBar = scrollBar;
    m_cells = cells;
}

int CColorCellList::cellSize() const { return std::max(1, int(ScaleByDpi(m_large ? 14.0 * 1.3 : 14.0))); }

int CColorCellList::ScrollValue() const { return m_scrollBar ? m_scrollBar->value() : 0; }

// The range uses the row count of the previous render, so a width change that rewraps the cells
// reaches the scroll bar only at a layout call after the next paint.
void CColorCellList::layout(int width, int height)
{
    m_image.Resize(std::max(0, width), std::max(0, height));
    if (m_scrollBar)
        setScrollBarRange(m_scrollBar, m_rows, cellSize(), std::max(0, height));
}

void CColorCellList::DrawCell(int x, int y, int s, uint32_t colour)
{
    m_image.FillRect(x, y, s, s, 0xFFFFFFFFu);
    m_image.FillRect(x + 1, y + 1, s - 2, s - 2, colour);
    DrawRectOutline(m_image, x, y, s, s, 0xFF000000u, 24);
}

void CColorCellList::render(CColorManager* manager)
{
    const int s = cellSize();
    const int v = ScrollValue();
    const int W = m_image.Width(), H = m_image.Height();
    m_image.FillCheckerboardRect(0, 0, W, H, SwatchBackColor(), SwatchFrameColor(), ScaleByDpiStep(8), 0, 0);
    const int n = count();
    int x = 0, y = 0, rowEnds = 0;
    m_columns = n;
    bool firstRowEnded = false;
    for (int i = 0; i < n; ++i) {
        const int top = y - v;
        // Cells scrolled out of view are not drawn but still go through the wrapping below, which
        // keeps the counts complete.
        if (top + s > 0 && top < H)
            DrawCell(x, top, s, (*m_cells)[size_t(i)].colour);
        x += s;
        // The row ends when one more cell would reach the right edge: with s = 14, a width of 100
        // gives 7 columns, but 98 gives 6.
        if (x + s >= W) {
            if (!firstRowEnded) {
                m_columns = i + 1;
                firstRowEnded = true;
            }
            // A row filled by the very last cell opens no new one: 14 cells in 7 columns make 2
            // rows.
            if (i + 1 < n)
                ++rowEnds;
            x = 0;
            y += s;
        }
    }
    m_rows = 1 + rowEnds;
    const int f = 2 * GetIntScale();
    auto cellRect = [&](int index, int* cx, int* cy) {
        *cx = (index % std::max(1, m_columns)) * s;
        *cy = (index / std::max(1, m_columns)) * s - v;
    };
    int cx = 0, cy = 0;
    // The vector belongs to someone else and may have shrunk since the index was stored, hence the
    // check against n.
    if (m_hoverIndex >= 0 && m_hoverIndex < n) {
        cellRect(m_hoverIndex, &cx, &cy);
        DrawRectFrame(m_image, cx, cy, s, s, 0xFFFF0000u, 128, f);
    }
    if (m_selectedIndex >= 0 && m_selectedIndex < n) {
        cellRect(m_selectedIndex, &cx, &cy);
        DrawRectFrame(m_image, cx, cy, s, s, 0xFFFF0000u, 196, f);
    }
    if (m_pressing && !m_locked && m_hoverIndex >= 0 && m_hoverIndex < n && m_pressedIndex >= 0 &&
        m_pressedIndex < n) {
        if (m_hoverIndex != m_pressedIndex)
            m_image.BlendAll(0xFFFFFFFFu, 96);
        cellRect(m_hoverIndex, &cx, &cy);
        DrawCell(cx, cy, s, (*m_cells)[size_t(m_pressedIndex)].colour);
        DrawRectFrame(m_image, cx, cy, s, s, 0xFF0000FFu, 255, f);
    }
    // Conversion comes last so that it covers the frames and the ghost too.
    if (manager && manager->IsEnabled())
        manager->ApplyToImage(m_image);
}

void CColorCellList::paint(QPainter* painter, CColorManager* manager)
{
    render(manager);
    m_image.Draw(painter);
}

int CColorCellList::hitTest(int x, int y) const
{
    const int s = cellSize();
    y += ScrollValue();
    // Tested before dividing, since -5 / 14 is 0 and would hit the first column.
    if (x < 0 || y < 0)
        return -1;
    const int column = x / s, row = y / s;
    if (column >= m_columns || row >= m_rows)
        return -1;
    const int64_t index = int64_t(column) + int64_t(m_columns) * row;
    return index < 0 || index >= count() ? -1 : int(index);
}

TColorCellResult CColorCellList::mousePress(int x, int y, int button)
{
    m_button = button == 2 ? 2 : 1;
    TColorCellResult result;
    const int index = hitTest(x, y);
    if (index < 0)
        return result;
    m_pressing = true;
    m_pressedIndex = index;
    if (m_button == 1) {
        result.kind = TColorCellResult::kPick;
        result.index = index;
    }
    return result;
}

TColorCellResult CColorCellList::mouseMove(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_hoverIndex = hitTest(x, y);
    return TColorCellResult();
}

// Takes no position: the drop target is the hover index left by the last mouseMove.
TColorCellResult CColorCellList::mouseRelease()
{
    TColorCellResult result;
    const int n = count();
    if (m_pressing && m_pressedIndex >= 0 && m_pressedIndex < n && m_hoverIndex >= 0 && m_hoverIndex < n) {
        if (m_pressedIndex == m_hoverIndex && m_button == 2)
            result.kind = TColorCellResult::kRightClick;
        else if (!m_locked) {
            auto first = m_cells->begin();
            // Moves one cell and shifts those between: in A B C D E, dragging 1 to 3 gives A C D B
            // E, and 3 to 1 gives A D B C E. With equal indices nothing moves and the cell is
            // picked again.
            if (m_pressedIndex < m_hoverIndex)
                std::rotate(first + m_pressedIndex, first + m_pressedIndex + 1, first + m_hoverIndex + 1);
            else
                std::rotate(first + m_hoverIndex, first + m_pressedIndex, first + m_pressedIndex + 1);
            result.kind = TColorCellResult::kPick;
            result.index = m_hoverIndex;
        }
    }
    m_pressing = false;
    m_pressedIndex = -1;
    return result;
}

void CColorCellList::select(int index)
{
    if (index >= 0 && index < count())
        m_selectedIndex = index;
}
