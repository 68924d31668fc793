#pragma once
// The colour history and palette panels: a grid of colour cells (CColorCellList) with a scroll bar, and a
// tool bar. The history keeps the used foreground colours, newest first, at most 256; the palette keeps
// sixteen groups of colours and shows one. A click picks a cell's colour as the foreground, a drag moves a
// cell, a double click edits its colour and name.

#include <QWidget>

#include <array>
#include <vector>

#include "ui/panel_widget.h"
#include "ui/panels/color_cell_list.h"

class QAction;
class QComboBox;
class QLabel;
class QScrollBar;
class WidgetPalette;

// The list widget both panels share: the model, its scroll bar and the mouse-inside flag.
class WidgetColorCellList : public QWidget {
    Q_OBJECT
public:
    explicit WidgetColorCellList(QWidget* parent = nullptr);

    CColorCellList& model() { return m_model; }
    const CColorCellList& model() const { return m_model; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    bool isMouseInside() const { return m_mouseInside; }
    // The scroll bar at the right edge and the model laid out for the rest; a repaint.
    void layoutList();
    // The cell's colour becomes the foreground and the cell the selection.
    void pickCell(int index);

    // The older names of the large-cells, lock and selection state.
    void setLargeCells(bool on) { m_model.setLarge(on); }
    bool largeCells() const { return m_model.isLarge(); }
    void relayout() { layoutList(); }
    void setLocked(bool on) { m_model.setLocked(on); }
    bool locked() const { return m_model.isLocked(); }
    int selected() const { return m_model.selectedIndex(); }
    void setSelected(int index)
    {
        if (index < 0)
            m_model.clearHoverAndSelection();
        else
            m_model.select(index);
    }

public slots:
    void onScroll(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Apply(const TColorCellResult& result);

    CColorCellList m_model;
    QScrollBar* m_scrollBar = nullptr;
    bool m_mouseInside = false;
    int m_button = 1;
};

class WidgetColorHistoryList : public WidgetColorCellList {
public:
    explicit WidgetColorHistoryList(QWidget* parent = nullptr) : WidgetColorCellList(parent) {}
};

class WidgetPaletteList : public WidgetColorCellList {
public:
    explicit WidgetPaletteList(QWidget* parent = nullptr) : WidgetColorCellList(parent) {}
    int currentGroup() const { return m_group; }
    void setCurrentGroup(int group) { m_group = group; }
    // "#" and the current group's number.
    QString groupLabel() const;

private:
    int m_group = 0;
};

class WidgetPalette : public PanelWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 16;
    using Page = std::vector<TColorCell>;

    explicit WidgetPalette(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    std::array<Page, kPageCount>& palettes() { return m_palettes; }
    const std::array<Page, kPageCount>& palettes() const { return m_palettes; }
    // Group 0..15; null outside.
    Page* page(int slot);
    WidgetPaletteList* list() const { return m_list; }
    QComboBox* selector() const { return m_selector; }
    QAction* addAction() const { return m_add; }
    QAction* deleteAction() const { return m_delete; }
    QLabel* nameLabel() const { return m_name; }

    int currentPage() const { return m_list->currentGroup(); }
    // Shows that group (outside 0..15: nothing) with no hover and no selection; the controls refreshed
    // always.
    void selectGroup(int index);
    void selectPalette(int slot) { selectGroup(slot); }
    // Asks, then empties the current group.
    void clearGroup();
    void clearCurrentPalette() { clearGroup(); }
    bool hasColors() const;
    // A group's name in the selector: "#" and its number 1..16.
    QString pageName(int slot) const;

public slots:
    // Asks for a name and colour (starting from the foreground) and appends it to the current group.
    void onAdd();
    // Asks, then removes the selected cell.
    void onDelete();
    void updateControl();
    // Selects the first cell of the foreground's red, green and blue, or none.
    void syncPalette();
    void onComboSelect(int index);

private:
    std::array<Page, kPageCount> m_palettes;
    WidgetPaletteList* m_list = nullptr;
    QComboBox* m_selector = nullptr;
    QAction* m_add = nullptr;
    QAction* m_delete = nullptr;
    QLabel* m_name = nullptr;
};

class WidgetColorHistory : public PanelWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColors = 256;

    explicit WidgetColorHistory(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    std::vector<TColorCell>& colors() { return m_colors; }
    const std::vector<TColorCell>& colors() const { return m_colors; }
    WidgetColorHistoryList* list() const { return m_list; }
    QAction* deleteAction() const { return m_delete; }
    QAction* clearAction() const { return m_clear; }
    // The foreground colour first: an equal cell moves to the front, else a full history drops its cell
    // 255; the new cell is selected.
    void addColor();
    void addColor(uint32_t colour);
    void addCurrentColor() { addColor(); }
    // The list laid out again and the buttons refreshed (after a load).
    void refresh();

public slots:
    void onDelete();
    // Asks, then empties the history and writes the empty file.
    void onClear();
    void updateControl();

private:
    std::vector<TColorCell> m_colors;
    WidgetColorHistoryList* m_list = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_clear = nullptr;
};
