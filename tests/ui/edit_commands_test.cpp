/*
 * Runs the Edit menu's commands on a real main window with a small test document and compares the
 * document before, after, undone and redone. Trigger goes through the menu action as a user would,
 * while some tests call the window's handlers directly to get past a disabled action. State
 * condenses the document into a tuple that can be compared. Questions and dialogs are answered by
 * handlers queued before the command runs.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <tuple>

#include "app/qt_clipboard.h"
#include "canvas/base/app_context.h"
#include "canvas/screen_view.h"
#include "tools/transform_tool.h"
#include "ui/dialogs/canvas/dialog_clip_select.h"
#include "ui/ui_main_window.h"
#include "command_window.h"

namespace {

// What the edit commands change: the canvas size, the layer count and one pixel of the bottom layer.
using TState = std::tuple<int, int, int, uint32_t>;

// Reads canvas point (10, 10). Tile coordinates are relative to the layer, so the layer's offset
// is subtracted; with an offset of 4 the point is read at 6.
TState State(const CommandWindow& w)
{
    const CLayer* layer = w.Doc()->GetLayer(0);
    uint32_t v = 0;
    layer->GetTiles32().GetPixel(&v, 10 - layer->GetOffsetX(), 10 - layer->GetOffsetY());
    return {w.Doc()->GetWidth(), w.Doc()->GetHeight(), w.Doc()->GetLayerCount(), v};
}

void Trigger(MainWindow& window, QAction* action)
{
    // Refreshes the enabled states from the current document first; the check and the trigger
    // would otherwise work on old states. The assertion returns from this helper alone, and the
    // calling test goes on.
    window.updateMenuStates();
    ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    action->trigger();
}

}  // namespace

TEST(EditCommands, MenuCommandsAreUndoneAndRedone)
{
    struct Case {
        // A pointer to member, because each case builds its own window and the action can only be
        // looked up there.
        QAction* Ui_MainWindow::*action;
        const char* name;
        TState expected;
    } cases[] = {
        {&Ui_MainWindow::action_EditCut, "cut", {64, 48, 3, 0u}},
        {&Ui_MainWindow::action_EditRotateRight, "rotate right", {48, 64, 3, 0xFFFFFFFFu}},
        {&Ui_MainWindow::action_EditRotateLeft, "rotate left", {48, 64, 3, 0xFFFFFFFFu}},
        {&Ui_MainWindow::action_EditMirror, "mirror", {64, 48, 3, 0xFFFFFFFFu}},
        {&Ui_MainWindow::action_EditTrimming, "crop", {20, 20, 3, 0xFFFF0000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandWindow w;
        w.MakeCurrent(0);
        const TState before = State(w);
        ASSERT_EQ(before, TState(64, 48, 3, kSquareInk));
        if (c.action == &Ui_MainWindow::action_EditTrimming)  // "Delete Cropped Area?": Yes
            WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        Trigger(*w.window, w.window->form().*c.action);
        const TState after = State(w);
        EXPECT_EQ(after, c.expected);
        // One command has to be one undo step, or the single Undo below would not bring back the
        // whole earlier state.
        EXPECT_EQ(w.Steps(), 1);
        Trigger(*w.window, w.window->form().action_EditUndo);
        EXPECT_EQ(State(w), before);
        Trigger(*w.window, w.window->form().action_EditRedo);
        EXPECT_EQ(State(w), after);
    }
}

TEST(EditCommands, CopyThenPasteAddsTheCopiedLayer)
{
    CommandWindow w;
    w.MakeCurrent(0);
    Trigger(*w.window, w.window->form().action_EditCopy);
    // Copying changes no document, so it must not leave an undo step.
    EXPECT_EQ(w.Steps(), 0);
    ASSERT_TRUE(CAppCore::Get()->HasOwnClipboard());
    Trigger(*w.window, w.window->form().action_EditPaste);
    EXPECT_EQ(w.Doc()->GetLayerCount(), 4);
    EXPECT_EQ(w.Steps(), 1);
    Trigger(*w.window, w.window->form().action_EditUndo);
    EXPECT_EQ(w.Doc()->GetLayerCount(), 3);
}

// Both clipboards full and the own one more than a plain layer: the choice dialog decides, Cancel pastes nothing.
TEST(EditCommands, PasteAsksWhichClipboardWhenBothHoldContent)
{
    struct QtClipboardInstalled {
        CQtClipboard clipboard;
        QtClipboardInstalled() { SetSystemClipboard(&clipboard); }
        // Uninstalls the clipboard before the member itself is destroyed. Being declared ahead of
        // the window, this object also outlives it.
        ~QtClipboardInstalled() { SetSystemClipboard(nullptr); }
    } installed;
    CommandWindow w;
    w.MakeCurrent(0);
    // The mask makes the copied content more than a plain layer; without it the choice dialog
    // would not be needed.
    w.Tools()->AddLayerMask();
    Trigger(*w.window, w.window->form().action_EditCopy);
    ASSERT_FALSE(CAppCore::Get()->IsOwnClipboardSingleLayer());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xff00ff00u);
    QApplication::clipboard()->setImage(image);
    ASSERT_TRUE(CAppCore::Get()->HasSystemClipboardImage());
    // Counted after the mask was added, so later differences belong to the paste alone.
    const int layers = w.Doc()->GetLayerCount();
    const int steps = w.Steps();

    bool seen = false;
    AnswerDialog<DialogClipSelect>(false, nullptr, &seen);
    Trigger(*w.window, w.window->form().action_EditPaste);
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.Doc()->GetLayerCount(), layers);
    EXPECT_EQ(w.Steps(), steps);

    seen = false;
    AnswerDialog<DialogClipSelect>(true, [](DialogClipSelect& d) { d.layersButton()->setChecked(true); }, &seen);
    Trigger(*w.window, w.window->form().action_EditPaste);
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.Doc()->GetLayerCount(), layers + 1);
    // The mask shows that the program's own layers were pasted and not the plain green image.
    EXPECT_TRUE(w.Doc()->GetCurrentLayer()->HasMask());
}

TEST(EditCommands, RefusedWhileForbiddenAndImageSizesChangeNothing)
{
    CommandWindow w;
    w.MakeCurrent(0);
    const TState before = State(w);
    w.Tools()->SetEventLocked(true);
    // The handlers are called directly because Trigger insists on an enabled action; the handlers
    // themselves have to refuse while events are locked.
    w.window->onEditRotateRight();
    w.window->onEditCut();
    w.window->onEditTrimming();
    w.Tools()->SetEventLocked(false);
    AnswerDialog<QDialog>(false, nullptr, nullptr, TModalNeed::kRequired);
    w.window->onEditResolution();
    AnswerDialog<QDialog>(false, nullptr, nullptr, TModalNeed::kRequired);
    w.window->onEditResize();
    EXPECT_EQ(State(w), before);
    EXPECT_EQ(w.Steps(), 0);
}

TEST(EditCommands, UndoAppliesARunningTransformFirst)
{
    CommandWindow w;
    w.MakeCurrent(0);
    CTransformTool& tool = dynamic_cast<CScreenView*>(w.canvas->GetController()->GetView())->GetTransformTool();
    ASSERT_TRUE(AppContext().transformSelection(0));
    // An offset of 6 gives the transform something to apply.
    tool.SetOffsetX(6.0);
    w.window->onEditUndo();
    // The transform became a step, and that step was undone.
    EXPECT_FALSE(tool.IsActive());
    // A redo being available shows that the transform was recorded before it was undone; merely
    // dropping it would leave the same pixels but nothing to redo.
    EXPECT_TRUE(w.Undo().CanRedo());
    EXPECT_EQ(State(w), TState(64, 48, 3, kSquareInk));
}
