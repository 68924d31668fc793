#pragma once
// The palette and colour-history panels: sixteen palette pages with the current page and the lock flag,
// the colour history (newest first, at most 256 entries), and the grid that shows either with its
// large-cells flag. Painting comes with the panels' own widgets; the data are real.

#include <QWidget>

#include <array>
#include <vector>

#include "fileio/palette_color.h"
#include "ui/panel_widget.h"

class QComboBox;

// The grid of a palette page or of the colour history.
class WidgetPaletteList : public QWidget {
public:
    explicit WidgetPaletteList(QWidget* parent = nullptr) : QWidget(parent) {}

    void setLargeCells(bool on) { m_largeCells = on; }
    bool largeCells() const { return m_largeCells; }
    // Applies the large-cells flag to the layout and repaints.
    void relayout();
    void setLocked(bool on) { m_locked = on; }
    bool locked() const { return m_locked; }
    // The selected cell (-1 none).
    int selected() const { return m_selected; }
    void setSelected(int index) { m_selected = index; }

private:
    bool m_largeCells = false;
    bool m_locked = false;
    int m_selected = -1;
};

class WidgetPalette : public PanelWidget {
public:
    static constexpr int kPageCount = 16;
    using Page = std::vector<TPaletteColor>;

    explicit WidgetPalette(QWidget* parent = nullptr);

    std::array<Page, kPageCount>& palettes() { return m_palettes; }
    const std::array<Page, kPageCount>& palettes() const { return m_palettes; }
    // Slot 0..15; null outside.
    Page* page(int slot);
    WidgetPaletteList* list() const { return m_list; }
    QComboBox* selector() const { return m_selector; }

    int currentPage() const { return m_current; }
    // Shows that page (outside 0..15: nothing) and repaints; the panel's controls are refreshed always.
    void selectPalette(int slot);
    // Selects the cell whose RGB equals the foreground colour (or none) and repaints.
    void syncPalette();
    // Asks, then empties the current page.
    void clearCurrentPalette();
    // A page's name in the selector: "#" and its number 1..16.
    QString pageName(int slot) const;

private:
    std::array<Page, kPageCount> m_palettes;
    int m_current = 0;
    WidgetPaletteList* m_list = nullptr;
    QComboBox* m_selector = nullptr;
};

class WidgetColorHistory : public PanelWidget {
public:
    static constexpr int kMaxColors = 256;

    explicit WidgetColorHistory(QWidget* parent = nullptr);

    std::vector<TPaletteColor>& colors() { return m_colors; }
    const std::vector<TPaletteColor>& colors() const { return m_colors; }
    WidgetPaletteList* list() const { return m_list; }
    // Puts colour first (an equal entry moves to the front), keeps at most kMaxColors entries, refreshes.
    void addColor(uint32_t colour);
    // The same with the paint context's foreground colour.
    void addCurrentColor();
    void refresh();

private:
    std::vector<TPaletteColor> m_colors;
    WidgetPaletteList* m_list = nullptr;
};
