// The tool option bars: built from one table per bar, wired from one table, copied into the tool settings
// by applyToolOptions; the slots that keep labels, enabling and paired controls in step.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <type_traits>
#include <vector>

#include "app/interface_helpers.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/stabiliser_scale.h"
#include "canvas/base/tool_state.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "i18n/tool_texts.h"
#include "tools/base/snap.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/small_widgets.h"
#include "ui/tool_bars.h"
#include "ui/widget_grad.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"

// Builds the tool option bars from static row tables, connects their controls from one wiring
// table, and copies the controls' values into the paint context. buildToolBars turns each row into
// a widget, action or separator and stores the pointers that are needed later in m_bars, which the
// wiring and the slots then read. connectBars runs over those pointers, one group of connections
// per call, so the controls must exist before it. The controls hold the option values themselves:
// several slots only refresh a label or an enabled state, and the value reaches CPaintContext when
// applyToolOptions next runs.
QString PercentText(int value) { return LanguageManager::percentText(value); }

// An icon action with empty text, kept by the icon manager.
QAction* MainWindow::barIconAction(const char* icon, QObject* parent)
{
    // The text is passed empty, so whoever makes a button this way sets the tool tip afterwards;
    // buildToolBars does it for the undo, snap and bar actions.
    return newIconAction(QLatin1String(icon), QString(), parent, true);
}

QIcon MainWindow::barIcon(const char* icon) { return loadIcon(QLatin1String(icon)); }

QSlider* MainWindow::newBarSlider(QWidget* parent) { return new QSliderAlpha(Qt::Horizontal, parent); }

// The result is typed as a plain QWidget, but the store function of the Grad row casts it to the
// type of gradPreview without a check. The object made here must therefore be of that type.
QWidget* MainWindow::newGradientPreview(QWidget* parent)
{
    auto* preview = new WidgetGrad(parent);
    preview->setFocusPolicy(Qt::NoFocus);
    return preview;
}

namespace {

// ---- The bar tables ----

enum class TRowKind { Label, Check, Combo, EditCombo, Slider, Spin, Push, Action, Sep, Stretch, Grad, Snap };
// Bits to be combined with |, for example kCheckable | kChecked for the mode action that starts
// selected. A row without kFocus gets Qt::NoFocus, so using the bar does not take the keyboard
// away from the canvas.
enum : unsigned {
    kChecked = 1u,     // check box or action starts checked
    kDisabled = 2u,    // starts disabled
    kFocus = 4u,       // keeps Qt's default focus policy
    kGlobal = 8u,      // the text gets " " and the common text "(Global)"
    kCheckable = 16u,  // action
    kNoGrid = 32u,     // snap buttons without the grid one
};

using TFill = void (*)(QComboBox*, const TToolBars&);
using TStore = void (*)(TToolBars&, QObject*);

// An aggregate filled by position, by the helpers below and by a few rows written out in braces. A
// new field belongs at the end, or every one of those initialisers has to change with it.
struct TBarRow {
    TRowKind kind;
    // For an Action row the id names the tool tip, not a visible text.
    int text = -1;                 // tool text id; -1: literal
    // An EditCombo row also uses this, as the text its edit field starts with.
    const char* literal = nullptr; // fixed text (labels) or icon (actions)
    unsigned flags = 0;
    // A combo with max 0 keeps Qt's own number of visible items.
    int min = 0, max = 0, value = 0;  // slider and spin ranges; combo: value = initial index, max = visible
    // Needed by both combo kinds: buildToolBars calls it without a null check. It gets the bars as
    // well, so that one combo can copy another that is already built.
    TFill fill = nullptr;
    // Null for controls that are not looked up again, such as plain labels and separators.
    TStore store = nullptr;
    const char* name = nullptr;     // the control's object name
};

// Expands to two arguments, a store function and the member's name, which becomes the object name.
// The lambda captures nothing, so it converts to the plain pointer TStore. remove_reference is
// needed for array elements: decltype of b.liquifyModes[0] is a reference to a pointer, and the
// cast needs the pointer type. The cast is unchecked, so the row kind must create the class that
// the member points to.
#define TO(member) \
    [](TToolBars& b, QObject* o) { b.member = static_cast<std::remove_reference_t<decltype(b.member)>>(o); }, #member

TBarRow Label(int text) { return {TRowKind::Label, text}; }
TBarRow LabelText(const char* text) { return {TRowKind::Label, -1, text}; }
TBarRow ValueLabel(const char* text, TStore store, const char* name)
{
    // Unlike a plain label this one is stored, since a slot rewrites its text when the slider next
    // to it moves.
    return {TRowKind::Label, -1, text, 0, 0, 0, 0, nullptr, store, name};
}
TBarRow Check(int text, unsigned flags, TStore store, const char* name)
{
    return {TRowKind::Check, text, nullptr, flags, 0, 0, 0, nullptr, store, name};
}
TBarRow Combo(TFill fill, int initial, unsigned flags, TStore store, const char* name, int visible = 0)
{
    // The visible count travels in max and the initial index in value, so a combo needs no fields
    // of its own.
    return {TRowKind::Combo, -1, nullptr, flags, 0, visible, initial, fill, store, name};
}
TBarRow EditCombo(TFill fill, const char* editText, unsigned flags, TStore store, const char* name)
{
    // kFocus is always added, because typing into the edit field needs keyboard focus. There is no
    // initial index; the starting value is the text in editText.
    return {TRowKind::EditCombo, -1, editText, flags | kFocus, 0, 0, 0, fill, store, name};
}
TBarRow Slider(int min, int max, int value, unsigned flags, TStore store, const char* name)
{
    return {TRowKind::Slider, -1, nullptr, flags, min, max, value, nullptr, store, name};
}
TBarRow Spin(int min, int max, int value, TStore store, const char* name)
{
    return {TRowKind::Spin, -1, nullptr, 0, min, max, value, nullptr, store, name};
}
TBarRow Push(int text, unsigned flags, TStore store, const char* name)
{
    return {TRowKind::Push, text, nullptr, flags, 0, 0, 0, nullptr, store, name};
}
TBarRow Action(const char* icon, int tip, unsigned flags, TStore store, const char* name)
{
    // The icon path goes into literal and the tip into text, the reverse of what a reader of label
    // rows may expect.
    return {TRowKind::Action, tip, icon, flags, 0, 0, 0, nullptr, store, name};
}
TBarRow Sep() { return {TRowKind::Sep}; }
TBarRow Stretch() { return {TRowKind::Stretch}; }

// ---- Combo contents ----

void AddIds(QComboBox* combo, std::initializer_list<int> ids)
{
    for (int id : ids)
        combo->addItem(trTool(id));
}

void AddTexts(QComboBox* combo, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        combo->addItem(QLatin1String(text));
}

// The order is a contract with the switch in applyToolOptions, which maps the index, not the text,
// to a shape mode. Adding or moving an entry means changing that switch too.
void FillBrushShapes(QComboBox* c, const TToolBars&) { AddIds(c, {111, 112, 113, 114, 118, 115, 119, 116}); }
void FillDotShapes(QComboBox* c, const TToolBars& b)
{
    // Copies the finished brush combo, so both lists have the same entries and an index means the
    // same shape in each. The brush bar must therefore be built before the dot bar, which the
    // order of kOptionBars ensures.
    for (int i = 0; i < b.brushShapeCombo->count(); ++i)
        c->addItem(b.brushShapeCombo->itemText(i));
}
void FillStabilizer(QComboBox* c, const TToolBars&)
{
    // Single steps from 0 to 40 take indexes 0 to 40.
    for (int i = 0; i <= 40; ++i)
        c->addItem(QString::number(i));
    // Steps of ten follow: 50 is index 41 and 100 is index 46, so index and shown number part ways
    // here. applyToolOptions passes the index to StabiliserFromIndex, which has to agree with this
    // layout.
    for (int i = 50; i <= 100; i += 10)
        c->addItem(QString::number(i));
}
void FillBrushSymmetry(QComboBox* c, const TToolBars&)
{
    for (const QString& text : MainWindow::symmetryPresetTexts(true))
        c->addItem(text);
}
void FillShapeSymmetry(QComboBox* c, const TToolBars&)
{
    for (const QString& text : MainWindow::symmetryPresetTexts(false))
        c->addItem(text);
}
// applyToolOptions takes index + 1 as the dot size, so index 2 gives 3; the entries must stay
// consecutive from 1.
void FillDotSizes(QComboBox* c, const TToolBars&) { AddTexts(c, {"1", "2", "3"}); }
void FillShapeIcons(QComboBox* c, std::initializer_list<const char*> icons)
{
    // The texts are consecutive ids, so three icons use 34, 35 and 36. The fill and the select
    // combo share them and must list their shapes in the same order.
    int id = 34;
    for (const char* icon : icons)
        c->addItem(MainWindow::barIcon(icon), trTool(id++));
}
void FillFillShapes(QComboBox* c, const TToolBars&)
{
    FillShapeIcons(c, {":/images/tool_fill", ":/images/tool_fill_ellipse", ":/images/tool_fill_polygon"});
}
void FillSelectShapes(QComboBox* c, const TToolBars&)
{
    FillShapeIcons(c, {":/images/tool_select", ":/images/tool_select_ellipse", ":/images/tool_select_polygon"});
}
// These are only suggestions. The box is editable and CornerRatio reads its text, so order and
// count are free to change.
void FillCorners(QComboBox* c, const TToolBars&) { AddTexts(c, {"100", "80", "60", "40", "20"}); }
void FillLassoTargets(QComboBox* c, const TToolBars&) { AddIds(c, {212, 213, 214, 215}); }
void FillReferences(QComboBox* c, const TToolBars&) { AddIds(c, {25, 26}); }
// applyToolOptions subtracts 3 from the index: index 0 gives -3, index 3 gives 0, index 6 gives 3.
// The rows start at index 3, so no expansion is the starting state. The list serves the lasso,
// bucket and wand alike.
void FillExpand(QComboBox* c, const TToolBars&) { AddTexts(c, {"-3", "-2", "-1", "0", "1", "2", "3"}); }
// The text is for display; the index is what GapWidth hands to LeakSizeFromIndex.
void FillGaps(QComboBox* c, const TToolBars&) { AddTexts(c, {"+", "++", "+++", "++++", "+++++"}); }
// The indexes of this list and of the next two are stored unchanged as the gradient settings, so
// their order is part of the settings' meaning.
void FillGradColors(QComboBox* c, const TToolBars&) { AddIds(c, {32, 33, 163, 164}); }
void FillGradShapes(QComboBox* c, const TToolBars&) { AddIds(c, {30, 31}); }
void FillGradSpreads(QComboBox* c, const TToolBars&) { AddIds(c, {137, 138, 139}); }
// Index 0 is pixel and 1 is mm; the division settings store the index. Both unit combos start at
// 1, mm.
void FillUnits(QComboBox* c, const TToolBars&) { AddTexts(c, {"pixel", "mm"}); }
void FillAverages(QComboBox* c, const TToolBars&) { AddIds(c, {127, 128, 129}); }

// The rows of every bar, in bar order.
const std::vector<TBarRow>& BrushBarRows()
{
    // The table is built once, on the first call. It holds text ids rather than strings, so the
    // translation is looked up when the bar is built. The shape and symmetry combos start disabled
    // because their check boxes start unchecked; the slot of each box enables its combo.
    static const std::vector<TBarRow> rows = {
        Label(65),
        {TRowKind::Snap},
        Sep(),
        Check(117, kFocus, TO(brushShapeCheck)),
        Combo(&FillBrushShapes, 0, kDisabled | kFocus, TO(brushShapeCombo)),
        Sep(),
        Check(205, kFocus, TO(brushSymmetryCheck)),
        Combo(&FillBrushSymmetry, 0, kDisabled | kFocus, TO(brushSymmetryCombo), 20),
        Sep(),
        Check(20, kChecked | kGlobal, TO(brushAA)),
        Sep(),
        {TRowKind::Label, 21, nullptr, kGlobal},
        Combo(&FillStabilizer, 0, 0, TO(stabilizerCombo), 50),
        Sep(),
        Check(172, 0, TO(brushBothZero)),
    };
    return rows;
}

const std::vector<TBarRow>& DotBarRows()
{
    // The shape pair mirrors the one on the brush bar, and the slots keep both in step. The slider
    // stops at 3, so the dot alpha cannot reach 0. The label starts as a fixed "100%" to match the
    // slider's start at 255, as its text is otherwise set only when the slider moves.
    static const std::vector<TBarRow> rows = {
        Check(117, kFocus, TO(dotShapeCheck)),
        Combo(&FillDotShapes, 0, kDisabled | kFocus, TO(dotShapeCombo)),
        Sep(),
        Combo(&FillDotSizes, 0, 0, TO(dotSizeCombo)),
        LabelText("pixel"),
        Sep(),
        Label(23),
        Slider(3, 255, 255, 0, TO(dotAlphaSlider)),
        ValueLabel("100%", TO(dotAlphaLabel)),
        Sep(),
        Check(20, 0, TO(dotAA)),
    };
    return rows;
}

const std::vector<TBarRow>& FillBarRows()
{
    // The corner box starts at "60", which CornerRatio turns into 0.6. The text is used only for
    // the ratio; whether corners are rounded is the separate check box before it.
    static const std::vector<TBarRow> rows = {
        Combo(&FillFillShapes, 0, 0, TO(fillShapeCombo)),
        Sep(),
        Check(123, 0, TO(fillGridSnap)),
        Sep(),
        Check(205, kFocus, TO(shapeSymmetryCheck)),
        Combo(&FillShapeSymmetry, 0, kDisabled | kFocus, TO(shapeSymmetryCombo), 20),
        Sep(),
        Check(20, kChecked, TO(fillAA)),
        Sep(),
        Check(22, 0, TO(fillRoundCorner)),
        EditCombo(&FillCorners, "60", 0, TO(fillCornerCombo)),
        LabelText("%"),
        Sep(),
        Check(85, 0, TO(fillFromCenter)),
        Check(86, 0, TO(fillConstrain)),
        Sep(),
        Label(23),
        Slider(3, 255, 255, 0, TO(fillAlphaSlider)),
        ValueLabel("100%", TO(fillAlphaLabel)),
        Stretch(),
    };
    return rows;
}

const std::vector<TBarRow>& FillLassoBarRows()
{
    // The first box governs the bar: applyToolOptions enables or disables the controls that only
    // matter for closed areas according to it. The label texts "1" and "100%" repeat the start
    // values of their sliders and must be changed together with them.
    static const std::vector<TBarRow> rows = {
        Check(211, 0, TO(lassoClosedArea)),
        Combo(&FillLassoTargets, 0, 0, TO(lassoTarget)),
        Sep(),
        Label(24),
        Combo(&FillReferences, 0, 0, TO(lassoReference)),
        Sep(),
        Label(162),
        Slider(1, 254, 1, 0, TO(lassoToleranceSlider)),
        ValueLabel("1", TO(lassoToleranceLabel)),
        Sep(),
        Check(20, kChecked, TO(lassoAA)),
        Sep(),
        Label(27),
        Combo(&FillExpand, 3, 0, TO(lassoExpand)),
        LabelText("pixel"),
        Sep(),
        Label(23),
        Slider(3, 255, 255, 0, TO(lassoAlphaSlider)),
        ValueLabel("100%", TO(lassoAlphaLabel)),
        Sep(),
        Check(219, kChecked, TO(lassoNarrow)),
        Sep(),
        Check(160, kFocus, TO(lassoLeakCheck)),
        Combo(&FillGaps, 1, kFocus, TO(lassoLeakCombo)),
        Stretch(),
    };
    return rows;
}

const std::vector<TBarRow>& BucketBarRows()
{
    // Reference, expand and gap lists come from the same fill functions as on the lasso and wand
    // bars, so a change to one of those lists reaches all three tools.
    static const std::vector<TBarRow> rows = {
        Label(24),
        Combo(&FillReferences, 0, 0, TO(bucketReference)),
        Sep(),
        Label(162),
        Slider(1, 254, 1, 0, TO(bucketToleranceSlider)),
        ValueLabel("1", TO(bucketToleranceLabel)),
        Sep(),
        Check(165, 0, TO(bucketErase)),
        Sep(),
        Check(20, kChecked, TO(bucketAA)),
        Sep(),
        Label(27),
        Combo(&FillExpand, 3, 0, TO(bucketExpand)),
        LabelText("pixel"),
        Sep(),
        Check(160, kFocus, TO(bucketLeakCheck)),
        Combo(&FillGaps, 1, kFocus, TO(bucketLeakCombo)),
    };
    return rows;
}

const std::vector<TBarRow>& WandBarRows()
{
    // The deselect button has a twin on the select bar and one on the select pen bar; all three
    // call onSelectDeselect and are enabled together by updateToolBarStates.
    static const std::vector<TBarRow> rows = {
        Label(24),
        Combo(&FillReferences, 0, 0, TO(wandReference)),
        Sep(),
        Label(162),
        Slider(1, 254, 1, 0, TO(wandToleranceSlider)),
        ValueLabel("1", TO(wandToleranceLabel)),
        Sep(),
        Check(20, kChecked, TO(wandAA)),
        Sep(),
        Label(27),
        Combo(&FillExpand, 3, 0, TO(wandExpand)),
        LabelText("pixel"),
        Sep(),
        Check(160, kFocus, TO(wandLeakCheck)),
        Combo(&FillGaps, 1, kFocus, TO(wandLeakCombo)),
        Sep(),
        Push(122, 0, TO(wandDeselect)),
    };
    return rows;
}

const std::vector<TBarRow>& GradBarRows()
{
    // The Grad row has no helper and is written out field by field, with the store function and
    // name in the last two places.
    static const std::vector<TBarRow> rows = {
        Label(29),
        Combo(&FillGradColors, 0, 0, TO(gradColors)),
        Sep(),
        Label(28),
        Combo(&FillGradShapes, 0, 0, TO(gradShape)),
        Sep(),
        Label(136),
        Combo(&FillGradSpreads, 0, 0, TO(gradSpread)),
        Sep(),
        {TRowKind::Grad, -1, nullptr, 0, 0, 0, 0, nullptr, TO(gradPreview)},
        Sep(),
        Check(123, 0, TO(gradGridSnap)),
    };
    return rows;
}

const std::vector<TBarRow>& MoveBarRows()
{
    // The four arrows are plain actions rather than checkable ones: each trigger moves by one step
    // through moveByButton. moveDetermine starts disabled and is enabled by updateToolBarStates
    // when there is something to commit.
    static const std::vector<TBarRow> rows = {
        Check(170, 0, TO(moveEach)),
        Push(171, kDisabled, TO(moveDetermine)),
        Sep(),
        Check(73, 0, TO(movePickLayer)),
        Sep(),
        Label(173),
        Action(":/images/move_left", 174, 0, TO(moveLeft)),
        Action(":/images/move_up", 175, 0, TO(moveUp)),
        Action(":/images/move_down", 176, 0, TO(moveDown)),
        Action(":/images/move_right", 177, 0, TO(moveRight)),
    };
    return rows;
}

const std::vector<TBarRow>& DivideBarRows()
{
    // The spin values and the unit combos are stored separately and not converted here: the start
    // state is 2 with unit 1 and 6 with unit 1.
    static const std::vector<TBarRow> rows = {
        Label(82),
        Spin(1, 100, 2, TO(divideKerning)),
        Combo(&FillUnits, 1, 0, TO(divideKerningUnit)),
        Sep(),
        Label(83),
        Spin(1, 100, 6, TO(divideLeading)),
        Combo(&FillUnits, 1, 0, TO(divideLeadingUnit)),
        Sep(),
        Push(84, kDisabled, TO(divideButton)),
    };
    return rows;
}

const std::vector<TBarRow>& SelectBarRows()
{
    // The four mode actions are not in an action group. selectNew alone starts checked, and
    // onSelectOp keeps exactly one checked from then on.
    static const std::vector<TBarRow> rows = {
        Combo(&FillSelectShapes, 0, 0, TO(selectShapeCombo)),
        Sep(),
        Action(":/images/select_new", 221, kCheckable | kChecked, TO(selectNew)),
        Action(":/images/select_add", 222, kCheckable, TO(selectAdd)),
        Action(":/images/select_sub", 223, kCheckable, TO(selectSub)),
        Action(":/images/select_and", 224, kCheckable, TO(selectAnd)),
        Sep(),
        Check(123, 0, TO(selectGridSnap)),
        Check(20, kChecked, TO(selectAA)),
        Sep(),
        Check(22, 0, TO(selectRoundCorner)),
        EditCombo(&FillCorners, "60", 0, TO(selectCornerCombo)),
        LabelText("%"),
        Sep(),
        Check(85, 0, TO(selectFromCenter)),
        Check(86, 0, TO(selectConstrain)),
        Sep(),
        Push(122, 0, TO(selectDeselect)),
        Sep(),
        Push(190, 0, TO(selectTransform)),
        Push(191, 0, TO(selectFreeTransform)),
        Push(192, 0, TO(selectMeshTransform)),
    };
    return rows;
}

const std::vector<TBarRow>& SelectPenBarRows()
{
    // The snap row adds the same action objects as the brush bar, so a checked snap mode shows on
    // both bars without any syncing; kNoGrid leaves out the grid button here.
    static const std::vector<TBarRow> rows = {
        Label(65),
        {TRowKind::Snap, -1, nullptr, kNoGrid},
        Sep(),
        Check(20, kChecked, TO(selectPenAA)),
        Sep(),
        Push(122, 0, TO(selectPenDeselect)),
    };
    return rows;
}

const std::vector<TBarRow>& TextBarRows()
{
    static const std::vector<TBarRow> rows = {Check(20, kChecked, TO(textAA))};
    return rows;
}

const std::vector<TBarRow>& SpoitBarRows()
{
    // The two "ignore" boxes can be used only while the reference combo is at index 0;
    // applyToolOptions enforces that.
    static const std::vector<TBarRow> rows = {
        Label(24),
        Combo(&FillReferences, 0, 0, TO(spoitReference)),
        Sep(),
        Check(124, kFocus, TO(spoitIgnoreLayerColor)),
        Sep(),
        Check(125, kFocus, TO(spoitIgnoreDraft)),
        Sep(),
        Check(300, kFocus, TO(spoitTransparent)),
        Sep(),
        Label(126),
        Combo(&FillAverages, 0, 0, TO(spoitAverage)),
    };
    return rows;
}

const std::vector<TBarRow>& LiquifyBarRows()
{
    // The array index of each action is the mode number that onLiquify0 to onLiquify4 pass on, so
    // reordering the rows is harmless but changing the indexes is not. Mode 0 starts checked.
    static const std::vector<TBarRow> rows = {
        Action(":/images/tool_liquify_expansion", 240, kCheckable | kChecked, TO(liquifyModes[0])),
        Action(":/images/tool_liquify", 241, kCheckable, TO(liquifyModes[1])),
        Action(":/images/tool_liquify_push", 242, kCheckable, TO(liquifyModes[2])),
        Action(":/images/tool_liquify_right", 243, kCheckable, TO(liquifyModes[3])),
        Action(":/images/tool_liquify_left", 244, kCheckable, TO(liquifyModes[4])),
        Sep(),
        Label(230),
        Slider(1, 100, 50, kFocus, TO(liquifyStrengthSlider)),
        ValueLabel("50", TO(liquifyStrengthLabel)),
        Sep(),
        Check(231, 0, TO(liquifyFixPerStroke)),
        Push(232, kFocus, TO(liquifyDone)),
    };
    return rows;
}

const std::vector<TBarRow>& NullBarRows()
{
    static const std::vector<TBarRow> rows = {Label(37)};
    return rows;
}

// One entry per option bar, tying a table of rows to its place in TToolBars::bars.
struct TBarDef {
    // Becomes the tool bar's object name, by which QMainWindow tells bars apart when it saves and
    // restores its layout; it should be unique and stay stable.
    const char* name;
    int index;
    // A function instead of a vector, so the rows are built on first use and not during static
    // initialisation.
    const std::vector<TBarRow>& (*rows)();
    int iconSize;  // 0: Qt's
};

// The option bars in the order they are added (the tool box and undo bars come first, built by hand).
const TBarDef kOptionBars[] = {
    {"BrushBar", TToolBars::kBrushBar, &BrushBarRows, 18},
    {"DotBar", TToolBars::kDotBar, &DotBarRows, 0},
    {"FillBar", TToolBars::kFillBar, &FillBarRows, 0},
    {"FillLassoBar", TToolBars::kFillLassoBar, &FillLassoBarRows, 0},
    {"BucketBar", TToolBars::kBucketBar, &BucketBarRows, 0},
    {"WandBar", TToolBars::kWandBar, &WandBarRows, 0},
    {"GradBar", TToolBars::kGradBar, &GradBarRows, 0},
    {"MoveBar", TToolBars::kMoveBar, &MoveBarRows, 0},
    {"DivideBar", TToolBars::kDivideBar, &DivideBarRows, 0},
    {"SelectBar", TToolBars::kSelectBar, &SelectBarRows, 0},
    {"SelectPenBar", TToolBars::kSelectPenBar, &SelectPenBarRows, 18},
    {"TextBar", TToolBars::kTextBar, &TextBarRows, 0},
    {"SpoitBar", TToolBars::kSpoitBar, &SpoitBarRows, 0},
    {"LiquifyBar", TToolBars::kLiquifyBar, &LiquifyBarRows, 0},
    {"NullBar", TToolBars::kNullBar, &NullBarRows, 0},
};

// The snap buttons: icon, tool tip, checkable.
struct TSnapButton {
    const char* icon;
    int tip;
    bool checkable;
};
// Indexed by the kSnap constants: buildToolBars checks the entry at kSnapOff, the Snap row skips
// the one at kSnapGrid, and the wiring picks actions by the same names. The array order must
// follow those constants.
const TSnapButton kSnapButtons[TToolBars::kSnapButtonCount] = {
    {":/images/snap_off", 15, true},     {":/images/snap_para", 16, true},    {":/images/snap_xy", 17, true},
    {":/images/snap_four", 54, true},    {":/images/snap_radial", 18, true},  {":/images/snap_circle", 57, true},
    {":/images/snap_curve", 58, true},   {":/images/snap_3d", 120, true},     {":/images/snap_grid", 97, true},
    {":/images/snap_setting", 19, false},
};

QString RowText(const TBarRow& row)
{
    // An id of 0 or more wins over the literal; a row with neither gives an empty text.
    QString text = row.text >= 0 ? trTool(row.text) : QLatin1String(row.literal ? row.literal : "");
    if (row.flags & kGlobal)
        text += QStringLiteral(" ") + trCommon(2200);
    return text;
}

void SetFocus(QWidget* widget, const TBarRow& row)
{
    // Does nothing when kFocus is set, which leaves the widget's own default policy in place
    // instead of forcing one.
    if (!(row.flags & kFocus))
        widget->setFocusPolicy(Qt::NoFocus);
}

// ---- The wiring of the bars ----

enum class TSignal { Clicked, Triggered, ValueChanged, IndexChanged, Activated, Released, Pressed };
using TGet = QObject* (*)(const TToolBars&);
// Returns the control as a QObject, read from the bars at connect time. The table itself therefore
// holds no widget pointers and can be built before the bars.
#define FROM(member) [](const TToolBars& b) -> QObject* { return b.member; }

// One connection. Only one of the three slot pointers is set, according to the slot's parameter,
// and connectBars picks the matching call; the other two stay null.
struct TBarWire {
    TGet sender;
    TSignal signal;
    // Handed to the slot trace when the signal arrives, so a trace can recognise the slot by name.
    const char* slotName;
    void (MainWindow::*slot)() = nullptr;
    void (MainWindow::*slotInt)(int) = nullptr;
    void (MainWindow::*slotBool)(bool) = nullptr;
    bool byBuild = false;  // made by buildToolBars; the others by connectActions
};

// The three overloads let the compiler choose the field from the slot's signature, so a row just
// names the slot.
TBarWire Wire(TGet sender, TSignal signal, const char* name, void (MainWindow::*slot)(), bool byBuild = false)
{
    return {sender, signal, name, slot, nullptr, nullptr, byBuild};
}
TBarWire Wire(TGet sender, TSignal signal, const char* name, void (MainWindow::*slot)(int), bool byBuild = false)
{
    return {sender, signal, name, nullptr, slot, nullptr, byBuild};
}
TBarWire Wire(TGet sender, TSignal signal, const char* name, void (MainWindow::*slot)(bool), bool byBuild = false)
{
    return {sender, signal, name, nullptr, nullptr, slot, byBuild};
}
// Fits the sender, the signal and the slot into one row and takes the slot's name from the same
// token, so name and pointer cannot drift apart. The ## before __VA_ARGS__ drops the comma when
// the byBuild argument is omitted.
#define W(sender, signal, slot, ...) Wire(FROM(sender), TSignal::signal, #slot, &MainWindow::slot, ##__VA_ARGS__)

const std::vector<TBarWire>& BarWiring()
{
    // A control may appear more than once for different signals, as liquifyStrengthSlider does:
    // its label follows each change, while the preview is redrawn only on release. The signal must
    // exist on the sender's class, since connectBars casts without checking.
    static const std::vector<TBarWire> rows = {
        // Made by connectActions, in its table's order.
        W(undoButton, Clicked, onEditUndo),
        W(redoButton, Clicked, onEditRedo),
        W(snapButtons[TToolBars::kSnapOff], Triggered, onSnapOff),
        W(snapButtons[TToolBars::kSnapParallel], Triggered, onSnapParaButton),
        W(snapButtons[TToolBars::kSnapCrisscross], Triggered, onSnapXY),
        W(snapButtons[TToolBars::kSnapFour], Triggered, onSnapFour),
        W(snapButtons[TToolBars::kSnapRadial], Triggered, onSnapRadial),
        W(snapButtons[TToolBars::kSnapCircle], Triggered, onSnapCircle),
        W(snapButtons[TToolBars::kSnapCurve], Triggered, onSnapCurve),
        W(snapButtons[TToolBars::kSnap3D], Triggered, onSnap3D),
        W(snapButtons[TToolBars::kSnapGrid], Triggered, onSnapGrid),
        W(snapButtons[TToolBars::kSnapSetting], Triggered, onSnapSettingButton),
        W(softEdge, Clicked, updateBrushPreview),
        W(dotSizeCombo, IndexChanged, onBarDotPxChange),
        W(dotAlphaSlider, ValueChanged, onBarDotAlphaChange),
        W(dotAA, Clicked, onBarDotAAChange),
        W(fillShapeCombo, IndexChanged, setFillTool),
        W(fillAlphaSlider, ValueChanged, onBarFillAlphaChange),
        W(lassoAlphaSlider, ValueChanged, onBarFillLassoAlphaChange),
        W(lassoToleranceSlider, ValueChanged, onBarFillLassoToleranceChange),
        W(lassoLeakCheck, Clicked, onFillLassoLeakChanged),
        W(bucketToleranceSlider, ValueChanged, onBarBucketToleranceChange),
        W(bucketLeakCheck, Clicked, onBucketLeakChanged),
        W(wandToleranceSlider, ValueChanged, onBarWandToleranceChange),
        W(wandLeakCheck, Clicked, onWandLeakChanged),
        W(selectShapeCombo, IndexChanged, setSelectTool),
        W(selectNew, Triggered, onSelectNew),
        W(selectAdd, Triggered, onSelectAdd),
        W(selectSub, Triggered, onSelectSub),
        W(selectAnd, Triggered, onSelectAnd),
        W(liquifyModes[0], Triggered, onLiquify0),
        W(liquifyModes[1], Triggered, onLiquify1),
        W(liquifyModes[2], Triggered, onLiquify2),
        W(liquifyModes[3], Triggered, onLiquify3),
        W(liquifyModes[4], Triggered, onLiquify4),
        W(liquifyStrengthSlider, ValueChanged, onBarLiquifyValueChange),
        W(liquifyStrengthSlider, Released, onBarLiquifyValueReleased),
        W(liquifyDone, Clicked, onLiquifyDone),
        // Made by buildToolBars.
        W(brushShapeCheck, Clicked, onBrushShape, true),
        W(brushShapeCombo, IndexChanged, onBrushTypeIndex, true),
        W(brushSymmetryCheck, Clicked, onBrushSymmetry, true),
        W(brushSymmetryCombo, IndexChanged, onBrushSymmetryIndex, true),
        W(dotShapeCheck, Clicked, onDotShape, true),
        W(dotShapeCombo, IndexChanged, onDotTypeIndex, true),
        W(shapeSymmetryCheck, Clicked, onShapeSymmetry, true),
        W(shapeSymmetryCombo, IndexChanged, onShapeSymmetryIndex, true),
        W(wandDeselect, Pressed, onSelectDeselect, true),
        W(gradColors, Activated, onGradFill, true),
        W(gradShape, Activated, updateGradPreview, true),
        W(gradSpread, Activated, updateGradPreview, true),
        W(moveEach, Clicked, onBarMoveEach, true),
        W(moveDetermine, Pressed, onBarMoveDetermin, true),
        W(moveLeft, Triggered, onBarMoveLeft, true),
        W(moveUp, Triggered, onBarMoveUp, true),
        W(moveDown, Triggered, onBarMoveDown, true),
        W(moveRight, Triggered, onBarMoveRight, true),
        W(divideButton, Pressed, onDivideButton, true),
        W(selectDeselect, Pressed, onSelectDeselect, true),
        W(selectTransform, Pressed, onSelectTransformTransform, true),
        W(selectFreeTransform, Pressed, onSelectTransformFree, true),
        W(selectMeshTransform, Pressed, onSelectTransformMesh, true),
        W(selectPenDeselect, Pressed, onSelectDeselect, true),
    };
    return rows;
}
#undef W
#undef FROM
#undef TO

}  // namespace

// ---- Building ----

void MainWindow::buildToolBars()
{
    TToolBars& b = *m_bars;
    const int labelMargin = ScaleByDpiCeil(4);

    // The tool box, left.
    auto* toolBox = new QToolBar(this);
    // QMainWindow's saved layout refers to tool bars by object name, so every bar gets one.
    toolBox->setObjectName(QStringLiteral("ToolBar"));
    toolBox->setIconSize(QSize(ScaleByDpiCeil(24), ScaleByDpiCeil(24)));
    b.bars[TToolBars::kToolBar] = toolBox;
    // fillToolBox takes no arguments, so the bar is put into b.bars before it is called.
    fillToolBox();
    addToolBar(Qt::LeftToolBarArea, toolBox);

    // The undo bar.
    auto* undoBar = new QToolBar(this);
    undoBar->setObjectName(QStringLiteral("UndoBar"));
    b.bars[TToolBars::kUndoBar] = undoBar;
    const char* const undoIcons[2] = {":/images/icon_undo", ":/images/icon_redo"};
    const char* const undoNames[2] = {"UndoUndo", "UndoRedo"};
    // The undo and redo buttons use tool texts 63 and 64, and are stored in undoButton and
    // redoButton for the wiring.
    for (int i = 0; i < 2; ++i) {
        auto* button = new QToolButton(undoBar);
        button->setObjectName(QLatin1String(undoNames[i]));
        button->setDefaultAction(barIconAction(undoIcons[i], button));
        // This has to follow setDefaultAction, which copies the action's own tool tip to the
        // button and would overwrite this one.
        button->setToolTip(trTool(63 + i));
        button->setFocusPolicy(Qt::NoFocus);
        undoBar->addWidget(button);
        (i == 0 ? b.undoButton : b.redoButton) = button;
    }
    addToolBar(Qt::TopToolBarArea, undoBar);

    // The snap buttons.
    for (int i = 0; i < TToolBars::kSnapButtonCount; ++i) {
        // Parented to the window and not to a bar, since the brush bar and the select pen bar both
        // show these actions. They must exist before the bars are built, because the Snap rows
        // read them from b.snapButtons.
        QAction* action = barIconAction(kSnapButtons[i].icon, this);
        action->setToolTip(trTool(kSnapButtons[i].tip));
        action->setCheckable(kSnapButtons[i].checkable);
        // Snapping starts off, so that button alone is checked.
        action->setChecked(i == TToolBars::kSnapOff);
        b.snapButtons[i] = action;
    }

    // The soft-edge box of the brush tool, on no bar.
    b.softEdge = new QCheckBox(trTool(71), this);
    // Although it is hidden and disabled, the box is a sender in BarWiring, so it has to be
    // created before its connection is made.
    b.softEdge->setObjectName(QStringLiteral("softEdge"));
    b.softEdge->setEnabled(false);
    b.softEdge->setFocusPolicy(Qt::NoFocus);
    b.softEdge->hide();

    // The order of this loop matters twice: it is the order in which the bars are added to the top
    // area, and a fill function may read controls from a bar built earlier.
    for (const TBarDef& def : kOptionBars) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(def.name));
        if (def.iconSize)
            bar->setIconSize(QSize(ScaleByDpiCeil(def.iconSize), ScaleByDpiCeil(def.iconSize)));
        b.bars[def.index] = bar;
        for (const TBarRow& row : def.rows()) {
            // Stays null for separators, stretches and snap rows, which skips the shared steps
            // after the switch.
            QObject* made = nullptr;
            switch (row.kind) {
            case TRowKind::Label: {
                auto* label = new QLabel(RowText(row), bar);
                label->setMargin(labelMargin);
                label->setFocusPolicy(Qt::NoFocus);
                bar->addWidget(label);
                made = label;
                break;
            }
            case TRowKind::Check: {
                auto* box = new QCheckBox(RowText(row), bar);
                box->setChecked(row.flags & kChecked);
                SetFocus(box, row);
                bar->addWidget(box);
                made = box;
                break;
            }
            case TRowKind::Combo:
            case TRowKind::EditCombo: {
                auto* combo = new QComboBox(bar);
                // Filled before an index is selected, because an index without an item would not
                // be accepted.
                row.fill(combo, b);
                if (row.kind == TRowKind::EditCombo) {
                    // Made editable first, as setEditText has no edit field to write to otherwise.
                    setNumberComboEditable(combo);
                    combo->setEditText(QLatin1String(row.literal));
                } else {
                    combo->setCurrentIndex(row.value);
                }
                if (row.max > 0)
                    combo->setMaxVisibleItems(row.max);
                SetFocus(combo, row);
                bar->addWidget(combo);
                made = combo;
                break;
            }
            case TRowKind::Slider: {
                QSlider* slider = newBarSlider(bar);
                // The range comes before the value because Qt clamps the value to the current
                // range: with the default 0 to 99, a start value of 255 would end up as 99.
                slider->setRange(row.min, row.max);
                slider->setValue(row.value);
                SetFocus(slider, row);
                bar->addWidget(slider);
                made = slider;
                break;
            }
            case TRowKind::Spin: {
                auto* spin = new QSpinBox(bar);
                // Range before value here too, since the spin box clamps in the same way.
                spin->setRange(row.min, row.max);
                spin->setSingleStep(1);
                spin->setValue(row.value);
                SetFocus(spin, row);
                bar->addWidget(spin);
                made = spin;
                break;
            }
            case TRowKind::Push: {
                auto* button = new QPushButton(RowText(row), bar);
                SetFocus(button, row);
                bar->addWidget(button);
                made = button;
                break;
            }
            case TRowKind::Action: {
                QAction* action = barIconAction(row.literal, bar);
                action->setToolTip(trTool(row.text));
                // Checkable first, because a checked state takes effect only on a checkable
                // action.
                action->setCheckable(row.flags & kCheckable);
                action->setChecked(row.flags & kChecked);
                bar->addAction(action);
                made = action;
                break;
            }
            case TRowKind::Sep: bar->addSeparator(); break;
            case TRowKind::Stretch: {
                auto* stretch = new QWidget(bar);
                // An empty widget that takes up the spare width at the end of the bar.
                stretch->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
                stretch->setFocusPolicy(Qt::NoFocus);
                bar->addWidget(stretch);
                break;
            }
            case TRowKind::Grad: {
                QWidget* preview = newGradientPreview(bar);
                bar->addWidget(preview);
                made = preview;
                break;
            }
            case TRowKind::Snap:
                // Adds existing actions instead of creating new ones, so the check state is shared
                // between the bars that show them.
                for (int i = 0; i < TToolBars::kSnapButtonCount; ++i)
                    if (!(row.flags & kNoGrid) || i != TToolBars::kSnapGrid)
                        bar->addAction(b.snapButtons[i]);
                break;
            }
            // Works on widgets only: a QAction is no QWidget, so the flag would have no effect on
            // an Action row. None of those rows uses it.
            if (made && (row.flags & kDisabled)) {
                if (auto* widget = qobject_cast<QWidget*>(made))
                    widget->setEnabled(false);
            }
            if (made && row.name)
                made->setObjectName(QLatin1String(row.name));
            // Stored row by row, so the fill functions of later rows can already read this
            // control.
            if (made && row.store)
                row.store(b, made);
        }
        addToolBar(Qt::TopToolBarArea, bar);
        // The bars share the top area, and the brush bar is the one left showing at the start.
        if (def.index != TToolBars::kBrushBar)
            bar->hide();
    }
    // Connected only after all bars are complete: every sender pointer is then set, and the start
    // values written above have not run any of these slots.
    connectBars(true);
    updateToolBarStates();
}

// Makes the connections of one group: those flagged byBuild when called from buildToolBars, the
// others when called with false. Each group should be connected once, because connecting a lambda
// again adds a second call to the slot.
void MainWindow::connectBars(bool byBuild)
{
    const TToolBars& b = *m_bars;
    for (const TBarWire& row : BarWiring()) {
        if (row.byBuild != byBuild)
            continue;
        QObject* sender = row.sender(b);
        const char* name = row.slotName;
        // The lambdas copy the name and the slot pointer and reach the window through this, so
        // they do not refer to the loop variable. All three are created for each row, but only the
        // one that fits the signal is connected.
        const auto run0 = [this, name, slot = row.slot] { runSlot(name, slot); };
        const auto runInt = [this, name, slot = row.slotInt](int v) {
            // If a trace is installed and returns true, the slot is not called; without a trace
            // the slot runs directly.
            if (!(m_slotTrace && m_slotTrace(name)))
                (this->*slot)(v);
        };
        const auto runBool = [this, name, slot = row.slotBool](bool v) {
            if (!(m_slotTrace && m_slotTrace(name)))
                (this->*slot)(v);
        };
        switch (row.signal) {
        // clicked comes from the user and not from setChecked, which lets the slots set paired
        // boxes without calling each other in turn.
        case TSignal::Clicked:
            if (row.slotBool)
                connect(static_cast<QAbstractButton*>(sender), &QAbstractButton::clicked, this, runBool);
            else
                connect(static_cast<QAbstractButton*>(sender), &QAbstractButton::clicked, this, run0);
            break;
        // Pressed and Released rows must name a slot without parameters, since only that pointer
        // is used here.
        case TSignal::Pressed:
            connect(static_cast<QAbstractButton*>(sender), &QAbstractButton::pressed, this, run0);
            break;
        case TSignal::Triggered:
            if (row.slotBool)
                connect(static_cast<QAction*>(sender), &QAction::triggered, this, runBool);
            else
                connect(static_cast<QAction*>(sender), &QAction::triggered, this, run0);
            break;
        // The row must name a slot taking an int; slotInt would be null otherwise.
        case TSignal::ValueChanged:
            connect(static_cast<QSlider*>(sender), &QSlider::valueChanged, this, runInt);
            break;
        case TSignal::Released:
            connect(static_cast<QSlider*>(sender), &QSlider::sliderReleased, this, run0);
            break;
        // This signal also fires when code changes the index, unlike activated, so slots wired to
        // it run after setCurrentIndex as well. QOverload picks the int version where the signal
        // is overloaded.
        case TSignal::IndexChanged:
            if (row.slotInt)
                connect(static_cast<QComboBox*>(sender), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        runInt);
            else
                connect(static_cast<QComboBox*>(sender), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        run0);
            break;
        // Sent only when the user picks an entry, even if it is the one already selected.
        case TSignal::Activated:
            connect(static_cast<QComboBox*>(sender), QOverload<int>::of(&QComboBox::activated), this, runInt);
            break;
        }
    }
}

// ---- Copying the controls into the tool settings ----

namespace {

// The corner box's text as a decimal integer / 100; not a number, or below 0, gives 0.
double CornerRatio(const QComboBox* box)
{
    // For example "60" gives 0.6, while an empty field, "abc", "6.5" or "-5" gives 0. The ok flag
    // separates text that is not a number from a real value.
    bool ok = false;
    const int percent = box->currentText().toInt(&ok, 10);
    return ok && percent > 0 ? percent / 100.0 : 0.0;
}

int GapWidth(const QCheckBox* check, const QComboBox* combo)
{
    // Width 0 stands for gap closing switched off, so the combo's choice counts only while the box
    // is checked.
    return check->isChecked() ? CPaintContext::LeakSizeFromIndex(combo->currentIndex()) : 0;
}

}  // namespace

// Reads every option control in one go, whichever tool is active, and overwrites the matching
// settings. The controls are thus the source of these values: a setting changed elsewhere is
// replaced on the next call. It also updates the enabled state of the controls that depend on the
// lasso's closed-area box and on the eyedropper's reference.
void MainWindow::applyToolOptions()
{
    const TToolBars& b = *m_bars;
    CAppCore* core = CAppCore::Get();
    CPaintContext& pc = core->GetPaintContext();
    const TToolState& tool = core->GetToolState();

    // 1. Brush shape.
    pc.brushShapeMode = 0;
    // With the box unchecked the mode stays 0 and brushShapeVariant is not touched, so the variant
    // is meaningful only together with a mode other than 0.
    if (b.brushShapeCheck->isChecked()) {
        pc.brushShapeVariant = false;
        switch (b.brushShapeCombo->currentIndex()) {
        case 0: pc.brushShapeMode = 1; break;
        case 1: pc.brushShapeMode = 2; break;
        case 2: pc.brushShapeMode = 3; break;
        case 3: pc.brushShapeMode = 4; break;
        // Two list entries share a mode and differ in the variant: index 3 and 4 both give mode 4,
        // index 5 and 6 both give mode 5. From index 4 on the mode is therefore no longer index +
        // 1.
        case 4: pc.brushShapeMode = 4; pc.brushShapeVariant = true; break;
        case 5: pc.brushShapeMode = 5; break;
        case 6: pc.brushShapeMode = 5; pc.brushShapeVariant = true; break;
        case 7: pc.brushShapeMode = 6; break;
        default: break;
        }
    }
    // The select tool overrides the choice after the switch, without touching the check box, so
    // the shape returns when another tool is active.
    if (tool.kind == TToolState::kSelect)
        pc.brushShapeMode = 0;
    // 2.-3. Stabilizer, anti-aliasing, both ends.
    pc.brushCorrection = StabiliserFromIndex(b.stabilizerCombo->currentIndex());
    pc.brushAA = b.brushAA->isChecked();
    pc.brushBothZero = b.brushBothZero->isChecked();
    // 4. The dot brush.
    pc.dotBrush.options.dotSize = b.dotSizeCombo->currentIndex() + 1;
    // The slider's 3 to 255 becomes a fraction: 255 gives 1.0 and 51 gives 0.2. The fill and lasso
    // opacities below keep the raw slider value instead.
    pc.dotBrush.alpha = b.dotAlphaSlider->value() / 255.0;
    pc.dotBrush.blocks[0].uAA = b.dotAA->isChecked() ? kAAOn : kAAOff;
    // 5. The liquify brush.
    pc.liquifyBrush.options.kind20Flag = b.liquifyFixPerStroke->isChecked();
    // Entry 1 is the strength. Entry 0, the mode, is not written here but in setLiquifyMode, when
    // a mode button is pressed.
    pc.liquifyBrush.options.kind20Values[1] = b.liquifyStrengthSlider->value();
    // 6. Selection anti-aliasing and the wand.
    pc.selectAA = b.selectAA->isChecked();
    pc.wandAA = b.wandAA->isChecked();
    pc.wandReference = b.wandReference->currentIndex();
    pc.SetWandTolerance(b.wandToleranceSlider->value());
    // Index 3 is the entry "0", so subtracting 3 gives the number shown; the bucket and lasso
    // boxes below work the same way.
    pc.wandExtend = b.wandExpand->currentIndex() - 3;
    pc.SetWandGapWidth(GapWidth(b.wandLeakCheck, b.wandLeakCombo));
    // 7. The select bar.
    pc.selectRoundCorner = b.selectRoundCorner->isChecked();
    pc.selectCornerRatio = CornerRatio(b.selectCornerCombo);
    pc.selectFromCenter = b.selectFromCenter->isChecked();
    pc.selectKeepRatio = b.selectConstrain->isChecked();
    pc.selectPenAA = b.selectPenAA->isChecked();
    // 8. Bucket and fill.
    pc.SetBucketReference(b.bucketReference->currentIndex());
    pc.fillOpacity = b.fillAlphaSlider->value();
    pc.fillAA = b.fillAA->isChecked();
    pc.fillRoundCorner = b.fillRoundCorner->isChecked();
    pc.fillCornerRatio = CornerRatio(b.fillCornerCombo);
    pc.SetBucketAntialias(b.bucketAA->isChecked());
    pc.SetBucketErase(b.bucketErase->isChecked());
    pc.SetBucketTolerance(b.bucketToleranceSlider->value());
    // No control belongs to this setting; it is put back to false on each call.
    pc.bucketDocumentFirst = false;
    pc.SetBucketExpand(b.bucketExpand->currentIndex() - 3);
    pc.SetBucketGapWidth(GapWidth(b.bucketLeakCheck, b.bucketLeakCombo));
    pc.fillFromCenter = b.fillFromCenter->isChecked();
    pc.fillKeepRatio = b.fillConstrain->isChecked();
    // 9. The lasso fill.
    pc.fillLassoReference = b.lassoReference->currentIndex();
    pc.fillLassoOpacity = b.lassoAlphaSlider->value();
    pc.fillLassoAA = b.lassoAA->isChecked();
    pc.fillLassoClosedArea = b.lassoClosedArea->isChecked();
    pc.fillLassoClosedMode = b.lassoTarget->currentIndex();
    pc.fillLassoExtend = b.lassoExpand->currentIndex() - 3;
    pc.fillLassoThre = b.lassoToleranceSlider->value();
    pc.fillLassoNarrow = b.lassoNarrow->isChecked();
    pc.fillLassoLeak = GapWidth(b.lassoLeakCheck, b.lassoLeakCombo);
    // 10. The closed-area controls.
    const bool closed = pc.fillLassoClosedArea;
    for (QWidget* w : {static_cast<QWidget*>(b.lassoTarget), static_cast<QWidget*>(b.lassoReference),
                       static_cast<QWidget*>(b.lassoToleranceSlider), static_cast<QWidget*>(b.lassoExpand),
                       static_cast<QWidget*>(b.lassoNarrow), static_cast<QWidget*>(b.lassoLeakCheck),
                       static_cast<QWidget*>(b.lassoLeakCombo)})
        if (w->isEnabled() != closed)
            w->setEnabled(closed);
    // 11. Gradient.
    pc.gradientColors = b.gradColors->currentIndex();
    pc.gradientShape = b.gradShape->currentIndex();
    pc.gradientSpread = b.gradSpread->currentIndex();
    // 12. Move.
    pc.moveCommitOnRelease = b.moveEach->isChecked();
    pc.moveSelectLayer = b.movePickLayer->isChecked();
    // 13. Division.
    pc.divideX = b.divideKerning->value();
    pc.divideY = b.divideLeading->value();
    pc.divideUnitX = b.divideKerningUnit->currentIndex();
    pc.divideUnitY = b.divideLeadingUnit->currentIndex();
    // 14. Eyedropper.
    pc.spoitReference = b.spoitReference->currentIndex();
    pc.spoitIgnoreLayerColor = b.spoitIgnoreLayerColor->isChecked();
    pc.spoitIgnoreDraft = b.spoitIgnoreDraft->isChecked();
    pc.spoitTransparent = b.spoitTransparent->isChecked();
    pc.spoitAveraging = b.spoitAverage->currentIndex();
    // The two "ignore" options are offered only for reference index 0. Their settings are still
    // copied at any index; only the boxes are greyed out.
    const bool canvasReference = pc.spoitReference == 0;
    if (b.spoitIgnoreLayerColor->isEnabled() != canvasReference)
        b.spoitIgnoreLayerColor->setEnabled(canvasReference);
    if (b.spoitIgnoreDraft->isEnabled() != canvasReference)
        b.spoitIgnoreDraft->setEnabled(canvasReference);
    // 15. Grid snap of the shapes.
    CSnapRuler& snap = core->GetSnapRuler();
    // One flag serves three tools, so it is cleared first and set only if the active tool's own
    // box is checked. A checked box on the bar of another tool has no effect.
    snap.gridSnapShapes = 0;
    if ((tool.kind == TToolState::kFill && b.fillGridSnap->isChecked()) ||
        (tool.kind == TToolState::kSelect && b.selectGridSnap->isChecked()) ||
        (tool.kind == TToolState::kGradation && b.gradGridSnap->isChecked()))
        snap.gridSnapShapes = 1;
}

// ---- Slots ----

void MainWindow::onBrushShape(bool on)
{
    TToolBars& b = *m_bars;
    // setChecked does not emit clicked, so onDotShape is not called back. The brush box itself is
    // not set here, as the user's click has already changed it.
    b.dotShapeCheck->setChecked(on);
    b.brushShapeCombo->setEnabled(on);
    b.dotShapeCombo->setEnabled(on);
}

void MainWindow::onDotShape(bool on)
{
    TToolBars& b = *m_bars;
    b.brushShapeCheck->setChecked(on);
    b.brushShapeCombo->setEnabled(on);
    b.dotShapeCombo->setEnabled(on);
}

// This slot and the next set each other's combo and still stop: currentIndexChanged is sent only
// on a real change. Choosing 3 in one sets 3 in the other, whose slot then sets 3 again, which
// changes nothing.
void MainWindow::onBrushTypeIndex(int i) { m_bars->dotShapeCombo->setCurrentIndex(i); }
void MainWindow::onDotTypeIndex(int i) { m_bars->brushShapeCombo->setCurrentIndex(i); }

void MainWindow::onBarDotPxChange(int)
{
    // The settings are updated first, so that pc.dotBrush already holds the new size and
    // anti-aliasing when brushListApplyCurrent runs.
    applyToolOptions();
    brushListApplyCurrent();
}

void MainWindow::onBarDotAAChange(bool) { onBarDotPxChange(0); }

void MainWindow::onBarDotAlphaChange(int v)
{
    m_bars->dotAlphaLabel->setText(PercentText(v));
    applyToolOptions();
    brushListApplyCurrent();
}

// Only the label follows the slider here; the opacity itself is read by the next applyToolOptions.
// The same goes for the tolerance and strength slots below.
void MainWindow::onBarFillAlphaChange(int v) { m_bars->fillAlphaLabel->setText(PercentText(v)); }
void MainWindow::onBarFillLassoAlphaChange(int v) { m_bars->lassoAlphaLabel->setText(PercentText(v)); }
void MainWindow::onBarBucketToleranceChange(int v) { m_bars->bucketToleranceLabel->setText(QString::number(v)); }
void MainWindow::onBarWandToleranceChange(int v) { m_bars->wandToleranceLabel->setText(QString::number(v)); }
void MainWindow::onBarFillLassoToleranceChange(int v) { m_bars->lassoToleranceLabel->setText(QString::number(v)); }
void MainWindow::onBarLiquifyValueChange(int v) { m_bars->liquifyStrengthLabel->setText(QString::number(v)); }

void MainWindow::onBarLiquifyValueReleased()
{
    // Redrawn once on release instead of at every slider step. The preview may not exist, in which
    // case there is nothing to do.
    if (WidgetBrushPreview* preview = PanelManager::instance().brushPreview) {
        preview->setBrush();
        preview->renderPreview();
    }
}

void MainWindow::onBrushType0() { setBrushListType(0); }
void MainWindow::onBrushType1() { setBrushListType(1); }

void MainWindow::setBrushListType(int type)
{
    // The brush list may be absent; the request is then dropped and not remembered.
    if (WidgetBrushList* list = PanelManager::instance().brushList()) {
        list->setListType(type);
        list->updateLayout();
    }
}

void MainWindow::onBucketLeakChanged(bool on) { m_bars->bucketLeakCombo->setEnabled(on); }
void MainWindow::onWandLeakChanged(bool on) { m_bars->wandLeakCombo->setEnabled(on); }
void MainWindow::onFillLassoLeakChanged(bool on) { m_bars->lassoLeakCombo->setEnabled(on); }

void MainWindow::enableLeakControls()
{
    const TToolBars& b = *m_bars;
    // Brings the three combos in line with their boxes by calling the slots directly. It is needed
    // after the boxes are set by code, because that sends no clicked signal.
    onBucketLeakChanged(b.bucketLeakCheck->isChecked());
    onWandLeakChanged(b.wandLeakCheck->isChecked());
    onFillLassoLeakChanged(b.lassoLeakCheck->isChecked());
}

void MainWindow::onSelectOp(int k)
{
    const TToolBars& b = *m_bars;
    QAction* const actions[4] = {b.selectNew, b.selectAdd, b.selectSub, b.selectAnd};
    // Sets all four, including the clicked one: clicking an already checked action unchecks it,
    // and this checks it again. setChecked sends no triggered, so the slots do not call each
    // other.
    for (int i = 0; i < 4; ++i)
        actions[i]->setChecked(i == k);
}

// The mode is written straight to the paint context, because applyToolOptions does not read these
// four actions.
void MainWindow::onSelectNew() { onSelectOp(0), CAppCore::Get()->GetPaintContext().selectMode = 0; }
void MainWindow::onSelectAdd() { onSelectOp(1), CAppCore::Get()->GetPaintContext().selectMode = 1; }
void MainWindow::onSelectSub() { onSelectOp(2), CAppCore::Get()->GetPaintContext().selectMode = 2; }
void MainWindow::onSelectAnd() { onSelectOp(3), CAppCore::Get()->GetPaintContext().selectMode = 3; }

void MainWindow::onLiquifyType(int k)
{
    // Does for the five mode actions what onSelectOp does for four, so one mode is checked even
    // after a click on the current one.
    for (int i = 0; i < 5; ++i)
        m_bars->liquifyModes[size_t(i)]->setChecked(i == k);
}

void MainWindow::setLiquifyMode(int k)
{
    onLiquifyType(k);
    // Stored before brushListApplyCurrent runs, so that the new mode is already in the liquify
    // brush at that point.
    CAppCore::Get()->GetPaintContext().liquifyBrush.options.kind20Values[0] = k;
    brushListApplyCurrent();
}

void MainWindow::onLiquify0() { setLiquifyMode(0); }
void MainWindow::onLiquify1() { setLiquifyMode(1); }
void MainWindow::onLiquify2() { setLiquifyMode(2); }
void MainWindow::onLiquify3() { setLiquifyMode(3); }
void MainWindow::onLiquify4() { setLiquifyMode(4); }

void MainWindow::onLiquifyDone(bool)
{
    endFloating(true);
    // The floating state has just ended, so the buttons that depend on it are brought up to date.
    updateToolBarStates();
}

void MainWindow::onBarMoveEach(bool) { endFloating(); }
void MainWindow::onBarMoveDetermin() { endFloating(); }

void MainWindow::moveByButton(int dx, int dy)
{
    // With commit on each move, whatever is floating is ended first, so the nudge starts from a
    // settled state. The flag is the copy made by applyToolOptions, not the check box itself.
    if (CAppCore::Get()->GetPaintContext().moveCommitOnRelease)
        endFloating(true);
    nudgeLayer(dx, dy);
}

// Steps are one unit each, with y growing downwards: up is (0, -1).
void MainWindow::onBarMoveLeft(bool) { moveByButton(-1, 0); }
void MainWindow::onBarMoveUp(bool) { moveByButton(0, -1); }
void MainWindow::onBarMoveDown(bool) { moveByButton(0, 1); }
void MainWindow::onBarMoveRight(bool) { moveByButton(1, 0); }

void MainWindow::nudgeLayer(int dx, int dy)
{
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    // Any missing link, from canvas to tool controller, ends the call here, before the wait cursor
    // is set, so BeginWaitCursor and EndWaitCursor stay paired.
    if (!tools)
        return;
    BeginWaitCursor();
    int mask = 0x200;
    if (CAppCore::Get()->GetPaintContext().moveCommitOnRelease) {
        tools->MoveLayersNow(dx, dy);
        // This contains the 0x200 of a pending move and adds 0x800 and 0x20, so an immediate move
        // requests a wider update.
        mask = 0xA20;
    } else {
        tools->MoveLayersPending(dx, dy);
    }
    mangaUpdate(mask);
    EndWaitCursor();
}

void MainWindow::updateBrushPreview()
{
    // The controls are copied before the update is requested, so that it works with the current
    // options.
    applyToolOptions();
    mangaUpdate(0x100000);
}

void MainWindow::updateToolBarStates()
{
    // Returns quietly while the bars are not built. divideButton is the one control tested,
    // standing in for the others used below.
    if (!m_bars || !m_bars->divideButton)
        return;
    // All conditions are evaluated in toolBarStates; this method only spreads the result over the
    // controls, so a new rule belongs there. Controls with the same role on several bars share one
    // flag.
    const TToolBarStates s = toolBarStates();
    TToolBars& b = *m_bars;
    for (QWidget* w : {b.selectDeselect, b.wandDeselect, b.selectPenDeselect})
        w->setEnabled(s.deselect);
    for (QWidget* w : {b.selectTransform, b.selectFreeTransform, b.selectMeshTransform})
        w->setEnabled(s.transform);
    for (QWidget* w : {b.fillGridSnap, b.gradGridSnap, b.selectGridSnap})
        w->setEnabled(s.gridSnap);
    b.moveDetermine->setEnabled(s.moveCommit);
    // The arrows need a loop of their own, because they are QActions and not widgets.
    for (QAction* a : {b.moveLeft, b.moveUp, b.moveDown, b.moveRight})
        a->setEnabled(s.moveNudge);
    b.divideButton->setEnabled(s.divide);
    b.liquifyDone->setEnabled(s.liquifyDone);
}
