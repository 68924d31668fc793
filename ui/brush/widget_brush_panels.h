#pragma once
// The brush panels: the brush dock with its list, the brush control bar, the preview and the size list.
// Drawing and their own controls come with the brush-panel widgets; the data and rules here are real.

#include <vector>

#include "brush/base/brush_info.h"
#include "ui/panel_widget.h"
#include "ui/brush/widget_brush_control.h"

class WidgetBrushList;

// The brush dock's button row.
class WidgetBrushBottom : public QWidget {
public:
    WidgetBrushBottom(WidgetBrushList* list, QWidget* parent = nullptr) : QWidget(parent), m_list(list) {}
    // A copy of the current brush inserted at its place (the copy becomes current); both lists saved.
    void onDuplicate();
    // With more than one brush, asks and removes the current one; with one it does nothing.
    void onRemove();

private:
    WidgetBrushList* m_list;
};

class WidgetBrush : public PanelWidget {
public:
    explicit WidgetBrush(QWidget* parent = nullptr);
    WidgetBrushList* brushList() const { return m_list; }
    WidgetBrushBottom* bottom() const { return m_bottom; }

private:
    WidgetBrushList* m_list = nullptr;
    WidgetBrushBottom* m_bottom = nullptr;
};

class WidgetBrushPreview : public PanelWidget {
public:
    explicit WidgetBrushPreview(QWidget* parent = nullptr) : PanelWidget(parent) {}
    // Copies the current brush into the preview's own record.
    void setBrush();
    const CBrushInfo& brush() const { return m_brush; }
    void renderPreview() { update(); }

private:
    CBrushInfo m_brush;
};

class WidgetBrushSize : public PanelWidget {
public:
    explicit WidgetBrushSize(QWidget* parent = nullptr) : PanelWidget(parent) {}

    // The built-in preset sizes, 0.5 .. 2000 (28 sizes).
    static std::vector<double> defaultSizes();
    // The next or previous preset size of current in the ascending list sizes; false when none qualifies (or the list is empty).
    static bool nextSize(const std::vector<double>& sizes, double current, double& out);
    static bool previousSize(const std::vector<double>& sizes, double current, double& out);

    // The main window's preset list (not owned).
    void setSizeList(std::vector<double>* sizes) { m_sizes = sizes; }
    std::vector<double>* sizeList() const { return m_sizes; }
    // The next or previous preset size set on the current brush through the control bar.
    void selectNextSize();
    void selectPreviousSize();
    void onMenuEdit() {}

private:
    std::vector<double>* m_sizes = nullptr;
};
