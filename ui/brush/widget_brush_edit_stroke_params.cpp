// The stroke page and the brush: load, store, enabling, live apply, the texture list and previews, the path
// dialog and the two colour swatches.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/rect.h"
#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "ui/brush/brush_edit_pages.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_edit_stroke.h"
#include "ui/brush/widget_brush_input.h"
#include "ui/brush/widget_brush_tip_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/panels/widget_image32.h"

namespace {

// Toward zero, with a margin of 1e-7 so that a value stored from a control (s / 100 and the like) loads back
// as that control value despite binary fractions; not finite gives 0.
int StrokeTrunc(double v)
{
    // NaN fails both range comparisons below, so without this test it would reach the int
    // conversion, which is undefined for it.
    if (!std::isfinite(v))
        return 0;
    // 0.29 * 100.0 comes out as 28.999999999999996 in binary; the margin lifts it past 29, so the
    // truncation gives 29 and not 28.
    v += v >= 0 ? 1e-7 : -1e-7;
    // Converting a double outside the range of int is undefined, so both ends are cut at one
    // thousand million, which a 32-bit int still holds.
    if (v > 1e9)
        return 1000000000;
    if (v < -1e9)
        return -1000000000;
    return int(v);
}

// Null when there is no application core, so the caller has to test the result before loading a
// texture into the slots.
TBrushImages* StrokeBrushImages()
{
    CAppCore* core = CAppCore::Get();
    return core ? &core->GetPaintContext().brushImages : nullptr;
}

}  // namespace

// ---- Helpers ----

CBrushInfo* WidgetBrushEditStroke::targetBrush()
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    return editor ? editor->target() : nullptr;
}

// m_strokeIndex starts at -1, so the result is null until a layer has been loaded. The pointer
// goes into the target brush's own array: fetch it anew for each use and don't keep it, since the
// target can change.
TUnifiedBrushParams* WidgetBrushEditStroke::targetLayer() const
{
    CBrushInfo* brush = targetBrush();
    if (!brush || m_strokeIndex < 0 || m_strokeIndex >= CBrushInfo::kBlockCount)
        return nullptr;
    return &brush->blocks[m_strokeIndex];
}

// Notes what the slider shows rather than what was asked for, because QSlider clamps to its range.
// With a maximum of 100, a field of 250 shows and is noted as 100; takeSlider then sees no change
// and the brush keeps its 250.
void WidgetBrushEditStroke::loadSlider(int i, int value)
{
    QSignalBlocker block(m_sliders[i]);
    m_sliders[i]->setValue(value);
    m_loadedSliders[i] = m_sliders[i]->value();
}

void WidgetBrushEditStroke::loadCombo(int i, int index)
{
    QSignalBlocker block(m_combos[i]);
    // An index the list does not have selects nothing. The noted value becomes -1, and takeCombo
    // refuses negative indices, so an unknown value in the brush outlives an apply.
    m_combos[i]->setCurrentIndex(index >= 0 && index < m_combos[i]->count() ? index : -1);
    m_loadedCombos[i] = m_combos[i]->currentIndex();
}

void WidgetBrushEditStroke::loadCheck(int i, bool on)
{
    QSignalBlocker block(m_checks[i]);
    m_checks[i]->setChecked(on);
    m_loadedChecks[i] = on;
}

// Taking uses the change up: a second call returns false until the slider moves again, so a caller
// that gets true must store the value. The value is filled in either way, but counts only with
// true.
bool WidgetBrushEditStroke::takeSlider(int i, int& value)
{
    value = m_sliders[i]->value();
    if (value == m_loadedSliders[i])
        return false;
    m_loadedSliders[i] = value;
    return true;
}

bool WidgetBrushEditStroke::takeCombo(int i, int& index)
{
    index = m_combos[i]->currentIndex();
    // A combo without a selection never stores, even when its noted value differs. The noted value
    // may also be -2, set by onComboTexture, which equals no index and so lets any real entry
    // through.
    if (index == m_loadedCombos[i] || index < 0)
        return false;
    m_loadedCombos[i] = index;
    return true;
}

bool WidgetBrushEditStroke::takeCheck(int i, bool& on)
{
    on = m_checks[i]->isChecked();
    if (on == m_loadedChecks[i])
        return false;
    m_loadedChecks[i] = on;
    return true;
}

// ---- Load ----

void WidgetBrushEditStroke::getBrushUnified(CBrushInfo& brush, int si, int ti)
{
    BrushEditDebugLog(QStringLiteral("getBrushUnified: si ") + QString::number(si) + QStringLiteral(" ti ") +
                      QString::number(ti));
    if (si < 0 || si >= CBrushInfo::kBlockCount)
        return;
    // From here on setBrushUnified treats this layer as the one on show; for another index it only
    // rebuilds derived data.
    m_strokeIndex = si;
    TUnifiedBrushParams& L = brush.blocks[si];
    const int tipCount = L.TipCount();
    // With two tips, -3 becomes 0 and 5 becomes 1; a layer without tips gives -1, which skips the
    // tip blocks below.
    ti = tipCount == 0 ? -1 : ti < 0 ? 0 : ti >= tipCount ? tipCount - 1 : ti;

    loadCombo(kComboMerge, L.uMerge);
    loadCombo(kComboMethod, L.uDraw);
    loadCombo(kComboBlend, BlendComboIndexFromMode(L.blockBlend, false));
    loadCombo(kComboAA, L.uAA);
    loadSlider(kSliderAASoftness, L.uAASoftness);
    loadCheck(kCheckPrioritizeAA, L.uPrioritizeAA);
    // Inverse of the PosToValue call in setBrushUnified, with the same maximum; the two must stay
    // a pair or the spacing would drift with each load and store.
    loadSlider(kSliderSpacing, StrokeTrunc(m_spacingMap.ValueToPos(L.uInterval, kSpacingMaximum)));
    loadSlider(kSliderWidth, StrokeTrunc(L.uSizeMul * 100.0));
    // The curve widget gets the address of the layer's own record, so the brush must stay alive
    // until another bind or releaseBrush replaces it.
    m_inputs[kInputWidth]->bind(&L.uSizeControl);
    loadSlider(kSliderOpacity, StrokeTrunc(L.uOpacity * 100.0));
    loadCheck(kCheckOpacityByInterval, L.uOpacityByInterval);
    m_inputs[kInputOpacity]->bind(&L.uOpacityControl);
    loadSlider(kSliderOffsetX, StrokeTrunc(L.uOfsXPer));
    loadSlider(kSliderOffsetY, StrokeTrunc(L.uOfsYPer));
    loadCheck(kCheckOffsetPressure, L.uOfsPressure);
    loadCheck(kCheckScatter, L.uScatterEnabled);
    loadSlider(kSliderScatterTimes, StrokeTrunc(L.uScatterTimes));
    loadSlider(kSliderParticleSize, StrokeTrunc(L.uScatterSizePer));
    loadSlider(kSliderParticleJitter, StrokeTrunc(L.uScatterRandomPer));
    loadSlider(kSliderScatterRange, StrokeTrunc(L.uScatterSpread * 100.0));
    loadCheck(kCheckStipple, L.uScatterPoint);
    loadSlider(kSliderStippleDensity, StrokeTrunc(L.uScatterPointDensityPer));
    loadCombo(kComboMix, L.uStrokeMix);
    loadSlider(kSliderMix, L.uWcMix);
    loadSlider(kSliderWater, L.uWcWater);
    loadSlider(kSliderStretch, L.uWcExt);
    m_inputs[kInputMix]->bind(&L.uWcMixControl);
    m_inputs[kInputWater]->bind(&L.uWcWaterControl);
    m_inputs[kInputStretch]->bind(&L.uWcExtControl);
    loadSlider(kSliderHueJitter, L.uColorJitterHue);
    loadSlider(kSliderLightJitter, L.uColorJitterLight);
    loadSlider(kSliderAlphaJitter, L.uColorJitterAlpha);
    const int strokeColour = L.uStrokeColor;
    // A value outside 1 to 3 shows as entry 0 and is noted as 0, so a stored 7 stays 7 until
    // another entry is chosen.
    loadCombo(kComboStrokeColour, strokeColour >= 1 && strokeColour <= 3 ? strokeColour : 0);
    // The swatch has no noted value: setBrushUnified does not store its colour,
    // onStrokeColorPicked writes it straight into the layer.
    m_strokeSwatch->colour = L.uStrokeColorSpec;
    m_strokeSwatch->enabled = L.uStrokeColor == kColorSpec;
    m_strokeSwatch->update();

    // Uses the clamped index. storeTip writes to the tip that currentTipIndex reports, so the list
    // has to show the same tip whose fields are loaded below.
    reloadTipList(brush, si, ti);

    // Without a tip the tip controls keep what they showed before; storeTip then returns early, so
    // those leftovers reach no brush.
    const TBrushTip* tip = ti >= 0 ? &L.tips[size_t(ti)] : nullptr;
    if (tip) {
        loadCombo(kComboShape, tip->uType);
        {
            // Refilling and selecting would otherwise signal as if the user had picked a material.
            // No noted value is kept for this combo, since storeTip does not store it.
            QSignalBlocker block(m_combos[kComboMaterial]);
            const int64_t start = GetElapsedMs();
            ::fillMaterialCombo(m_combos[kComboMaterial], m_materialFiles);
            selectMaterialByName(tip->uFile);
            BrushEditDebugLog(QStringLiteral("ReloadTipCombo (") + QString::number(GetElapsedMs() - start) +
                              QStringLiteral(" ms)"));
        }
        // The path has no control on the page; this copy is what the path dialog edits and what
        // storeTip compares with the tip's own text.
        m_pathText = tip->Svg();
    }

    loadCombo(kComboTipIndex, L.uTipIndex);
    loadCombo(kComboTipOrder, L.uTipOrder);

    if (tip) {
        loadCheck(kCheckRotateAlong, tip->uRotAlong);
        loadSlider(kSliderAngle, StrokeTrunc(tip->uRotDeg));
        loadSlider(kSliderAngleJitter, StrokeTrunc(tip->uRotRandomPer));
        loadSlider(kSliderRandomRate, tip->uWeight);
        loadSlider(kSliderTipScale, tip->uMul);
        loadCheck(kCheckInherit, tip->uStrokeColor);
        loadCombo(kComboTipColour, tip->uColor);
        loadCheck(kCheckSoftEdge, tip->uSoftEdge);
        // Hardness 1.0 to 4.0 maps onto 0 to 100: 2.5 gives 1.5 / 3.0 * 100 = 50. storeTip holds
        // the inverse, so change both together.
        loadSlider(kSliderHardness, StrokeTrunc((tip->uSoftEdgeHardness - 1.0) / 3.0 * 100.0));
        m_tipSwatch->colour = tip->uColorSpec;
        m_tipSwatch->enabled = tip->uColor == kColorSpec;
        m_tipSwatch->update();
        loadSlider(kSliderTipOpacity, tip->tipOpacity);
        loadSlider(kSliderTipHueJitter, tip->uColorJitterHue);
        loadSlider(kSliderTipLightJitter, tip->uColorJitterLight);
        loadSlider(kSliderTipAlphaJitter, tip->uColorJitterAlpha);
    }

    {
        // Covers the whole refill. The blocker inside selectTextureByName restores the state it
        // found, so signals stay blocked until this block ends.
        QSignalBlocker block(m_combos[kComboTexture]);
        fillTextureCombo();
        selectTextureByName(L.uTextureFile);
        m_loadedCombos[kComboTexture] = m_combos[kComboTexture]->currentIndex();
    }

    loadCombo(kComboTextureOp, L.uTextureOp);
    loadSlider(kSliderTextureEffect, StrokeTrunc(L.uTextureEffect * 100.0));
    m_inputs[kInputTexture]->bind(&L.uTextureEffectControl);
    loadSlider(kSliderTextureScale, StrokeTrunc(L.uTextureSizeMul * 100.0));
    loadSlider(kSliderTextureBrightness, L.uTextureBrightness);
    loadSlider(kSliderTextureContrast, L.uTextureContrast);
    loadCheck(kCheckTextureInvert, L.uTextureInvert);
    loadCheck(kCheckTextureJitter, L.uTextureRandomOfs);

    updateValueLabels();
    // Comes last because it reads the texture combo's selection as well as the brush, and redraws
    // the texture previews from them.
    enableDisable(brush, si, ti);
}

void WidgetBrushEditStroke::releaseBrush()
{
    // Must run before the brush is destroyed, or the curve widgets would go on holding addresses
    // inside it.
    for (WidgetInputControls* input : m_inputs)
        input->bind(nullptr);
}

// ---- Store ----

void WidgetBrushEditStroke::setBrushUnified(CBrushInfo& brush, int si)
{
    if (si < 0 || si >= CBrushInfo::kBlockCount)
        return;
    TUnifiedBrushParams& L = brush.blocks[si];
    if (si != m_strokeIndex) {
        // Never loaded with this layer: nothing of it is shown, so only its derived data is brought up to date.
        for (int c = 0; c < TUnifiedBrushParams::kTableControlCount; ++c)
            if (TInputControl* control = L.TableControls(c))
                control->RebuildTables();
        L.RebuildTexture();
        return;
    }
    // Scratch values shared by the take calls below; each is used only right after a call that
    // returned true.
    int v = 0;
    bool on = false;
    if (takeCombo(kComboMerge, v))
        L.uMerge = v;
    if (takeCombo(kComboBlend, v))
        L.blockBlend = BlendModeFromComboIndex(v, false);
    if (takeCombo(kComboMethod, v))
        L.uDraw = v;
    // The slider has fewer positions than the interval has values, so a value between two
    // positions loads truncated. It is written back only after a move, which keeps the finer value
    // through other applies.
    if (takeSlider(kSliderSpacing, v))
        L.SetInterval(m_spacingMap.PosToValue(v, kSpacingMaximum));
    if (takeCombo(kComboAA, v))
        L.uAA = v;
    if (takeSlider(kSliderAASoftness, v))
        L.uAASoftness = v;
    if (takeCheck(kCheckPrioritizeAA, on))
        L.uPrioritizeAA = on;
    // A multiplier of 1.255 loads as 125 and stays 1.255 until the slider moves; moved to 126 it
    // becomes 1.26.
    if (takeSlider(kSliderWidth, v))
        L.uSizeMul = v / 100.0;
    // The two switches have no noted value and are copied on each apply. They go in before the
    // rebuild, so that the tables are made with the record in its final state.
    for (int s = 0; s < 2; ++s)
        L.uSizeControl.enabled[s] = m_inputs[kInputWidth]->control(s)->checkBox()->isChecked();
    L.uSizeControl.RebuildTables();
    if (takeCheck(kCheckOpacityByInterval, on))
        L.uOpacityByInterval = on;
    if (takeSlider(kSliderOpacity, v))
        L.uOpacity = v / 100.0;
    for (int s = 0; s < 2; ++s)
        L.uOpacityControl.enabled[s] = m_inputs[kInputOpacity]->control(s)->checkBox()->isChecked();
    L.uOpacityControl.RebuildTables();
    if (takeSlider(kSliderOffsetX, v))
        L.uOfsXPer = v;
    if (takeSlider(kSliderOffsetY, v))
        L.uOfsYPer = v;
    if (takeCheck(kCheckOffsetPressure, on))
        L.uOfsPressure = on;
    if (takeCombo(kComboTipIndex, v))
        L.uTipIndex = v;
    if (takeCombo(kComboTipOrder, v))
        L.uTipOrder = v;

    storeTip(L);

    if (takeCheck(kCheckScatter, on))
        L.uScatterEnabled = on;
    if (takeSlider(kSliderScatterTimes, v))
        L.uScatterTimes = v;
    if (takeSlider(kSliderParticleSize, v))
        L.uScatterSizePer = v;
    if (takeSlider(kSliderParticleJitter, v))
        L.uScatterRandomPer = v;
    if (takeSlider(kSliderScatterRange, v))
        L.uScatterSpread = v / 100.0;
    if (takeCheck(kCheckStipple, on))
        L.uScatterPoint = on;
    if (takeSlider(kSliderStippleDensity, v))
        L.uScatterPointDensityPer = v;
    if (takeCombo(kComboStrokeColour, v))
        L.uStrokeColor = v;
    if (takeCombo(kComboMix, v))
        L.uStrokeMix = v;
    if (takeSlider(kSliderMix, v))
        L.uWcMix = v;
    if (takeSlider(kSliderWater, v))
        L.uWcWater = v;
    if (takeSlider(kSliderStretch, v))
        L.uWcExt = v;
    // For these three the switches are not copied here, unlike width and opacity; only the tables
    // are brought up to date with the records.
    L.uWcMixControl.RebuildTables();
    L.uWcWaterControl.RebuildTables();
    L.uWcExtControl.RebuildTables();
    if (takeSlider(kSliderLightJitter, v))
        L.uColorJitterLight = v;
    if (takeSlider(kSliderHueJitter, v))
        L.uColorJitterHue = v;
    if (takeSlider(kSliderAlphaJitter, v))
        L.uColorJitterAlpha = v;
    // The combo index is used directly in m_textureFiles, so both lists must keep the same order,
    // with the no-texture entry at 0. An index beyond the list yields a default string instead of
    // failing.
    if (takeCombo(kComboTexture, v))
        L.uTextureFile = m_textureFiles.value(v);
    if (takeCombo(kComboTextureOp, v))
        L.uTextureOp = v;
    if (takeSlider(kSliderTextureEffect, v))
        L.uTextureEffect = v / 100.0;
    if (takeSlider(kSliderTextureScale, v))
        L.uTextureSizeMul = v / 100.0;
    if (takeCheck(kCheckTextureInvert, on))
        L.uTextureInvert = on;
    if (takeSlider(kSliderTextureBrightness, v))
        L.uTextureBrightness = v;
    if (takeSlider(kSliderTextureContrast, v))
        L.uTextureContrast = v;
    if (takeCheck(kCheckTextureJitter, on))
        L.uTextureRandomOfs = on;
    L.uTextureEffectControl.RebuildTables();
    // After the last texture field, so the prepared image is built from the new scale, brightness,
    // contrast and inversion together.
    L.RebuildTexture();
}

// Expects the controls to have been loaded from the current tip. If the selection moved without a
// load, a pending change of the old tip would land in the new one. The tip's own colour is not
// stored here, as onTipColorPicked writes it directly.
void WidgetBrushEditStroke::storeTip(TUnifiedBrushParams& L)
{
    const int ti = currentTipIndex();
    if (ti < 0 || ti >= L.TipCount())
        return;
    TBrushTip& tip = L.tips[size_t(ti)];
    int v = 0;
    bool on = false;
    if (takeCombo(kComboShape, v))
        tip.uType = v;
    // Compared with the tip itself rather than with a loaded value, so SetPath runs only when the
    // text really differs.
    if (m_pathText != tip.Svg())
        tip.SetPath(m_pathText);
    if (takeSlider(kSliderTipOpacity, v))
        tip.tipOpacity = v;
    if (takeSlider(kSliderTipScale, v))
        tip.uMul = v;
    if (takeSlider(kSliderRandomRate, v))
        tip.uWeight = v;
    if (takeCheck(kCheckRotateAlong, on))
        tip.uRotAlong = on;
    if (takeSlider(kSliderAngle, v))
        tip.uRotDeg = v;
    if (takeSlider(kSliderAngleJitter, v))
        tip.uRotRandomPer = v;
    if (takeCheck(kCheckSoftEdge, on))
        tip.uSoftEdge = on;
    // Inverse of the load: 50 gives 50 / 100 * 3 + 1 = 2.5.
    if (takeSlider(kSliderHardness, v))
        tip.uSoftEdgeHardness = v / 100.0 * 3.0 + 1.0;
    if (takeCheck(kCheckInherit, on))
        tip.uStrokeColor = on;
    if (takeCombo(kComboTipColour, v))
        tip.uColor = v;
    if (takeSlider(kSliderTipLightJitter, v))
        tip.uColorJitterLight = v;
    if (takeSlider(kSliderTipHueJitter, v))
        tip.uColorJitterHue = v;
    if (takeSlider(kSliderTipAlphaJitter, v))
        tip.uColorJitterAlpha = v;
}

// ---- Enabling ----

void WidgetBrushEditStroke::enableDisableForCurrentTip(const CBrushInfo& brush, int si)
{
    enableDisable(brush, si, currentTipIndex());
}

// Decides from the brush and not from the controls, the texture combo excepted, so a changed
// control has to be applied before this is called.
void WidgetBrushEditStroke::enableDisable(const CBrushInfo& brush, int si, int ti)
{
    BrushEditDebugLog(QStringLiteral("enableDisable: si ") + QString::number(m_strokeIndex));
    if (si < 0 || si >= CBrushInfo::kBlockCount)
        return;
    const TUnifiedBrushParams& L = brush.blocks[si];
    // Null for an index outside the tips, which turns off the controls that depend on the tip's
    // shape or colour.
    const TBrushTip* T = ti >= 0 && ti < L.TipCount() ? &L.tips[size_t(ti)] : nullptr;
    // With two enabled layers and a destination other than kDestLayer, layer 1 gets the merge
    // controls and layer 0 does not.
    const bool merges = brush.uDest != kDestLayer && brush.EnabledBlockCount() >= 2 && si != 0;
    const bool normal = L.uDraw == kDrawNormal;
    const bool severalTips = L.TipCount() > 1;
    // Mixing amounts matter only when painting to a layer with the watercolour mix; water below
    // also needs antialiasing priority to be off.
    const bool layerMix = brush.uDest == kDestLayer && L.uStrokeMix == kMixWatercolour;
    auto enable = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets)
            w->setEnabled(on);
    };

    m_combos[kComboMerge]->setEnabled(merges);
    m_combos[kComboBlend]->setEnabled(merges && (L.uMerge == kMergeNormal || L.uMerge == kMergeClipping));
    m_combos[kComboMethod]->setEnabled(true);
    m_sliders[kSliderAASoftness]->setEnabled(brush.HasHardCircleTips(si));
    enable({m_sliders[kSliderSpacing], m_values[kSliderSpacing]}, normal);
    m_checks[kCheckOpacityByInterval]->setEnabled(!L.uPrioritizeAA && normal);
    m_buttons[kButtonTipAdd]->setEnabled(true);
    m_buttons[kButtonTipRemove]->setEnabled(severalTips);
    enable({m_combos[kComboTipIndex], m_combos[kComboTipOrder]}, severalTips);
    enable({m_combos[kComboMaterial], m_buttons[kButtonMaterialRefresh]}, T && T->uType == kTipBmp);
    m_buttons[kButtonPath]->setEnabled(T && T->uType == kTipPath);
    enable({m_checks[kCheckRotateAlong], m_sliders[kSliderAngle], m_values[kSliderAngle], m_sliders[kSliderAngleJitter],
            m_values[kSliderAngleJitter]},
           T && T->uType != kTipCircle);
    enable({m_sliders[kSliderTipScale], m_values[kSliderTipScale]}, true);
    m_sliders[kSliderRandomRate]->setEnabled(L.uTipIndex == kTipIndexRandom);
    // This is a plain field of the swatch and not QWidget::setEnabled, so nothing repaints by
    // itself and update() has to follow.
    m_tipSwatch->enabled = T && T->uColor == kColorSpec;
    m_tipSwatch->update();
    m_checks[kCheckInherit]->setEnabled(true);
    // A tip that takes over the stroke colour has no use for a colour choice of its own.
    m_combos[kComboTipColour]->setEnabled(T && !T->uStrokeColor);
    m_sliders[kSliderTipOpacity]->setEnabled(true);
    enable({m_checks[kCheckSoftEdge], m_sliders[kSliderHardness]}, true);
    m_strokeSwatch->enabled = L.uStrokeColor == kColorSpec;
    m_strokeSwatch->update();
    m_checks[kCheckScatter]->setEnabled(normal);
    enable({m_sliders[kSliderScatterTimes], m_sliders[kSliderParticleSize], m_sliders[kSliderParticleJitter],
            m_sliders[kSliderScatterRange], m_checks[kCheckStipple], m_sliders[kSliderStippleDensity]},
           normal && L.uScatterEnabled);
    m_combos[kComboMix]->setEnabled(brush.uDest == kDestLayer);
    enable({m_sliders[kSliderMix], m_inputs[kInputMix], m_values[kSliderMix]}, layerMix);
    enable({m_sliders[kSliderWater], m_inputs[kInputWater], m_values[kSliderWater]}, layerMix && !L.uPrioritizeAA);
    enable({m_sliders[kSliderStretch], m_inputs[kInputStretch], m_values[kSliderStretch]}, layerMix);
    m_checks[kCheckPrioritizeAA]->setEnabled(true);
    enable({m_sliders[kSliderTipHueJitter], m_sliders[kSliderTipLightJitter], m_sliders[kSliderHueJitter],
            m_sliders[kSliderLightJitter]},
           brush.uDest != kDestMono);
    enable({m_sliders[kSliderTipAlphaJitter], m_sliders[kSliderAlphaJitter]}, true);
    enable({m_sliders[kSliderOffsetX], m_sliders[kSliderOffsetY], m_checks[kCheckOffsetPressure]}, si != 0);
    // Done here so that a handler ending in enableDisable also shows the current texture images.
    updateTexturePreviews();
    enable({m_combos[kComboTextureOp], m_sliders[kSliderTextureEffect], m_inputs[kInputTexture],
            m_sliders[kSliderTextureScale], m_sliders[kSliderTextureBrightness], m_sliders[kSliderTextureContrast],
            m_checks[kCheckTextureInvert], m_checks[kCheckTextureJitter], m_buttons[kButtonTextureReset]},
           m_combos[kComboTexture]->currentIndex() != 0);
}

// ---- Live apply ----

void WidgetBrushEditStroke::onCombo(int)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    if (!editor || !editor->target())
        return;
    // The apply comes first, because enableDisable reads the new choice from the brush.
    editor->setBrushInfo();
    enableDisable(*editor->target(), m_strokeIndex, currentTipIndex());
}

void WidgetBrushEditStroke::onCheck(bool)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    if (!editor || !editor->target())
        return;
    editor->setBrushInfo();
    // Touches the layer outside the editor's apply, so it is held back while inputBusy reports
    // true.
    if (TUnifiedBrushParams* layer = targetLayer(); layer && !DialogBrushEdit::inputBusy())
        layer->RebuildTexture();
    enableDisable(*editor->target(), m_strokeIndex, currentTipIndex());
}

// Static, as it serves as a plain callback without a page pointer; it reaches the brush through
// the editor instance. The curve widgets are bound to the layer's records, and the apply rebuilds
// the tables from them.
void WidgetBrushEditStroke::onInputCurveChanged()
{
    if (DialogBrushEdit* editor = DialogBrushEdit::instance())
        editor->setBrushInfo();
}

// Applies at once instead of waiting for the pause. It leaves m_pending as it is, so a drag that
// set it still gets one apply from tick, in which unmoved sliders store nothing.
void WidgetBrushEditStroke::onSliderReleased()
{
    updateValueLabels();
    if (DialogBrushEdit* editor = DialogBrushEdit::instance())
        editor->setBrushInfo();
    updateTexturePreviews();
}

// Only labels follow the drag itself. Each move restarts the pause, so a steady drag puts the
// costlier apply off until the slider rests.
void WidgetBrushEditStroke::onSlider(int)
{
    updateValueLabels();
    m_pending = true;
    m_lastMove = GetElapsedMs();
}

void WidgetBrushEditStroke::tick()
{
    // The pause must be exceeded: after a last move at 1000 ms, a tick at 1300 returns and one at
    // 1400 applies.
    if (!m_pending || GetElapsedMs() - m_lastMove <= kApplyPauseMs)
        return;
    BeginBusyCursor(true);
    if (DialogBrushEdit* editor = DialogBrushEdit::instance())
        editor->setBrushInfo();
    updateTexturePreviews();
    EndBusyCursor();
    m_pending = false;
}

// ---- Texture ----

void WidgetBrushEditStroke::fillTextureCombo()
{
    // The combo and m_textureFiles are filled in one go because an index into one is used for the
    // other.
    fillTextureList(m_combos[kComboTexture], m_textureFiles, textureLanguagePrefix());
}

// Shows the folder's present list without applying anything. Without a target layer, the selection
// stays as the refill left it.
void WidgetBrushEditStroke::reloadTextureCombo()
{
    QSignalBlocker block(m_combos[kComboTexture]);
    fillTextureCombo();
    if (TUnifiedBrushParams* layer = targetLayer())
        selectTextureByName(layer->uTextureFile);
    // The refill shows the field again: it is no choice of the user.
    m_loadedCombos[kComboTexture] = m_combos[kComboTexture]->currentIndex();
}

void WidgetBrushEditStroke::selectTextureByName(const QString& name)
{
    // Starts at 1 because entry 0 stands for no texture. A name that is not found leaves the
    // selection alone, so callers refill the list first.
    for (int i = 1; i < m_textureFiles.size(); ++i) {
        if (m_textureFiles[i] == name) {
            QSignalBlocker block(m_combos[kComboTexture]);
            m_combos[kComboTexture]->setCurrentIndex(i);
            return;
        }
    }
}

void WidgetBrushEditStroke::onComboTexture(int)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    CBrushInfo* brush = targetBrush();
    if (!editor || !brush)
        return;
    // The choice is refused while input is busy: the combo goes back to its noted entry, with
    // signals blocked so that this does not call the handler again.
    if (DialogBrushEdit::inputBusy()) {
        QSignalBlocker block(m_combos[kComboTexture]);
        m_combos[kComboTexture]->setCurrentIndex(m_loadedCombos[kComboTexture]);
        return;
    }
    // A chosen entry is stored even when it is the one shown (a file missing from the folder shows "---").
    m_loadedCombos[kComboTexture] = -2;
    // Has to run before the texture is loaded, since this apply puts the chosen file name into the
    // layer. It also replaces the -2 with the real index.
    editor->setBrushInfo();
    BeginBusyCursor(true);
    if (TBrushImages* images = StrokeBrushImages())
        LoadBrushTexture(*brush, *images);
    EndBusyCursor();
    // After the load, so the previews redrawn inside show the newly attached images.
    enableDisable(*brush, m_strokeIndex, currentTipIndex());
    editor->updatePreviews();
}

void WidgetBrushEditStroke::onButtonTextureReloadList(bool)
{
    BeginBusyCursor(true);
    reloadTextureCombo();
    EndBusyCursor();
}

void WidgetBrushEditStroke::onButtonTextureReset(bool)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    CBrushInfo* brush = targetBrush();
    TUnifiedBrushParams* layer = targetLayer();
    // A layer is found only through a target brush, so testing the layer also covers the brush
    // pointer used below.
    if (!editor || !layer || DialogBrushEdit::inputBusy())
        return;
    BeginBusyCursor(true);
    layer->ResetTexture(false);
    layer->RebuildTexture();
    // Loading the controls again makes the reset values the noted ones. Without it the controls
    // would still show the old settings, and later moves would start from them.
    getBrushUnified(*brush, m_strokeIndex, currentTipIndex());
    updateTexturePreviews();
    editor->updatePreviews();
    editor->enableRevert();
    EndBusyCursor();
}

void WidgetBrushEditStroke::updateTexturePreviews()
{
    // The images attached to the layer (the paint context's slots, or none when its file did not load), so a
    // slot's picture from an earlier file never shows for a layer without one.
    const koru::CImage8* source = nullptr;
    const koru::CImage8* processed = nullptr;
    const TUnifiedBrushParams* layer = targetLayer();
    if (layer && m_combos[kComboTexture]->currentIndex() != 0) {
        source = layer->textureSource;
        processed = layer->texturePrepared;
    }
    // A null image is allowed and leaves the plain grey box.
    drawTexturePreview(source, m_sourcePreview, m_sourcePreviewWidget);
    drawTexturePreview(processed, m_processedPreview, m_processedPreviewWidget);
}

void WidgetBrushEditStroke::drawTexturePreview(const koru::CImage8* texture, koru::CImage32& preview,
                                               WidgetImage32* widget)
{
    // The fixed box, not the widget's size: the widget takes the size of what it shows, so its size would
    // shrink the next preview.
    const int box = ScaleByDpiCeil(196);
    preview.Resize(box, box);
    // The grey stays visible when there is no texture or when fitting or scaling it fails.
    preview.Fill(0xFF808080u);
    const TUnifiedBrushParams* layer = targetLayer();
    if (texture && texture->Width() > 0 && texture->Height() > 0 && layer && !layer->uTextureFile.isEmpty()) {
        const TRect fit = GetFitRect(box, box, texture->Width(), texture->Height());
        koru::CImage8 scaled;
        // The order matters: the preview is cut down to the fitted size only once the scaled copy
        // exists, so a failed scaling leaves the full grey box.
        if (fit.w > 0 && fit.h > 0 && scaled.Resize(fit.w, fit.h) &&
            scaled.StretchFrom(*texture, 0, 0, fit.w, fit.h, 3, nullptr) && preview.Resize(fit.w, fit.h)) {
            preview.Fill(0xFFFFFFFFu);
            // The 8-bit image acts as coverage for black paint on the white ground: a value of 0
            // stays white and higher values get darker.
            TBlendContext32 ctx = InitBlendParams32(kOpNormalLocked);
            ctx.opacity = 255;
            ctx.colour = 0xFF000000u;
            koru::BltRectImage8ToImage32(&ctx, preview, (preview.Width() - fit.w) / 2, (preview.Height() - fit.h) / 2,
                                         scaled, 0, 0, fit.w, fit.h);
        }
    }
    if (widget) {
        // The image is a member of the page and keeps its address between calls, so update() is
        // needed to show its new pixels.
        widget->setImage(&preview);
        widget->update();
    }
}

// ---- Path dialog ----

void WidgetBrushEditStroke::onButtonPath(bool)
{
    auto dialog = std::make_unique<DialogPathEdit>(this);
    dialog->textEdit()->clear();
    dialog->textEdit()->insertPlainText(QString::fromStdString(m_pathText));
    // Line breaks are removed with nothing put in their place, so "M0 0" and "L5 5" on two lines
    // become "M0 0L5 5". Cancelling keeps the former text.
    if (CanvasPrompts().exec(dialog.get()) == QDialog::Accepted)
        m_pathText = dialog->textEdit()->toPlainText().split(QStringLiteral("\n")).join(QString()).toStdString();
    dialog.reset();
    // Runs after a cancel too; the path text is then unchanged, and storeTip's comparison keeps it
    // from being set again.
    if (DialogBrushEdit* editor = DialogBrushEdit::instance()) {
        editor->setBrushInfo();
        editor->update();
    }
}

// ---- Colour swatches ----

void WidgetBrushEditStroke::onStrokeColorPicked(uint32_t colour, uint64_t)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    CBrushInfo* brush = targetBrush();
    const int si = editor ? editor->currentStrokeIndex() : -1;
    // Without an editor both values fail this test, as targetBrush gives null and the index is -1,
    // so the editor pointer can be used below.
    if (!brush || si < 0 || si >= CBrushInfo::kBlockCount)
        return;
    TUnifiedBrushParams& layer = brush->blocks[si];
    // The pick is refused while input is busy, and the swatch, which may already show the new
    // colour, is set back to the layer's.
    if (DialogBrushEdit::inputBusy()) {
        if (WidgetBrushEditStroke* page = editor->unifiedPage()->strokePage(si)) {
            page->m_strokeSwatch->colour = layer.uStrokeColorSpec;
            page->m_strokeSwatch->update();
        }
        return;
    }
    // Written directly, because setBrushUnified does not store swatch colours; the previews and
    // the revert button are therefore updated here.
    layer.uStrokeColorSpec = colour;
    editor->updatePreviews();
    editor->enableRevert();
}

void WidgetBrushEditStroke::onTipColorPicked(uint32_t colour, uint64_t)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    CBrushInfo* brush = targetBrush();
    const int si = editor ? editor->currentStrokeIndex() : -1;
    if (!brush || si < 0 || si >= CBrushInfo::kBlockCount)
        return;
    TUnifiedBrushParams& layer = brush->blocks[si];
    const int ti = editor->currentTipIndex();
    // The layer can be without tips or the index can be -1, and either would make the tip accesses
    // below run outside the list.
    if (ti < 0 || ti >= layer.TipCount())
        return;
    if (DialogBrushEdit::inputBusy()) {
        if (WidgetBrushEditStroke* page = editor->unifiedPage()->strokePage(si)) {
            page->m_tipSwatch->colour = layer.tips[size_t(ti)].uColorSpec;
            page->m_tipSwatch->update();
        }
        return;
    }
    // Changes only the current tip; the other tips of the layer keep their own colours.
    layer.tips[size_t(ti)].uColorSpec = colour;
    editor->updatePreviews();
    editor->enableRevert();
}
