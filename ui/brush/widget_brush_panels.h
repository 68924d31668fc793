#pragma once
// The brush panels: the brush dock with its list, the brush control bar, the preview and the size list.
// Drawing and their own controls come with the brush-panel widgets; the data and rules here are real.

#include <QStringList>

#include <vector>

#include "brush/base/brush_info.h"
#include "ui/panel_widget.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/brush/widget_brush_preview.h"
#include "ui/brush/widget_brush_size.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QToolBar;
class WidgetBrushList;

// The brush dock's button row: the brush store, the add menu, a new group, duplicate and delete. Each
// button runs its brush-list command, then refreshes the row, the control bar and the preview.
class WidgetBrushBottom : public QWidget {
public:
    explicit WidgetBrushBottom(WidgetBrushList* list, QWidget* parent = nullptr);

    void onAdd();
    void onAddNormal();
    void onAddBitmap();
    void onAddScript();
    void onAddCanvasMerged();
    void onAddCanvasLayer();
    void onAddPreset();
    void onAddStore();
    void onAddEraser();
    void onFolder();
    // A copy of the current brush inserted at its place (the copy becomes current); both lists saved.
    void onDuplicate();
    // With more than one brush, asks and removes the current one; with one it does nothing.
    void onRemove();
    // Duplicate needs a brush, delete more than one.
    void updatePanel();

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* storeAction() const { return m_store; }
    QAction* addAction() const { return m_add; }
    QAction* groupAction() const { return m_group; }
    QAction* duplicateAction() const { return m_duplicate; }
    QAction* deleteAction() const { return m_delete; }
    // The add menu's entries: brush, bitmap from a file, from the canvas, from the layers, script, preset.
    QAction* addMenuAction(int i) const { return m_menu[i]; }
    // The add menu's enabling for the current canvas (the canvas entries need one; the layers entry one
    // with more than a single layer).
    void updateAddMenu();

private:
    void refresh();

    WidgetBrushList* m_list;
    QToolBar* m_toolBar = nullptr;
    QAction* m_store = nullptr;
    QAction* m_add = nullptr;
    QAction* m_group = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_menu[6] = {};
};

// The brush dock: the brush list above the button row. Files dropped on it become brushes: pictures and
// documents bitmap brushes, brush files brushes, scripts script brushes after a trial run.
class WidgetBrush : public PanelWidget {
public:
    explicit WidgetBrush(QWidget* parent = nullptr);
    WidgetBrushList* brushList() const { return m_list; }
    WidgetBrushBottom* bottom() const { return m_bottom; }
    QSize sizeHint() const override;

    // Tries the script and adds a script brush of a copy of it; false (with a warning) for a script that
    // fails or is too slow, or a copy that fails.
    bool addScriptBrush(const QString& path);
    // The files of a drop, in order; one warning names every file that added nothing.
    void dropFiles(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    WidgetBrushList* m_list = nullptr;
    WidgetBrushBottom* m_bottom = nullptr;
};
