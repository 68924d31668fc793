#pragma once
// The gradient editor: the list of the main window's gradient set beside the selected gradient's
// properties. Edits go straight into the set's records (no working copy, no undo). One modeless editor
// lives for the main window's life; the Gradient Map command runs a modal instance of its own.

#include <QDialog>

#include <vector>

#include "tools/base/gradient.h"

class QAction;
class QToolBar;
class WidgetGradList;
class WidgetGradProp;

class DialogGradEdit : public QDialog {
    Q_OBJECT
public:
    explicit DialogGradEdit(QWidget* parent = nullptr);
    ~DialogGradEdit() override;
    QSize sizeHint() const override;

    // "Gradient Edit", Shape and Spread enabled, OK/Cancel hidden.
    void setEditorMode();
    // "Gradient Map", Shape and Spread disabled, OK/Cancel shown.
    void setMapMode();
    void setGradientMapMode() { setMapMode(); }
    bool isMapMode() const { return m_mapMode; }
    bool isGradientMapMode() const { return m_mapMode; }

    // The main window's gradient set and its current gradient (null outside the set).
    std::vector<CGradient>& gradients();
    CGradient* selectedGradient();
    int currentIndex() const;
    // The main window's current index and the list's selected row.
    void selectIndex(int index);
    // The selected gradient's stop at the stop editor's index; null when there is none.
    TGradientStop* selectedStop();

    // List relayout, repaint, the tool bar preview, and the map preview when withPreview.
    void refreshCycle(bool withPreview = true);
    // The Gradient Map filter on the current canvas with the selected gradient.
    void applyGradientMap();
    // In map mode: the filter previewed on the current canvas.
    void previewGradientMap();

    WidgetGradList* list() const { return m_list; }
    WidgetGradProp* prop() const { return m_prop; }
    QToolBar* toolBar() const { return m_toolBar; }

public slots:
    void onAdd();
    void onDuplicate();
    void onRemove();
    void onExport();
    void onImport();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Cache emptied, panel refreshed, the refresh cycle without preview.
    void afterSetChange();

    bool m_mapMode = false;
    QToolBar* m_toolBar = nullptr;
    WidgetGradList* m_list = nullptr;
    WidgetGradProp* m_prop = nullptr;
};

// The run-long editor (created on first use with the main window as parent), opened in editor mode with
// the gradient tool and its "Custom" source selected.
void showGradientEditor();
void hideGradientEditor();
bool isGradientEditorVisible();
// The refresh cycle without the map preview, under the wait cursor, while the editor is visible.
void refreshGradientEditor();
// The editor instance, null until the first showGradientEditor and after its main window is gone.
DialogGradEdit* gradientEditor();
