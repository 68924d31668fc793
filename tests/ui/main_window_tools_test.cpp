/*
 * Tool switching, option bars, symmetry, gradients and comic panel frames are driven here through
 * the main window's own actions and controls. The outcome is read mainly from the tool state,
 * paint context and view options, which belong to the application core and are shared by the whole
 * process. Because that state outlives a window, the fixture resets the snap ruler and the tool on
 * construction, and several tests put their settings back at the end. Bar controls reach the paint
 * context when the tool options are applied, which some slots do at once and other tests ask for
 * explicitly. Refused switches and repaints are observed through the debug log.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QTabletEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/shown_symmetry.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/comic_guide.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/dialogs/layer/dialog_material.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/tool_bars.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

struct ToolsFreshHome : TestDataHome {
    ToolsFreshHome()
    {
    }
    // Sets XDG_DATA_HOME back from `previous`. This body runs before the base part is destroyed,
    // so `previous` is still readable.
    ~ToolsFreshHome() { qputenv("XDG_DATA_HOME", previous); }
};

// A window, optionally with one canvas opened from a generated w x h picture.
struct ToolWindow {
    // Declared before the window: members are built in order and destroyed in reverse, so the data
    // home is in place before the window starts and outlasts it.
    ToolsFreshHome home;
    MainWindow window;
    // This pointer and the two below stay null when the window is built without a canvas, so tests
    // that use them need withCanvas to be true.
    WidgetCanvas* canvas = nullptr;
    CToolController* tools = nullptr;
    CDocument* doc = nullptr;

    // With a canvas the picture is loaded first, the canvas is added second, and only then are the
    // controller and document pointers taken. The brush is selected again at the end, so a test
    // starts at tool 0 with the canvas present.
    explicit ToolWindow(bool withCanvas = true, int w = 64, int h = 64)
    {
        // The snap ruler lives in the application core, so a kind set by an earlier test would
        // otherwise still be active and add repaints on a tool switch.
        CAppCore::Get()->GetSnapRuler().kind = CSnapRuler::kOff;
        window.setBrushTool();
        if (!withCanvas)
            return;
        canvas = new WidgetCanvas(CAppCore::Get());
        // Opaque pixels that depend only on their position, so each run gets the same picture.
        // Pixel (10, 4) gives 70 (0x46) in the second-lowest byte and 20 (0x14) in the lowest,
        // which makes 0xFF004614.
        koru::CImage32 picture;
        picture.Resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.SetPixel(x, y, 0xFF000000u | uint32_t((x * 7) & 0xFF) << 8 | uint32_t((y * 5) & 0xFF));
        canvas->setDocumentImage32(picture);
        window.addCanvasWindow(canvas, QStringLiteral("generated"));
        tools = canvas->GetController()->GetToolController();
        doc = canvas->GetController()->GetDocument();
        window.setBrushTool();
    }
    TToolBars& bars() { return window.toolBars(); }
    // Adds up the marks over all tool ids, including those without a place in the tool box, so a
    // stale mark anywhere raises the result above 1.
    int checkedCount()
    {
        int n = 0;
        for (int id = 0; id < MainWindow::kToolCount; ++id)
            n += window.toolAction(id)->isChecked();
        return n;
    }
    // Starts at kBrushBar, so the bars numbered below it are left out. isVisibleTo() asks whether
    // a bar would show if the window did, which works although these windows are not shown.
    std::vector<int> shownBars()
    {
        std::vector<int> shown;
        for (int i = TToolBars::kBrushBar; i < TToolBars::kBarCount; ++i)
            if (window.optionBar(i)->isVisibleTo(&window))
                shown.push_back(i);
        return shown;
    }
    // Empty until showDebugLog() has been called, so tests that compare log text open the log
    // first.
    QString log() { return window.debugLog() ? window.debugLog()->logText() : QString(); }
};

// Returned by reference, here and in the two below: a test that writes through them changes the
// live state of the process and has to undo it where later tests depend on it.
TToolState& Tool() { return CAppCore::Get()->GetToolState(); }
CPaintContext& Paint() { return CAppCore::Get()->GetPaintContext(); }
CViewOptions& View() { return CAppCore::Get()->GetViewOptions(); }

}  // namespace

// ---- Tool box and switching ----

TEST(MainWindowToolBox, EverySetterWritesTheStateChecksItsActionAndShowsItsBar)
{
    struct Case {
        // The index for toolAction() and setTool().
        int id;
        int kind;
        int sub;  // the family's sub-kind, -1 when only the kind is written
        int bar;
        int listKind;  // -1: the brush list is not touched
    };
    const Case cases[] = {
        {0, TToolState::kDraw, 0, TToolBars::kBrushBar, 0},
        {1, TToolState::kDraw, 1, TToolBars::kBrushBar, 1},
        {2, TToolState::kDraw, 2, TToolBars::kDotBar, 0},
        {3, TToolState::kDraw, 4, TToolBars::kLiquifyBar, 0},
        {4, TToolState::kMove, 0, TToolBars::kMoveBar, -1},
        {5, TToolState::kFill, 4, TToolBars::kBucketBar, -1},
        {6, TToolState::kGradation, -1, TToolBars::kGradBar, -1},
        {7, TToolState::kFill, 0, TToolBars::kFillBar, -1},
        {8, TToolState::kFill, 7, TToolBars::kFillLassoBar, -1},
        {9, TToolState::kSelect, 0, TToolBars::kSelectBar, -1},
        {10, TToolState::kSelect, 3, TToolBars::kSelectBar, -1},
        {11, TToolState::kSelect, 4, TToolBars::kWandBar, -1},
        {12, TToolState::kSelect, 5, TToolBars::kSelectPenBar, 0},
        {13, TToolState::kSelect, 5, TToolBars::kSelectPenBar, 0},
        {14, TToolState::kText, -1, TToolBars::kTextBar, -1},
        {15, TToolState::kPath, -1, TToolBars::kNullBar, -1},
        {16, TToolState::kDivide, -1, TToolBars::kDivideBar, -1},
        {17, TToolState::kView, 2, TToolBars::kSpoitBar, -1},
        {18, TToolState::kView, 0, TToolBars::kNullBar, -1},
    };
    // The window without a canvas comes first; switching tools has to work the same in both.
    for (bool withCanvas : {false, true}) {
        ToolWindow w(withCanvas);
        for (const Case& c : cases) {
            // The eraser list first, so that a brush-list switch to brushes shows.
            if (c.listKind == 0)
                w.window.setEraserTool();
            // Goes through the action, as a click would, so the connection from action to setter
            // is tested too.
            w.window.toolAction(c.id)->trigger();
            SCOPED_TRACE(testing::Message() << "id " << c.id << " canvas " << withCanvas);
            EXPECT_EQ(Tool().kind, c.kind);
            // Indexed by the kind's number, so the order here has to match that of the TToolState
            // kinds; -1 fills the places of kinds without a sub-kind. For id 5 the lookup is
            // subs[kFill], which is fillSubKind, expected to be 4.
            const int subs[] = {Tool().drawSubKind, Tool().fillSubKind, -1, Tool().pathSubKind, -1,
                                Tool().selectSubKind, Tool().moveSubKind, Tool().viewSubKind};
            if (c.sub >= 0) {
                EXPECT_EQ(subs[c.kind], c.sub);
            }
            EXPECT_EQ(w.checkedCount(), 1);
            EXPECT_TRUE(w.window.toolAction(c.id)->isChecked());
            EXPECT_EQ(w.shownBars(), std::vector<int>{c.bar});
            if (c.listKind >= 0) {
                EXPECT_EQ(w.window.brushListKind(), c.listKind);
            }
            // The flag is on for the select pen and the select eraser and off for all others; a
            // switch away that forgot to clear it would fail at the next case.
            EXPECT_EQ(View().selectionPen, c.id == 12 || c.id == 13);
            if (c.id == 12 || c.id == 13) {
                // Id 12 gives mode 0 and id 13 gives mode 1.
                EXPECT_EQ(View().selectionPenMode, c.id - 12);
            }
            // Liquify has its own action but reports index 0, the brush. Code that stores this
            // index to return to a tool later therefore comes back to the brush.
            EXPECT_EQ(w.window.currentToolIndex(), c.id == 3 ? 0 : c.id);
        }
        // The soft-edge box follows the eraser.
        w.window.setEraserTool();
        EXPECT_TRUE(w.bars().softEdge->isEnabled());
        w.window.setBrushTool();
        EXPECT_FALSE(w.bars().softEdge->isEnabled());
    }
}

// The brush and eraser draw with the object held by the brush list, while dot and liquify use
// slots of the paint context. Addresses are compared, so an equal copy would not pass.
TEST(MainWindowToolBox, TheBrushListGivesEachToolItsBrush)
{
    ToolWindow w(false);
    WidgetBrushList* list = PanelManager::instance().brushList();
    ASSERT_NE(list, nullptr);
    w.window.setBrushTool();
    ASSERT_NE(list->appliedBrush(), nullptr);
    EXPECT_EQ(&Paint().CurrentBrush(), list->appliedBrush());
    // The dot and liquify tools draw with their own slots; the dot bar's size reaches the dot brush.
    w.window.setDotTool();
    EXPECT_EQ(&Paint().CurrentBrush(), &Paint().dotBrush);
    // The size is one more than the index: index 1 gives dot size 2.
    w.bars().dotSizeCombo->setCurrentIndex(1);
    EXPECT_EQ(Paint().CurrentBrush().options.dotSize, 2);
    w.window.setLiquifyTool();
    EXPECT_EQ(&Paint().CurrentBrush(), &Paint().liquifyBrush);
    w.window.setEraserTool();
    EXPECT_EQ(list->listKind(), 1);
    EXPECT_EQ(&Paint().CurrentBrush(), list->appliedBrush());
    w.window.setBrushTool();
    // The Brush menu's two list views.
    w.window.onBrushType1();
    EXPECT_EQ(list->listType(), 1);
    w.window.onBrushType0();
    EXPECT_EQ(list->listType(), 0);
}

// The tool box shows 18 of the tool actions. Liquify, id 3, has an action with a status tip but no
// place in the box, and setTool() does not accept its number.
TEST(MainWindowToolBox, TheBarHoldsEighteenActionsInOrderAndSetToolSkipsLiquify)
{
    ToolWindow w(false);
    QToolBar* box = w.window.optionBar(TToolBars::kToolBar);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(w.window.toolBarArea(box), Qt::LeftToolBarArea);
    std::vector<int> order;
    for (QAction* action : box->actions()) {
        int id = -1;
        // Actions carry no id that could be read back, so it is found by comparing pointers.
        for (int i = 0; i < MainWindow::kToolCount; ++i)
            if (w.window.toolAction(i) == action)
                id = i;
        order.push_back(action->isSeparator() ? -1 : id);
    }
    // -1 stands for a separator. The fill tools 7 and 8 come before 5 and 6, so a position in the
    // box is not a tool id.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, -1, 4, -1, 7, 8, 5, 6, -1, 9, 10, 11, 12, 13, -1, 14, 15, 16, -1,
                                       17, 18}));
    EXPECT_EQ(w.window.toolAction(6)->statusTip(), QStringLiteral("Gradient Tool"));
    EXPECT_EQ(w.window.toolAction(3)->statusTip(), QStringLiteral("Liquify Tool"));

    // Starts from tool 17, which none of the tried ids names, so an ignored call is recognisable
    // by the index staying at 17.
    w.window.setSpoitTool();
    for (int id : {3, 19, -1}) {
        w.window.setTool(id);
        EXPECT_EQ(w.window.currentToolIndex(), 17) << id;
    }
    // A valid id still switches after the ignored ones.
    w.window.setTool(16);
    EXPECT_EQ(w.window.currentToolIndex(), 16);
}

// The shape boxes do two things: they write the sub-kind of the tool family and they enable just
// those controls that the chosen shape can use.
TEST(MainWindowToolBox, ShapeBoxesReselectTheToolAndEnableTheirControls)
{
    ToolWindow w(false);
    TToolBars& b = w.bars();
    w.window.setFillTool();
    b.fillShapeCombo->setCurrentIndex(1);  // ellipse: no round corner, drag options on
    EXPECT_EQ(Tool().fillSubKind, 1);
    EXPECT_FALSE(b.fillRoundCorner->isEnabled());
    EXPECT_FALSE(b.fillCornerCombo->isEnabled());
    EXPECT_TRUE(b.fillFromCenter->isEnabled());
    b.fillShapeCombo->setCurrentIndex(2);  // polygon: round corner on, drag options off
    EXPECT_EQ(Tool().fillSubKind, 2);
    EXPECT_TRUE(b.fillRoundCorner->isEnabled());
    EXPECT_FALSE(b.fillConstrain->isEnabled());

    w.window.setLassoTool();
    // The casts give the list one element type; without them the different widget classes would
    // not deduce to a common pointer.
    for (QWidget* control : {static_cast<QWidget*>(b.selectShapeCombo), static_cast<QWidget*>(b.selectRoundCorner),
                             static_cast<QWidget*>(b.selectCornerCombo), static_cast<QWidget*>(b.selectFromCenter),
                             static_cast<QWidget*>(b.selectConstrain)})
        EXPECT_FALSE(control->isEnabled());
    // The lasso uses the same bar as the shape selection, so its unusable controls are disabled
    // rather than hidden.
    EXPECT_EQ(w.shownBars(), std::vector<int>{TToolBars::kSelectBar});
    w.window.setSelectTool();
    // Selecting the shape tool again takes the sub-kind from the box, which still stands at 0, and
    // enables the controls the lasso had turned off.
    EXPECT_EQ(Tool().selectSubKind, 0);
    EXPECT_TRUE(b.selectShapeCombo->isEnabled());
    EXPECT_TRUE(b.selectRoundCorner->isEnabled());
    EXPECT_TRUE(b.selectConstrain->isEnabled());
    b.selectShapeCombo->setCurrentIndex(1);
    EXPECT_EQ(Tool().selectSubKind, 1);
    // Puts the shape back to 0, because the sub-kind is kept in the tool state shared by the
    // process.
    b.selectShapeCombo->setCurrentIndex(0);
}

// Two contracts are checked: a locked tool controller refuses a switch without leaving traces in
// the actions, bars or index, and a repaint is asked for only by certain switches.
TEST(MainWindowToolBox, RefusedSwitchChangesNothingAndRepaintsFollowTheRules)
{
    ToolWindow w;
    // Has to come first, since repaints are counted from the text of this log.
    w.window.showDebugLog();
    // Counts the matching lines in the whole log, so only the difference from an earlier count
    // means anything.
    const auto repaints = [&w] { return w.log().count(QStringLiteral("onUpdateDirty()")); };

    w.window.setFillLassoTool();
    w.tools->SetEventLocked(true);
    // Qt changes the mark of a checkable action by itself when it is triggered, so a refusal has
    // to put the mark back on tool 8 actively.
    w.window.toolAction(18)->trigger();
    EXPECT_EQ(w.window.currentToolIndex(), 8);
    EXPECT_FALSE(w.window.toolAction(18)->isChecked());
    EXPECT_EQ(w.checkedCount(), 1);
    EXPECT_TRUE(w.window.toolAction(8)->isChecked());
    EXPECT_EQ(w.shownBars(), std::vector<int>{TToolBars::kFillLassoBar});
    w.tools->SetEventLocked(false);

    // From the lasso fill to the hand nothing is repainted. The path tool then adds one repaint on
    // entry and one on leaving, and an active snap ruler adds a third.
    int before = repaints();
    w.window.setHandTool();
    EXPECT_EQ(repaints(), before);
    w.window.setPathTool();  // forced repaint
    EXPECT_EQ(repaints(), before + 1);
    w.window.setHandTool();  // leaving the path tool
    EXPECT_EQ(repaints(), before + 2);
    CAppCore::Get()->GetSnapRuler().kind = CSnapRuler::kParallel;
    w.window.setBrushTool();
    EXPECT_EQ(repaints(), before + 3);
    CAppCore::Get()->GetSnapRuler().kind = CSnapRuler::kOff;

    // Select pen to select eraser: the flag stays, nothing is repainted; to the brush the mask is tidied.
    w.window.setSelectPenTool();
    before = repaints();
    w.window.setSelectEraseTool();
    EXPECT_EQ(repaints(), before);
    CSelection* selection = w.doc->GetCurrentSelection();
    ASSERT_NE(selection, nullptr);
    koru::CImageTile8& mask = selection->GetMask();
    // Filling with 255 and then with 0 leaves a tile that is allocated but holds only zeros, which
    // is the state the tidying is meant to remove.
    ASSERT_TRUE(mask.FillRect(0, 0, 10, 10, 255));
    ASSERT_TRUE(mask.FillRect(0, 0, 10, 10, 0));
    // Makes sure that the tile exists beforehand; otherwise the null check after the switch would
    // prove nothing.
    ASSERT_NE(mask.GetTile(0, 0), nullptr);
    w.window.setBrushTool();
    EXPECT_EQ(mask.GetTile(0, 0), nullptr);
    // Leaving the select pen for a tool outside the pair costs one repaint, in contrast to the
    // move between the pair above.
    EXPECT_EQ(repaints(), before + 1);
    EXPECT_FALSE(View().selectionPen);
}

// A pen's tail end switches to an eraser for as long as it is used, and the tip returns to the
// tool remembered at the start. penTailActive() changes only when a switch has succeeded, so a
// refused begin or end is tried again at the next event of the same kind.
TEST(MainWindowToolBox, PenTailSwitchesAndReturnsAndRetriesARefusedSwitch)
{
    ToolWindow w;
    w.window.showDebugLog();
    // Over the select pen the select eraser; the tip brings the pen back.
    w.window.setSelectPenTool();
    w.window.onPenTail(true);
    EXPECT_EQ(w.window.currentToolIndex(), 13);
    EXPECT_TRUE(w.window.penTailActive());
    w.window.onPenTail(false);
    EXPECT_EQ(w.window.currentToolIndex(), 12);
    EXPECT_FALSE(w.window.penTailActive());

    // Over the eraser or the select eraser nothing happens and nothing is logged.
    for (int id : {1, 13}) {
        // Tools 1 and 13 already erase, so there is nothing to switch to and later nothing to
        // return to.
        w.window.setTool(id);
        const QString log = w.log();
        w.window.onPenTail(true);
        EXPECT_EQ(w.window.currentToolIndex(), id);
        EXPECT_EQ(w.log(), log);
        EXPECT_FALSE(w.window.penTailActive());
    }

    // Over the lasso fill: the eraser, then the lasso fill again.
    w.window.setFillLassoTool();
    w.window.onPenTail(true);
    EXPECT_EQ(w.window.currentToolIndex(), 1);
    EXPECT_TRUE(w.log().endsWith(QStringLiteral("] Begin Tail\n")));
    w.window.onPenTail(true);  // a second start is ignored
    // The return goes to tool 8. Had the second start been taken, the eraser itself would have
    // been remembered as the tool to go back to.
    w.window.onPenTail(false);
    EXPECT_EQ(w.window.currentToolIndex(), 8);
    EXPECT_TRUE(w.log().endsWith(QStringLiteral("] End Tail\n")));

    // While brushing the switch is refused, logged, and tried again at the next event.
    w.tools->GetStrokeTool().inProgress = true;
    w.window.onPenTail(true);
    EXPECT_EQ(w.window.currentToolIndex(), 8);
    EXPECT_FALSE(w.window.penTailActive());
    // The line is written for the attempt, not for its success: the tool is still 8 at this point.
    EXPECT_TRUE(w.log().endsWith(QStringLiteral("] Begin Tail\n")));
    w.tools->GetStrokeTool().inProgress = false;
    w.window.onPenTail(true);
    EXPECT_EQ(w.window.currentToolIndex(), 1);
    EXPECT_TRUE(w.window.penTailActive());
    // The return refused, then retried.
    w.tools->GetStrokeTool().inProgress = true;
    w.window.onPenTail(false);
    // Still active after the refused return, so the next tip event knows that a return is due.
    EXPECT_TRUE(w.window.penTailActive());
    w.tools->GetStrokeTool().inProgress = false;
    w.window.onPenTail(false);
    EXPECT_EQ(w.window.currentToolIndex(), 8);
    EXPECT_FALSE(w.window.penTailActive());

    // Liquify remembers the brush; the huion switch stops everything.
    w.window.setLiquifyTool();
    // Liquify reports index 0, so that is what is remembered, and the return leads to the brush.
    w.window.onPenTail(true);
    w.window.onPenTail(false);
    EXPECT_EQ(w.window.currentToolIndex(), 0);
    // Index 0 alone would not tell the brush from liquify, so the tool state is asked as well.
    EXPECT_TRUE(Tool().IsBrushTool());
    // With this set, the tail event is ignored and the tool stays the brush.
    w.window.setHuion(true);
    w.window.onPenTail(true);
    EXPECT_EQ(w.window.currentToolIndex(), 0);
}

// The same tail switching, started from tablet proximity events given to the canvas instead of
// direct calls. An eraser pointer coming near switches to tool 1, and its leaving returns to the
// bucket, tool 5.
TEST(MainWindowToolBox, TheCanvasWindowDrivesThePenTail)
{
    ToolWindow w;
    w.window.setBucketTool();
    // Only the event type and the pointer type vary; position, pressure, tilt and buttons are left
    // neutral.
    const auto proximity = [](QEvent::Type type, int pointer) {
        return QTabletEvent(type, QPointF(), QPointF(), QTabletEvent::Stylus, pointer, 0.0, 0, 0, 0.0, 0.0, 0,
                            Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
    };
    QTabletEvent enter = proximity(QEvent::TabletEnterProximity, QTabletEvent::Eraser);
    w.canvas->onTabletProximity(&enter);
    EXPECT_EQ(w.window.currentToolIndex(), 1);
    QTabletEvent leave = proximity(QEvent::TabletLeaveProximity, QTabletEvent::Eraser);
    w.canvas->onTabletProximity(&leave);
    EXPECT_EQ(w.window.currentToolIndex(), 5);
    w.canvas->onTabletProximity(&enter);
    // No leave event follows the second enter here. The Escape key ends the tail instead and
    // brings the bucket back.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    w.canvas->keyPress(&escape);
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    w.canvas->keyRelease(&escapeUp);
    EXPECT_EQ(w.window.currentToolIndex(), 5);
    EXPECT_FALSE(w.window.penTailActive());
}

// ---- Option bars ----

TEST(MainWindowBars, BarsAreInOrderWithTheirInitialStates)
{
    ToolWindow w(false);
    const QStringList names = {"ToolBar", "UndoBar", "BrushBar", "DotBar", "FillBar", "FillLassoBar",
                               "BucketBar", "WandBar", "GradBar", "MoveBar", "DivideBar", "SelectBar",
                               "SelectPenBar", "TextBar", "SpoitBar", "LiquifyBar", "NullBar"};
    QStringList found;
    // Limited to direct children, so a tool bar nested inside another widget of the window would
    // not upset the order.
    for (QToolBar* bar : w.window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        found << bar->objectName();
    EXPECT_EQ(found, names);
    TToolBars& b = w.bars();
    // Indices 0 to 40 stand for themselves and the last six for 50 to 100 in steps of ten: 41 + 6
    // = 47 entries, with "50" at index 41.
    EXPECT_EQ(b.stabilizerCombo->count(), 47);
    EXPECT_EQ(b.stabilizerCombo->itemText(41), QStringLiteral("50"));
    EXPECT_EQ(b.brushAA->text(), QStringLiteral("Anti-aliasing (Global)"));
    EXPECT_EQ(b.brushSymmetryCombo->count(), 15);
    EXPECT_EQ(b.brushSymmetryCombo->itemText(13), QStringLiteral("2x2  (Half Drop)"));
    EXPECT_EQ(b.brushSymmetryCombo->itemText(3), QStringLiteral("Rotate 2 (Mirror)"));
    EXPECT_EQ(b.shapeSymmetryCombo->count(), 10);
    EXPECT_FALSE(b.brushSymmetryCombo->isEnabled());
    EXPECT_EQ(b.dotShapeCombo->count(), 8);
    EXPECT_EQ(b.fillCornerCombo->currentText(), QStringLiteral("60"));
    EXPECT_EQ(b.lassoExpand->currentIndex(), 3);
    EXPECT_EQ(b.divideKerningUnit->currentIndex(), 1);
    EXPECT_EQ(b.divideLeading->value(), 6);
    EXPECT_TRUE(b.snapButtons[TToolBars::kSnapOff]->isChecked());
    // The settings entry carries no on or off state, unlike the snap kinds beside it, so it must
    // not take a mark.
    EXPECT_FALSE(b.snapButtons[TToolBars::kSnapSetting]->isCheckable());
    // The grid snap button stands on the brush bar only.
    const QToolBar* pen = w.window.optionBar(TToolBars::kSelectPenBar);
    const QToolBar* brush = w.window.optionBar(TToolBars::kBrushBar);
    EXPECT_FALSE(pen->actions().contains(b.snapButtons[TToolBars::kSnapGrid]));
    EXPECT_TRUE(brush->actions().contains(b.snapButtons[TToolBars::kSnapGrid]));
    EXPECT_TRUE(pen->actions().contains(b.snapButtons[TToolBars::kSnap3D]));
    // A control with NoFocus does not take the keyboard focus when clicked; bucketLeakCheck is an
    // exception among the check boxes.
    EXPECT_EQ(b.brushAA->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(b.bucketLeakCheck->focusPolicy(), Qt::NoFocus);
    // Without a canvas the document-dependent buttons are off; the divide button too.
    EXPECT_FALSE(b.selectDeselect->isEnabled());
    EXPECT_FALSE(b.divideButton->isEnabled());
    EXPECT_FALSE(b.moveLeft->isEnabled());
}

// env/initAA decides four of the anti-aliasing boxes at start, whatever is stored for them; the
// wand's box follows its own stored value.
TEST(MainWindowBars, AntiAliasAtStartOverridesTheStoredBoxes)
{
    for (const char* initAA : {"true", "false"}) {
        ToolsFreshHome home;
        const QString folder = home.dir.path() + QStringLiteral("/Inkthistle/Inkthistle/");
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QSettings config(folder + QStringLiteral("Config.ini"), QSettings::IniFormat);
            // All five are stored as off, so a box that is on after the start can only have been
            // turned on by env/initAA.
            for (const char* key : {"tool/brushAA", "tool/fillAA", "tool/selectAA", "tool/selectPenAA", "tool/wandAA"})
                config.setValue(QLatin1String(key), false);
            // Stored as the text "true" or "false", the form the window has to understand.
            config.setValue(QStringLiteral("env/initAA"), QLatin1String(initAA));
        }
        MainWindow window;
        const bool on = QLatin1String(initAA) == QLatin1String("true");
        TToolBars& b = window.toolBars();
        for (QCheckBox* box : {b.brushAA, b.fillAA, b.selectAA, b.selectPenAA})
            EXPECT_EQ(box->isChecked(), on) << initAA;
        EXPECT_FALSE(b.wandAA->isChecked());
        // Changed on purpose, so that the missing key below shows the box is left out of saving
        // and not merely unchanged.
        b.softEdge->setChecked(true);
        // Closing writes the settings, and the file is examined afterwards. Finding
        // tool/brushCorrection proves that a save took place, which gives the absence of
        // tool/eraserEdge its meaning.
        EXPECT_TRUE(window.close());
        QSettings written(folder + QStringLiteral("Config.ini"), QSettings::IniFormat);
        EXPECT_TRUE(written.contains(QStringLiteral("tool/brushCorrection")));
        EXPECT_FALSE(written.contains(QStringLiteral("tool/eraserEdge")));  // read, never written
    }
}

// applyToolOptions() copies the state of the bar controls into the paint context. Each case moves
// some controls, applies, and looks at the fields they should have changed.
TEST(MainWindowBars, ApplyToolOptionsFollowsTheControls)
{
    ToolWindow w(false);
    TToolBars& b = w.bars();
    struct Case {
        const char* what;
        // Moves the controls; `holds` reads the result after the options have been applied.
        std::function<void()> set;
        std::function<bool()> holds;
    };
    // The cases share one window and build on each other, so their order matters: "circle" needs
    // the box ticked by "square", and "gap +++++" uses index 4 chosen by "gap off". Several boxes
    // do not map index to value directly. Shape index 6 gives mode 5 and index 7 gives mode 6;
    // stabilizer index 41 gives 50; gap index 0 gives a width of 2 and index 4 gives 15; expand
    // index 0 gives -3. Corner text that is no number, or is negative, becomes 0, and 150 becomes
    // a ratio of 1.5.
    const Case cases[] = {
        {"shape off", [&] { b.brushShapeCheck->setChecked(false); }, [] { return Paint().brushShapeMode == 0; }},
        {"square", [&] { b.brushShapeCheck->setChecked(true); b.brushShapeCombo->setCurrentIndex(4); },
         [] { return Paint().brushShapeMode == 4 && Paint().brushShapeVariant; }},
        {"circle", [&] { b.brushShapeCombo->setCurrentIndex(6); },
         [] { return Paint().brushShapeMode == 5 && Paint().brushShapeVariant; }},
        {"curve", [&] { b.brushShapeCombo->setCurrentIndex(7); },
         [] { return Paint().brushShapeMode == 6 && !Paint().brushShapeVariant; }},
        {"stabilizer 40", [&] { b.stabilizerCombo->setCurrentIndex(40); }, [] { return Paint().brushCorrection == 40; }},
        {"stabilizer 41", [&] { b.stabilizerCombo->setCurrentIndex(41); }, [] { return Paint().brushCorrection == 50; }},
        {"stabilizer 46", [&] { b.stabilizerCombo->setCurrentIndex(46); }, [] { return Paint().brushCorrection == 100; }},
        {"gap off", [&] { b.wandLeakCheck->setChecked(false); b.wandLeakCombo->setCurrentIndex(4); },
         [] { return Paint().GetWandGapWidth() == 0; }},
        {"gap +++++", [&] { b.wandLeakCheck->setChecked(true); }, [] { return Paint().GetWandGapWidth() == 15; }},
        {"bucket gap +", [&] { b.bucketLeakCheck->setChecked(true); b.bucketLeakCombo->setCurrentIndex(0); },
         [] { return Paint().GetBucketGapWidth() == 2; }},
        {"expand -3", [&] { b.bucketExpand->setCurrentIndex(0); }, [] { return Paint().GetBucketExpand() == -3; }},
        {"expand 3", [&] { b.lassoExpand->setCurrentIndex(6); }, [] { return Paint().fillLassoExtend == 3; }},
        {"dot", [&] { b.dotSizeCombo->setCurrentIndex(2); b.dotAlphaSlider->setValue(3); b.dotAA->setChecked(true); },
         [] {
             // Exact comparison works for the alpha because both sides come from the same division
             // of 3 by 255. The third dot size entry, index 2, means size 3.
             return Paint().dotBrush.options.dotSize == 3 && Paint().dotBrush.alpha == 3 / 255.0 &&
                    Paint().dotBrush.blocks[0].uAA == kAAOn;
         }},
        {"corner 150", [&] { b.selectCornerCombo->setEditText(QStringLiteral("150")); },
         [] { return Paint().selectCornerRatio == 1.5; }},
        {"corner text", [&] { b.selectCornerCombo->setEditText(QStringLiteral("ab")); },
         [] { return Paint().selectCornerRatio == 0.0; }},
        {"corner negative", [&] { b.fillCornerCombo->setEditText(QStringLiteral("-20")); },
         [] { return Paint().fillCornerRatio == 0.0; }},
        {"corner 40", [&] { b.fillCornerCombo->setCurrentIndex(3); }, [] { return Paint().fillCornerRatio == 0.4; }},
        {"document first", [] { Paint().bucketDocumentFirst = true; }, [] { return !Paint().bucketDocumentFirst; }},
        {"liquify", [&] { b.liquifyStrengthSlider->setValue(77); b.liquifyFixPerStroke->setChecked(true); },
         [] {
             // Element 1 holds the strength; element 0 holds the liquify mode, which the slots
             // test below checks.
             return Paint().liquifyBrush.options.kind20Values[1] == 77 && Paint().liquifyBrush.options.kind20Flag;
         }},
        {"divide", [&] { b.divideKerning->setValue(9); b.divideLeadingUnit->setCurrentIndex(0); },
         [] { return Paint().divideX == 9 && Paint().divideY == 6 && Paint().divideUnitY == 0; }},
        {"move", [&] { b.moveEach->setChecked(true); b.movePickLayer->setChecked(true); },
         [] { return Paint().moveCommitOnRelease && Paint().moveSelectLayer; }},
        {"gradient", [&] { b.gradColors->setCurrentIndex(2); b.gradSpread->setCurrentIndex(1); },
         [] { return Paint().gradientColors == 2 && Paint().gradientSpread == 1 && Paint().gradientShape == 0; }},
        {"lasso target", [&] { b.lassoTarget->setCurrentIndex(3); b.lassoToleranceSlider->setValue(99); },
         [] { return Paint().fillLassoClosedMode == 3 && Paint().fillLassoThre == 99; }},
        {"spoit", [&] { b.spoitAverage->setCurrentIndex(2); b.spoitTransparent->setChecked(true); },
         [] { return Paint().spoitAveraging == 2 && Paint().spoitTransparent; }},
    };
    for (const Case& c : cases) {
        c.set();
        // Applied by hand so that a case does not depend on which of its controls apply themselves
        // when changed. "document first" sets the field directly and expects this call to
        // overwrite it.
        w.window.applyToolOptions();
        EXPECT_TRUE(c.holds()) << c.what;
    }

    // A selection tool forces the freehand shape; the boxes keep their state.
    b.brushShapeCombo->setCurrentIndex(4);
    // The shape box stands at index 4 and would give mode 4 for a brush; with a selection tool the
    // mode becomes 0 while the box stays ticked for the next brush.
    w.window.setSelectTool();
    w.window.applyToolOptions();
    EXPECT_EQ(Paint().brushShapeMode, 0);
    EXPECT_TRUE(b.brushShapeCheck->isChecked());

    // Grid snap by the tool's kind.
    b.fillGridSnap->setChecked(true);
    w.window.applyToolOptions();
    // The selection tool is still active, so the fill bar's snap box has no effect yet; it counts
    // once the fill tool is selected.
    EXPECT_EQ(CAppCore::Get()->GetSnapRuler().gridSnapShapes, 0);
    w.window.setFillTool();
    w.window.applyToolOptions();
    EXPECT_EQ(CAppCore::Get()->GetSnapRuler().gridSnapShapes, 1);

    // Closed Area drives seven lasso-fill controls; the eyedropper's reference drives its two Ignore boxes.
    b.lassoClosedArea->setChecked(false);
    w.window.applyToolOptions();
    EXPECT_FALSE(b.lassoTarget->isEnabled());
    EXPECT_FALSE(b.lassoLeakCombo->isEnabled());
    // Anti-aliasing applies with or without a closed area, so its box is not among those switched
    // off.
    EXPECT_TRUE(b.lassoAA->isEnabled());
    b.lassoClosedArea->setChecked(true);
    w.window.applyToolOptions();
    EXPECT_TRUE(b.lassoTarget->isEnabled());
    EXPECT_TRUE(b.lassoNarrow->isEnabled());
    b.spoitReference->setCurrentIndex(1);
    w.window.applyToolOptions();
    // With reference index 1 the two Ignore boxes have nothing to act on and are disabled; index 0
    // brings them back.
    EXPECT_FALSE(b.spoitIgnoreLayerColor->isEnabled());
    EXPECT_FALSE(b.spoitIgnoreDraft->isEnabled());
    b.spoitReference->setCurrentIndex(0);
    w.window.applyToolOptions();
    EXPECT_TRUE(b.spoitIgnoreDraft->isEnabled());
}

// Here the controls' own slots do the work, without a call to applyToolOptions(): labels follow
// sliders, paired controls mirror each other, and exclusive actions write their mode.
TEST(MainWindowBars, SlotsKeepLabelsPairsAndExclusiveActions)
{
    ToolWindow w(false);
    TToolBars& b = w.bars();
    // The label shows a rounded percentage of 255: 3 / 255 is 1.2 %, shown as "1 %", and 128 / 255
    // is 50.2 %, shown as "50 %".
    b.dotAlphaSlider->setValue(3);
    EXPECT_EQ(b.dotAlphaLabel->text(), QStringLiteral("1 %"));
    EXPECT_EQ(Paint().dotBrush.alpha, 3 / 255.0);  // applied at once
    b.fillAlphaSlider->setValue(128);
    EXPECT_EQ(b.fillAlphaLabel->text(), QStringLiteral("50 %"));
    b.lassoAlphaSlider->setValue(255);
    // setValue() signals only a change, and the slider may already stand at 255. Going through 254
    // makes sure that the last call updates the label.
    b.lassoAlphaSlider->setValue(254);
    b.lassoAlphaSlider->setValue(255);
    EXPECT_EQ(b.lassoAlphaLabel->text(), QStringLiteral("100 %"));
    // The tolerance and the liquify strength are shown as plain numbers, not as percentages.
    b.wandToleranceSlider->setValue(42);
    EXPECT_EQ(b.wandToleranceLabel->text(), QStringLiteral("42"));
    b.liquifyStrengthSlider->setValue(12);
    EXPECT_EQ(b.liquifyStrengthLabel->text(), QStringLiteral("12"));

    // The shape pairs mirror each other.
    b.dotShapeCheck->click();
    EXPECT_TRUE(b.brushShapeCheck->isChecked());
    EXPECT_TRUE(b.brushShapeCombo->isEnabled());
    EXPECT_TRUE(b.dotShapeCombo->isEnabled());
    b.brushShapeCombo->setCurrentIndex(5);
    EXPECT_EQ(b.dotShapeCombo->currentIndex(), 5);
    // Set from the dot bar this time, as the mirroring has to work both ways without the two boxes
    // setting each other off endlessly.
    b.dotShapeCombo->setCurrentIndex(2);
    EXPECT_EQ(b.brushShapeCombo->currentIndex(), 2);
    b.brushShapeCheck->click();
    EXPECT_FALSE(b.dotShapeCheck->isChecked());
    EXPECT_FALSE(b.dotShapeCombo->isEnabled());

    // Gap boxes follow their Close the gap boxes.
    b.bucketLeakCheck->click();
    EXPECT_TRUE(b.bucketLeakCombo->isEnabled());
    b.bucketLeakCheck->click();
    EXPECT_FALSE(b.bucketLeakCombo->isEnabled());

    // Exactly one combine and one liquify action; their settings at once.
    b.selectSub->trigger();
    // Subtract is mode 2, written by the slot as soon as the action is triggered.
    EXPECT_EQ(Paint().selectMode, 2);
    EXPECT_FALSE(b.selectNew->isChecked());
    EXPECT_TRUE(b.selectSub->isChecked());
    b.selectSub->trigger();  // a click on the checked one keeps it checked
    EXPECT_TRUE(b.selectSub->isChecked());
    b.liquifyModes[3]->trigger();
    EXPECT_EQ(Paint().liquifyBrush.options.kind20Values[0], 3);
    int checked = 0;
    for (QAction* a : b.liquifyModes)
        checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    // Both modes are back at their first choice, since the paint context is shared with the tests
    // that follow.
    b.selectNew->trigger();
    b.liquifyModes[0]->trigger();
}

// Checks only which slot each control is connected to. A trace receives the slot's name as it is
// called, and the list has to match exactly, so a doubled connection or a wrong order fails as
// well.
TEST(MainWindowBars, BarControlsReachTheirSlotsThroughTheWiring)
{
    ToolWindow w(false);
    TToolBars& b = w.bars();
    std::vector<std::string> calls;
    w.window.setSlotTrace([&calls](const char* slot) {
        calls.push_back(slot);
        return true;
    });
    b.undoButton->click();
    b.snapButtons[TToolBars::kSnapParallel]->trigger();
    b.snapButtons[TToolBars::kSnapSetting]->trigger();
    // Without a canvas or the eraser this box is disabled, and click() does nothing on a disabled
    // button. The same goes for moveLeft below.
    b.softEdge->setEnabled(true);
    b.softEdge->click();
    b.liquifyStrengthSlider->setValue(20);
    // setValue() changes the value but does not report a released handle, so that signal is sent
    // by hand.
    emit b.liquifyStrengthSlider->sliderReleased();
    b.moveLeft->setEnabled(true);
    b.moveLeft->trigger();
    // activated() stands for a choice made by the user and is not sent by setCurrentIndex(), so it
    // is raised directly. The shape box below reacts to the index change itself.
    b.gradColors->activated(1);
    b.fillShapeCombo->setCurrentIndex(1);
    // The trace refers to the local `calls`, so it is removed before that list is read and goes
    // out of scope.
    w.window.setSlotTrace(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"onEditUndo", "onSnapParaButton", "onSnapSettingButton",
                                               "updateBrushPreview", "onBarLiquifyValueChange",
                                               "onBarLiquifyValueReleased", "onBarMoveLeft", "onGradFill",
                                               "setFillTool"}));
}

// With "each" on, a nudge becomes an undo step at once; with it off, the shift stays pending until
// something ends the floating state.
TEST(MainWindowBars, NudgeCommitsEachPressOnlyWhenAskedTo)
{
    ToolWindow w;
    CUndoManager* undo = w.canvas->GetController()->GetHolder()->undo;
    // Drops steps left from opening the picture, so the counts below start at 0.
    undo->Clear();
    TToolBars& b = w.bars();
    w.window.setMoveTool();
    b.moveEach->setChecked(true);
    w.window.applyToolOptions();
    w.window.onBarMoveRight(false);
    w.window.onBarMoveDown(false);
    EXPECT_EQ(undo->GetStepCount(), 2);
    b.moveEach->setChecked(false);
    w.window.applyToolOptions();
    w.window.onBarMoveLeft(false);
    // Still 2 after the third nudge: the layer has been shifted, but the step is not recorded yet.
    EXPECT_EQ(undo->GetStepCount(), 2);
    EXPECT_TRUE(w.tools->HasPendingEdit() || w.tools->CanCommitMove());
    // Commits the pending nudge, which raises the count from 2 to 3.
    w.window.endFloating();
    EXPECT_EQ(undo->GetStepCount(), 3);
}

// ---- Symmetry ----

TEST(MainWindowSymmetry, BoxesLoadPresetsAndTheToolChoosesTheShownOne)
{
    ToolWindow w;
    TToolBars& b = w.bars();
    w.window.setBrushTool();
    // Chosen while the box is still unticked, so the tick has to load the index already set: entry
    // 5 is a mirrored rotation by 3.
    b.brushSymmetryCombo->setCurrentIndex(5);
    b.brushSymmetryCheck->click();
    EXPECT_TRUE(b.brushSymmetryCombo->isEnabled());
    // A reference to the live state, so the checks after it see what the slots wrote.
    const CSymmetry& brush = Paint().brushSymmetry;
    EXPECT_EQ(brush.mode, CSymmetry::kRotation);
    EXPECT_EQ(brush.count, 3);
    EXPECT_TRUE(brush.alternate);
    EXPECT_EQ(ShownSymmetry().mode, CSymmetry::kRotation);
    b.brushSymmetryCheck->click();
    EXPECT_EQ(Paint().brushSymmetry.mode, CSymmetry::kOff);
    EXPECT_FALSE(b.brushSymmetryCombo->isEnabled());
    b.brushSymmetryCheck->click();
    // The count is 3 again because the combo kept its index while the symmetry was off.
    EXPECT_EQ(Paint().brushSymmetry.count, 3);
    b.brushSymmetryCombo->setCurrentIndex(14);
    EXPECT_EQ(Paint().brushSymmetry.mode, CSymmetry::kGrid);
    EXPECT_EQ(Paint().brushSymmetry.cols, 4);
    EXPECT_TRUE(Paint().brushSymmetry.stagger);

    // The fill bar: the shape symmetry for the shape fills; the bucket keeps the last one shown.
    w.window.setFillTool();
    // Off although the brush symmetry is a grid: the shape box has not been ticked, and the fill
    // tool looks only at that one.
    EXPECT_EQ(ShownSymmetry().mode, CSymmetry::kOff);
    b.shapeSymmetryCheck->click();
    b.shapeSymmetryCombo->setCurrentIndex(9);
    EXPECT_EQ(ShownSymmetry().mode, CSymmetry::kRotation);
    EXPECT_EQ(ShownSymmetry().count, 5);
    w.window.setBucketTool();
    EXPECT_EQ(ShownSymmetry().count, 5);
    w.window.setBrushTool();
    EXPECT_EQ(ShownSymmetry().mode, CSymmetry::kGrid);
    // The wand has no symmetry of its own, so the grid shown for the brush stays.
    w.window.setWandTool();
    EXPECT_EQ(ShownSymmetry().mode, CSymmetry::kGrid);

    // The presets are copies: changing the drawing state leaves them alone.
    Paint().brushSymmetry.count = 9;
    EXPECT_EQ(w.window.brushSymmetryPresets()[5].count, 3);
    // Unticks both boxes, so no symmetry stays behind in the shared paint context.
    b.brushSymmetryCheck->click();
    b.shapeSymmetryCheck->click();
    w.window.setBrushTool();
    EXPECT_EQ(ShownSymmetry().mode, CSymmetry::kOff);
}

// ---- Gradient bar ----

TEST(MainWindowGradientBar, CustomOpensTheEditorAndDisablesShapeAndSpread)
{
    ToolWindow w(false);
    TToolBars& b = w.bars();
    // A user's choice changes the index and also sends activated(). setCurrentIndex() does only
    // the first, so the signal is sent separately.
    b.gradColors->setCurrentIndex(3);
    emit b.gradColors->activated(3);
    EXPECT_TRUE(GradientEditor::isShown());
    EXPECT_EQ(Paint().gradientColors, 3);
    EXPECT_FALSE(b.gradShape->isEnabled());
    EXPECT_FALSE(b.gradSpread->isEnabled());
    EXPECT_EQ(w.window.currentToolIndex(), 6);  // the editor selects the gradient tool
    b.gradColors->setCurrentIndex(1);
    // Choosing another entry closes the editor again and gives the shape and spread boxes back.
    emit b.gradColors->activated(1);
    EXPECT_FALSE(GradientEditor::isShown());
    EXPECT_TRUE(b.gradShape->isEnabled());
    EXPECT_EQ(Paint().gradientColors, 1);

    // Guards the return to index 0 at the end, which needs at least one gradient.
    ASSERT_FALSE(w.window.gradients().empty());
    // One past the last valid index: currentGradient() then has to yield a gradient like a default
    // one instead of reading beyond the list.
    w.window.setGradIndex(int(w.window.gradients().size()));
    EXPECT_EQ(w.window.currentGradient().GetStopCount(), CGradient().GetStopCount());
    w.window.setGradIndex(0);
}

// ---- Comic panel frames ----

TEST(MainWindowKoma, FrameRectsWithAndWithoutAUsableGuide)
{
    TComicGuide guide;
    guide.visible = false;
    // The canvas frame leaves an equal margin on all sides: 3000 - 2 * 100 = 2800 and 2000 - 2 *
    // 100 = 1800. The margin is the same 100 at 254 dpi further down, so it does not depend on the
    // resolution.
    EXPECT_EQ(KomaFrameRects(3000, 2000, 350, guide, 1), (std::vector<TRect>{TRect(100, 100, 2800, 1800)}));

    guide.visible = true;
    guide.innerWidth = 10.0;
    guide.innerHeight = 20.0;
    guide.outerWidth = 12.0;
    guide.outerHeight = 24.0;
    guide.spineWidth = 1.0;
    const int dpi = 254;  // 100 pixels a centimetre
    // 10 x 20 cm become 1000 x 2000 pixels, centred: x = (3000 - 1000) / 2 = 1000 and y = (3000 -
    // 2000) / 2 = 500. Choice 0 ignores the guide even though it is visible.
    EXPECT_EQ(KomaFrameRects(3000, 3000, dpi, guide, 1), (std::vector<TRect>{TRect(1000, 500, 1000, 2000)}));
    EXPECT_EQ(KomaFrameRects(3000, 3000, dpi, guide, 0), (std::vector<TRect>{TRect(100, 100, 2800, 2800)}));
    // A spread with the outer frame: two outer-sized frames, the spine between, together centred.
    guide.spread = true;
    const std::vector<TRect> spread = KomaFrameRects(3000, 3000, dpi, guide, 2);
    ASSERT_EQ(spread.size(), 2u);
    // Two widths of 1200 and a spine of 100 make 2500, so x starts at (3000 - 2500) / 2 = 250 and
    // the second frame at 250 + 1200 + 100 = 1550. The height gives y = (3000 - 2400) / 2 = 300.
    EXPECT_EQ(spread[0], TRect(250, 300, 1200, 2400));
    EXPECT_EQ(spread[1], TRect(1550, 300, 1200, 2400));
    EXPECT_EQ(spread[1].x - (spread[0].x + spread[0].w), 100);
    EXPECT_EQ(spread[0].x, 3000 - (spread[1].x + spread[1].w));

    // Frames below a pixel are left out: a canvas of height 1, an outer size of 0.
    guide.visible = false;
    EXPECT_TRUE(KomaFrameRects(60, 1, dpi, guide, 0).empty());
    guide.visible = true;
    guide.spread = false;
    guide.outerWidth = 0.0;
    // An outer width of 0 yields no frame at all instead of the canvas frame, because the guide
    // still counts as usable through its inner size.
    EXPECT_TRUE(KomaFrameRects(3000, 3000, dpi, guide, 2).empty());
    // A guide whose inner size is 0 is unusable: the canvas frame.
    guide.innerWidth = 0.0;
    EXPECT_EQ(KomaFrameRects(300, 300, dpi, guide, 1), (std::vector<TRect>{TRect(10, 10, 280, 280)}));
}

// Both the menu command and the divide button open the same dialog. Accepting it adds the frame as
// a single undo step, selects the divide tool and keeps the line width for next time; cancelling
// leaves all of that as it was.
TEST(MainWindowKoma, TheDialogAddsFramesSwitchesToDivideAndRemembersTheWidth)
{
    ToolWindow w(true, 300, 240);
    CUndoManager* undo = w.canvas->GetController()->GetHolder()->undo;
    undo->Clear();
    const auto frames = [&w] { return w.doc->GetCurrentLayer()->GetFrameList().HasFrames(); };

    // Cancelled: nothing changes.
    AnswerDialog<DialogMaterialKoma>(false);
    w.window.onLayerMaterialAddKoma();
    EXPECT_FALSE(frames());
    EXPECT_EQ(w.window.frameWidth(), 10);
    EXPECT_EQ(w.window.currentToolIndex(), 0);

    // Starts with the opposite of the expected value, as `offered` does below, so the checks fail
    // if the callback never ran.
    bool positionEnabled = true;
    int offered = 0;
    // Set up before the button is pressed, because a modal dialog holds up the caller until it is
    // answered.
    AnswerDialog<DialogMaterialKoma>(true, [&](DialogMaterialKoma& dialog) {
        positionEnabled = dialog.positionBox()->isEnabled();
        offered = dialog.lineWidth();
        dialog.lineWidthBox()->setValue(4);
    });
    w.window.onDivideButton();
    EXPECT_FALSE(positionEnabled);  // the guide is hidden
    EXPECT_EQ(offered, 10);
    ASSERT_TRUE(frames());
    const TComicFrame* frame = w.doc->GetCurrentLayer()->GetFrameList().GetAt(0);
    ASSERT_NE(frame, nullptr);
    // The descriptor holds corners, not a size: with a margin of 10 on the 300 x 240 canvas the
    // far corner lies at (290, 230).
    EXPECT_EQ(frame->desc.x0, 10.0);
    EXPECT_EQ(frame->desc.y0, 10.0);
    EXPECT_EQ(frame->desc.x1, 290.0);
    EXPECT_EQ(frame->desc.y1, 230.0);
    EXPECT_EQ(frame->desc.fw, 4);
    // Adding the frame and changing the tool together leave one step, so a single undo takes the
    // frame back.
    EXPECT_EQ(undo->GetStepCount(), 1);
    EXPECT_EQ(w.window.currentToolIndex(), 16);
    EXPECT_EQ(w.window.frameWidth(), 4);
}
