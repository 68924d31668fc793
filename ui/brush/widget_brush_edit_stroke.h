#pragma once
// The page of one stroke layer of a unified brush inside the unified option page: every setting of the layer
// and of the tip chosen in its tip list, the tip list with its strip and buttons, the input curves and the
// texture with its previews. The page keeps no copy of the brush: it loads the editor's target brush
// without applying, the editor's apply stores the page back (setBrushUnified), and its controls apply at
// once, on release or after a pause of a slider drag. A control still showing what the last load gave it
// stores nothing, so values the control cannot show survive an unrelated apply.
//
// Everything runs on the user-interface thread.

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string>

#include "core/image/image.h"
#include "filters/base/edit_curve.h"

class CBrushInfo;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class WidgetBrushTipList;
class WidgetColorSelector;
class WidgetImage32;
class WidgetInputControls;
struct TUnifiedBrushParams;

class WidgetBrushEditStroke : public QWidget {
public:
    enum ESlider : int {
        kSliderAASoftness,
        kSliderSpacing,
        kSliderWidth,
        kSliderOpacity,
        kSliderAngle,
        kSliderAngleJitter,
        kSliderTipScale,
        kSliderRandomRate,
        kSliderHardness,
        kSliderTipOpacity,
        kSliderTipHueJitter,
        kSliderTipLightJitter,
        kSliderTipAlphaJitter,
        kSliderMix,
        kSliderWater,
        kSliderStretch,
        kSliderHueJitter,
        kSliderLightJitter,
        kSliderAlphaJitter,
        kSliderScatterTimes,
        kSliderParticleSize,
        kSliderParticleJitter,
        kSliderScatterRange,
        kSliderStippleDensity,
        kSliderOffsetX,
        kSliderOffsetY,
        kSliderTextureEffect,
        kSliderTextureScale,
        kSliderTextureBrightness,
        kSliderTextureContrast,
        kSliderCount
    };
    enum ECombo : int {
        kComboMerge,
        kComboBlend,
        kComboMethod,
        kComboAA,
        kComboTipIndex,
        kComboTipOrder,
        kComboTipList,
        kComboShape,
        kComboMaterial,
        kComboTipColour,
        kComboStrokeColour,
        kComboMix,
        kComboTexture,
        kComboTextureOp,
        kComboCount
    };
    enum ECheck : int {
        kCheckPrioritizeAA,
        kCheckOpacityByInterval,
        kCheckRotateAlong,
        kCheckSoftEdge,
        kCheckInherit,
        kCheckScatter,
        kCheckStipple,
        kCheckOffsetPressure,
        kCheckTextureInvert,
        kCheckTextureJitter,
        kCheckCount
    };
    enum EButton : int {
        kButtonTipAdd,
        kButtonTipDuplicate,
        kButtonTipRemove,
        kButtonMaterialRefresh,
        kButtonGallery,
        kButtonPath,
        kButtonTextureReload,
        kButtonTextureReset,
        kButtonCount
    };
    // The six input-control pairs: width, opacity, mixing, water, stretch, texture influence.
    enum EInput : int { kInputWidth, kInputOpacity, kInputMix, kInputWater, kInputStretch, kInputTexture, kInputCount };
    enum ETipHeader : int { kHeaderTipImage, kHeaderTipProperties, kHeaderTipColour, kHeaderTipJitter, kTipHeaderCount };

    static constexpr int kTimerMs = 100;
    static constexpr int kApplyPauseMs = 300;
    static constexpr int kSpacingMaximum = 200;

    explicit WidgetBrushEditStroke(QWidget* parent = nullptr);
    ~WidgetBrushEditStroke() override;

    // ---- Load, store and enabling ----
    // Stroke layer si and its tip ti into the controls; applies nothing.
    void getBrushUnified(CBrushInfo& brush, int si, int ti);
    // The controls into stroke layer si (the page's own layer) and the current tip, then the layer's input
    // tables and prepared texture rebuilt. Controls still at their loaded values leave their fields alone;
    // without a current tip no tip field is written.
    void setBrushUnified(CBrushInfo& brush, int si);
    void enableDisable(const CBrushInfo& brush, int si, int ti);
    void enableDisableForCurrentTip(const CBrushInfo& brush, int si);
    int strokeIndex() const { return m_strokeIndex; }
    // The input curves let go of the brush's records (the brush is about to go or is no longer shown).
    void releaseBrush();

    // ---- Tips ----
    int currentTipIndex() const;
    void reloadTipList(const CBrushInfo& brush, int si, int ti);
    void selectTip(int ti);
    void applyTipListChange(int ti);
    void ReloadTipCombo();
    void selectMaterialByName(const QString& name);
    void updateTipHeaders();
    // "[i] " and the shape: "円", "ビットマップ (file)" or "パス".
    static QString tipEntryText(int index, int type, const QString& file);

    // ---- Labels, texture ----
    void updateValueLabels();
    // The spacing label of a slider value through the page's spacing map.
    QString spacingText(int sliderValue) const;
    const CSliderMap& spacingMap() const { return m_spacingMap; }
    void fillTextureCombo();
    void reloadTextureCombo();
    void selectTextureByName(const QString& name);
    void updateTexturePreviews();
    // The texture (or none) fitted into the preview box, dark on white, shown by the widget.
    void drawTexturePreview(const koru::CImage8* texture, koru::CImage32& preview, WidgetImage32* widget);

    // ---- Slots ----
    void onCombo(int);
    void onComboTexture(int);
    void onCheck(bool);
    void onSlider(int);
    void onSliderReleased();
    void onComboMaterial(int index);
    void onButtonPath(bool);
    void onButtonMaterial(bool);
    void onButtonTextureReloadList(bool);
    void onButtonTextureReset(bool);
    void onButtonTipAdd(bool);
    void onButtonTipDuplicate(bool);
    void onButtonTipRemove(bool);
    void onComboTipList(int index);
    void onComboTipShape(int index);
    // The 100 ms tick: applies once a slider has rested more than 300 ms since its last move.
    void tick();
    bool applyPending() const { return m_pending; }

    // Callbacks of the curve widgets and the two swatches.
    static void onInputCurveChanged();
    static void onStrokeColorPicked(uint32_t colour, uint64_t userData);
    static void onTipColorPicked(uint32_t colour, uint64_t userData);

    // ---- Controls ----
    QSlider* slider(int i) const { return m_sliders[i]; }
    QLabel* valueLabel(int i) const { return m_values[i]; }
    QComboBox* combo(int i) const { return m_combos[i]; }
    QCheckBox* check(int i) const { return m_checks[i]; }
    QPushButton* button(int i) const { return m_buttons[i]; }
    WidgetInputControls* inputControls(int i) const { return m_inputs[i]; }
    QLabel* tipHeader(int i) const { return m_tipHeaders[i]; }
    WidgetColorSelector* tipColourSwatch() const { return m_tipSwatch; }
    WidgetColorSelector* strokeColourSwatch() const { return m_strokeSwatch; }
    WidgetBrushTipList* tipStrip() const { return m_tipStrip; }
    WidgetImage32* sourcePreview() const { return m_sourcePreviewWidget; }
    WidgetImage32* processedPreview() const { return m_processedPreviewWidget; }
    const QStringList& materialFiles() const { return m_materialFiles; }
    const QStringList& textureFiles() const { return m_textureFiles; }
    const std::string& pathText() const { return m_pathText; }
    void setPathText(const std::string& text) { m_pathText = text; }
    QVBoxLayout* pageLayout() const { return m_layout; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void build();
    void connectControls();
    // Sets a control without a signal and notes the value as loaded.
    void loadSlider(int i, int value);
    void loadCombo(int i, int index);
    void loadCheck(int i, bool on);
    // The control differs from its loaded value; the new value becomes the loaded one.
    bool takeSlider(int i, int& value);
    bool takeCombo(int i, int& index);
    bool takeCheck(int i, bool& on);
    void storeTip(TUnifiedBrushParams& layer);
    // The editor's target, null without an editor or target.
    static CBrushInfo* targetBrush();
    // The page's layer in the target, null without one.
    TUnifiedBrushParams* targetLayer() const;
    void refreshAfterTipChange();

    int m_strokeIndex = -1;
    int m_timerId = 0;
    bool m_pending = false;
    int64_t m_lastMove = 0;
    CSliderMap m_spacingMap;
    QStringList m_materialFiles;
    std::string m_pathText;
    QStringList m_textureFiles;
    koru::CImage32 m_sourcePreview;
    koru::CImage32 m_processedPreview;

    QVBoxLayout* m_layout = nullptr;
    QSlider* m_sliders[kSliderCount] = {};
    QLabel* m_values[kSliderCount] = {};
    int m_loadedSliders[kSliderCount] = {};
    QComboBox* m_combos[kComboCount] = {};
    int m_loadedCombos[kComboCount] = {};
    QCheckBox* m_checks[kCheckCount] = {};
    bool m_loadedChecks[kCheckCount] = {};
    QPushButton* m_buttons[kButtonCount] = {};
    WidgetInputControls* m_inputs[kInputCount] = {};
    QLabel* m_tipHeaders[kTipHeaderCount] = {};
    WidgetColorSelector* m_tipSwatch = nullptr;
    WidgetColorSelector* m_strokeSwatch = nullptr;
    WidgetBrushTipList* m_tipStrip = nullptr;
    WidgetImage32* m_sourcePreviewWidget = nullptr;
    WidgetImage32* m_processedPreviewWidget = nullptr;
};
