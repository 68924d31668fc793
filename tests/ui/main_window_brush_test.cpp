/*
 * Drives two brush commands straight through the main window's slots, on a window built without a
 * canvas. The script editor command is called repeatedly to follow one dialog through creation,
 * hiding and reshowing, and the base-point command is checked on the current brush. Both tests
 * reach the brush through the paint context of the application core, which is shared state outside
 * the window.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/editor/code_editor.h"
#include "brush/editor/current_brush_hook.h"
#include "brush/editor/dialog_bs.h"
#include "canvas/app_core.h"
#include "ui/main_window.h"
#include "command_window.h"
#include "ui_application.h"

namespace {


}  // namespace

TEST(BrushCommands, ScriptEditorTogglesOneWindowKeepingItsText)
{
    CommandWindow w(false);
    ASSERT_EQ(w.window->scriptEditor(), nullptr);
    w.window->onBrushBS();
    DialogBS* editor = w.window->scriptEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    editor->Editor()->setPlainText(QStringLiteral("-- kept"));
    // The second call hides the dialog instead of destroying it, so the pointer stays the same and
    // the text survives to the third call.
    w.window->onBrushBS();
    EXPECT_EQ(w.window->scriptEditor(), editor);
    EXPECT_FALSE(editor->isVisible());
    w.window->onBrushBS();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Editor()->toPlainText(), QStringLiteral("-- kept"));

    // The editor's current brush is the tool's brush record.
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // The shared context is about to point at a local brush, so the former pointer is put back
    // before that brush goes out of scope.
    CBrushInfo* const before = paint.strokeList.brush;
    CBrushInfo brush;
    paint.SetCurrentBrush(&brush);
    EXPECT_EQ(currentBrush(), &brush);
    paint.SetCurrentBrush(before);
}

TEST(BrushCommands, InitBaseResetsTheBasePointWithoutACanvas)
{
    CommandWindow w(false);
    CBrushInfo& brush = CAppCore::Get()->GetPaintContext().CurrentBrush();
    // Both coordinates start away from -1, so the expected values can come only from the command.
    brush.options.basePoint[0] = 12.5;
    brush.options.basePoint[1] = 3.0;
    w.window->onBrushInitBase();
    EXPECT_EQ(brush.options.basePoint[0], -1.0);
    EXPECT_EQ(brush.options.basePoint[1], -1.0);
}
