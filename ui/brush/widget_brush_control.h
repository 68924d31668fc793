#pragma once
// The brush control bar: size (a track bar over a non-linear curve and an edit), opacity, stabiliser level,
// anti-aliasing and up to ten option rows of the current brush. Every control writes straight into the
// brush the paint context draws with (no undo step), and only while the current canvas's input thread is
// idle. Option sliders commit on release, on a click or after 500 ms of rest (the main window's tick).

#include <QString>

#include <cstdint>

#include "ui/panel_widget.h"
#include "ui/panels/widget_trackbar.h"

class CBrushInfo;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class QWheelEvent;

// The stabiliser combo's entries: 0 the global setting (-1), 1..41 the levels 0..40, 42..47 50..100.
int stabilizerIndexFromLevel(int level);
// Kept within -1..100.
int stabilizerLevelFromIndex(int index);

class WidgetBrushControl : public PanelWidget {
public:
    static constexpr int kOptionRows = 10;
    static constexpr int kIdleCommitMs = 500;

    explicit WidgetBrushControl(QWidget* parent = nullptr);
    ~WidgetBrushControl() override;
    // The one bar the track-bar hooks reach; null before it is built.
    static WidgetBrushControl* instance();

    QSize sizeHint() const override;

    // The bar from the current brush: track bars, texts, combos, option rows.
    void updateControl();
    // A preset size (0.1..2000) for the current brush: edit, track bar, list and preview.
    void setBrushSize(double size);
    // One size step from the shown text.
    void stepBrushSize(bool down);
    void increaseBrushSize() { stepBrushSize(false); }
    void decreaseBrushSize() { stepBrushSize(true); }
    void updateOptionRows();
    void applyOptionWidgets();
    // The main window's 100 ms tick: a pending option change at rest for 500 ms is committed.
    void checkOptionIdle();
    // Gives a size track bar the size curve (also the brush editor's width bar).
    static void setupWidgetTrackbarSimple2(WidgetTrackbarSimple2* bar);

    // Handlers (the Qt connections and the track-bar hooks call them).
    void onEditChange(const QString& text);
    void onSlider(int value);
    void onOption();
    void onStabilizer(int index);
    void onAA(int index);
    void onSizeTrackbarChanged();
    void onSizeTrackbarReleased();
    void onOpacityTrackbarChanged();
    void onOpacityTrackbarReleased();

    // ---- Pure rules ----
    // 15 and up: the integer part; below, the size to one decimal, rounded half away from zero.
    static QString sizeText(double size);
    // Rounded percent, a blank and "%".
    static QString opacityText(double opacity);
    // The size edit's text as a number: as typed, else with "," as "." and ".." as "."; 0 when it still
    // does not convert (or is not finite).
    static double parseSizeText(const QString& text);
    // The next size of a step from x (0.1..2000).
    static double steppedSize(double x, bool down);

    bool optionsPending() const { return m_optionsPending; }
    WidgetTrackbarSimple2* sizeTrackbar() const { return m_sizeBar; }
    WidgetTrackbarSimple* opacityTrackbar() const { return m_opacityBar; }
    QLineEdit* sizeEdit() const { return m_sizeEdit; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    QComboBox* stabilizerCombo() const { return m_stabilizer; }
    QComboBox* antialiasCombo() const { return m_antialias; }
    QLabel* hintLabel() const { return m_hint; }
    QScrollArea* optionArea() const { return m_optionArea; }
    QLabel* optionCaption(int i) const { return m_captions[i]; }
    QSlider* optionSlider(int i) const { return m_sliders[i]; }
    QCheckBox* optionCheck(int i) const { return m_checks[i]; }
    QLabel* optionValue(int i) const { return m_values[i]; }

protected:
    // Over the panel and its size bar: one size step per notch.
    void wheelEvent(QWheelEvent* event) override;
    // Over the opacity bar: one percent per notch; over an option slider: one single step.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One percent up (notch 1) or down (-1), held within 1..100 %.
    void stepOpacity(int notch);
    // The brush the paint context draws with; null while the current canvas's input thread is busy.
    static CBrushInfo* writableBrush();
    static CBrushInfo* currentBrush();
    void renderPreview(bool stroke);
    void repaintList();

    WidgetTrackbarSimple2* m_sizeBar = nullptr;
    WidgetTrackbarSimple* m_opacityBar = nullptr;
    bool m_optionsPending = false;
    int64_t m_lastSliderTime = 0;
    QLineEdit* m_sizeEdit = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QComboBox* m_stabilizer = nullptr;
    QComboBox* m_antialias = nullptr;
    QScrollArea* m_optionArea = nullptr;
    QVBoxLayout* m_optionLayout = nullptr;
    QWidget* m_optionContainer = nullptr;
    QHBoxLayout* m_rows[kOptionRows] = {};
    QLabel* m_captions[kOptionRows] = {};
    QSlider* m_sliders[kOptionRows] = {};
    QCheckBox* m_checks[kOptionRows] = {};
    QLabel* m_values[kOptionRows] = {};
    QLabel* m_hint = nullptr;
};
