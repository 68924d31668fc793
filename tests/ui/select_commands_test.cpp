/*
 * Drives the main window's selection slots directly and checks what they leave behind: the undo
 * step count, the last caption, the selection content and the transform tool's state. Each test
 * builds its own CommandWindow, but view options, paint colour and remembered dialog values
 * outlive it, so some tests put those back at the end. Where a slot opens a dialog, the answer is
 * arranged first and the slot is called afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <string>

#include "brush/base/paint_context.h"
#include "canvas/base/view_options.h"
#include "canvas/screen_view.h"
#include "canvas/base/app_context.h"
#include "tools/transform_tool.h"
#include "ui/dialogs/canvas/dialog_selection.h"
#include "ui/ui_main_window.h"
#include "command_window.h"

namespace {

using Slot = void (MainWindow::*)();

// The controller's view must be a CScreenView, because the result of the cast is dereferenced at
// once.
CTransformTool& TransformTool(WidgetCanvas* canvas)
{
    return dynamic_cast<CScreenView*>(canvas->GetController()->GetView())->GetTransformTool();
}

}  // namespace

TEST(SelectCommands, WholeSelectionCommandsRecordTheirCaptions)
{
    CommandWindow w;
    // The order of the rows matters, since each command works on the selection left by the one
    // before: clearing leaves nothing, All fills it, the first Inverse empties it and the second
    // fills it again.
    struct Case {
        Slot slot;
        const char* caption;
        bool content;
    } cases[] = {
        {&MainWindow::onSelectDeselect, "Select (Clear)", false},
        {&MainWindow::onSelectAll, "Select (All)", true},
        {&MainWindow::onSelectInverse, "Select (Inverse)", false},
        {&MainWindow::onSelectInverse, "Select (Inverse)", true},
    };
    int steps = 0;
    for (const Case& c : cases) {
        (w.window.get()->*c.slot)();
        EXPECT_EQ(w.Steps(), ++steps);
        EXPECT_EQ(w.LastCaption(), c.caption);
        EXPECT_EQ(w.Doc()->HasSelectionContent(), c.content) << c.caption;
        // The Select menu follows the selection.
        EXPECT_EQ(w.window->form().action_SelectDeselect->isEnabled(), c.content) << c.caption;
    }
}

TEST(SelectCommands, WholeSelectionCommandsCommitFloatingContentEvenWhenRefused)
{
    CommandWindow w;
    w.MakeCurrent(0);
    w.Tools()->MoveLayersPending(3, 2);
    // The lock goes on only after the move is pending, so it is the selection command that gets
    // refused and not the move.
    w.Tools()->SetEventLocked(true);
    w.window->onSelectAll();
    w.Tools()->SetEventLocked(false);
    // The pending move became a step; the selection command did not run.
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_NE(w.LastCaption(), "Select (All)");
}

TEST(SelectCommands, ExpandAndContractRunThroughTheirTitledDialog)
{
    CommandWindow w;
    struct Case {
        Slot slot;
        const char* title;
        const char* caption;
    } cases[] = {
        {&MainWindow::onSelectExpand, "Expand", "Select (Extend)"},
        {&MainWindow::onSelectContract, "Contract", "Select (Shrink)"},
    };
    for (const Case& c : cases) {
        // Read again on each pass, because the accepted dialog of the previous pass has added a
        // step.
        const int steps = w.Steps();
        // Cancelled: nothing, but the width is remembered.
        QString title;
        // The handler runs while the slot below has the dialog open and writes to locals by
        // reference, so those must live until the slot returns.
        AnswerDialog<DialogExpand>(false, [&](DialogExpand& d) {
            title = d.windowTitle();
            d.widthBox()->setValue(3);
        });
        (w.window.get()->*c.slot)();
        EXPECT_EQ(title, QString::fromLatin1(c.title));
        EXPECT_EQ(w.Steps(), steps);

        int startWidth = 0;
        // The width is read before anything changes it, so 3 can only be a value kept from an
        // earlier dialog.
        AnswerDialog<DialogExpand>(true, [&](DialogExpand& d) { startWidth = d.widthBox()->value(); });
        (w.window.get()->*c.slot)();
        EXPECT_EQ(startWidth, 3);
        EXPECT_EQ(w.Steps(), steps + 1);
        EXPECT_EQ(w.LastCaption(), c.caption);
    }
}

TEST(SelectCommands, SelectionsFromTheLayerAndTheForegroundColour)
{
    CommandWindow w;
    w.MakeCurrent(0);
    // Selecting by foreground colour needs pixels of that colour on the layer to produce any
    // content.
    CAppCore::Get()->GetPaintContext().SetForeColor(kSquareInk);
    const struct {
        Slot slot;
        const char* caption;
    } cases[] = {
        {&MainWindow::onSelectFromLayerOpacity, "Select Pixels"},
        {&MainWindow::onSelectFromLayerBrightness, "Select Pixels"},
        {&MainWindow::onSelectFore, "Select (ForeColor)"},
    };
    for (const auto& c : cases) {
        // Starting from an empty selection shows that the content comes from the command under
        // test. The deselect records a step of its own, so the count is read after it.
        w.window->onSelectDeselect();
        const int steps = w.Steps();
        (w.window.get()->*c.slot)();
        EXPECT_EQ(w.Steps(), steps + 1) << c.caption;
        EXPECT_EQ(w.LastCaption(), c.caption);
        EXPECT_TRUE(w.Doc()->HasSelectionContent()) << c.caption;
    }
    // The paint context is reached through CAppCore and outlives this window, so the ink colour
    // would otherwise carry over into later tests.
    CAppCore::Get()->GetPaintContext().SetForeColor(0xFF000000u);
}

TEST(SelectCommands, BorderRemembersOnlyAcceptedValues)
{
    CommandWindow w;
    w.MakeCurrent(0);
    const int steps = w.Steps();
    // Unlike the expand dialog, a cancelled border dialog must forget its input: the next one has
    // to open with 2, not 9.
    AnswerDialog<DialogBorder>(false, [](DialogBorder& d) { d.widthBox()->setValue(9); });
    w.window->onSelectBorder();
    EXPECT_EQ(w.Steps(), steps);

    int startWidth = 0;
    QString title;
    AnswerDialog<DialogBorder>(true, [&](DialogBorder& d) {
        startWidth = d.widthBox()->value();
        title = d.windowTitle();
        d.kindBox()->setCurrentIndex(0);
        d.widthBox()->setValue(4);
        d.roundBox()->setChecked(false);
    });
    w.window->onSelectBorder();
    EXPECT_EQ(startWidth, 2);
    EXPECT_EQ(title, QStringLiteral("Draw Selection Border"));
    EXPECT_EQ(w.Steps(), steps + 1);
    EXPECT_EQ(w.LastCaption(), "Fill (Border)");

    // Both start values differ from the expected 0 and false, so a handler that never ran would
    // fail the checks.
    int kind = -1;
    bool round = true;
    AnswerDialog<DialogBorder>(false, [&](DialogBorder& d) {
        kind = d.kindBox()->currentIndex();
        startWidth = d.widthBox()->value();
        round = d.roundBox()->isChecked();
    });
    w.window->onSelectBorder();
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(startWidth, 4);
    EXPECT_FALSE(round);
    // The accepted values outlive the dialog; this puts the width back to the 2 that the test
    // expects at its start.
    DialogBorder::rememberValues(2, 2, true);
}

TEST(SelectCommands, HighlightSwitchesTheDisplayModeWithOrWithoutACanvas)
{
    CommandWindow w(false);
    CViewOptions& view = CAppCore::Get()->GetViewOptions();
    QAction* action = w.window->form().action_SelectHighlight;
    // setChecked() does not emit triggered(), so the slot is called by hand; it takes the mode
    // from the action's checked state, 3 when on and 1 when off.
    action->setChecked(true);
    w.window->onSelectHighlight();
    EXPECT_EQ(view.selectionDisplayMode, 3);
    action->setChecked(false);
    w.window->onSelectHighlight();
    EXPECT_EQ(view.selectionDisplayMode, 1);
}

TEST(SelectCommands, ASecondTransformCommandAppliesTheActiveTransform)
{
    CommandWindow w;
    w.MakeCurrent(0);
    CTransformTool& tool = TransformTool(w.canvas);
    w.window->onSelectTransform();
    ASSERT_TRUE(tool.IsActive());
    EXPECT_TRUE(tool.IsFree());
    // The offset gives the transform a real change to apply, which is the one step counted below.
    tool.SetOffsetX(10.0);
    // The distorting kind does not replace the running transform: it is applied with its step.
    w.window->onSelectTransformFree();
    EXPECT_FALSE(tool.IsActive());
    EXPECT_EQ(w.Steps(), 1);

    // Refused while forbidden for the menu's own transform, not for the bar's.
    w.Tools()->SetEventLocked(true);
    w.window->onSelectTransform();
    EXPECT_FALSE(tool.IsActive());
    w.window->onSelectTransformMesh();
    EXPECT_TRUE(tool.IsActive());
    EXPECT_TRUE(tool.IsMesh());
    w.Tools()->SetEventLocked(false);
    // The mesh transform is still active here and is ended before the window is destroyed.
    endCanvasTransform();
}
