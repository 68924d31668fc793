/*
 * Drives four small canvas dialogs against a window that holds one 64 x 48 canvas with a white
 * background. The command tests queue an answer with Expect and then call the window's command,
 * which hands the open dialog to that answer. Afterwards the document, the undo steps and the
 * canvas record show what the command kept. The other tests build dialogs directly and compare one
 * instance with the next, so anything carried over must be stored outside the objects. Their order
 * matters, because each hidden dialog can change what a later one starts with.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

#include "ui/dialogs/canvas/dialog_bg_color.h"
#include "ui/dialogs/canvas/dialog_clip_select.h"
#include "ui/dialogs/canvas/dialog_selection.h"
#include "ui/panels/widget_color_bg.h"
#include "dialog_fixture.h"

namespace {

struct SmallDialogWindow : DialogTestWindow {
    SmallDialogWindow()
    {
        AddCanvas(DialogRampImage(64, 48));
        Doc()->SetCheckerBg(false);
        Doc()->SetBgColor(0xFFFFFFFFu);
        // Comes last, so that the two settings above cannot count as a change; the tests expect
        // IsModified to be false after Cancel.
        Doc()->ClearModified();
    }
};

// A release in the picker's square: the live preview's colour.
void SmallDialogPick(DialogBgColor& dialog, QPoint at)
{
    QTest::mouseClick(dialog.picker(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

// Cancel and an unchanged colour leave the document as it was; a new colour is one undoable step.
TEST(BackgroundColorDialog, CancelSameAndNewColour)
{
    const struct {
        const char* what;
        int result;
        bool pick;
        bool step;
    } cases[] = {
        {"cancel after a pick", QDialog::Rejected, true, false},
        {"same colour", QDialog::Accepted, false, false},
        {"new colour", QDialog::Accepted, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so the step count starts at 0 and the background at white.
        SmallDialogWindow w;
        uint32_t live = 0, picked = 0, shown = 0;
        w.Expect<DialogBgColor>(c.result, [&](DialogBgColor& d) {
            shown = d.color();
            if (c.pick)
                SmallDialogPick(d, QPoint(40, 70));
            // Read while the dialog is still open, before the command acts on the result; this is
            // what separates the live preview from the final colour.
            live = w.Doc()->GetBgColor();
            picked = d.color();
        });
        w.window->onViewBG();
        EXPECT_EQ(shown, 0xFFFFFFFFu);
        // Picking white by chance would let the later comparisons pass without proving anything,
        // hence the check that the picked colour differs.
        if (c.pick) {
            EXPECT_NE(picked, 0xFFFFFFFFu);
            EXPECT_EQ(live, picked);  // the canvas showed it at once
        }
        if (!c.step) {
            EXPECT_EQ(w.Doc()->GetBgColor(), 0xFFFFFFFFu);
            EXPECT_EQ(w.Steps(), 0);
            EXPECT_FALSE(w.Doc()->IsModified());
            EXPECT_FALSE(w.canvas->GetRecord().unsaved);
            continue;
        }
        EXPECT_EQ(w.Doc()->GetBgColor(), picked);
        ASSERT_EQ(w.Steps(), 1);
        EXPECT_EQ(w.LastCaption(), "Change Background Color");
        // The step must lead back to white, the colour before the dialog opened, and not to the
        // colour set by the preview.
        w.Tools()->Undo();
        EXPECT_EQ(w.Doc()->GetBgColor(), 0xFFFFFFFFu);
    }
}

// Without a canvas window the dialog only picks.
TEST(BackgroundColorDialog, WithoutCanvasOnlyPicks)
{
    SmallDialogWindow w;
    DialogBgColor dialog(nullptr);
    dialog.setColor(0xFF204080u);
    dialog.show();
    EXPECT_EQ(dialog.color(), 0xFF204080u);
    SmallDialogPick(dialog, QPoint(40, 70));
    EXPECT_NE(dialog.color(), 0xFF204080u);
    EXPECT_EQ(w.Doc()->GetBgColor(), 0xFFFFFFFFu);
    dialog.hide();
}

// Each dialog comes back where it was hidden; the values each remembers as its own rule says.
TEST(SmallCanvasDialogs, PlacesAndValuesAcrossOpenings)
{
    SmallDialogWindow w;
    const std::function<QDialog*()> makers[] = {
        [] { return new DialogBgColor(nullptr); },
        [] { return new DialogClipSelect; },
        [] { return new DialogExpand; },
        [] { return new DialogBorder; },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QDialog> first(make());
        first->show();
        // The offset makes the place differ from the default one, and the position is read back
        // afterwards because the window system may adjust a move.
        first->move(first->pos() + QPoint(23, 17));
        const QPoint at = first->pos();
        first->hide();
        std::unique_ptr<QDialog> second(make());
        second->show();
        EXPECT_EQ(second->pos(), at) << typeid(*second).name();
        second->hide();
    }

    // The clipboard choice and the expand values are kept when hidden, after Cancel too.
    {
        DialogClipSelect clip;
        clip.show();
        clip.systemButton()->setChecked(true);
        clip.reject();
    }
    EXPECT_TRUE(DialogClipSelect().systemButton()->isChecked());
    {
        DialogClipSelect clip;
        clip.show();
        clip.layersButton()->setChecked(true);
        clip.reject();
    }
    EXPECT_EQ(DialogClipSelect().choice(), 0);
    {
        DialogExpand expand;
        expand.show();
        EXPECT_EQ(expand.widthBox()->maximum(), 100);
        // QSpinBox limits 250 to the maximum of 100, and the next instance must show that 100.
        expand.widthBox()->setValue(250);
        expand.roundBox()->setChecked(true);
        expand.reject();
    }
    {
        DialogExpand expand;
        EXPECT_EQ(expand.width(), 100);
        EXPECT_TRUE(expand.round());
        expand.widthBox()->setValue(1);
        expand.roundBox()->setChecked(false);
        // Shown before reject, since a dialog that was never visible has nothing to hide; this
        // leaves 1 and unchecked for later openings.
        expand.show();
        expand.reject();
    }
    // The border keeps only what remember stores.
    {
        DialogBorder border;
        EXPECT_EQ(border.kind(), 2);
        EXPECT_EQ(border.width(), 2);
        EXPECT_TRUE(border.round());
        EXPECT_EQ(border.widthBox()->maximum(), 128);
        border.show();
        // 50 is within the limit of 128, so the 2 found afterwards cannot come from clamping.
        border.widthBox()->setValue(50);
        border.reject();
    }
    EXPECT_EQ(DialogBorder().width(), 2);
}
