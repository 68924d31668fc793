#pragma once
// The tab pages of the brush editor: the option list of a classic brush, the unified brush's option page
// with its three stroke tabs, the texture page and the post-processing page. Each page shows a brush's
// fields; the editor (dialog_brush_edit.h) writes them back.

#include <QStringList>
#include <QWidget>

#include "brush/base/brush_options.h"
#include "brush/base/pressure_preset.h"

class CBrushInfo;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class WidgetBrushEditStroke;
class WidgetTrackbarSimple2;

// ---- Option page of the classic kinds ----

class WidgetBrushEditOption : public QWidget {
public:
    static constexpr int kRows = TBrushOptions::kMaxOptions;

    explicit WidgetBrushEditOption(QWidget* parent = nullptr);

    // The brush's option list: a check box for an option whose maximum is below 2, else a slider with its
    // value label; rows past the count hidden. Emits no slider or check signal.
    void load(const CBrushInfo& brush);
    // Each option i below the count from its row, except a row still showing what load gave it, which
    // keeps the brush's own value.
    void store(CBrushInfo& brush);
    // Each value label: the option value plus its display offset.
    void updateLabels(const CBrushInfo& brush);
    // Each slider row's label: the slider's value plus the option's display offset.
    void showSliderValues(const CBrushInfo& brush);
    // The row shows a check box (the option's maximum is below 2).
    bool isCheckRow(int i) const;

    QLabel* noOptionsLabel() const { return m_none; }
    QLabel* caption(int i) const { return m_captions[i]; }
    QSlider* slider(int i) const { return m_sliders[i]; }
    QCheckBox* check(int i) const { return m_checks[i]; }
    QLabel* valueLabel(int i) const { return m_values[i]; }

    QSize sizeHint() const override;

private:
    void build();

    QLabel* m_none = nullptr;
    QHBoxLayout* m_rows[kRows] = {};
    QLabel* m_captions[kRows] = {};
    QSlider* m_sliders[kRows] = {};
    QCheckBox* m_checks[kRows] = {};
    QLabel* m_values[kRows] = {};
    bool m_isCheck[kRows] = {};
    int m_loaded[kRows] = {};
};

// ---- Option page of the unified kind ----

class WidgetBrushEditOption2 : public QWidget {
public:
    static constexpr int kStrokes = 3;

    explicit WidgetBrushEditOption2(QWidget* parent = nullptr);

    // The header fields and the three stroke pages from the brush.
    void init(CBrushInfo& brush);
    void enableDisable(const CBrushInfo& brush);

    int drawTargetIndex() const;
    int drawOrderIndex() const;
    bool isEraserChecked() const;
    bool isEraseThroughChecked() const;
    bool isStrokeChecked(int i) const;
    WidgetBrushEditStroke* strokePage(int i) const { return m_pages[i]; }
    WidgetBrushEditStroke* currentStrokePage() const;
    QTabWidget* strokeTabs() const { return m_tabs; }
    QComboBox* drawTargetCombo() const { return m_dest; }
    QComboBox* drawOrderCombo() const { return m_order; }
    QCheckBox* eraserCheck() const { return m_eraser; }
    QCheckBox* eraseThroughCheck() const { return m_eraseThrough; }
    QCheckBox* strokeCheck(int i) const { return m_strokeChecks[i]; }
    QPushButton* swapButton() const { return m_swap; }

    // The stroke tab last shown, for every page while the program runs.
    static int lastStrokeTab();
    static void setLastStrokeTab(int index);

    void onButtonSwap(bool);
    void onCombo(int);
    void onCheck(bool);
    void onTabIndex(int index);

    QSize sizeHint() const override;

private:
    QComboBox* m_dest = nullptr;
    QComboBox* m_order = nullptr;
    QCheckBox* m_eraser = nullptr;
    QCheckBox* m_eraseThrough = nullptr;
    QCheckBox* m_strokeChecks[kStrokes] = {};
    QPushButton* m_swap = nullptr;
    QTabWidget* m_tabs = nullptr;
    WidgetBrushEditStroke* m_pages[kStrokes] = {};
};

// ---- Texture page ----

// The combo refilled with "---" (the empty name) and, in name order ignoring case, the ".kvp" documents of
// the brush texture folder by their title for the language prefix (fallback "en:") and the ".png" pictures
// by name; fileNames holds the file name of each entry. A missing folder gives "---" alone.
void fillTextureList(QComboBox* combo, QStringList& fileNames, const QString& languagePrefix);
// The interface language's code followed by ":".
QString textureLanguagePrefix();
// The material combo refilled with "-----" (the empty name) and the ".kvp" and ".png" files of the brush
// bitmap folder by name, in name order ignoring case; files holds each entry's file name; entry 0 current.
void fillMaterialCombo(QComboBox* combo, QStringList& files);
// The first entry whose file name equals name, else entry 0.
void selectMaterialByName(QComboBox* combo, const QStringList& files, const QString& name);

class WidgetBrushEditTexture : public QWidget {
public:
    explicit WidgetBrushEditTexture(QWidget* parent = nullptr);

    // The entry of fileName (the selection stays when none matches).
    void selectTexture(const QString& fileName);
    // The blend combo and the effect bar enabled iff a texture is chosen.
    void updateEnabled();
    // The effect value rounded half away from zero, then " %".
    void setEffectLabel(double percent);

    QComboBox* textureCombo() const { return m_texture; }
    QComboBox* blendCombo() const { return m_op; }
    WidgetTrackbarSimple2* effectTrackbar() const { return m_effect; }
    QLabel* effectLabel() const { return m_effectLabel; }
    QCheckBox* randomCheck() const { return m_random; }
    const QStringList& fileNames() const { return m_fileNames; }

    void onComboTexture(int index);
    void onComboOp(int index);
    void onCheckRandom(bool checked);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QComboBox* m_texture = nullptr;
    QComboBox* m_op = nullptr;
    WidgetTrackbarSimple2* m_effect = nullptr;
    QLabel* m_effectLabel = nullptr;
    QCheckBox* m_random = nullptr;
    QStringList m_fileNames;
};

// ---- Post-processing page ----

class WidgetBrushEditPP : public QWidget {
public:
    enum : int {
        kStylus = 0,
        kMouse,
        kFadeIn,
        kFadeOut,
        kInkInLen,
        kInkOutLen,
        kInkInAdd,
        kInkOutAdd,
        kSliderCount
    };

    explicit WidgetBrushEditPP(QWidget* parent = nullptr);

    // The record's values (each field x 100 rounded half away from zero); the check box usable iff usable.
    void load(const TPressurePreset& record, bool usable);
    // The controls into the record; a slider still at its loaded value keeps the record's own field.
    void store(TPressurePreset& record);
    void updateLabels();
    void enableRows();

    QCheckBox* enableCheck() const { return m_enable; }
    QComboBox* presetCombo() const { return m_preset; }
    QComboBox* fadeShapeCombo() const { return m_fadeShape; }
    QComboBox* inkShapeCombo() const { return m_inkShape; }
    QSlider* slider(int i) const { return m_sliders[i]; }
    QLabel* valueLabel(int i) const { return m_values[i]; }

    void onSlider(int);
    void onSliderReleased();
    void onClick(bool);
    void onCombo(int);
    void onComboPreset(int index);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    bool m_loading = false;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_preset = nullptr;
    QComboBox* m_fadeShape = nullptr;
    QComboBox* m_inkShape = nullptr;
    QSlider* m_sliders[kSliderCount] = {};
    QLabel* m_values[kSliderCount] = {};
    int m_loaded[kSliderCount] = {};
    int m_loadedFade = 0, m_loadedInk = 0;
};
