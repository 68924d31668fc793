// The brush list's small dialogs: the group name's selection and remembered place, the preset pickers'
// brushes, and the add-preset commands of the list through them.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "tests/ui/command_window.h"
#include "ui/brush/brush_list_commands.h"
#include "ui/brush/dialog_brush_presets.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/panel_manager.h"

namespace {

// Compares a handful of identifying fields, not the whole record, so a difference in other
// settings would go unnoticed here.
void ExpectSamePreset(const CBrushInfo& a, const CBrushInfo& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.R, b.R);
    EXPECT_EQ(a.minR, b.minR);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.blend, b.blend);
}

// Picks the entry as the user does: the combo shows it and reports the activation.
template <class TDialog>
void PickPreset(TDialog& dialog, int index)
{
    // Setting the index from code does not make a combo box emit its activated signal, so the
    // handler is called by hand afterwards.
    dialog.combo()->setCurrentIndex(index);
    dialog.onComboSelect(index);
}

}  // namespace

TEST(BrushPresetDialogs, PresetPickerGivesTheShownEntry)
{
    CommandWindow w;
    DialogBrushPreset dialog;
    ASSERT_EQ(dialog.combo()->count(), WidgetBrushList::kBuiltinPresetCount);
    EXPECT_EQ(dialog.combo()->itemText(0), WidgetBrushList::presetBrushName(0));
    // Untouched, OK gives what the combo shows: preset 0.
    CBrushInfo pen;
    // The expected brush is built straight from the preset function, so the dialog is checked
    // against the same source the list uses.
    WidgetBrushList::applyBuiltinPreset(pen, 0);
    ExpectSamePreset(dialog.brush(), pen);
    // The same entry twice gives the same brush (the record is reset before each preset).
    PickPreset(dialog, 5);
    // A copy, so the second pick can't change the value it is compared with.
    const CBrushInfo first = dialog.brush();
    PickPreset(dialog, 5);
    ExpectSamePreset(dialog.brush(), first);
    EXPECT_EQ(dialog.brush().name, WidgetBrushList::presetBrushName(5));
}

TEST(BrushPresetDialogs, UnifiedPickerStartsAsTheDefaultPen)
{
    CommandWindow w;
    DialogBrushPreset2 dialog;
    // The extra entry is the "---" line at index 0. It shifts the presets to start at 1, so combo
    // index 2 matches unified preset name 2 without any offset.
    ASSERT_EQ(dialog.combo()->count(), 1 + kUnifiedPresetCount);
    EXPECT_EQ(dialog.combo()->itemText(0), QStringLiteral("---"));
    EXPECT_EQ(dialog.brush().kind, 19);
    EXPECT_EQ(dialog.brush().name, QStringLiteral("Default Pen"));
    PickPreset(dialog, 2);
    EXPECT_TRUE(dialog.brush().IsUnified());
    EXPECT_EQ(dialog.brush().name, WidgetBrushList::unifiedPresetName(2));
    // "---" leaves the default settings with an empty name.
    PickPreset(dialog, 0);
    // Choosing "---" has to undo the unified pick made just before, so the result is compared with
    // a freshly reset brush.
    CBrushInfo defaults;
    defaults.SetDefaults();
    EXPECT_EQ(dialog.brush().kind, defaults.kind);
    EXPECT_TRUE(dialog.brush().name.isEmpty());
}

TEST(BrushPresetDialogs, GroupNameIsSelectedAndTheDialogReopensWhereItClosed)
{
    CommandWindow w;
    {
        DialogBrushFolder dialog;
        dialog.setName(QStringLiteral("Inks"));
        dialog.show();
        // The selection and the final position are settled while the show events are handled, so
        // they are read only after that.
        QApplication::processEvents();
        EXPECT_EQ(dialog.nameEdit()->selectedText(), QStringLiteral("Inks"));
        dialog.move(dialog.pos() + QPoint(37, 21));
        dialog.hide();
    }
    QPoint closedAt;
    {
        DialogBrushFolder dialog;
        dialog.show();
        QApplication::processEvents();
        // Read from the shown dialog, not worked out from the first block's move, so the final
        // check depends only on where this second dialog was closed.
        closedAt = dialog.pos();
        dialog.move(closedAt + QPoint(5, 5));
        dialog.hide();
    }
    DialogBrushFolder dialog;
    dialog.show();
    QApplication::processEvents();
    // A new dialog object has to open at the place of the previous one, so the place must outlive
    // the dialogs themselves.
    EXPECT_EQ(dialog.pos(), closedAt + QPoint(5, 5));
    dialog.hide();
}

TEST(BrushPresetDialogs, AddPresetInsertsThePickAndRefusesUnifiedBrushes)
{
    CommandWindow w;
    WidgetBrushList* list = PanelManager::instance().brushList();
    ASSERT_NE(list, nullptr);
    // The prompts are global and shared with other tests; both sets are copied here and put back
    // at the end.
    const TBrushListPrompts savedPrompts = BrushListPrompts();
    const TCanvasPrompts savedCanvas = CanvasPrompts();
    BrushListPrompts() = DefaultBrushListPrompts();
    int chosen = 3;
    // Replaces the modal run of a dialog: it makes the pick and reports OK at once, so nothing
    // waits for a user. A dialog of another type is accepted without a pick.
    CanvasPrompts().exec = [&chosen](QDialog* dialog) {
        if (auto* preset = dynamic_cast<DialogBrushPreset2*>(dialog))
            PickPreset(*preset, 1);
        else if (auto* plain = dynamic_cast<DialogBrushPreset*>(dialog))
            PickPreset(*plain, chosen);
        return int(QDialog::Accepted);
    };
    const int before = list->shownList().count();
    list->addPresetBrush();
    ASSERT_EQ(list->shownList().count(), before + 1);
    bool found = false;
    // Searched by name through the whole list, because the place of the new brush depends on which
    // entry was active.
    for (const auto& b : list->shownList().brushes)
        found |= b->name == WidgetBrushList::presetBrushName(3);
    EXPECT_TRUE(found);
    list->addUnifiedPresetBrush();
    // The picker returns a unified brush, which the list refuses, so the count still shows only
    // the first addition.
    EXPECT_EQ(list->shownList().count(), before + 1);
    BrushListPrompts() = savedPrompts;
    CanvasPrompts() = savedCanvas;
}
