#pragma once
// The grid of small colour cells shared by the colour history and the palette: it lays the cells out row
// by row, paints them with the hover and selection frames and the drag ghost, hit-tests and turns presses,
// moves and releases into results. It points at the list it shows and owns its image.

#include <cstdint>
#include <vector>

#include "core/image/display_image.h"
#include "fileio/palette_color.h"

class CColorManager;
class QAbstractSlider;
class QPainter;

// One colour entry of the history or the palette (ARGB colour and name).
using TColorCell = TPaletteColor;

struct TColorCellResult {
    enum : int { kNothing = 0, kPick = 1, kRightClick = 2 };
    int kind = kNothing;
    int index = -1;
};

class CColorCellList {
public:
    CColorCellList() = default;
    CColorCellList(const CColorCellList&) = delete;
    CColorCellList& operator=(const CColorCellList&) = delete;

    void attach(QAbstractSlider* scrollBar, std::vector<TColorCell>* cells);
    std::vector<TColorCell>* cells() const { return m_cells; }
    int count() const { return m_cells ? int(m_cells->size()) : 0; }
    // The image takes the size; the scroll bar's range follows the rows of the last paint.
    void layout(int width, int height);
    // Draws the grid into the image (converted for display when a manager is given and on), then the
    // image at (0, 0).
    void render(CColorManager* manager);
    void paint(QPainter* painter, CColorManager* manager);
    // The cell under the point, or -1.
    int hitTest(int x, int y) const;
    // button 2 is the right button, anything else 1.
    TColorCellResult mousePress(int x, int y, int button);
    TColorCellResult mouseMove(int x, int y);
    TColorCellResult mouseRelease();
    // Sets the selection when the index names a cell.
    void select(int index);
    void clearHoverAndSelection() { m_hoverIndex = m_selectedIndex = -1; }
    void setLarge(bool on) { m_large = on; }
    bool isLarge() const { return m_large; }
    void setLocked(bool on) { m_locked = on; }
    bool isLocked() const { return m_locked; }
    // The side of a cell in pixels.
    int cellSize() const;

    int hoverIndex() const { return m_hoverIndex; }
    int selectedIndex() const { return m_selectedIndex; }
    int pressedIndex() const { return m_pressedIndex; }
    bool isPressing() const { return m_pressing; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    koru::CImageView& image() { return m_image; }
    const koru::CImageView& image() const { return m_image; }

private:
    void DrawCell(int x, int y, int s, uint32_t colour);
    int ScrollValue() const;

    QAbstractSlider* m_scrollBar = nullptr;
    std::vector<TColorCell>* m_cells = nullptr;
    bool m_locked = false;
    koru::CImageView m_image;
    int m_button = 1;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_pressing = false;
    int m_pressedIndex = -1;
    bool m_large = false;
    int m_hoverIndex = -1;
    int m_selectedIndex = -1;
    int m_columns = 0;
    int m_rows = 1;
};
