// The settings files of the main window: Config.ini through its one key table, Initialize.ini, the
// language key, and the list files (brush lists, brush sizes, colour history, palettes).

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <memory>

#include "app/interface_helpers.h"
#include "app/qt_settings_store.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/color_profile_setup.h"
#include "canvas/base/ini_guard.h"
#include "canvas/base/transform_bar_controls.h"
#include "canvas/base/view_options.h"
#include "canvas/base/stabiliser_scale.h"
#include "canvas/base/view_settings.h"
#include "fileio/gradient_file.h"
#include "ui/layout_file.h"
#include "ui/main_window.h"
#include "ui/settings_lists.h"
#include "ui/tool_bars.h"
#include "ui/ui_main_window.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/widget_central.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/widget_transform.h"
#include "ui/widget_transform_mesh.h"
#include "ui/window_state_manager.h"

namespace {

// These two accessors let the table's callbacks reach the shared settings without capturing
// anything, which they must not do to be usable in one table for every window.
CViewOptions& ConfigView() { return CAppCore::Get()->GetViewOptions(); }
CPaintContext& ConfigPaint() { return CAppCore::Get()->GetPaintContext(); }

// Limits v to lo..hi, so 20 with 0..15 gives 15. If hi is below lo, a v of at least lo gives hi:
// for an empty combo box the range is 0..-1 and the result is -1, which selects no entry.
int ClampConfig(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Rows of the option bars' controls (Config.ini keys of the tool settings).
// A check box read into the control and written from the tool setting.
#define BAR_CHECK(key, box, field)                                                                            \
    MainWindow::TConfigRow                                                                                    \
    {                                                                                                         \
        key, ESettingType::Bool, QVariant(),                                                                  \
            [](MainWindow& w, const QVariant& v) { w.m_bars->box->setChecked(v.toBool()); },                  \
            [](MainWindow&) { return QVariant(ConfigPaint().field); }                                          \
    }
// A slider (which keeps its range) read into the control and written from the tool setting.
#define BAR_SLIDER(key, slider, field)                                                                        \
    MainWindow::TConfigRow                                                                                    \
    {                                                                                                         \
        key, ESettingType::Int, QVariant(),                                                                   \
            [](MainWindow& w, const QVariant& v) { w.m_bars->slider->setValue(v.toInt()); },                  \
            [](MainWindow&) { return QVariant(ConfigPaint().field); }                                          \
    }
// A combo box whose index is the value minus offset (a value outside its list changes nothing), written
// from the tool setting.
#define BAR_COMBO(key, combo, offset, field)                                                                  \
    MainWindow::TConfigRow                                                                                    \
    {                                                                                                         \
        key, ESettingType::Int, QVariant(),                                                                   \
            [](MainWindow& w, const QVariant& v) { SetComboIndex(w.m_bars->combo, v.toInt() + (offset)); },   \
            [](MainWindow&) { return QVariant(ConfigPaint().field); }                                          \
    }
// A check box, a spin box or a combo index read into the control and written from it.
#define BAR_OWN_CHECK(key, box, absent)                                                                       \
    MainWindow::TConfigRow                                                                                    \
    {                                                                                                         \
        key, ESettingType::Bool, QVariant(absent),                                                            \
            [](MainWindow& w, const QVariant& v) { w.m_bars->box->setChecked(v.toBool()); },                  \
            [](MainWindow& w) { return QVariant(w.m_bars->box->isChecked()); }                                \
    }
// The value is stored as the spin box shows it, and a stored value outside the box's range is
// brought into that range by setValue when it is read.
#define BAR_SPIN(key, spin)                                                                                   \
    MainWindow::TConfigRow                                                                                    \
    {                                                                                                         \
        key, ESettingType::Int, QVariant(),                                                                   \
            [](MainWindow& w, const QVariant& v) { w.m_bars->spin->setValue(v.toInt()); },                    \
            [](MainWindow& w) { return QVariant(w.m_bars->spin->value()); }                                   \
    }
// The stored number is the combo's index itself, so reordering the entries of such a combo changes
// the meaning of files already written. An empty selection is stored as -1, which SetComboIndex
// ignores on reading.
#define BAR_INDEX(key, combo, absent)                                                                         \
    MainWindow::TConfigRow                                                                                    \
    {                                                                                                         \
        key, ESettingType::Int, QVariant(absent),                                                             \
            [](MainWindow& w, const QVariant& v) { SetComboIndex(w.m_bars->combo, v.toInt()); },              \
            [](MainWindow& w) { return QVariant(w.m_bars->combo->currentIndex()); }                           \
    }

// The combo's index when it names an entry; otherwise the combo keeps its state.
void SetComboIndex(QComboBox* combo, int index)
{
    // BAR_COMBO passes the stored value plus its offset: a bucketExtend of -3 with offset 3 gives
    // index 0, and a dotPixel of 1 with offset -1 also gives 0. The test matters because QComboBox
    // takes -1 as a request to clear the selection.
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

// A row kept by the view settings: read and written there by its key, with their rules.
template <const char* const& Key>
MainWindow::TConfigRow ViewRow()
{
    // The key is a template argument, so each key gets its own pair of lambdas with nothing
    // captured. Both ignore the generic value and work on the store directly, which is why the row
    // has the type Call.
    return {Key, ESettingType::Call, QVariant(),
            [](MainWindow& w, const QVariant&) {
                // Without a store the view options keep the values they have.
                if (const CQtSettingsStore* s = w.configSettings())
                    LoadViewOption(ConfigView(), *s, Key);
            },
            [](MainWindow& w) {
                if (CQtSettingsStore* s = w.configSettings())
                    SaveViewOption(ConfigView(), *s, Key);
                // The value was already stored by SaveViewOption, so the returned variant is left
                // invalid.
                return QVariant();
            }};
}

// The keys of the panels' visibility in the order they are written, each with its panel (-1: status bar).
struct TVisibleKey {
    const char* key;
    // An index for MainWindow::panel; a negative one stands for the status bar, which is no panel
    // and is asked and set separately.
    int panel;
};
// The position of an entry matters: kVisibleReadOrder refers to the entries by index, with 8 the
// reference panel, 9 the brush sizes and 10 the status bar. A row added, removed or moved here
// needs the same change there, or a key is skipped or read beyond the array.
const TVisibleKey kVisibleWritten[] = {
    {"color/visible", MainWindow::kPanelColor},           {"colorHistory/visible", MainWindow::kPanelColorHistory},
    {"palette/visible", MainWindow::kPanelPalette},       {"brushPreview/visible", MainWindow::kPanelBrushPreview},
    {"brushControl/visible", MainWindow::kPanelBrushControl}, {"brush/visible", MainWindow::kPanelBrush},
    {"navi/visible", MainWindow::kPanelNavi},             {"layer/visible", MainWindow::kPanelLayer},
    {"reference/visible", MainWindow::kPanelReference},   {"brushSize/visible", MainWindow::kPanelBrushSize},
    {"statusBar/visible", -1}};
// The order restorePanelVisibility reads them: the status bar before the reference and brush-size panels.
const int kVisibleReadOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 9};

// The transform bars' interpolation index: 0 becomes 1, a value outside the combo is not taken.
bool TransformFilterIndex(const QVariant& v, int& out)
{
    // True means that out holds 1 or 2: both 0 and 1 give 1, and 2 stays 2. For 3 or -1 the result
    // is false and out is not touched, so callers keep their present filter.
    const int index = v.toInt();
    if (index < 0 || index > 2)
        return false;
    out = index == 0 ? 1 : index;
    return true;
}

// Replaces the eight bits at shift and leaves the other channels and the alpha alone. For example
// 0xFF102030 with shift 8 and value 0x80 becomes 0xFF108030.
uint32_t WithColourChannel(uint32_t colour, int shift, int value)
{
    // The mask keeps an oversized value from spilling into the next channel: 300 is cut to 44.
    return (colour & ~(0xFFu << shift)) | uint32_t(value & 0xFF) << shift;
}

}  // namespace

// ---- The key table of Config.ini ----

const std::vector<MainWindow::TConfigRow>& MainWindow::configRows()
{
    using T = ESettingType;
    // Built once, on the first call, and shared by later ones. The callbacks receive the window as
    // an argument and capture none, so the table stays valid when a window is destroyed. A row
    // holds key, type, value for an absent key, reader and writer, and in some rows a further
    // callback that passes the loaded setting on. Some rows build on earlier ones, such as the
    // colour channels on etc/colorRestore, so their order is to be kept.
    static const std::vector<TConfigRow> rows = {
        {"main/adjustIconSize", T::Bool, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_adjustIconSize = v.toBool(); }, nullptr},
        // Geometry and window state (applied now and once more when the window has settled; the
        // visibility keys follow then); a minimised window leaves them and the visibility keys as they are.
        {"main/geometry2", T::Call, QVariant(), [](MainWindow& w, const QVariant&) { w.restoreWindowState(); },
         [](MainWindow& w) {
             if (!w.isMinimized())
                 w.saveWindowState();
             // The state manager does the storing itself, so there is no value to hand back for
             // this key.
             return QVariant();
         }},
        // The visibility keys are read by restorePanelVisibility once the window state has settled.
        {"(panel visibility)", T::Call, QVariant(), nullptr,
         [](MainWindow& w) {
             // One row stands for the whole group of visibility keys, and its own key in
             // parentheses is only a label; the writer puts each real key into the store itself.
             CQtSettingsStore* s = w.configSettings();
             if (!s || w.isMinimized())
                 return QVariant();
             for (const TVisibleKey& k : kVisibleWritten) {
                 // For a panel the hidden flag is stored, not whether the widget is on screen at
                 // the moment. A panel that does not exist is written as false. The status bar has
                 // no such flag and is asked directly.
                 const bool visible = k.panel < 0 ? w.statusBar()->isVisible()
                                                  : w.panel(k.panel) && !w.panel(k.panel)->hiddenFlag;
                 s->SetValue(QLatin1String(k.key), visible);
             }
             return QVariant();
         }},
        {"color/type", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_color->picker()->setPickerMode(v.toInt()); },
         [](MainWindow& w) { return QVariant(w.m_color->picker()->pickerMode()); }},
        {"color/largePalette", T::Bool, true,
         [](MainWindow& w, const QVariant& v) {
             // Palette and colour history share the one setting, so both lists are switched
             // together and the writer asks only the palette. The casts give the two pointers one
             // common type, which the braced list needs for the loop.
             for (WidgetColorCellList* list : {static_cast<WidgetColorCellList*>(w.m_palette->list()),
                                               static_cast<WidgetColorCellList*>(w.m_colorHistory->list())}) {
                 list->setLargeCells(v.toBool());
                 // The lists are laid out again because the cell size they were arranged for has
                 // just been changed.
                 list->relayout();
             }
         },
         [](MainWindow& w) { return QVariant(w.m_palette->list()->largeCells()); }},
        {"color/lockPalette", T::Bool, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_palette->list()->setLocked(v.toBool()); },
         [](MainWindow& w) { return QVariant(w.m_palette->list()->locked()); }},
        {"color/paletteIndex", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_palette->selectPalette(ClampConfig(v.toInt(), 0, 15)); },
         [](MainWindow& w) { return QVariant(w.m_palette->currentPage()); }},
        ViewRow<kSettingGrid>(),
        ViewRow<kSettingGridPixel>(),
        ViewRow<kSettingGuides>(),
        ViewRow<kSettingGridUnit>(),
        ViewRow<kSettingGridSub>(),
        ViewRow<kSettingGridCmX>(),
        ViewRow<kSettingGridCmY>(),
        ViewRow<kSettingGridMmX>(),
        ViewRow<kSettingGridMmY>(),
        ViewRow<kSettingGridPixelX>(),
        ViewRow<kSettingGridPixelY>(),
        ViewRow<kSettingGridDivX>(),
        ViewRow<kSettingGridDivY>(),
        ViewRow<kSettingBrushSize>(),
        // The option bars: reading sets the control (a combo value outside its list keeps the control's
        // state); "tool/brushAA" .. "tool/moveUndoEach" are written from the tool settings, the division and
        // text keys from their controls.
        BAR_CHECK("tool/brushAA", brushAA, brushAA),
        // Absent: the paint context's start level 2.
        {"tool/brushCorrection", T::Int, 2,
         [](MainWindow& w, const QVariant& v) {
             // The file holds the correction level, not the combo's index. A negative level counts
             // as 0, StabiliserToIndex finds the entry and the clamp keeps it within the list. The
             // writer takes the level from the paint context, so the number of entries can change
             // without altering the meaning of the stored value.
             QComboBox* box = w.m_bars->stabilizerCombo;
             box->setCurrentIndex(ClampConfig(StabiliserToIndex(std::max(0, v.toInt())), 0, box->count() - 1));
         },
         [](MainWindow&) { return QVariant(ConfigPaint().brushCorrection); }},
        {"tool/eraserEdge", T::Bool, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_bars->softEdge->setChecked(v.toBool()); }, nullptr},
        BAR_CHECK("tool/brushBothZero", brushBothZero, brushBothZero),
        BAR_COMBO("tool/dotPixel", dotSizeCombo, -1, dotBrush.options.dotSize),
        BAR_CHECK("tool/fillAA", fillAA, fillAA),
        BAR_SLIDER("tool/fillLassoThre", lassoToleranceSlider, fillLassoThre),
        BAR_CHECK("tool/fillLassoNarrow", lassoNarrow, fillLassoNarrow),
        BAR_CHECK("tool/selectAA", selectAA, selectAA),
        BAR_CHECK("tool/selectPenAA", selectPenAA, selectPenAA),
        BAR_CHECK("tool/bucketAA", bucketAA, bucketAA),
        BAR_COMBO("tool/bucketExtend", bucketExpand, 3, bucketExtend),
        BAR_SLIDER("tool/bucketThre", bucketToleranceSlider, bucketThre),
        BAR_CHECK("tool/wandAA", wandAA, wandAA),
        BAR_COMBO("tool/wandExtend", wandExpand, 3, wandExtend),
        BAR_SLIDER("tool/wandThre", wandToleranceSlider, wandThre),
        BAR_CHECK("tool/moveUndoEach", moveEach, moveCommitOnRelease),
        BAR_SPIN("tool/divideX", divideKerning),
        BAR_SPIN("tool/divideY", divideLeading),
        BAR_INDEX("tool/divideUnitX", divideKerningUnit, QVariant()),
        BAR_INDEX("tool/divideUnitY", divideLeadingUnit, QVariant()),
        BAR_OWN_CHECK("tool/textAA", textAA, QVariant()),
        {"tool/frameWidth", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_frameWidth = std::max(1, v.toInt()); },
         [](MainWindow& w) { return QVariant(w.m_frameWidth); }},
        {"tool/spoitIgnoreLayerColor", T::Bool, QVariant(),
         [](MainWindow&, const QVariant& v) { ConfigPaint().spoitIgnoreLayerColor = v.toBool(); },
         [](MainWindow&) { return QVariant(ConfigPaint().spoitIgnoreLayerColor); },
         [](MainWindow& w) { w.m_bars->spoitIgnoreLayerColor->setChecked(ConfigPaint().spoitIgnoreLayerColor); }},
        {"tool/spoitIgnoreDraft", T::Bool, QVariant(),
         [](MainWindow&, const QVariant& v) { ConfigPaint().spoitIgnoreDraft = v.toBool(); },
         [](MainWindow&) { return QVariant(ConfigPaint().spoitIgnoreDraft); },
         [](MainWindow& w) { w.m_bars->spoitIgnoreDraft->setChecked(ConfigPaint().spoitIgnoreDraft); }},
        {"tool/spoitTransparent", T::Bool, QVariant(),
         [](MainWindow&, const QVariant& v) { ConfigPaint().spoitTransparent = v.toBool(); },
         [](MainWindow&) { return QVariant(ConfigPaint().spoitTransparent); },
         [](MainWindow& w) { w.m_bars->spoitTransparent->setChecked(ConfigPaint().spoitTransparent); }},
        {"etc/transformFilter", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) {
             // Only a value accepted by TransformFilterIndex reaches the application context and
             // the bar; otherwise both keep their filter.
             int index = 0;
             if (TransformFilterIndex(v, index)) {
                 AppContext().setTransformFilter(index);
                 // The bar may not be there yet. The context has the value in any case, and the
                 // writer reads it from there and not from the bar.
                 if (CTransformFreeBarControls* bar = w.m_central->transformBar())
                     bar->setInterpolation(index);
             }
         },
         [](MainWindow&) { return QVariant(AppContext().transformFilter); }},
        {"etc/meshFilter", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) {
             // The same rule as for etc/transformFilter, but for the mesh transform, which keeps a
             // filter and a bar of its own.
             int index = 0;
             if (TransformFilterIndex(v, index)) {
                 AppContext().meshFilter = index;
                 if (CTransformMeshBarControls* bar = w.m_central->transformMeshBar())
                     bar->setInterpolation(index);
             }
         },
         [](MainWindow&) { return QVariant(AppContext().meshFilter); }},
        {"etc/transformAnchor", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) {
             const int index = v.toInt();
             // Only 0 and 1 are anchors here. Any other number is dropped, not clamped, so the
             // present anchor stays in the context and in the bar.
             if (index < 0 || index > 1)
                 return;
             AppContext().transformAnchor = index;
             if (CTransformFreeBarControls* bar = w.m_central->transformBar())
                 bar->setAnchor(index);
         },
         [](MainWindow&) { return QVariant(AppContext().transformAnchor); }},
        {"etc/colorRestore", T::Bool, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_ui->action_ColorRestore->setChecked(v.toBool()); },
         [](MainWindow& w) { return QVariant(w.m_ui->action_ColorRestore->isChecked()); },
         [](MainWindow& w) {
             // The pending colours start as the current ones, because each channel row below
             // replaces just one byte. If a file lacks colorForeG, for instance, the green of the
             // current foreground is kept. This has to happen before the channel rows are read;
             // the last of them, etc/colorBgB, then calls restoreColors.
             w.m_restoreFore = ConfigPaint().ForeColor();
             w.m_restoreBack = ConfigPaint().BackColor();
         }},
        // Each stored channel replaces one of the current colours while the restore is checked.
        {"etc/colorForeR", T::UChar, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_restoreFore = WithColourChannel(w.m_restoreFore, 16, v.toInt()); },
         [](MainWindow&) { return QVariant(int(ConfigPaint().ForeColor() >> 16 & 0xFF)); }},
        {"etc/colorForeG", T::UChar, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_restoreFore = WithColourChannel(w.m_restoreFore, 8, v.toInt()); },
         [](MainWindow&) { return QVariant(int(ConfigPaint().ForeColor() >> 8 & 0xFF)); }},
        {"etc/colorForeB", T::UChar, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_restoreFore = WithColourChannel(w.m_restoreFore, 0, v.toInt()); },
         [](MainWindow&) { return QVariant(int(ConfigPaint().ForeColor() & 0xFF)); }},
        {"etc/colorBgR", T::UChar, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_restoreBack = WithColourChannel(w.m_restoreBack, 16, v.toInt()); },
         [](MainWindow&) { return QVariant(int(ConfigPaint().BackColor() >> 16 & 0xFF)); }},
        {"etc/colorBgG", T::UChar, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_restoreBack = WithColourChannel(w.m_restoreBack, 8, v.toInt()); },
         [](MainWindow&) { return QVariant(int(ConfigPaint().BackColor() >> 8 & 0xFF)); }},
        {"etc/colorBgB", T::UChar, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_restoreBack = WithColourChannel(w.m_restoreBack, 0, v.toInt()); },
         [](MainWindow&) { return QVariant(int(ConfigPaint().BackColor() & 0xFF)); },
         [](MainWindow& w) { w.restoreColors(); }},
        ViewRow<kSettingWheel>(),
        ViewRow<kSettingRotate>(),
        {"env/jpeg", T::Int, QVariant(),
         [](MainWindow&, const QVariant& v) { AppContext().jpegQuality = ClampConfig(v.toInt(), 0, 100); },
         [](MainWindow&) { return QVariant(AppContext().jpegQuality); }},
        ViewRow<kSettingZoomType>(),
        ViewRow<kSettingZoomDir>(),
        // The pen-input choice (-1 while none was made) and the view options' mode from it; written from
        // the choice, never from the view options.
        {"env/tabletAPI3", T::Call, QVariant(),
         [](MainWindow& w, const QVariant&) {
             // The key is read twice by different rules: once here for the window's own choice and
             // once by LoadViewOption for the mode that the view options use.
             CQtSettingsStore* s = w.configSettings();
             if (!s)
                 return;
             // A missing or unconvertible value leaves tabletApiChoice as it was. Otherwise every
             // negative number becomes -1 and anything above 2 becomes 2, so -7 gives -1 and 5
             // gives 2.
             const QVariant v = ConvertSettingValue(s->Value(QLatin1String(kSettingTabletApi)), T::Int);
             if (v.isValid())
                 w.tabletApiChoice = v.toInt() < 0 ? -1 : std::min(v.toInt(), 2);
             LoadViewOption(ConfigView(), *s, kSettingTabletApi);
         },
         [](MainWindow& w) {
             if (CQtSettingsStore* s = w.configSettings())
                 s->SetValue(QLatin1String(kSettingTabletApi), w.tabletApiChoice);
             return QVariant();
         }},
        ViewRow<kSettingWintabSens>(),
        ViewRow<kSettingRotateSnap>(),
        {"env/brushCoord", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) {
             // A number other than 0 or 1 is ignored, so the present mode stays.
             if (v.toInt() == 0 || v.toInt() == 1)
                 w.m_brushCoord = v.toInt();
         },
         [](MainWindow& w) { return QVariant(w.m_brushCoord); }},
        {"env/pro", T::Bool, QVariant(), nullptr, [](MainWindow& w) { return QVariant(w.m_extendedLayerKinds); }},
        {"env/initAA", T::Bool, QVariant(), [](MainWindow& w, const QVariant& v) { w.m_initAA = v.toBool(); },
         [](MainWindow& w) { return QVariant(w.m_initAA); },
         [](MainWindow& w) {
             // Overrides the anti-aliasing boxes that the tool rows further up have set from the
             // file, so this row has to come after them. When the option is off, the boxes stay as
             // they were read.
             if (w.m_initAA)
                 w.applyStartAntiAlias();
         }},
        {"env/showNaviRot", T::Bool, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_showNaviRot = v.toBool(); },
         [](MainWindow& w) { return QVariant(w.m_showNaviRot); },
         [](MainWindow& w) { w.m_navi->updateRotationBar(); }},
        {"env/fullPath", T::Bool, QVariant(),
         [](MainWindow&, const QVariant& v) { AppContext().showFullPath = v.toBool(); },
         [](MainWindow&) { return QVariant(AppContext().showFullPath); }},
        {"env/huion", T::Bool, QVariant(), [](MainWindow& w, const QVariant& v) { w.m_huion = v.toBool(); },
         [](MainWindow& w) { return QVariant(w.m_huion); },
         [](MainWindow& w) { ConfigPaint().penCoordinates = !w.m_huion; }},
        ViewRow<kSettingRightSpoit>(),
        {"env/brushPressureGamma", T::Double, QVariant(),
         [](MainWindow&, const QVariant& v) { ConfigPaint().brushPressureGamma = std::clamp(v.toDouble(), 0.2, 4.0); },
         [](MainWindow&) { return QVariant(ConfigPaint().brushPressureGamma); }},
        {"env/autoSave", T::Bool, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_autoSave.SetEnabled(v.toBool()); },
         [](MainWindow& w) { return QVariant(w.m_autoSave.IsEnabled()); }},
        {"env/useMonitorProfile", T::Bool, QVariant(),
         [](MainWindow&, const QVariant& v) { AppContext().useMonitorProfile = v.toBool(); },
         [](MainWindow&) { return QVariant(AppContext().useMonitorProfile); }},
        {"env/referenceSync", T::Bool, QVariant(),
         [](MainWindow&, const QVariant& v) { AppContext().referenceSync = v.toBool(); },
         [](MainWindow&) { return QVariant(AppContext().referenceSync); }},
        ViewRow<kSettingRightHanded>(),
        {"env/showTamrelButton", T::Bool, true,
         [](MainWindow& w, const QVariant& v) { w.m_showTamrelButton = v.toBool(); },
         [](MainWindow& w) { return QVariant(w.m_showTamrelButton); }},
        {"env/showPixivButton", T::Bool, true,
         [](MainWindow& w, const QVariant& v) { w.m_showPixivButton = v.toBool(); },
         [](MainWindow& w) { return QVariant(w.m_showPixivButton); }},
        {"env/multiTouchRotate", T::Bool, true,
         [](MainWindow&, const QVariant& v) { CAppCore::Get()->SetMultiTouchRotate(v.toBool()); },
         [](MainWindow&) { return QVariant(CAppCore::Get()->IsMultiTouchRotate()); }},
        {"env/singleTouchPaint", T::Bool, true,
         [](MainWindow&, const QVariant& v) { CAppCore::Get()->SetSingleTouchPaint(v.toBool()); },
         [](MainWindow&) { return QVariant(CAppCore::Get()->IsSingleTouchPaint()); }},
        // The installed settings answer these two as the view options took them (other readers ask the store).
        {kSettingUndoLayerVisible, T::Call, QVariant(), ViewRow<kSettingUndoLayerVisible>().read,
         ViewRow<kSettingUndoLayerVisible>().write,
         [](MainWindow& w) {
             if (CQtSettingsStore* s = w.configSettings())
                 s->SetBool(kSettingUndoLayerVisible, ConfigView().undoShowsLayer);
         }},
        {kSettingLayerFolderType, T::Call, QVariant(), ViewRow<kSettingLayerFolderType>().read,
         ViewRow<kSettingLayerFolderType>().write,
         [](MainWindow& w) {
             if (CQtSettingsStore* s = w.configSettings())
                 s->SetInt(kSettingLayerFolderType, ConfigView().layerFolderType);
         }},
        {"env/layerCustomOpacity", T::Int, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_layer->layerPanel()->setCustomOpacity(v.toInt()); },
         [](MainWindow& w) { return QVariant(w.m_layer->layerPanel()->customOpacity()); }},
        // The recent lists: written after the gradient set at close.
        {"(recent lists)", T::Call, QVariant(),
         [](MainWindow& w, const QVariant&) {
             // Two tests are needed, because the store can exist without a QSettings behind it.
             // The lists take several entries of their own and are therefore loaded from the
             // QSettings and not through the row's value.
             if (CQtSettingsStore* s = w.configSettings())
                 if (QSettings* settings = s->Settings())
                     AppContext().loadRecentLists(*settings);
         },
         nullptr},
        // The gap-closing controls, read with their defaults and written from the controls.
        BAR_OWN_CHECK("tool/BucketLeakChk", bucketLeakCheck, false),
        BAR_INDEX("tool/BucketLeakCmbIdx", bucketLeakCombo, 0),
        BAR_OWN_CHECK("tool/WandLeakChk", wandLeakCheck, false),
        BAR_INDEX("tool/WandLeakCmbIdx", wandLeakCombo, 0),
        BAR_OWN_CHECK("tool/FillLassoLeakChk", lassoLeakCheck, false),
        BAR_INDEX("tool/FillLassoLeakCmbIdx", lassoLeakCombo, 0),
        {"tool/saveKvpFast", T::Bool, true, [](MainWindow& w, const QVariant& v) { w.m_saveKvpFast = v.toBool(); },
         [](MainWindow& w) { return QVariant(w.m_saveKvpFast); }},
        ViewRow<kSettingOnionPrev>(),
        ViewRow<kSettingOnionNext>(),
        {"uuid", T::String, QVariant(),
         [](MainWindow& w, const QVariant& v) { w.m_installationId = v.toString(); },
         [](MainWindow& w) { return QVariant(w.m_installationId); },
         [](MainWindow& w) {
             // An id is made only when none was read, so an installation keeps its id across
             // starts. The new one reaches the file when the rows are next written.
             if (w.m_installationId.isEmpty())
                 w.m_installationId = QUuid::createUuid().toString();
         }},
    };
    return rows;
}

// ---- Config.ini ----

void MainWindow::loadConfig()
{
    // The layout is written before the rows are read, because the main/geometry2 row changes the
    // window's geometry. The file thus holds the layout the window was built with and not the
    // restored one. The 0 is the version number that QMainWindow::restoreState must be given again
    // to accept this state.
    if (!m_dataFolder.isEmpty())
        WriteLayoutFile(m_initializeIniPath, saveGeometry(), saveState(0));
    // The store pointer may be null here, which is why the callbacks that use the store test it
    // first.
    ReadSettingsRows(configRows(), *this, m_configSettings.get());
    LoadMonitorProfileSetting();
    setBrushTool();
}

// Brings back geometry and state, and always leaves restorePanelVisibility to run later: from the
// state manager's signal when there is a settings file, or from a timer when there is none.
void MainWindow::restoreWindowState()
{
    QSettings* settings = m_configSettings ? m_configSettings->Settings() : nullptr;
    if (!settings) {
        // The flag is added to the present state, so other flags of the window stay set.
        setWindowState(windowState() | Qt::WindowMaximized);
        // A timer of 0 ms runs once control is back in the event loop, after the current loading
        // is through. With this as its context the call is dropped if the window is destroyed
        // before then.
        QTimer::singleShot(0, this, [this] { restorePanelVisibility(); });
        return;
    }
    // Made once and kept, so a second call does not connect restoreFinished again, which would run
    // restorePanelVisibility twice for each signal.
    if (!m_windowStateManager) {
        m_windowStateManager = new WindowStateManager(settings, this);
        // The visibility keys follow once the window has settled.
        connect(m_windowStateManager, &WindowStateManager::restoreFinished, this,
                [this] { restorePanelVisibility(); });
    }
    // Asked before the restore, so that the answer describes the file as it was found. Without a
    // stored state, as on a first start, the window is maximised below.
    const bool hasState = settings->contains(QLatin1String(WindowStateManager::kWindowStateKey));
    m_windowStateManager->restore();
    if (!hasState)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::saveWindowState()
{
    // The manager exists only after restoreWindowState has run with a settings file; before that,
    // or without a file, there is nothing to save.
    if (m_windowStateManager)
        m_windowStateManager->save();
}

void MainWindow::restoreColors()
{
    // The channel rows collect their values whether or not the option is on; this test decides if
    // they are used.
    if (!m_ui->action_ColorRestore->isChecked())
        return;
    CPaintContext& paint = ConfigPaint();
    // The alpha byte is forced to full, as only red, green and blue are kept in the file:
    // 0x00102030 becomes 0xFF102030.
    paint.SetForeColor(m_restoreFore | 0xFF000000u);
    paint.SetBackColor(m_restoreBack | 0xFF000000u);
    refreshColors();
}

void MainWindow::applyStartAntiAlias()
{
    // The boxes are only switched on, never off. Those of the bucket, the wand and the text tool
    // are not among them and keep their own settings.
    for (QCheckBox* box : {m_bars->brushAA, m_bars->fillAA, m_bars->selectAA, m_bars->selectPenAA})
        box->setChecked(true);
}

// Runs after the window state has been restored, because the visibility keys have the last word on
// which panels are shown. It may run more than once, so everything in it except the part guarded
// by m_laidOut has to bear repetition.
void MainWindow::restorePanelVisibility()
{
    // Without a store the flags stay as they are, but the steps after the loop are still carried
    // out.
    if (const CQtSettingsStore* s = m_configSettings.get()) {
        // Read in its own order, while kVisibleWritten gives the order of writing: entry 10, the
        // status bar, comes before entries 8 and 9.
        for (int i : kVisibleReadOrder) {
            const TVisibleKey& k = kVisibleWritten[i];
            const QVariant v = ConvertSettingValue(s->Value(QLatin1String(k.key)), ESettingType::Bool);
            // A missing or unconvertible key leaves its panel as it is, so a panel unknown to an
            // older file keeps its built-in state.
            if (!v.isValid())
                continue;
            // The status bar is switched at once, whereas a panel only gets its flag, with the
            // sense reversed: a stored true gives a hiddenFlag of false. A panel that does not
            // exist is passed over.
            if (k.panel < 0)
                statusBar()->setVisible(v.toBool());
            else if (PanelWidget* p = panel(k.panel))
                p->hiddenFlag = !v.toBool();
        }
    }
    // Acts on the flags set above in a single step, after all keys have been read.
    applyPanelVisibility();
    setBrushTool();
    // The flag is set before the timer is started, so the canvases are fitted once in the window's
    // life even if the state is restored again.
    if (!m_laidOut) {
        m_laidOut = true;
        // After the layout the panels' change asks for.
        QTimer::singleShot(0, this, [this] { fitCanvasesShownEarly(); });
    }
}

// Saves the language first and on its own, then the key table, the gradient set and the recent
// lists. The order holds for the last three: the lists have no writer in the table and are stored
// by the final step here.
void MainWindow::saveConfig()
{
    // A file refused at the start is set aside and replaced, so that the choice applies at the next one.
    if (!m_languageSettings && !m_dataFolder.isEmpty())
        m_languageSettings = OpenPlainIniFile(m_languageIniPath);
    // The language goes to its own file and is therefore kept even when Config.ini is not
    // available.
    if (m_languageSettings)
        m_languageSettings->setValue(QStringLiteral("language/index"), m_languageIndex);
    // Without the Config.ini store nothing further is saved, and that includes the gradient set,
    // although it has a file of its own.
    if (!m_configSettings)
        return;
    WriteSettingsRows(configRows(), *this, *m_configSettings);
    SaveGradientSet(m_gradXmlPath, m_gradientList);
    if (QSettings* settings = m_configSettings->Settings())
        AppContext().saveRecentLists(*settings);
}

// Written as soon as they change, so that a program that is killed keeps them.
void MainWindow::writeRecentLists()
{
    // Does nothing when the store or the QSettings behind it is missing; the lists then live only
    // as long as the program.
    if (QSettings* settings = m_configSettings ? m_configSettings->Settings() : nullptr) {
        AppContext().saveRecentLists(*settings);
        // QSettings may hold changes back for a while, so they are pushed out at once here.
        m_configSettings->Sync();
    }
}

void MainWindow::writeTabletApiChoice()
{
    // Without a store the choice still applies for this run through tabletApiChoice.
    if (!m_configSettings)
        return;
    // Writes this one key instead of the whole table, so other settings changed since the last
    // save are not stored along with it. The key is the one that the env/tabletAPI3 row reads and
    // writes.
    m_configSettings->SetValue(QLatin1String(kSettingTabletApi), tabletApiChoice);
    m_configSettings->Sync();
}

// ---- Brush lists ----

void MainWindow::loadBrushLists()
{
    // An empty data folder means that the window works without files. The loading and saving
    // methods from here on all test it, either to skip the file or to fall back on built-in
    // contents.
    if (WidgetBrushList* list = brushList(); list && !m_dataFolder.isEmpty())
        list->loadBrushLists();
}

bool MainWindow::saveBrushLists()
{
    WidgetBrushList* list = brushList();
    // False covers three cases alike: no list widget, no data folder, and a save that failed. A
    // caller cannot tell from the result which one it was.
    return list && !m_dataFolder.isEmpty() && list->saveBrushLists();
}

// ---- Brush sizes, colour history, palettes ----

void MainWindow::loadBrushSizes()
{
    // Emptied first, so that sizes from an earlier load do not mix with those of the file.
    // Whatever the cause of an empty result, be it no folder, no file or a file without entries,
    // the default sizes take its place and the list is never left empty by it.
    m_brushSizes.clear();
    if (!m_dataFolder.isEmpty())
        ReadBrushSizeFile(m_brushSizeIniPath, m_brushSizes);
    if (m_brushSizes.empty())
        m_brushSizes = WidgetBrushSize::defaultSizes();
}

void MainWindow::saveBrushSizes()
{
    // The sizes are stored as they stand, including defaults that loadBrushSizes filled in.
    if (!m_dataFolder.isEmpty())
        WriteBrushSizeFile(m_brushSizeIniPath, m_brushSizes);
}

void MainWindow::loadColorHistory()
{
    if (!m_colorHistory)
        return;
    // The old colours go even when no file can be read, so the history is empty after a load
    // without a data folder.
    m_colorHistory->colors().clear();
    // The limit is passed to the reader, so a longer file cannot fill the history beyond what the
    // panel holds.
    if (!m_dataFolder.isEmpty())
        ReadColorHistoryFile(m_colorHistoryPath, m_colorHistory->colors(), WidgetColorHistory::kMaxColors);
    // The colours were changed behind the panel's back through the reference, so it has to be told
    // in every case, the emptied one included.
    m_colorHistory->refresh();
}

void MainWindow::saveColorHistory()
{
    // Without the panel the file is left alone, not overwritten with an empty history.
    if (m_colorHistory && !m_dataFolder.isEmpty())
        WriteColorHistoryFile(m_colorHistoryPath, m_colorHistory->colors());
}

QString MainWindow::paletteFilePath(int slot) const
{
    // Slot 0 has no number and the others count from 2: slot 0 is Palette.ini, slot 1 Palette2.ini
    // and slot 15 Palette16.ini. No separator is put in, so m_dataFolder has to end with one.
    return m_dataFolder + QStringLiteral("Palette") + (slot == 0 ? QString() : QString::number(slot + 1)) +
           QStringLiteral(".ini");
}

// The result tells whether the page exists, not whether the file was read: an unreadable file
// still gives true. In that case slot 0 receives the built-in palette, while another slot keeps
// what ReadPaletteFile left in it.
bool MainWindow::loadPaletteFile(const QString& path, int slot)
{
    WidgetPalette::Page* page = m_palette ? m_palette->page(slot) : nullptr;
    if (!page)
        return false;
    if (!ReadPaletteFile(path, *page) && slot == 0)
        *page = BuiltinPalette();
    return true;
}

bool MainWindow::savePaletteFile(const QString& path, int slot)
{
    WidgetPalette::Page* page = m_palette ? m_palette->page(slot) : nullptr;
    // False means either that there is no such page or that writing failed; the path is not
    // touched when the page is missing.
    return page && WritePaletteFile(path, *page);
}

// Fills every page, so that none keeps contents from before the call when there is no data folder.
void MainWindow::loadPalettes()
{
    if (!m_palette)
        return;
    for (int slot = 0; slot < WidgetPalette::kPageCount; ++slot) {
        // Without files slot 0 gets the built-in palette and the other slots become empty pages,
        // which gives the same start as a new folder would for slot 0.
        if (m_dataFolder.isEmpty()) {
            *m_palette->page(slot) = slot == 0 ? BuiltinPalette() : WidgetPalette::Page();
            continue;
        }
        // The result may be ignored, because the fallback for slot 0 is already applied inside the
        // call.
        loadPaletteFile(paletteFilePath(slot), slot);
    }
    // Called once after the loop and not for each page, when all the pages have their final
    // contents.
    m_palette->syncPalette();
}

// Stores one file for each page that has colours and removes the file of a page that has none. If
// the old file stayed behind, the colours the user had cleared would come back at the next load.
void MainWindow::savePalettes()
{
    if (!m_palette || m_dataFolder.isEmpty())
        return;
    for (int slot = 0; slot < WidgetPalette::kPageCount; ++slot) {
        // A file that could not be read safely is kept as it is.
        if (m_palette->page(slot)->empty()) {
            // The file is deleted only when this test accepts its contents; a file it refuses
            // stays, even though the page in memory is empty.
            if (IniFileHasOnlyPlainVariants(paletteFilePath(slot)))
                QFile::remove(paletteFilePath(slot));
        }
        else
            savePaletteFile(paletteFilePath(slot), slot);
    }
}
