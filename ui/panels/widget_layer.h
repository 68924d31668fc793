#pragma once
// The layer panel: the property bar (opacity, blend mode, flags), the layer list and the button row, with
// the layer menu's flag commands of the main window.

#include <QLabel>
#include <QWidget>

#include <array>
#include <memory>

#include "core/image/image.h"
#include "ui/panel_widget.h"
#include "ui/panels/layer_list_painter.h"
#include "ui/panels/widget_trackbar.h"

class CToolController;
class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QScrollBar;
class QToolBar;
class WidgetCanvas;

// ---- Layer list ----

class WidgetLayerList : public QWidget {
    Q_OBJECT
public:
    explicit WidgetLayerList(QWidget* parent = nullptr);
    ~WidgetLayerList() override;

    CLayerListPainter& painter() { return m_painter; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    // The scroll bar on the right edge, the back buffer and the scroll range; then a repaint.
    void updateLayout();
    // The current layer's row (or that of its outermost closed folder) centred.
    void scrollToCurrent();
    // The current canvas's document's remembered list position on the scroll bar, then a repaint.
    void restoreScroll();
    // Adds the file as layers: a picture as a new layer named after the file, a ".kvp" document's layers
    // merged in. A file that does not load adds nothing and says so.
    void importFile(const QString& path);
    void openLayerProperties(int layerIndex);
    void openTextObject(int layerIndex, int objectIndex);
    // The key state changed: the Ctrl-thumbnail frame follows at once.
    void keyStateChanged(bool pressed);
    QMenu* contextMenu() const { return m_menu; }
    int rightClickIndex() const { return m_rightClickIndex; }
    // The context menu's entries enabled for the current canvas and the right-clicked layer.
    void updateMenuStates();

public slots:
    void onScroll(int value);
    void onSliderMoved(int value);
    void onMenuFore2Lc();
    void onMenuLc2Fore();
    void onMenuCombineInFolder();
    void onMenuMergeFolder();
    void onMenuImportAsSelection();
    void onMenuImportAsSelectionAdd();
    void onMenuImportImageFile();
    void onMenuTextToImage();
    // Press handling with the tool controller: the painter's press and its actions (button 1 left, 2 right).
    void mousePress(CToolController* tools, int x, int y, int button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void loadIcons();
    void takeKeys(Qt::KeyboardModifiers modifiers);
    void setDragCursor();
    void selectPixels(CToolController* tools, int layerIndex, bool add);
    void refresh(int bits);

    koru::CImage32 m_lockImage, m_draftImage, m_clipImage, m_folderOpenImage, m_folderClosedImage, m_gearImage;
    CLayerListPainter m_painter;
    QScrollBar* m_scrollBar = nullptr;
    QMenu* m_menu = nullptr;
    std::array<QAction*, 8> m_menuActions{};
    int m_rightClickIndex = -1;
    int m_timerId = 0;
};

// ---- Property bar ----

// A label that reports presses of any button.
class MyLabel : public QLabel {
    Q_OBJECT
public:
    explicit MyLabel(const QString& text = QString(), QWidget* parent = nullptr) : QLabel(text, parent) {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class WidgetLayerPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultCustomOpacity = 66;
    explicit WidgetLayerPanel(QWidget* parent = nullptr);
    ~WidgetLayerPanel() override;

    // Every control from the current canvas's current layer; without a canvas everything off and "---".
    void updateControls();
    // Clears the combo; "Pass Through" first for a folder unless noThrough; then the twenty modes.
    void fillBlendCombo(bool noThrough);
    // The twenty blend rows, appended to any combo (also the brush editor's).
    static void addLayerBlend(QComboBox* combo);
    // The byte of a percent and the percent of a byte, rounded half away from zero and clamped.
    static int opacityByte(int percent);
    static int opacityPercent(int byte);

    // The layer menu's commands through the current canvas's tool controller.
    void applyClipping();
    void applyDraft();
    void applyLock();
    void applyProtectAlpha();
    // "Layer Visible" recorded when "env/undoLayerVisible" is on, then the current layer shown or hidden.
    void setCurrentVisible(bool visible);
    void applyOpacity(int byte);
    // The names the main window's layer menu already calls.
    void toggleDraft() { applyDraft(); }
    void setCurrentLayerVisible(bool visible) { setCurrentVisible(visible); }

    // The custom entry of the opacity presets, 0..100.
    void setCustomOpacity(int percent) { m_customOpacity = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    int customOpacity() const { return m_customOpacity; }

    // The track bar's callbacks.
    static void onOpacityTracking();
    static void onOpacityReleased();

    QComboBox* blendCombo() const { return m_combo; }
    WidgetTrackbarSimple* opacityBar() const { return m_bar; }
    MyLabel* percentLabel() const { return m_label; }
    QCheckBox* protectBox() const { return m_protect; }
    QCheckBox* clipBox() const { return m_clip; }
    QCheckBox* lockBox() const { return m_lock; }
    QCheckBox* showActiveBox() const { return m_showActive; }
    QAction* presetAction(int i) const { return m_presets[size_t(i)]; }
    QAction* customAction() const { return m_custom; }
    QAction* dialogAction() const { return m_dialog; }
    // The menu of the percent label, filled and shown by onLabelAlpha.
    QMenu* presetMenu() const { return m_menu; }

public slots:
    void modeChange(int row);
    void onProtect();
    void onClip();
    void onLock();
    void onShowActive();
    void onLabelAlpha();
    void onActAlpha(int i);
    void onActAlpha0() { onPreset(0); }
    void onActAlpha1() { onPreset(1); }
    void onActAlpha2() { onPreset(2); }
    void onActAlpha3() { onPreset(3); }
    void onActAlpha4() { onPreset(4); }
    void onActAlpha5() { onPreset(5); }
    void onActAlpha6() { onPreset(6); }
    void onActAlpha7() { onPreset(7); }
    void onActAlpha8() { onPreset(8); }
    void onActAlpha9() { onPreset(9); }
    void onActAlphaCustom();
    void onActAlphaDialog();

private:
    void onPreset(int i);

    QComboBox* m_combo = nullptr;
    WidgetTrackbarSimple* m_bar = nullptr;
    MyLabel* m_label = nullptr;
    std::array<QAction*, 10> m_presets{};
    QAction* m_custom = nullptr;
    QAction* m_dialog = nullptr;
    QMenu* m_menu = nullptr;
    QCheckBox* m_protect = nullptr;
    QCheckBox* m_clip = nullptr;
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_showActive = nullptr;
    int m_customOpacity = kDefaultCustomOpacity;
};

// The one property bar, for the track bar's plain callbacks.
extern WidgetLayerPanel* g_layerPanel;

// ---- Button row ----

class WidgetLayerBottom : public QWidget {
    Q_OBJECT
public:
    enum : int { kAdd = 0, kAdd8, kAdd1, kAddFolder, kDuplicate, kMerge, kRemove, kAddMask, kActionCount };
    explicit WidgetLayerBottom(QWidget* parent = nullptr);

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(int i) const { return m_actions[size_t(i)]; }

public slots:
    void onAdd();
    void onAddLM();
    void onAddFolder();
    void onAdd8();
    void onAdd1();
    void onDuplicate();
    void onMerge();
    void onRemove();
    // The enabled states from the current canvas's document; all off without one.
    void updatePanel();

private:
    QToolBar* m_toolBar = nullptr;
    std::array<QAction*, kActionCount> m_actions{};
};

// ---- Container ----

class WidgetLayer : public PanelWidget {
    Q_OBJECT
public:
    explicit WidgetLayer(QWidget* parent = nullptr);

    WidgetLayerPanel* layerPanel() const { return m_panel; }
    WidgetLayerList* layerList() const { return m_list; }
    WidgetLayerBottom* layerBottom() const { return m_bottom; }
    QSize sizeHint() const override;
    // The button row, the property bar and the list, in this order.
    void updateAll();
    void refresh() { updateAll(); }
    // The panel was hidden by the user (the panels' shared flag).
    bool isClosed() const { return hiddenFlag; }
    bool pointerInside = false;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WidgetLayerPanel* m_panel = nullptr;
    WidgetLayerList* m_list = nullptr;
    WidgetLayerBottom* m_bottom = nullptr;
};
