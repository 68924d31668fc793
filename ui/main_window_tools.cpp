// The tool box: nineteen tool actions, their setters with the common switch, the index functions and the
// pen-tail switch.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QToolBar>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "i18n/tool_texts.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/tool_bars.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// One row per tool, and the row's position is the tool id. The same ids are written out in the
// setters, in currentToolIndex, in the switch of selectTool and in kToolBoxOrder, so a row
// inserted in the middle means changing all of them.
struct TToolEntry {
    void (MainWindow::*setter)();
    const char* icon;
    // The text number given to toolText for the status tip.
    int tip;
    int bar;  // TToolBars bar index
};

// By tool id.
const TToolEntry kTools[MainWindow::kToolCount] = {
    {&MainWindow::setBrushTool, ":/images/tool_brush", 1, TToolBars::kBrushBar},
    {&MainWindow::setEraserTool, ":/images/tool_eraser", 3, TToolBars::kBrushBar},
    {&MainWindow::setDotTool, ":/images/tool_dot", 2, TToolBars::kDotBar},
    {&MainWindow::setLiquifyTool, ":/images/tool_liquify", 249, TToolBars::kLiquifyBar},
    {&MainWindow::setMoveTool, ":/images/tool_move", 4, TToolBars::kMoveBar},
    {&MainWindow::setBucketTool, ":/images/tool_bucket", 5, TToolBars::kBucketBar},
    {&MainWindow::setGradTool, ":/images/tool_gradient", 6, TToolBars::kGradBar},
    {&MainWindow::setFillTool, ":/images/tool_fill", 7, TToolBars::kFillBar},
    {&MainWindow::setFillLassoTool, ":/images/tool_fill_lasso", 210, TToolBars::kFillLassoBar},
    {&MainWindow::setSelectTool, ":/images/tool_select", 8, TToolBars::kSelectBar},
    {&MainWindow::setLassoTool, ":/images/tool_lasso", 39, TToolBars::kSelectBar},
    {&MainWindow::setWandTool, ":/images/tool_magicwand", 9, TToolBars::kWandBar},
    {&MainWindow::setSelectPenTool, ":/images/tool_selectpen", 10, TToolBars::kSelectPenBar},
    {&MainWindow::setSelectEraseTool, ":/images/tool_selecteraser", 11, TToolBars::kSelectPenBar},
    {&MainWindow::setTextTool, ":/images/tool_text", 12, TToolBars::kTextBar},
    {&MainWindow::setPathTool, ":/images/tool_operation", 80, TToolBars::kNullBar},
    {&MainWindow::setDivTool, ":/images/tool_divide", 81, TToolBars::kDivideBar},
    {&MainWindow::setSpoitTool, ":/images/tool_eyedropper", 13, TToolBars::kSpoitBar},
    {&MainWindow::setHandTool, ":/images/tool_hand", 14, TToolBars::kNullBar},
};

// The tool box bar's order; -1 a separator. The liquify tool is not placed.
const int kToolBoxOrder[] = {0, 1, 2, -1, 4, -1, 7, 8, 5, 6, -1, 9, 10, 11, 12, 13, -1, 14, 15, 16, -1, 17, 18};

}  // namespace

// Creates the checkable actions once, with the brush checked at first. They must exist before
// fillToolBox places them and before selectTool checks them.
void MainWindow::buildToolBox()
{
    for (int id = 0; id < kToolCount; ++id) {
        QAction* action = barIconAction(kTools[id].icon, this);
        action->setCheckable(true);
        action->setChecked(id == 0);
        // Copied into the lambda by value, as the local is gone when the action is triggered.
        const auto setter = kTools[id].setter;
        connect(action, &QAction::triggered, this, [this, setter] { (this->*setter)(); });
        m_toolActions[size_t(id)] = action;
    }
    for (int id = 0; id < kToolCount; ++id)
        m_toolActions[size_t(id)]->setStatusTip(toolText(kTools[id].tip));
}

void MainWindow::fillToolBox()
{
    QToolBar* bar = m_bars->bars[TToolBars::kToolBar];
    // Clearing takes the actions off the bar without deleting them, so the method can be called
    // again to refill it.
    bar->clear();
    for (int id : kToolBoxOrder) {
        if (id < 0)
            bar->addSeparator();
        else
            bar->addAction(m_toolActions[size_t(id)]);
    }
}

// Gives null for a missing bar set or an index out of range, so callers must test the result.
QToolBar* MainWindow::optionBar(int index) const
{
    return m_bars && index >= 0 && index < TToolBars::kBarCount ? m_bars->bars[size_t(index)] : nullptr;
}

// Leaves no action checked and no option bar visible. Whoever calls it has to check and show the
// right ones afterwards, as selectTool does. The loop relies on the option bars having consecutive
// indexes from kBrushBar to kNullBar.
void MainWindow::resetToolBox()
{
    for (QAction* action : m_toolActions)
        if (action)
            action->setChecked(false);
    if (!m_bars)
        return;
    // Every option bar.
    for (int index = TToolBars::kBrushBar; index <= TToolBars::kNullBar; ++index)
        if (QToolBar* bar = m_bars->bars[size_t(index)])
            bar->hide();
}

// Works the id out from the tool state and not from m_checkedTool. A state that matches none of
// the tests reads as 0, the brush.
int MainWindow::currentToolIndex()
{
    const TToolState& t = CAppCore::Get()->GetToolState();
    const int erase = CAppCore::Get()->GetViewOptions().selectionPenMode;
    if (t.IsBrushTool())
        return 0;
    if (t.IsEraserTool())
        return 1;
    if (t.IsDotTool())
        return 2;
    if (t.IsMoveTool())
        return 4;
    if (t.IsBucketTool())
        return 5;
    if (t.IsGradTool())
        return 6;
    // Ids 7 and 9 each cover three shapes, so the sub kind is lost in the id; selectTool takes it
    // from the shape combo again.
    if (t.IsFillKind() && t.fillSubKind >= 0 && t.fillSubKind <= 2)
        return 7;
    if (t.IsFillLassoTool())
        return 8;
    if (t.IsSelectKind() && t.selectSubKind >= 0 && t.selectSubKind <= 2)
        return 9;
    if (t.IsLassoTool())
        return 10;
    if (t.IsWandTool())
        return 11;
    // Ids 12 and 13 share one tool state and are told apart only by selectionPenMode.
    if (t.IsSelectPenTool() && erase == 0)
        return 12;
    if (t.IsSelectPenTool() && erase == 1)
        return 13;
    if (t.IsTextTool())
        return 14;
    if (t.IsPathTool())
        return 15;
    if (t.IsDivTool())
        return 16;
    if (t.IsSpoitTool())
        return 17;
    if (t.IsHandTool())
        return 18;
    return 0;
}

// Ignores unknown ids and 3, the liquify tool, which can still be chosen through its own setter.
void MainWindow::setTool(int id)
{
    if (id < 0 || id >= kToolCount || id == 3)
        return;
    (this->*kTools[id].setter)();
}

// The setters take no arguments so that they fit the member pointer in TToolEntry; the work is in
// selectTool.
void MainWindow::setBrushTool() { selectTool(0); }
void MainWindow::setEraserTool() { selectTool(1); }
void MainWindow::setDotTool() { selectTool(2); }
void MainWindow::setLiquifyTool() { selectTool(3); }
void MainWindow::setMoveTool() { selectTool(4); }
void MainWindow::setBucketTool() { selectTool(5); }
void MainWindow::setGradTool() { selectTool(6); }
void MainWindow::setFillTool() { selectTool(7); }
void MainWindow::setFillLassoTool() { selectTool(8); }
void MainWindow::setSelectTool() { selectTool(9); }
void MainWindow::setLassoTool() { selectTool(10); }
void MainWindow::setWandTool() { selectTool(11); }
void MainWindow::setSelectPenTool() { selectTool(12); }
void MainWindow::setSelectEraseTool() { selectTool(13); }
void MainWindow::setTextTool() { selectTool(14); }
void MainWindow::setPathTool() { selectTool(15); }
void MainWindow::setDivTool() { selectTool(16); }
void MainWindow::setSpoitTool() { selectTool(17); }
void MainWindow::setHandTool() { selectTool(18); }

// The shape controls of the fill or select bar enabled by the shape (0 rectangle, 1 ellipse, 2 polygon).
static void EnableShapeControls(QComboBox* shapeBox, QCheckBox* round, QComboBox* corner, QCheckBox* fromCenter,
                                QCheckBox* constrain, int shape)
{
    shapeBox->setEnabled(true);
    // Corner rounding applies to rectangle and polygon, the two drag options to rectangle and
    // ellipse. Shape 1 thus gets only the drag options and shape 2 only the rounding; an index of
    // -1 disables all four.
    const bool rounded = shape == 0 || shape == 2;
    const bool dragged = shape == 0 || shape == 1;
    round->setEnabled(rounded);
    corner->setEnabled(rounded);
    fromCenter->setEnabled(dragged);
    constrain->setEnabled(dragged);
}

// The common path of all setters: change the tool state, let switchTool tidy up after the old
// tool, then show the new one in the tool box, its option bar and the brush list. A refused switch
// leaves the tool state untouched, which onPenTail checks for.
void MainWindow::selectTool(int id)
{
    endFloating(true);
    if (isMenuForbidden()) {
        // A triggered checkable action has toggled itself: the tool box stays as it was.
        for (int i = 0; i < kToolCount; ++i)
            m_toolActions[size_t(i)]->setChecked(i == m_checkedTool);
        return;
    }
    // Must be read before the switch below overwrites the state it is derived from.
    const int previous = currentToolIndex();
    CAppCore* core = CAppCore::Get();
    TToolState& tool = core->GetToolState();
    CViewOptions& view = core->GetViewOptions();
    TToolBars& b = *m_bars;

    switch (id) {
    case 0: tool.SetBrush(); break;
    case 1: tool.SetEraser(); break;
    case 2: tool.SetDot(); break;
    case 3: tool.SetLiquify(); break;
    case 4: tool.SetMove(); break;
    case 5: tool.SetBucket(); break;
    case 6: tool.SetGrad(); break;
    case 7: {
        tool.kind = TToolState::kFill;
        const int shape = b.fillShapeCombo->currentIndex();
        // With no valid combo index the previous sub kind stays in force.
        if (shape >= 0 && shape <= 2)
            tool.fillSubKind = shape;
        EnableShapeControls(b.fillShapeCombo, b.fillRoundCorner, b.fillCornerCombo, b.fillFromCenter,
                            b.fillConstrain, shape);
        break;
    }
    case 8: tool.SetFillLasso(); break;
    case 9: {
        tool.kind = TToolState::kSelect;
        const int shape = b.selectShapeCombo->currentIndex();
        if (shape >= 0 && shape <= 2)
            tool.selectSubKind = shape;
        EnableShapeControls(b.selectShapeCombo, b.selectRoundCorner, b.selectCornerCombo, b.selectFromCenter,
                            b.selectConstrain, shape);
        break;
    }
    case 10:
        tool.SetLasso();
        // The lasso uses the same option bar as the select tool, where these shape controls have
        // no meaning. Case 9 enables them again according to the shape.
        for (QWidget* w : {static_cast<QWidget*>(b.selectShapeCombo), static_cast<QWidget*>(b.selectRoundCorner),
                           static_cast<QWidget*>(b.selectCornerCombo), static_cast<QWidget*>(b.selectFromCenter),
                           static_cast<QWidget*>(b.selectConstrain)})
            w->setEnabled(false);
        break;
    case 11: tool.SetWand(); break;
    case 12:
    case 13:
        tool.SetSelectPen();
        view.selectionPenMode = id == 12 ? 0 : 1;
        break;
    case 14: tool.SetText(); break;
    case 15: tool.SetPath(); break;
    case 16: tool.SetDiv(); break;
    case 17: tool.SetSpoit(); break;
    case 18: tool.SetHand(); break;
    default: return;
    }

    // This ends in resetToolBox, which unchecks every action and hides the option bars. The check
    // mark and the bar must therefore be set after it.
    switchTool(id == 12 || id == 13, previous, id == 15 || id == 16);
    m_toolActions[size_t(id)]->setChecked(true);
    m_checkedTool = id;
    if (QToolBar* bar = b.bars[size_t(kTools[id].bar)])
        bar->show();
    // The brush and the eraser share one bar, but the soft edge control is enabled for the eraser
    // only.
    if (id == 0 || id == 1)
        b.softEdge->setEnabled(id == 1);
    if (id == 0 || id == 1 || id == 2 || id == 3 || id == 12 || id == 13) {
        // The kind comes first, so that the current brush is then applied from the right list.
        // Only the eraser uses list 1; the dot, liquify and selection pen tools use list 0 like
        // the brush.
        brushListSetKind(id == 1 ? 1 : 0);
        brushListApplyCurrent();
    }
}

void MainWindow::repaintCanvasDirty()
{
    WidgetCanvas* canvas = currentCanvas();
    if (!canvas)
        return;
    BeginWaitCursor();
    canvas->onUpdateDirty();
    EndWaitCursor();
}

// Runs after the tool state has changed, with previous holding the old id. It works without a
// canvas too: the selection pen flag and the tool box are still updated.
void MainWindow::switchTool(bool selectPen, int previous, bool forceRepaint)
{
    endCanvasTransform();
    WidgetCanvas* canvas = currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CAppCore* core = CAppCore::Get();
    bool repaint = false;
    if (controller) {
        if (CToolController* tools = controller->GetToolController())
            tools->UpdateStatusTexts();
        AppContext().updateStatusText();
        // Collected here and acted on at the end. Leaving tool 15, entering 15 or 16, or an active
        // snap ruler calls for a repaint.
        repaint = previous == 15 || forceRepaint || core->GetSnapRuler().kind != 0;
        applySymmetry(false);
        controller->EndFloating(true);
    }
    CViewOptions& view = core->GetViewOptions();
    // Moving between ids 12 and 13 doesn't change this flag, so the mask work below is done only
    // on really leaving the selection pen.
    const bool was = view.selectionPen;
    view.selectionPen = selectPen;
    if (was != selectPen && controller) {
        if (!selectPen) {
            BeginWaitCursor();
            if (CDocument* doc = controller->GetDocument())
                if (CSelection* selection = doc->GetCurrentSelection()) {
                    // The mask is optimized and its outline cache reset before the repaint that
                    // follows, so the canvas is drawn from the finished selection.
                    selection->GetMask().Optimize();
                    selection->ResetOutlineCache();
                }
            EndWaitCursor();
        }
        repaintCanvasDirty();
    } else if (repaint) {
        // The else keeps it to one repaint when both the pen flag and another reason ask for it.
        repaintCanvasDirty();
    }
    resetToolBox();
}

// Switches to an eraser while the pen's tail is in use and back afterwards. From the brush, id 0,
// it selects 1 and stores 0; from the selection pen, 12, it selects 13 and stores 12.
void MainWindow::onPenTail(bool tail)
{
    if (m_huion)
        return;
    const int current = currentToolIndex();
    if (tail) {
        // If an eraser is already chosen nothing is recorded, so the end of the tail won't change
        // the tool either.
        if (m_penTailActive || current == 1 || current == 13)
            return;
        if (current == 12)
            setSelectEraseTool();
        else
            setEraserTool();
        // selectTool may refuse while menus are forbidden. The flag is then not set, and the next
        // tail event tries again.
        if (currentToolIndex() != current) {
            m_penTailActive = true;
            m_penTailTool = current;
        }
        addDebugLog(QStringLiteral("Begin Tail"));
    } else {
        if (!m_penTailActive)
            return;
        setTool(m_penTailTool);
        // A refused switch back keeps the flag, so a later event can still restore the stored
        // tool.
        if (currentToolIndex() != current)
            m_penTailActive = false;
        addDebugLog(QStringLiteral("End Tail"));
    }
}

// ---- The brush panel's list ----

void MainWindow::brushListSetKind(int kind)
{
    if (WidgetBrushList* list = PanelManager::instance().brushList())
        list->setListKind(kind);
}

void MainWindow::brushListApplyCurrent()
{
    if (WidgetBrushList* list = PanelManager::instance().brushList())
        list->applyCurrentBrush();
}

// -1 stands for no brush list, which keeps it apart from the kinds 0 and 1 that selectTool sets.
int MainWindow::brushListKind() const
{
    const WidgetBrushList* list = PanelManager::instance().brushList();
    return list ? list->listKind() : -1;
}
