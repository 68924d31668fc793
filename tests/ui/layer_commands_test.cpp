/*
 * Runs the layer slots of a MainWindow against a small document and checks what they leave behind:
 * the layer count, flags and pixels, and the number and captions of the recorded undo steps. A
 * test builds a CommandWindow, picks the current layer with MakeCurrent, calls a slot, often
 * through a Slot pointer taken from a table, and then reads the document and the history. Slots
 * that open a dialog need their answer prepared with AnswerDialog before the call. Some settings
 * belong to the process and not to the window, so tests that change them put them back at their
 * end.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>

#include <functional>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/base/view_options.h"
#include "ui/dialogs/settings/dialog_env.h"
#include "ui/dialogs/layer/dialog_layer.h"
#include "command_window.h"

namespace {

using Slot = void (MainWindow::*)();

// The layer's pixels over the canvas, with its offset.
std::vector<uint32_t> Pixels32(const CLayer& layer)
{
    // Reads 64 x 48 pixels row by row, 3072 values in a fixed order, so that two results can be
    // compared with ==. Subtracting the offset turns a canvas position into one within the layer's
    // tiles: with an offset of 5, canvas x 8 reads tile x 3. A layer that a command has shifted is
    // thus compared by what it shows on the canvas.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Reset for each pixel, so that a position GetPixel leaves unwritten could not repeat
            // the value before it.
            uint32_t v = 0;
            layer.GetTiles32().GetPixel(&v, x - layer.GetOffsetX(), y - layer.GetOffsetY());
            pixels.push_back(v);
        }
    return pixels;
}

}  // namespace

// The table drives one loop on one document that keeps growing, so count and steps are read again
// in each pass instead of being compared with fixed numbers.
TEST(LayerCommands, AddSlotsCreateTheLayerOfTheirCodeAsOneStep)
{
    CommandWindow w;
    CViewOptions& view = CAppCore::Get()->GetViewOptions();
    struct Case {
        Slot slot;
        // Written into the view options before the slot runs. The two folder rows differ in this
        // value and expect the blend modes 0 and 1 from the same slot.
        int folderType;
        int kind;
        // Null leaves the caption unchecked; the step itself is still counted.
        const char* caption;
        int blend;       // -1: not checked
        int maskingType; // -1: not masking
    } cases[] = {
        {&MainWindow::onLayerAdd1, 0, kLayer1bpp, "Layer Add (1bpp)", -1, -1},
        {&MainWindow::onLayerAdd8, 0, kLayer8bpp, "Layer Add (8bpp)", -1, -1},
        {&MainWindow::onLayerAdd32, 0, kLayer32bpp, "Layer Add (32bpp)", -1, -1},
        {&MainWindow::onLayerAdd64, 0, kLayer64bpp, "Layer Add (64bpp)", -1, -1},
        {&MainWindow::onLayerAddARGB, 0, kLayer32bpp, nullptr, -1, -1},
        {&MainWindow::onLayerAddDensity, 0, kLayer8bpp, nullptr, -1, -1},
        {&MainWindow::onLayerAddPen, 0, kLayerPen, "Layer Add (Pen)", -1, -1},
        {&MainWindow::onLayerAddAdjust, 0, kLayerAdjust, "Layer Add (Adjust)", -1, -1},
        {&MainWindow::onLayerAddMask, 0, kLayer8bpp, "Layer Add (Mask)", -1, 0},
        {&MainWindow::onLayerAddStencil, 0, kLayer8bpp, "Layer Add (Stencil)", -1, 1},
        {&MainWindow::onLayerAdd3D, 0, kLayerVector, "Layer Add (3D)", -1, -1},
        {&MainWindow::onLayerAddFolder, 0, kLayerFolder, "Layer Add (Folder)", 0, -1},
        {&MainWindow::onLayerAddFolder, 1, kLayerFolder, nullptr, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "no caption of its own");
        view.layerFolderType = c.folderType;
        // The slot before has made its new layer current. Going back to layer 0 gives the cases
        // the same starting point.
        w.MakeCurrent(0);
        const int count = w.Doc()->GetLayerCount();
        const int steps = w.Steps();
        (w.window.get()->*c.slot)();
        // A hard stop: without a new layer the current one would be an old layer, and the checks
        // below would describe the wrong object.
        ASSERT_EQ(w.Doc()->GetLayerCount(), count + 1);
        EXPECT_EQ(w.Steps(), steps + 1);
        const CLayer* layer = w.Doc()->GetCurrentLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetKind(), c.kind);
        if (c.caption) {
            EXPECT_EQ(w.LastCaption(), c.caption);
        }
        if (c.blend >= 0) {
            EXPECT_EQ(layer->GetBlendMode(), c.blend);
        }
        // Compared in both directions, so a plain add that wrongly sets the masking flag fails
        // too.
        EXPECT_EQ(layer->IsMasking(), c.maskingType >= 0);
        if (c.maskingType >= 0) {
            EXPECT_EQ(layer->GetMaskingType(), c.maskingType);
        }
        if (c.slot == &MainWindow::onLayerAdd3D) {
            EXPECT_EQ(layer->GetNameRef(), QStringLiteral("3D Perspective"));
        }
    }
    // The options come from CAppCore::Get() and not from the window, so the value 1 left by the
    // last case would reach tests that run later in this process.
    view.layerFolderType = 0;
}

// Works in two phases. A mask is first added to layer 0 while there is room, then the list is
// filled and sixteen commands run on layer 1. Both the layer count and the step count must stay as
// they were.
TEST(LayerCommands, AddAndLayerMaskCommandsAreRefusedAtTheLayerLimit)
{
    CommandWindow w;
    // Below the limit the layer mask is added.
    w.MakeCurrent(0);
    w.window->onLayerAddLM();
    ASSERT_TRUE(w.Doc()->GetLayer(0)->HasMask());
    // Drops the step of the mask just added, so that the later check can expect exactly 0 steps.
    w.Undo().Clear();

    w.FillLayerList();
    const int count = w.Doc()->GetLayerCount();
    w.MakeCurrent(1);
    const Slot commands[] = {
        &MainWindow::onLayerAdd1,      &MainWindow::onLayerAdd8,       &MainWindow::onLayerAdd32,
        &MainWindow::onLayerAdd64,     &MainWindow::onLayerAddARGB,    &MainWindow::onLayerAddDensity,
        &MainWindow::onLayerAddPen,    &MainWindow::onLayerAddAdjust,  &MainWindow::onLayerAddFolder,
        &MainWindow::onLayerAddMask,   &MainWindow::onLayerAddStencil, &MainWindow::onLayerAdd3D,
        &MainWindow::onLayerAddLM,     &MainWindow::onLayerRemoveLM,   &MainWindow::onLayerApplyLM,
        &MainWindow::onLayerEnableLM,
    };
    for (Slot slot : commands)
        (w.window.get()->*slot)();
    // Layer 1 has no mask, so a removal that does nothing there proves little. Layer 0 does have
    // one, and it must still have it afterwards, which shows that the limit is what stops the
    // command.
    w.MakeCurrent(0);
    w.window->onLayerRemoveLM();
    EXPECT_EQ(w.Doc()->GetLayerCount(), count);
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_TRUE(w.Doc()->GetLayer(0)->HasMask());
    EXPECT_FALSE(w.Doc()->GetLayer(1)->HasMask());
}

// The six rows form one chain on the same layer, so each expects the state the row before it left.
// The type outlives the flag: switching a mask off leaves type 0, and switching a stencil off
// leaves type 1.
TEST(LayerCommands, MaskAndStencilConversionsToggleAnEightBitLayer)
{
    CommandWindow w;
    w.MakeCurrent(1);
    const CLayer* layer = w.Doc()->GetLayer(1);
    ASSERT_TRUE(layer->IsLayer8Bit());
    struct Step {
        Slot slot;
        bool masking;
        int type;
    } steps[] = {
        {&MainWindow::onLayerConvertMask, true, 0},     // plain to mask
        {&MainWindow::onLayerConvertMask, false, 0},    // mask to plain
        {&MainWindow::onLayerConvertStencil, true, 1},  // plain to stencil
        {&MainWindow::onLayerConvertMask, true, 0},     // stencil to mask
        {&MainWindow::onLayerConvertStencil, true, 1},  // mask to stencil
        {&MainWindow::onLayerConvertStencil, false, 1}, // stencil to plain
    };
    int count = 0;
    for (const Step& s : steps) {
        (w.window.get()->*s.slot)();
        EXPECT_EQ(layer->IsMasking(), s.masking) << count;
        EXPECT_EQ(layer->GetMaskingType(), s.type) << count;
        // Counts up inside the check, which evaluates its arguments once: the steps must read 1, 2
        // and so on to 6. The messages above still print the row's index from 0.
        EXPECT_EQ(w.Steps(), ++count);
    }
    // Undo gives back the properties before the last toggle.
    w.window->onEditUndo();
    // The sixth toggle switched the stencil off. Undoing it brings back the state after the fifth,
    // masking with type 1.
    EXPECT_TRUE(layer->IsMasking());
    EXPECT_EQ(layer->GetMaskingType(), 1);

    // A 32-bit layer is not converted and records nothing.
    w.MakeCurrent(0);
    const int before = w.Steps();
    w.window->onLayerConvertStencil();
    w.window->onLayerConvertMask();
    EXPECT_FALSE(w.Doc()->GetLayer(0)->IsMasking());
    EXPECT_EQ(w.Steps(), before);
}

// Proves the sign by comparison: the dialog is answered with 30, its result is kept, and the same
// rotation is then run directly with +30 and with -30 to see which one matches.
TEST(LayerCommands, RotationByTheDialogTurnsTheNegatedAngle)
{
    CommandWindow w;
    w.Tools()->SelectClear();
    // Whatever the line above records is dropped, so that the step counts below start at 0.
    w.Undo().Clear();
    w.MakeCurrent(0);
    const CLayer* layer = w.Doc()->GetLayer(0);
    const std::vector<uint32_t> original = Pixels32(*layer);

    // Zero and Cancel change nothing.
    AnswerDialog<DialogLayerRotate>(true);
    w.window->onLayerRotateDegree();
    AnswerDialog<DialogLayerRotate>(false, [](DialogLayerRotate& d) {
        // QLineEdit::setText emits neither textEdited nor editingFinished, so the handler is
        // called by hand to take the typed value over.
        d.angleEdit()->setText(QStringLiteral("30"));
        d.onRotate();
    });
    w.window->onLayerRotateDegree();
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(Pixels32(*layer), original);

    // Set when the prepared answer is used. Without it a slot that opened no dialog could only be
    // noticed through its missing step.
    bool seen = false;
    AnswerDialog<DialogLayerRotate>(
        true,
        [](DialogLayerRotate& d) {
            d.angleEdit()->setText(QStringLiteral("30"));
            d.onRotate();
        },
        &seen);
    w.window->onLayerRotateDegree();
    EXPECT_TRUE(seen);
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Rotate Layer");
    const std::vector<uint32_t> rotated = Pixels32(*layer);
    EXPECT_NE(rotated, original);

    // The same as the operation with -30, not with +30.
    for (double degrees : {30.0, -30.0}) {
        // Takes back the dialog's rotation in the first pass and the direct +30 in the second, so
        // both directions start from the original pixels. The check that follows confirms it.
        w.Tools()->Undo();
        ASSERT_EQ(Pixels32(*layer), original);
        ASSERT_NE(w.Tools()->RotateLayer(degrees, true, nullptr), 0);
        // One comparison covers both passes: +30 must differ from the dialog's result and -30 must
        // equal it.
        EXPECT_EQ(Pixels32(*layer) == rotated, degrees < 0) << degrees;
    }
}

TEST(LayerCommands, RotateDialogTakesOnlyFiniteNumbers)
{
    CommandWindow w;
    DialogLayerRotate dialog;
    ASSERT_NE(dialog.angleEdit(), nullptr);
    const struct {
        const char* text;
        double angle;
    } cases[] = {{"12.5", 12.5}, {"abc", 12.5}, {"inf", 12.5}, {"nan", 12.5}, {"-90", -90.0}, {"", -90.0}};
    for (const auto& c : cases) {
        dialog.angleEdit()->setText(QString::fromLatin1(c.text));
        dialog.onRotate();
        EXPECT_DOUBLE_EQ(dialog.angle(), c.angle) << c.text;
    }
}

// The accessors return null here, so callers have to test them. The closing onRotate call checks
// that the handler copes without an edit field.
TEST(LayerCommands, RotateDialogWithoutACanvasHoldsNoControls)
{
    CommandWindow w(false);
    DialogLayerRotate dialog;
    EXPECT_EQ(dialog.angleEdit(), nullptr);
    EXPECT_EQ(dialog.dial(), nullptr);
    EXPECT_EQ(dialog.angle(), 0.0);
    dialog.onRotate();
}

namespace {

uint32_t RotatePixel(const koru::CImage32& image, int x, int y)
{
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

}  // namespace

// The picture per layer kind: the 32-bit thumbnail fitted into 260 x 260, an 8-bit layer black by coverage
// on white, nothing for a folder (a 20 x 20 checkerboard), no dial for a text layer.
TEST(LayerCommands, RotateDialogPicturesByLayerKind)
{
    // The expected size comes from fitting 64 x 48 into 260 x 260: the width gives the factor 260
    // / 64 = 4.0625, and 48 x 4.0625 = 195. The dial adds 10 pixels on each side, hence a size
    // hint of 280 x 215, or 20 x 20 without a picture.
    CommandWindow w;
    // Full coverage, so that the centre of this layer's picture is expected to be pure black.
    w.Doc()->GetLayer(1)->GetTiles8().FillUniform(255);
    w.Doc()->GetLayer(1)->RefreshAll();
    const struct {
        int layer;
        int w, h;
    } cases[] = {{0, 260, 195}, {1, 260, 195}, {2, 0, 0}};
    for (const auto& c : cases) {
        w.MakeCurrent(c.layer);
        DialogLayerRotate dialog;
        const WidgetLayerRotate* dial = dialog.dial();
        EXPECT_EQ(dial->hasPicture(), c.w > 0) << c.layer;
        if (c.w > 0) {
            EXPECT_EQ(dial->picture().Width(), c.w) << c.layer;
            EXPECT_EQ(dial->picture().Height(), c.h) << c.layer;
        }
        EXPECT_EQ(dial->sizeHint(), QSize(c.w + 20, c.h + 20)) << c.layer;
        EXPECT_FALSE(dial->isHidden());
        if (c.layer == 0) {
            // The red square of the 32-bit picture at its place; the dial shows it 10 pixels in.
            EXPECT_EQ(RotatePixel(dial->picture(), 16 * 260 / 64 + 4, 16 * 195 / 48), kSquareInk);
            EXPECT_EQ(RotatePixel(dial->display(), 16 * 260 / 64 + 14, 16 * 195 / 48 + 10), kSquareInk);
        } else if (c.layer == 1) {
            EXPECT_EQ(RotatePixel(dial->picture(), 130, 97), 0xFF000000u);
        } else {
            // Two samples 8 pixels apart must have different greys, which tells the checkerboard
            // from a plain fill.
            EXPECT_EQ(RotatePixel(dial->display(), 0, 0), 0xFFF0F0F0u);
            EXPECT_EQ(RotatePixel(dial->display(), 8, 0), 0xFFE0E0E0u);
        }
    }
    int index = -1;
    // The index is passed by reference and holds the new layer's place after the call, which
    // MakeCurrent needs.
    ASSERT_NE(w.Doc()->AddTextLayer(index, false), nullptr);
    w.MakeCurrent(index);
    DialogLayerRotate text;
    // The dial exists here and is merely hidden, unlike in a window without a canvas, where the
    // pointer is null.
    EXPECT_TRUE(text.dial()->isHidden());
}

// The dial adds up differences between successive pointer angles instead of taking the last angle.
// The first drag gives 90 - 90 + 180 + 90 = 270. The second adds five quarter turns, 450, and
// reaches 720.
TEST(LayerCommands, RotateDialTurnsThroughTheAxesAndRoundsHalfAwayFromZero)
{
    CommandWindow w;
    w.MakeCurrent(2);  // a folder: the 20 x 20 dial, centre (10, 10)
    DialogLayerRotate dialog;
    WidgetLayerRotate* dial = dialog.dial();
    // sendEvent delivers the event before it returns, so the angle and the text can be read
    // straight after a call.
    const auto send = [dial](QEvent::Type type, QPoint point) {
        QMouseEvent event(type, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dial, &event);
    };
    // Right, down (x = 0: +90), the centre (the origin: back to 0), left (+180), up (-270 wraps to +90),
    // then once more round: 720 in all, not 0.
    send(QEvent::MouseButtonPress, QPoint(18, 10));
    for (QPoint point : {QPoint(10, 18), QPoint(10, 10), QPoint(2, 10), QPoint(10, 2)})
        send(QEvent::MouseMove, point);
    send(QEvent::MouseButtonRelease, QPoint(10, 2));
    EXPECT_DOUBLE_EQ(dial->angle(), 270.0);
    EXPECT_EQ(dialog.angleEdit()->text(), QStringLiteral("270"));
    // A press sets a new reference angle and turns nothing, so the total of 270 carries over into
    // this drag.
    send(QEvent::MouseButtonPress, QPoint(10, 2));
    for (QPoint point : {QPoint(18, 10), QPoint(10, 18), QPoint(2, 10), QPoint(10, 2), QPoint(18, 10)})
        send(QEvent::MouseMove, point);
    send(QEvent::MouseButtonRelease, QPoint(18, 10));
    EXPECT_DOUBLE_EQ(dial->angle(), 720.0);
    EXPECT_EQ(dialog.angleEdit()->text(), QStringLiteral("720"));

    // The release writes the rounded angle; the dial keeps the unrounded one.
    const struct {
        // Halves go away from zero on both sides, and -0.49 must read "0" without a minus sign.
        double degrees;
        const char* text;
    } cases[] = {{2.5, "3"}, {-2.5, "-3"}, {0.49, "0"}, {-0.5, "-1"}, {-0.49, "0"}, {29.6, "30"}};
    for (const auto& c : cases) {
        dial->setAngle(c.degrees);
        // Press and release at the same point turn nothing; the pair is here just to make the
        // release write its text.
        send(QEvent::MouseButtonPress, QPoint(18, 10));
        send(QEvent::MouseButtonRelease, QPoint(18, 10));
        EXPECT_EQ(dialog.angleEdit()->text(), QString::fromLatin1(c.text)) << c.degrees;
        EXPECT_DOUBLE_EQ(dialog.angle(), c.degrees);
    }
}

// Typing turns the preview at once, clockwise on the screen: the red square's pixel at (-61, -32) from the
// picture's centre lands at (32, -61) from the dial's centre after a quarter turn.
TEST(LayerCommands, RotateDialPreviewTurnsClockwise)
{
    // With y pointing down, a clockwise quarter turn maps (x, y) to (-y, x), so (-61, -32) becomes
    // (32, -61). The dial is 280 x 215 with its centre at (140, 107), which puts the pixel at
    // (172, 46).
    CommandWindow w;
    w.MakeCurrent(0);
    DialogLayerRotate dialog;
    WidgetLayerRotate* dial = dialog.dial();
    ASSERT_EQ(dial->display().Width(), 280);
    ASSERT_EQ(dial->display().Height(), 215);
    // The target must be white before the turn, or finding ink there afterwards would prove
    // nothing.
    EXPECT_EQ(RotatePixel(dial->display(), 140 + 32, 107 - 61), 0xFFFFFFFFu);
    dialog.angleEdit()->setText(QStringLiteral("90"));
    dialog.onRotate();
    EXPECT_EQ(RotatePixel(dial->display(), 140 + 32, 107 - 61), kSquareInk);
    // The old place, (79, 75) on the dial, must be empty again: the picture has turned and was not
    // drawn a second time.
    EXPECT_EQ(RotatePixel(dial->display(), 130 - 61 + 10, 97 - 32 + 10), 0xFFFFFFFFu);
}

// Opens the dialog four times. What the box shows at the start of one run tells what the run
// before it stored, which is how a cancelled choice is told from an accepted one.
TEST(LayerCommands, MergeAllRemembersTheAcceptedChoices)
{
    CommandWindow w;
    w.Doc()->GetLayer(1)->SetVisible(false);
    // Cancel: nothing merged, nothing remembered.
    bool startInvisible = true;
    AnswerDialog<DialogLayerMerge>(false, [&](DialogLayerMerge& d) {
        startInvisible = d.invisibleBox()->isChecked();
        d.invisibleBox()->setChecked(true);
    });
    w.window->onLayerMergeAll();
    EXPECT_FALSE(startInvisible);
    EXPECT_EQ(w.Doc()->GetLayerCount(), 3);
    EXPECT_EQ(w.Steps(), 0);

    AnswerDialog<DialogLayerMerge>(true, [&](DialogLayerMerge& d) {
        startInvisible = d.invisibleBox()->isChecked();
        d.invisibleBox()->setChecked(true);
    });
    w.window->onLayerMergeAll();
    EXPECT_FALSE(startInvisible);
    EXPECT_EQ(w.Steps(), 1);
    // The hidden 8-bit layer stays beside the merged layer.
    ASSERT_EQ(w.Doc()->GetLayerCount(), 2);
    // Searches the list instead of naming an index, because the test does not fix the order of the
    // two remaining layers.
    bool hiddenKept = false;
    for (int i = 0; i < w.Doc()->GetLayerCount(); ++i)
        hiddenKept = hiddenKept || (!w.Doc()->GetLayer(i)->IsVisible() && w.Doc()->GetLayer(i)->IsLayer8Bit());
    EXPECT_TRUE(hiddenKept);

    AnswerDialog<DialogLayerMerge>(false, [&](DialogLayerMerge& d) { startInvisible = d.invisibleBox()->isChecked(); });
    w.window->onLayerMergeAll();
    EXPECT_TRUE(startInvisible);
    // Put the process-wide choice back.
    AnswerDialog<DialogLayerMerge>(true, [](DialogLayerMerge& d) { d.invisibleBox()->setChecked(false); });
    w.window->onLayerMergeAll();
}

// With the transparency shown as a checkerboard the background choice is off and disabled whatever was
// remembered, and accepting remembers it off.
TEST(LayerCommands, MergeAllBackgroundChoiceNeedsAPlainBackground)
{
    CommandWindow w;
    w.Doc()->SetCheckerBg(true);
    // Both start as true while false is expected, so an answer that did not run would be noticed.
    bool enabled = true, checked = true;
    AnswerDialog<DialogLayerMerge>(true, [&](DialogLayerMerge& d) {
        enabled = d.backgroundBox()->isEnabled();
        checked = d.backgroundBox()->isChecked();
    });
    w.window->onLayerMergeAll();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
    w.Doc()->SetCheckerBg(false);
    // Cancelled, since this run just looks at the box: enabled again on a plain background, but
    // still off because the run before stored it so.
    AnswerDialog<DialogLayerMerge>(false, [&](DialogLayerMerge& d) {
        enabled = d.backgroundBox()->isEnabled();
        checked = d.backgroundBox()->isChecked();
    });
    w.window->onLayerMergeAll();
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    // Put the process-wide choice back.
    AnswerDialog<DialogLayerMerge>(true, [](DialogLayerMerge& d) { d.backgroundBox()->setChecked(true); });
    w.window->onLayerMergeAll();
}

// The lock is set directly on the tools and lasts over several commands: three must leave both the
// layers and the history alone, while onLayerConvert8 must still work.
TEST(LayerCommands, GatesRefuseOrLetThroughAsEachCommandSays)
{
    CommandWindow w;
    w.Tools()->SetEventLocked(true);
    w.MakeCurrent(0);
    // Full and short gates: refused while forbidden.
    w.window->onLayerDuplicate();
    w.window->onLayerClear();
    w.window->onLayerAdd8();
    EXPECT_EQ(w.Doc()->GetLayerCount(), 3);
    EXPECT_EQ(w.Steps(), 0);
    // Float only: no forbidden test.
    w.window->onLayerConvert8();
    EXPECT_EQ(w.Doc()->GetLayer(0)->GetKind(), kLayer8bpp);
    EXPECT_EQ(w.Steps(), 1);
    w.Tools()->SetEventLocked(false);

    // Without a canvas every command is a no-op.
    CommandWindow empty(false);
    empty.window->onLayerAdd32();
    empty.window->onLayerDuplicate();
    empty.window->onLayerConvertMask();
    empty.window->onLayerAlign4();
    empty.window->onLayerRotateDegree();
    empty.window->onLayerMergeAll();
    EXPECT_EQ(empty.window->currentCanvas(), nullptr);
}

// The rows depend on their order, as they work on one document: the count goes from 3 to 4 with
// the duplicate, back to 3 with the merge and down to 2 with the removal.
TEST(LayerCommands, StructureAndContentCommandsRecordTheirSteps)
{
    CommandWindow w;
    struct Case {
        Slot slot;
        int current;
        int layerDelta;
        const char* caption;
    } cases[] = {
        {&MainWindow::onLayerDuplicate, 0, 1, nullptr},
        {&MainWindow::onLayerMerge, 1, -1, "Merge Down"},
        {&MainWindow::onLayerFill, 0, 0, nullptr},
        {&MainWindow::onLayerClear, 0, 0, nullptr},
        {&MainWindow::onLayerRotateH, 0, 0, nullptr},
        {&MainWindow::onLayerRotateV, 0, 0, nullptr},
        {&MainWindow::onLayerRemove, 1, -1, nullptr},
    };
    for (const Case& c : cases) {
        w.MakeCurrent(c.current);
        const int count = w.Doc()->GetLayerCount();
        const int steps = w.Steps();
        (w.window.get()->*c.slot)();
        // The history starts empty and grows by one step a row, so the printed number is also the
        // row's index.
        EXPECT_EQ(w.Doc()->GetLayerCount(), count + c.layerDelta) << steps;
        EXPECT_EQ(w.Steps(), steps + 1) << steps;
        if (c.caption) {
            EXPECT_EQ(w.LastCaption(), c.caption);
        }
    }
    // A locked layer is not removed.
    w.MakeCurrent(0);
    // Written straight into the properties; the counts are taken afterwards and so describe the
    // locked state.
    w.Doc()->GetLayer(0)->Props().locked = 1;
    const int count = w.Doc()->GetLayerCount();
    const int steps = w.Steps();
    w.window->onLayerRemove();
    EXPECT_EQ(w.Doc()->GetLayerCount(), count);
    EXPECT_EQ(w.Steps(), steps);
}

TEST(LayerCommands, CombineInFolderTakesTheFolderTypeSetAfterStart)
{
    CommandWindow w;
    // The closing 0 shows that the type is read at the time of the command and that the 1 of the
    // pass before does not stick.
    for (int folderType : {0, 1, 0}) {
        SCOPED_TRACE(folderType);
        // Starts from the window's present values, so that applying them changes nothing but the
        // folder type.
        TEnvValues v = w.window->envValues();
        v.layerFolderType = folderType;
        w.window->applyEnvValues(v);
        w.MakeCurrent(0);
        w.window->onLayerCombineInFolder();
        const CLayer* folder = w.Doc()->GetCurrentLayer();
        ASSERT_TRUE(folder && folder->IsFolder());
        EXPECT_EQ(folder->GetBlendMode() == 1, folderType == 1);
    }
}

TEST(LayerCommands, PanelDivisionNeedsMoreThanTwoPanels)
{
    CommandWindow w;
    // The gaps between the new panels: a few pixels, set on the division bar, whose values the window's
    // timer writes into the paint context.
    TToolBars& bars = w.window->toolBars();
    bars.divideKerning->setValue(2);
    bars.divideLeading->setValue(2);
    bars.divideKerningUnit->setCurrentIndex(0);
    bars.divideLeadingUnit->setCurrentIndex(0);
    // Called by hand, so that the test need not wait for the timer to carry the four values over.
    w.window->applyToolOptions();
    w.MakeCurrent(0);
    ASSERT_TRUE(w.Tools()->AddKomaMaterial(2, 2, 60, 44, 2, false));
    CLayer* layer = w.Doc()->GetCurrentLayer();
    const int frames = layer->GetFrameList().GetCount();
    const int steps = w.Steps();
    AnswerDialog<DialogMaterialDivide>(true, [](DialogMaterialDivide& d) {
        // With 1 and 1 the accepted dialog must record nothing; with 2 and 1 below it must record
        // one step and add frames.
        d.horizontalBox()->setValue(1);
        d.verticalBox()->setValue(1);
    });
    w.window->onLayerMaterialDivide();
    EXPECT_EQ(w.Steps(), steps);
    AnswerDialog<DialogMaterialDivide>(true, [](DialogMaterialDivide& d) {
        d.horizontalBox()->setValue(2);
        d.verticalBox()->setValue(1);
    });
    w.window->onLayerMaterialDivide();
    EXPECT_EQ(w.Steps(), steps + 1);
    EXPECT_GT(w.Doc()->GetCurrentLayer()->GetFrameList().GetCount(), frames);
}

TEST(LayerCommands, VisibilityRecordsAStepOnlyWithTheUndoSetting)
{
    CommandWindow w;
    // A reference into the process-wide options, so the assignments below take effect at once and
    // the saved value has to be written back.
    bool& undoSetting = CAppCore::Get()->GetViewOptions().undoShowsLayer;
    const bool saved = undoSetting;
    w.MakeCurrent(1);
    // Selects both layers while layer 1 stays current, to show that the command ignores the rest
    // of the selection.
    w.Doc()->SelectLayers({0, 1});
    undoSetting = false;
    w.window->onLayerVisible();
    EXPECT_FALSE(w.Doc()->GetLayer(1)->IsVisible());
    EXPECT_TRUE(w.Doc()->GetLayer(0)->IsVisible()) << "the current layer only";
    EXPECT_EQ(w.Steps(), 0);
    w.window->onLayerVisible();
    EXPECT_TRUE(w.Doc()->GetLayer(1)->IsVisible());

    undoSetting = true;
    w.window->onLayerVisible();
    EXPECT_FALSE(w.Doc()->GetLayer(1)->IsVisible());
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Layer Visible");
    w.window->onEditUndo();
    EXPECT_TRUE(w.Doc()->GetLayer(1)->IsVisible());
    undoSetting = saved;
}

// All four commands run under the event lock. The first one flips the lock flag of the layer and
// nothing flips it back, so the other three work on the layer in that state.
TEST(LayerCommands, FlagTogglesRunWhileForbiddenAndRecordTheirSteps)
{
    CommandWindow w;
    w.MakeCurrent(1);
    w.Tools()->SetEventLocked(true);
    const struct {
        Slot slot;
        const char* caption;
        std::function<bool(const CLayer&)> flag;
    } cases[] = {
        {&MainWindow::onLayerLock, "Locked", [](const CLayer& l) { return l.IsLocked(); }},
        {&MainWindow::onLayerDraft, "Draft", [](const CLayer& l) { return l.GetProps().draft != 0; }},
        {&MainWindow::onLayerProtectAlpha, "ProtectAlpha", [](const CLayer& l) { return l.GetProps().protectAlpha != 0; }},
        {&MainWindow::onLayerClipping, "Clipping", [](const CLayer& l) { return l.GetProps().clipping != 0; }},
    };
    for (const auto& c : cases) {
        const CLayer& layer = *w.Doc()->GetLayer(1);
        // Read before the call, so the test asks for a change and does not depend on the flag's
        // starting value.
        const bool before = c.flag(layer);
        const int steps = w.Steps();
        (w.window.get()->*c.slot)();
        EXPECT_NE(c.flag(layer), before) << c.caption;
        EXPECT_EQ(w.Steps(), steps + 1) << c.caption;
        EXPECT_EQ(w.LastCaption(), c.caption);
    }
    w.Tools()->SetEventLocked(false);
}
