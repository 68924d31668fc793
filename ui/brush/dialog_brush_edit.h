#pragma once
// The brush editor: one modeless dialog, made by the brush list and kept, that edits an entry of the brush
// or eraser list in place. Every change is written into that entry at once and the brush panels are
// refreshed; a copy taken when the list loaded the entry is the point Revert and Cancel go back to.
// OK, Escape and the title bar's close keep the changes. Writes into the brush happen only while the current
// canvas's input thread is idle: a commit that arrives while it is busy waits for the 50 ms tick.

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <cstdint>

#include "brush/base/brush_info.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;
class WidgetBrushEditOption;
class WidgetBrushEditOption2;
class WidgetBrushEditPP;
class WidgetBrushEditPressure;
class WidgetBrushEditPreview;
class WidgetBrushEditTexture;
class WidgetTrackbarSimple;
class WidgetTrackbarSimple2;

class DialogBrushEdit : public QDialog {
public:
    // The type lists of the type combo.
    enum : int { kTypesUnified, kTypesEraserTool, kTypesBitmap, kTypesScript, kTypesClassic };
    static constexpr int kTimerMs = 50;
    static constexpr int kOptionIdleMs = 500;
    static constexpr double kMinWidth = 0.1;
    static constexpr double kMaxWidth = 2000.0;

    explicit DialogBrushEdit(QWidget* parent = nullptr);
    ~DialogBrushEdit() override;

    // The editor, or null before it is made.
    static DialogBrushEdit* instance();

    // Loads brush (the list's entry itself) and makes a copy of it the revert point; with null the target is
    // first restored from that copy.
    void getBrushInfo(CBrushInfo* brush, bool selectName);
    CBrushInfo* target() const { return m_target; }
    // Drops the target (and any pending write) when it is the entry, which is about to go.
    void releaseTarget(const CBrushInfo* entry);
    const CBrushInfo& revertPoint() const { return m_backup; }

    // Every control into the brush, then the previews and the panels.
    void setBrushInfo();
    void setBrushInfoName();
    void onSlideChanged(int);
    void onTabChanged(int index);
    void onBrushName(const QString&);
    void onTypeSelect(int index);
    void onBlendSelect(int);
    void onBmpSelect(int index);
    void onEditWidthUp(const QString& text);
    void onRevert(bool = false);
    void onReject();
    void onCancel(bool = false);

    void updateMainPreview();
    void updateStrokePreviews();
    void updatePreviews();
    // The track bars into the brush (a bar still showing what the load gave it keeps the field) and the
    // labels from the brush.
    void applySliders();
    void updateOptionLabels();
    void syncOpacityTrackbar();
    void enableRevert();
    int currentStrokeIndex() const;
    int currentTipIndex() const;
    void selectTip(int tipIndex);
    // The main window became active: a unified brush's current stroke page refills its material list.
    void onMainWindowActivated();

    // True while the current canvas's input thread holds queued events: nothing is written then.
    static bool inputBusy();
    // The type list for a brush with the eraser tool current or not, and the row of the brush's kind.
    static int typeListFor(const CBrushInfo& brush, bool eraserTool);
    static QStringList typeListTexts(int list);
    static int typeIndexFor(const CBrushInfo& brush, int list);
    // The width edit's text for a width: one decimal, none when the fraction is below 0.01.
    static QString widthText(double width);
    static int lastTabIndex();
    static void setLastTabIndex(int index);

    bool commitPending() const { return m_commitPending; }
    bool optionChangePending() const { return m_optionPending; }
    // Runs the 50 ms tick's work now.
    void tick();

    WidgetBrushEditPreview* mainPreview() const { return m_mainPreview; }
    WidgetBrushEditPreview* strokePreview(int i) const { return m_strokePreviews[i]; }
    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* typeCombo() const { return m_type; }
    QComboBox* blendCombo() const { return m_blend; }
    QComboBox* materialCombo() const { return m_material; }
    QLabel* materialLabel() const { return m_materialLabel; }
    const QStringList& materialFiles() const { return m_materialFiles; }
    WidgetTrackbarSimple2* widthTrackbar() const { return m_widthBar; }
    QLineEdit* widthEdit() const { return m_widthEdit; }
    WidgetTrackbarSimple* minWidthTrackbar() const { return m_minWidthBar; }
    QLabel* minWidthLabel() const { return m_minWidthLabel; }
    WidgetTrackbarSimple* opacityTrackbar() const { return m_opacityBar; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    QCheckBox* sizeByPressureCheck() const { return m_pressWidth; }
    QCheckBox* opacityByPressureCheck() const { return m_pressTrans; }
    QCheckBox* softEdgeCheck() const { return m_softEdge; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* revertButton() const { return m_revert; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    WidgetBrushEditOption* optionPage() const { return m_option; }
    WidgetBrushEditOption2* unifiedPage() const { return m_option2; }
    WidgetBrushEditPressure* pressurePage() const { return m_pressure; }
    WidgetBrushEditTexture* texturePage() const { return m_texture; }
    WidgetBrushEditPP* postProcessingPage() const { return m_pp; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void load(CBrushInfo* brush, bool selectName, bool newRevertPoint);
    void fillTypeList(const CBrushInfo& brush);
    void loadMaterialRow(const CBrushInfo& brush);
    void writeControls();
    void setTypeDefaults(int index);
    // Marks the bars as showing the brush's own values.
    void noteLoadedBars();

    CBrushInfo* m_target = nullptr;
    CBrushInfo m_backup;
    bool m_loading = false;
    bool m_optionPending = false;
    bool m_commitPending = false;
    int64_t m_lastOptionMove = 0;
    int m_timerId = 0;
    int m_typeList = kTypesClassic;
    bool m_shownOnce = false;

    // The bar values the last load gave (F44: an untouched bar keeps the field).
    double m_loadedWidth = 0, m_loadedOpacity = 0, m_loadedMinWidth = 0, m_loadedEffect = 0;
    int m_loadedBlendRow = 0;

    WidgetBrushEditPreview* m_mainPreview = nullptr;
    WidgetBrushEditPreview* m_strokePreviews[3] = {};
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_blend = nullptr;
    QLabel* m_materialLabel = nullptr;
    QComboBox* m_material = nullptr;
    QWidget* m_materialCell = nullptr;
    QStringList m_materialFiles;
    WidgetTrackbarSimple2* m_widthBar = nullptr;
    QLineEdit* m_widthEdit = nullptr;
    WidgetTrackbarSimple* m_minWidthBar = nullptr;
    QLabel* m_minWidthLabel = nullptr;
    WidgetTrackbarSimple* m_opacityBar = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QCheckBox* m_pressWidth = nullptr;
    QCheckBox* m_pressTrans = nullptr;
    QCheckBox* m_softEdge = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_revert = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    WidgetBrushEditOption* m_option = nullptr;
    WidgetBrushEditOption2* m_option2 = nullptr;
    WidgetBrushEditPressure* m_pressure = nullptr;
    WidgetBrushEditTexture* m_texture = nullptr;
    WidgetBrushEditPP* m_pp = nullptr;
    QScrollArea* m_ppScroll = nullptr;
};

class WidgetBrushList;

// Gives the list the editor's hooks: the editor is made on the first load, with the list as its parent.
void installBrushEditor(WidgetBrushList* list);

// The refresh after every edit: the preview panel's stroke, the brush list, the control bar.
void ApplyInfo();
// Track-bar and curve callbacks: applySliders on press and move, setBrushInfo on release; the texture bar's
// release writes the brush too. Each does nothing while there is no editor.
void onEditorTrackbarMoved();
void onEditorTrackbarReleased();
void onTextureTrackbarReleased();

