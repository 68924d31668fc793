#pragma once
// The brush panels: the brush dock with its list, the brush control bar, the preview and the size list.
// Drawing and their own controls come with the brush-panel widgets; the data and rules here are real.

#include <vector>

#include "brush/base/brush_info.h"
#include "ui/panel_widget.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/brush/widget_brush_preview.h"
#include "ui/brush/widget_brush_size.h"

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

