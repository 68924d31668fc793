#pragma once
// The brush size panel: a grid of preset sizes, each cell a dot of the size and its number; a click makes
// it the current brush's size. Its menu (and the main window's command) edits the list as plain text in
// DialogBrushSize. The list itself is the main window's.

#include <QDialog>
#include <QPoint>
#include <QString>

#include <vector>

#include "core/image/display_image.h"
#include "ui/panel_widget.h"

class QAction;
class QScrollBar;
class QTextEdit;

// The cell grid of the size panel: geometry, painting and hit test.
class BrushSizeGrid {
public:
    explicit BrushSizeGrid(QScrollBar* bar = nullptr) : m_bar(bar) {}
    void setScrollBar(QScrollBar* bar) { m_bar = bar; }

    static int cellWidth();
    static int cellHeight();
    // The number a cell shows: the integer part, one decimal for a fractional size below 100.
    static QString sizeLabel(double size);

    // The grid for a width and height (the scroll bar's column excluded); columns at least 1.
    void layout(int width, int height, int count);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // The hover index from a panel point (-1 outside the columns); true when it changed.
    bool hitTest(int x, int y);
    void setHover(int index) { m_hover = index; }
    int hoverIndex() const { return m_hover; }
    bool pressed = false;

    void paint(const std::vector<double>& sizes);
    const koru::CImageViewWin32& paintImage() const { return m_paint; }
    const koru::CImageView& displayImage() const { return m_display; }

private:
    int scroll() const;

    QScrollBar* m_bar = nullptr;
    int m_columns = 5;
    int m_rows = 5;
    int m_hover = -1;
    koru::CImageViewWin32 m_paint;
    koru::CImageView m_display;
};

class WidgetBrushSize : public PanelWidget {
public:
    explicit WidgetBrushSize(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The 28 built-in sizes, 0.5 .. 2000.
    static std::vector<double> defaultBrushSizes();
    static std::vector<double> defaultSizes() { return defaultBrushSizes(); }
    // The size after current in the list (the first entry >= current, or the one after it when equal);
    // false when no entry is >= current.
    static bool nextSize(const std::vector<double>& sizes, double current, double& out);
    // The entry before: the last entry <= current, or the one before it when equal.
    static bool previousSize(const std::vector<double>& sizes, double current, double& out);

    // The main window's size list (not owned).
    void setSizeList(std::vector<double>* sizes);
    std::vector<double>* sizeList() const { return m_sizes; }
    // The next or previous preset size set on the current brush through the control bar.
    void nextBrushSize();
    void previousBrushSize();
    void selectNextSize() { nextBrushSize(); }
    void selectPreviousSize() { previousBrushSize(); }
    // The list edited in the size dialog; replaced and laid out again when accepted.
    void onMenuEdit();
    void updateLayout();

    BrushSizeGrid& grid() { return m_grid; }
    QScrollBar* scrollBar() const { return m_bar; }
    QAction* editAction() const { return m_editAction; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void enterEvent(QEvent*) override {}
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // True while the current canvas's input thread holds queued events.
    static bool inputBusy();
    void applyHoveredSize();

    std::vector<double>* m_sizes = nullptr;
    QScrollBar* m_bar = nullptr;
    BrushSizeGrid m_grid;
    int m_wheelAccumulator = 0;
    QAction* m_editAction = nullptr;
};

// The size list as plain text, one size a line.
class DialogBrushSize : public QDialog {
public:
    explicit DialogBrushSize(const std::vector<double>& sizes, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The sizes typed: lines that convert to a number above 0 and at most 2000, in their order.
    std::vector<double> sizes() const;
    static std::vector<double> parseSizes(const QString& text);
    // The text edit refilled with the defaults (the list itself changes only when accepted).
    void onButtonInit();
    QTextEdit* textEdit() const { return m_edit; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fill(const std::vector<double>& sizes);

    std::vector<double> m_initial;
    QTextEdit* m_edit = nullptr;
};
