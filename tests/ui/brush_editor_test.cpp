/*
 * Drives the brush edit dialog, its pages and its small widgets through their accessors and checks
 * the brush behind them. The fixture's tests hand a CBrushInfo to getBrushInfo, move controls or
 * call handlers, and then read the brush, because the editor writes straight into it. Slider
 * movements are carried over by applySliders, and commits that had to wait are finished by tick.
 * The last test opens the editor through the brush list instead. Folders, tool state, canvas hook,
 * remembered tabs and the test clock outlive a single test, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/tip_path.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "core/util/progress.h"
#include "document/layer.h"
#include "fileio/save_options.h"
#include "tests/fileio/document_file_fixture.h"
#include "ui/brush/brush_edit_pages.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/panels/widget_trackbar.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "command_window.h"
#include "ui_application.h"

namespace {

// A brush of the kind with the kind's option list.
CBrushInfo EditorBrushOfKind(int kind)
{
    CBrushInfo b;
    if (kind == kBrushLiquify)
        b.SetKind20();
    else
        b.SetKind(kind);
    return b;
}

// An editor over a private texture and tip folder, with the eraser tool off and the input thread idle.
struct EditorFixture : ::testing::Test {
    TestDataHome home;
    QTemporaryDir textures;
    QTemporaryDir tips;
    TCanvasRecord canvas;
    bool busy = false;
    std::function<TCanvasRecord*()> savedCanvas = MainWindowHost().currentCanvas;
    TToolState savedTool = CAppCore::Get()->GetToolState();
    std::unique_ptr<DialogBrushEdit> editor;

    void SetUp() override
    {
        AppContext().SetBrushTextureFolder(textures.path());
        AppContext().SetBrushTipFolder(tips.path());
        // Reads the flag at each call, so a test makes the input thread look busy by just setting
        // busy. Both lambdas hold this, which is why TearDown has to take the host's hook back.
        canvas.inputBusy = [this] { return busy; };
        MainWindowHost().currentCanvas = [this] { return &canvas; };
        CAppCore::Get()->GetToolState() = TToolState();
    }
    void TearDown() override
    {
        // Goes first, while the canvas hook, tool state and folders it was working with are still
        // in place.
        editor.reset();
        MainWindowHost().currentCanvas = savedCanvas;
        CAppCore::Get()->GetToolState() = savedTool;
        AppContext().SetBrushTextureFolder(QString());
        AppContext().SetBrushTipFolder(QString());
    }
    DialogBrushEdit& Editor()
    {
        if (!editor)
            editor = std::make_unique<DialogBrushEdit>();
        return *editor;
    }
    DialogBrushEdit& Open(CBrushInfo& brush)
    {
        // The editor keeps the address and writes into the caller's brush, so tests read results
        // from their own variable. Loading another brush through the same dialog replaces the
        // target.
        Editor().getBrushInfo(&brush, true);
        return *editor;
    }
    // Returns nothing because ASSERT_TRUE needs a void function. One byte of content is enough
    // where a listing goes by name, and in a .kvp it makes a document that cannot be read.
    void WriteFile(const QDir& dir, const QString& name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

// Delivers the event synchronously, so its effect can be checked on the next line. For a release,
// buttons is the state afterwards, hence Qt::NoButton together with the released button.
void SendEditorMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(x, 5), QPointF(x, 5), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(EditorFixture, ControlsByKindWithAndWithoutTheEraserTool)
{
    struct Case {
        int kind;
        bool material, blend, softEdge, postProcessing, texture;
        const char* firstType;
        int typeCount, typeIndex;
    };
    // The pen list has nine rows: pen, air, eraser, watercolour, blur, finger, edge, edge2, mix.
    // Dot, clone and liquify have no row of their own in it, so they show index 0 like the pen.
    // The bitmap kinds use a list of seven, and script and unified have one row each.
    const Case cases[] = {
        {kBrushPen, false, true, false, true, true, "Pen", 9, 0},
        {kBrushAir, false, true, false, true, true, "Pen", 9, 1},
        {kBrushWatercolour, false, true, true, true, true, "Pen", 9, 3},
        {kBrushEraser, false, false, true, true, true, "Pen", 9, 2},
        {kBrushDot, false, true, false, false, false, "Pen", 9, 0},
        {kBrushEdge, false, true, false, true, false, "Pen", 9, 6},
        {kBrushEdge2, false, true, false, true, false, "Pen", 9, 7},
        {kBrushBlur, false, false, false, false, false, "Pen", 9, 4},
        {kBrushFinger, false, false, false, false, false, "Pen", 9, 5},
        {kBrushMix, false, false, true, false, false, "Pen", 9, 8},
        {kBrushScript, false, true, false, false, false, "Brush Script", 1, 0},
        {kBrushBitmap, true, true, false, true, true, "Bitmap", 7, 0},
        {kBrushBitmapWc, true, true, false, true, true, "Bitmap", 7, 1},
        {kBrushScatter, true, true, false, false, true, "Bitmap", 7, 2},
        {kBrushScatterWc, true, true, false, false, true, "Bitmap", 7, 3},
        {kBrushScatterMix, true, false, false, false, false, "Bitmap", 7, 4},
        {kBrushClone, false, true, false, false, false, "Pen", 9, 0},
        {kBrushPattern, true, true, true, false, false, "Bitmap", 7, 5},
        {kBrushRoller, true, true, false, false, false, "Bitmap", 7, 6},
        {kBrushUnified, false, true, false, true, false, "Unified", 1, 0},
        {kBrushLiquify, false, true, false, false, false, "Pen", 9, 0},
    };
    for (bool eraserTool : {false, true}) {
        CAppCore::Get()->GetToolState().drawSubKind = eraserTool ? 1 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (eraserTool ? " eraser tool" : ""));
            CBrushInfo brush = EditorBrushOfKind(c.kind);
            DialogBrushEdit& e = Open(brush);
            const bool unified = c.kind == kBrushUnified;
            // With the eraser tool the type list shrinks to the single row "Eraser" for every kind
            // except unified, which keeps its own one-row list. The other columns of the table
            // hold with both tools.
            const bool eraserList = eraserTool && !unified;
            EXPECT_EQ(e.typeCombo()->count(), eraserList ? 1 : c.typeCount);
            EXPECT_EQ(e.typeCombo()->itemText(0), eraserList ? QString("Eraser") : QString(c.firstType));
            EXPECT_EQ(e.typeCombo()->currentIndex(), eraserList ? 0 : c.typeIndex);
            // The dialog is not shown in this test, and isVisible would be false for all its
            // children. isHidden tells whether the control itself was hidden.
            EXPECT_EQ(!e.materialCombo()->isHidden(), c.material);
            EXPECT_EQ(e.blendCombo()->isEnabled(), c.blend);
            EXPECT_EQ(e.softEdgeCheck()->isHidden(), unified);
            if (!unified)
                EXPECT_EQ(e.softEdgeCheck()->isEnabled(), c.softEdge);
            EXPECT_EQ(e.opacityByPressureCheck()->isEnabled(), c.kind != kBrushScript);
            EXPECT_EQ(e.postProcessingPage()->enableCheck()->isEnabled(), c.postProcessing);
            EXPECT_EQ(e.tabs()->count(), unified ? 3 : 4);
            // The unified kind has no Texture tab, so Post Processing moves up to index 2 and the
            // total drops from 4 to 3.
            EXPECT_EQ(e.tabs()->tabText(2), unified ? QString("Post Processing") : QString("Texture"));
            if (!unified)
                EXPECT_EQ(e.texturePage()->textureCombo()->isEnabled(), c.texture);
            EXPECT_FALSE(e.revertButton()->isEnabled());
        }
    }
}

TEST_F(EditorFixture, TypeChangeWritesTheKindDefaultsAndRevertAndCancelRestoreTheOpenedBrush)
{
    struct Case {
        int index, kind;
        bool pressTrans, pressWidth;
        double alpha, minR, width;
    };
    const Case cases[] = {
        {0, kBrushPen, false, true, 1.0, 0.0, 10}, {1, kBrushAir, true, false, 0.3, 0.8, 70},
        {2, kBrushEraser, true, true, 1.0, 0.5, 20}, {3, kBrushWatercolour, true, true, 0.7, 0.5, 80},
        {4, kBrushBlur, true, true, 1.0, 0.8, 50}, {5, kBrushFinger, false, true, 1.0, 0.0, 50},
        {6, kBrushEdge, false, true, 1.0, 0.6, 15}, {7, kBrushEdge2, false, true, 1.0, 0.6, 15},
        {8, kBrushMix, true, true, 0.3, 0.6, 80},
    };
    for (const Case& c : cases) {
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(testing::Message() << "index " << c.index << (cancel ? " cancel" : " revert"));
            // The start kind must differ from the chosen one, since picking the current kind
            // changes nothing. Row 0 is the pen, so that case starts from mix and the others from
            // the pen.
            CBrushInfo brush = EditorBrushOfKind(c.index == 0 ? kBrushMix : kBrushPen);
            brush.name = "mine";
            // These numbers match none of the defaults in the table, so both the writing of the
            // defaults and their undoing show up.
            brush.SetRadius(33.3, true);
            brush.alpha = 0.45;
            brush.minR = 0.12;
            brush.FirstTip().uSoftEdge = true;
            const CBrushInfo opened = brush;
            DialogBrushEdit& e = Open(brush);
            e.show();
            e.onTypeSelect(c.index);
            const TUnifiedBrushParams& b0 = brush.blocks[0];
            EXPECT_EQ(brush.kind, c.kind);
            EXPECT_EQ(b0.uOpacityControl.enabled[kInputPressure], c.pressTrans);
            EXPECT_EQ(b0.uSizeControl.enabled[kInputPressure], c.pressWidth);
            EXPECT_DOUBLE_EQ(brush.alpha, c.alpha);
            EXPECT_DOUBLE_EQ(brush.minR, c.minR);
            EXPECT_DOUBLE_EQ(brush.curR, c.width);
            EXPECT_DOUBLE_EQ(brush.R, c.width);
            if (c.kind == kBrushWatercolour)
                EXPECT_FALSE(brush.FirstTip().uSoftEdge);
            EXPECT_EQ(brush.name, QString("mine"));
            EXPECT_TRUE(e.revertButton()->isEnabled());
            if (cancel) {
                e.onCancel();
                EXPECT_TRUE(e.isHidden());
            } else {
                e.onRevert();
            }
            EXPECT_EQ(brush.kind, opened.kind);
            EXPECT_EQ(brush.serial, opened.serial);
            EXPECT_DOUBLE_EQ(brush.curR, 33.3);
            EXPECT_DOUBLE_EQ(brush.alpha, 0.45);
            EXPECT_DOUBLE_EQ(brush.minR, 0.12);
            EXPECT_TRUE(brush.FirstTip().uSoftEdge);
            // The combo follows the restored kind: row 8 for mix in the case of index 0, otherwise
            // row 0 for the pen.
            EXPECT_EQ(e.typeCombo()->currentIndex(), c.index == 0 ? 8 : 0);
            e.hide();
        }
    }
}

TEST_F(EditorFixture, TypeChoicesThatChangeNothing)
{
    CBrushInfo pen = EditorBrushOfKind(kBrushPen);
    pen.alpha = 0.5;
    DialogBrushEdit& e = Open(pen);
    e.onTypeSelect(0);  // the kind the brush has
    EXPECT_DOUBLE_EQ(pen.alpha, 0.5);
    EXPECT_FALSE(e.revertButton()->isEnabled());

    CBrushInfo unified = EditorBrushOfKind(kBrushUnified);
    e.getBrushInfo(&unified, true);
    e.onTypeSelect(0);
    EXPECT_EQ(unified.kind, kBrushUnified);

    CAppCore::Get()->GetToolState().drawSubKind = 1;
    CBrushInfo air = EditorBrushOfKind(kBrushAir);
    // The type list is built from the tool state when a brush is loaded, so drawSubKind has to be
    // set before this call.
    e.getBrushInfo(&air, true);
    e.onTypeSelect(0);  // "Eraser" of the eraser tool's list
    EXPECT_EQ(air.kind, kBrushAir);

    CAppCore::Get()->GetToolState().drawSubKind = 0;
    CBrushInfo bitmap = EditorBrushOfKind(kBrushBitmap);
    e.getBrushInfo(&bitmap, true);
    // The same row number means different kinds in different lists: 6 is the roller in the bitmap
    // list and kBrushEdge in the pen list.
    e.onTypeSelect(6);
    EXPECT_EQ(bitmap.kind, kBrushRoller);
}

TEST_F(EditorFixture, WidthFromTheBarAndTheEdit)
{
    CBrushInfo brush = EditorBrushOfKind(kBrushPen);
    DialogBrushEdit& e = Open(brush);
    struct Bar {
        double value, width;
        const char* text;
    };
    // The larger widths snap to whole numbers: 15.4 becomes 15 and 15.5 becomes 16, while 14.5
    // stays. A small width such as 3.004 is kept exactly in the brush and just the text is
    // shortened to 3.
    for (const Bar& c : {Bar{14.5, 14.5, "14.5"}, Bar{15.4, 15, "15"}, Bar{15.5, 16, "16"}, Bar{3.004, 3.004, "3"}}) {
        e.widthTrackbar()->model().setValue(c.value);
        e.applySliders();
        EXPECT_DOUBLE_EQ(brush.curR, c.width) << c.value;
        EXPECT_DOUBLE_EQ(brush.R, c.width) << c.value;
        EXPECT_EQ(e.widthEdit()->text(), QString(c.text)) << c.value;
    }
    struct Edit {
        const char* typed;
        double width;
        const char* shown;
    };
    // Numbers are brought into 0.1 to 2000 and a text that is no number leaves the width alone, so
    // the last two rows expect the 42.5 of the row before them and depend on this order. Too large
    // a number is rewritten in the field; 0 is left standing as typed, although the brush gets
    // 0.1.
    for (const Edit& c : {Edit{"5000", 2000, "2000"}, Edit{"0", 0.1, "0"}, Edit{"42.5", 42.5, "42.5"},
                          Edit{"abc", 42.5, "abc"}, Edit{"", 42.5, ""}}) {
        e.widthEdit()->setText(c.typed);
        e.onEditWidthUp(c.typed);
        EXPECT_DOUBLE_EQ(brush.curR, c.width) << c.typed;
        EXPECT_DOUBLE_EQ(brush.R, c.width) << c.typed;
        EXPECT_EQ(e.widthEdit()->text(), QString(c.shown)) << c.typed;
    }
    EXPECT_DOUBLE_EQ(e.widthTrackbar()->model().value(), 42.5);
}

TEST_F(EditorFixture, AnApplyFromAnUnrelatedControlKeepsValuesNoControlCanShow)
{
    CBrushInfo brush = EditorBrushOfKind(kBrushWatercolour);
    // Finer than the controls display: 123.456 appears as 123.5 in the edit. Reading every control
    // back on a commit would overwrite the brush with such rounded numbers.
    brush.SetRadius(123.456, true);
    brush.alpha = 0.33333;
    brush.minR = 0.12345;
    brush.blocks[0].uTextureEffect = 0.45678;
    brush.options.value[0] = brush.options.max[0] + 7;  // beyond the slider's end
    brush.pressurePreset.ppStylusMul = 0.555;
    brush.pressurePreset.ppFadeInLen = 0.1234;
    brush.pressurePreset.ppInkPoolInRandom = 0.25;
    brush.name = "exact";
    brush.blend = 0;  // "through": no row of the brush's blend list
    const CBrushInfo before = brush;
    DialogBrushEdit& e = Open(brush);
    EXPECT_EQ(e.widthEdit()->text(), QString("123.5"));
    // One click commits the dialog, but just the control that was touched may write. The checks
    // after it compare with EXPECT_EQ, since even a tiny rounding difference would mean that a
    // value had gone through a control.
    e.sizeByPressureCheck()->click();

    EXPECT_NE(brush.blocks[0].uSizeControl.enabled[kInputPressure],
              before.blocks[0].uSizeControl.enabled[kInputPressure]);
    EXPECT_EQ(brush.curR, before.curR);
    EXPECT_EQ(brush.R, before.R);
    EXPECT_EQ(brush.alpha, before.alpha);
    EXPECT_EQ(brush.minR, before.minR);
    EXPECT_EQ(brush.blocks[0].uTextureEffect, before.blocks[0].uTextureEffect);
    EXPECT_EQ(brush.options.value[0], before.options.value[0]);
    EXPECT_TRUE(brush.pressurePreset == before.pressurePreset);
    EXPECT_EQ(brush.blend, 0);
    EXPECT_TRUE(e.revertButton()->isEnabled());

    // A control the user moves does convert, and moving it back to what the load showed converts again.
    e.opacityTrackbar()->model().SetTrackbarValue(0, 50);
    e.applySliders();
    EXPECT_DOUBLE_EQ(brush.alpha, 0.5);
    // 33.333 is the position the load had set. A commit that skipped controls standing at their
    // loaded value would leave alpha at the 0.5 just written, so the comparison must be with the
    // last state and not with the load.
    e.opacityTrackbar()->model().SetTrackbarValue(0, 100 * 0.33333);
    e.applySliders();
    EXPECT_DOUBLE_EQ(brush.alpha, 0.33333);
}

TEST_F(EditorFixture, NameEditAndDialogEndings)
{
    CBrushInfo brush = EditorBrushOfKind(kBrushPen);
    brush.name = "Pen";
    DialogBrushEdit& e = Open(brush);
    EXPECT_EQ(e.nameEdit()->selectedText(), QString("Pen"));
    e.nameEdit()->setText("");
    e.onBrushName("");
    EXPECT_EQ(brush.name, QString("Pen"));
    e.nameEdit()->setText("Ink");
    e.onBrushName("Ink");
    EXPECT_EQ(brush.name, QString("Ink"));
    EXPECT_FALSE(e.revertButton()->isEnabled());

    // OK and Escape (the dialog's reject) hide and keep; Cancel reverts.
    e.show();
    e.accept();
    EXPECT_TRUE(e.isHidden());
    EXPECT_EQ(brush.name, QString("Ink"));
    e.show();
    e.reject();
    EXPECT_TRUE(e.isHidden());
    EXPECT_EQ(brush.name, QString("Ink"));
    e.show();
    // Closing with accept or reject did not renew the copy taken at Open, so "Pen" returns even
    // though the dialog was hidden and shown again in between.
    e.onReject();
    EXPECT_TRUE(e.isHidden());
    EXPECT_EQ(brush.name, QString("Pen"));
}

TEST_F(EditorFixture, RememberedTabSurvivesABrushWithFewerTabs)
{
    CBrushInfo pen = EditorBrushOfKind(kBrushPen);
    DialogBrushEdit& e = Open(pen);
    e.tabs()->setCurrentIndex(3);
    EXPECT_EQ(DialogBrushEdit::lastTabIndex(), 3);
    CBrushInfo unified = EditorBrushOfKind(kBrushUnified);
    // A unified brush has tabs 0 to 2, so the remembered 3 cannot be selected and tab 0 is shown.
    // That fallback must not be stored, or the pen would not return to tab 3.
    e.getBrushInfo(&unified, true);
    EXPECT_EQ(e.tabs()->currentIndex(), 0);
    EXPECT_EQ(DialogBrushEdit::lastTabIndex(), 3);
    e.getBrushInfo(&pen, true);
    EXPECT_EQ(e.tabs()->currentIndex(), 3);
    // The index is static and outlives this dialog, so it is cleared for the tests that follow.
    DialogBrushEdit::setLastTabIndex(0);
}

TEST_F(EditorFixture, NothingIsWrittenWhileTheInputThreadIsBusy)
{
    CBrushInfo brush = EditorBrushOfKind(kBrushPen);
    brush.name = "Pen";
    DialogBrushEdit& e = Open(brush);
    const bool pressWidth = brush.blocks[0].uSizeControl.enabled[kInputPressure];
    // From here the handlers run while writing is not allowed. The control edits are kept as a
    // pending commit; the type choice is dropped at once, which is why the combo is back at row 0
    // and the kind is still the pen after the later commit.
    busy = true;
    e.sizeByPressureCheck()->click();
    e.nameEdit()->setText("Late");
    e.onBrushName("Late");
    e.onTypeSelect(1);
    // Width is set twice, to 77 by the edit and to 55 by the bar. The commit takes what the
    // controls hold when it finally runs, so the later 55 wins.
    e.onEditWidthUp("77");
    e.widthTrackbar()->model().setValue(55);
    e.applySliders();
    e.tick();
    EXPECT_EQ(brush.blocks[0].uSizeControl.enabled[kInputPressure], pressWidth);
    EXPECT_EQ(brush.name, QString("Pen"));
    EXPECT_EQ(brush.kind, kBrushPen);
    EXPECT_EQ(e.typeCombo()->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(brush.curR, 10);
    EXPECT_TRUE(e.commitPending());

    busy = false;
    e.tick();
    EXPECT_FALSE(e.commitPending());
    EXPECT_NE(brush.blocks[0].uSizeControl.enabled[kInputPressure], pressWidth);
    EXPECT_EQ(brush.name, QString("Late"));
    EXPECT_DOUBLE_EQ(brush.curR, 55);
    EXPECT_EQ(brush.kind, kBrushPen);
}

TEST_F(EditorFixture, OptionSlidersCommitAfterRestOrRelease)
{
    int64_t now = 1000;
    // The clock source is a lambda without captures, so it reaches the local time through a static
    // pointer. The pointer is set again on each run, and the source is removed at the end, before
    // now goes out of scope.
    static int64_t* clock = nullptr;
    clock = &now;
    SetClockSourceForTest([] { return *clock; });
    CBrushInfo brush = EditorBrushOfKind(kBrushBlur);
    ASSERT_GE(brush.options.count, 1);
    DialogBrushEdit& e = Open(brush);
    EXPECT_FALSE(e.optionChangePending());  // the load's values are no movement
    QSlider* s = e.optionPage()->slider(0);
    // A QSlider sends no change signal when it is set to the value it already has, so the target
    // is an end it is not standing at.
    const int target = s->value() == s->maximum() ? s->minimum() : s->maximum();
    s->setValue(target);
    EXPECT_TRUE(e.optionChangePending());
    // The label follows the slider at once and adds the option's display offset; the stored value
    // has neither the offset nor, yet, the new number.
    EXPECT_EQ(e.optionPage()->valueLabel(0)->text(), QString::number(target + brush.options.displayOffset[0]));
    // At 1400 the slider has rested for 400, too short for a commit, and the brush keeps the old
    // value. At 1600 the rest is long enough.
    now += 400;
    e.tick();
    EXPECT_NE(brush.options.value[0], target);
    now += 200;
    e.tick();
    EXPECT_EQ(brush.options.value[0], target);
    EXPECT_FALSE(e.optionChangePending());
    SetClockSourceForTest(nullptr);
}

TEST_F(EditorFixture, OptionPageRows)
{
    CBrushInfo pen = EditorBrushOfKind(kBrushPen);
    DialogBrushEdit& e = Open(pen);
    WidgetBrushEditOption* page = e.optionPage();
    ASSERT_EQ(pen.options.count, 0);
    EXPECT_FALSE(page->noOptionsLabel()->isHidden());
    for (int i = 0; i < WidgetBrushEditOption::kRows; ++i)
        EXPECT_TRUE(page->caption(i)->isHidden() && page->slider(i)->isHidden() && page->check(i)->isHidden());

    // Bitmap brushes: switches are check boxes, options needing several tips are off with one tip or none.
    CBrushInfo bitmap = EditorBrushOfKind(kBrushBitmap);
    e.getBrushInfo(&bitmap, true);
    EXPECT_TRUE(page->noOptionsLabel()->isHidden());
    const TBrushOptions& o = bitmap.options;
    for (int i = 0; i < WidgetBrushEditOption::kRows; ++i) {
        SCOPED_TRACE(i);
        if (i >= o.count) {
            EXPECT_TRUE(page->caption(i)->isHidden());
            continue;
        }
        // The option's maximum picks the control: below 2 it is a switch with a check box, from 2
        // up a slider with a value label.
        EXPECT_EQ(page->check(i)->isHidden(), o.max[i] >= 2);
        EXPECT_EQ(page->slider(i)->isHidden(), o.max[i] < 2);
        EXPECT_EQ(page->valueLabel(i)->isHidden(), o.max[i] < 2);
        if (o.max[i] >= 2) {
            EXPECT_EQ(page->slider(i)->minimum(), o.min[i]);
            EXPECT_EQ(page->slider(i)->maximum(), o.max[i]);
            EXPECT_EQ(page->valueLabel(i)->text(), QString::number(o.value[i] + o.displayOffset[i]));
        } else {
            EXPECT_EQ(page->check(i)->isChecked(), o.value[i] == 1);
        }
        EXPECT_EQ(page->caption(i)->isEnabled(), !o.needsSeveralTips[i]);
    }
}

TEST_F(EditorFixture, OptionCaptionsOfTheBuiltInKinds)
{
    struct Case {
        int kind, row;
        const char* caption;
        const char* tip;
    };
    const Case cases[] = {
        {kBrushEraser, 0, "All Layers", ""},
        {kBrushEdge, 0, "Edge Width (%)", ""},
        {kBrushEdge2, 0, "Edge Width (px)", ""},
        {kBrushBitmap, 3, "Rotate Random", "Rotation of Drawing Unit"},
        {kBrushRoller, 5, "Random Order", "When there are multiple materials, the materials are drawn randomly"},
    };
    for (const Case& c : cases) {
        CBrushInfo brush = EditorBrushOfKind(c.kind);
        // Captions are read after a load because the row widgets are shared between kinds: row 0
        // reads "All Layers" for the eraser and "Edge Width (%)" for kBrushEdge.
        DialogBrushEdit& e = Open(brush);
        EXPECT_EQ(e.optionPage()->caption(c.row)->text(), QString(c.caption)) << c.kind;
        EXPECT_EQ(e.optionPage()->caption(c.row)->toolTip(), QString(c.tip)) << c.kind;
    }
    CBrushInfo pen = EditorBrushOfKind(kBrushPen);
    EXPECT_EQ(Open(pen).optionPage()->noOptionsLabel()->text(), QString("There are no options"));
}

TEST_F(EditorFixture, UnifiedPageEnablingAndSwap)
{
    CBrushInfo brush = EditorBrushOfKind(kBrushUnified);
    brush.blocks[0].uEnabled = true;
    brush.blocks[1].uEnabled = false;
    // Marks block 0, so a swap can be recognised by where the 0.5 ends up.
    brush.blocks[0].uInterval = 0.5;
    DialogBrushEdit& e = Open(brush);
    WidgetBrushEditOption2* page = e.unifiedPage();

    brush.uDest = kDestLayer;
    // uDest is changed in the brush directly and no control was used, so the page has to be told.
    // Drawing to the layer leaves just stroke 0 available. With the colour target and the eraser
    // on, stroke 2 and erase-through open up, while target and order are locked.
    page->enableDisable(brush);
    EXPECT_FALSE(page->drawOrderCombo()->isEnabled());
    EXPECT_TRUE(page->strokeCheck(0)->isEnabled());
    EXPECT_FALSE(page->strokeCheck(1)->isEnabled());
    EXPECT_FALSE(page->strokeCheck(2)->isEnabled());
    EXPECT_FALSE(page->eraseThroughCheck()->isEnabled());
    brush.uDest = kDestColor;
    brush.uEraser = true;
    page->enableDisable(brush);
    EXPECT_FALSE(page->drawTargetCombo()->isEnabled());
    EXPECT_FALSE(page->drawOrderCombo()->isEnabled());
    EXPECT_TRUE(page->eraseThroughCheck()->isEnabled());
    EXPECT_TRUE(page->strokeCheck(2)->isEnabled());

    // A disabled neighbour is not swapped; an enabled one is. The last tab has no right neighbour.
    page->strokeTabs()->setCurrentIndex(0);
    page->onButtonSwap(false);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uInterval, 0.5);
    brush.blocks[1].uEnabled = true;
    // The brush was changed behind the page again, and init reads it anew before the second swap.
    page->init(brush);
    page->strokeTabs()->setCurrentIndex(0);
    page->onButtonSwap(false);
    EXPECT_DOUBLE_EQ(brush.blocks[1].uInterval, 0.5);
    EXPECT_TRUE(e.revertButton()->isEnabled());
    page->strokeTabs()->setCurrentIndex(2);
    EXPECT_FALSE(page->swapButton()->isEnabled());
    WidgetBrushEditOption2::setLastStrokeTab(0);
}

TEST(BrushEditPreview, CaptionsFramesAndStrokeChoice)
{
    UiTestApplication();
    EXPECT_EQ(WidgetBrushEditPreview::strokeCaption(0, kMergeNormal), QString("Stroke 0"));
    EXPECT_EQ(WidgetBrushEditPreview::strokeCaption(1, kMergeClipping), QString("Stroke 1 (Clipping)"));
    EXPECT_EQ(WidgetBrushEditPreview::strokeCaption(2, kMergeMask), QString("Stroke 2 (Mask)"));
    EXPECT_EQ(WidgetBrushEditPreview::strokeCaption(0, kMergeStencil), QString("Stroke 0 (Stencil)"));

    CBrushInfo brush;
    brush.SetKindUnified();
    brush.blocks[0].uEnabled = brush.blocks[1].uEnabled = true;
    int current = 1, chosen = -1;
    WidgetBrushEditPreview whole(-1), one(1), other(0);
    for (WidgetBrushEditPreview* p : {&whole, &one, &other}) {
        p->setCurrentStrokeSource([&] { return current; });
        p->setStrokeChosen([&](int i) { chosen = i; });
        p->updateBrushPreview(&brush);
    }
    // Stroke 1 is the current one, so this preview gets the thick frame that covers pixel 1,1 as
    // well. The preview of stroke 0 has a frame one pixel wide: its corner differs from the bare
    // image and 1,1 does not.
    const koru::CImageView& framed = one.composeDisplay();
    EXPECT_EQ(*framed.PixelAddress(1, 1), WidgetBrushEditPreview::kCurrentFrameColour);
    EXPECT_EQ(*framed.PixelAddress(0, framed.Height() - 1), WidgetBrushEditPreview::kCurrentFrameColour);
    EXPECT_NE(*other.composeDisplay().PixelAddress(0, 0), *other.renderImage().PixelAddress(0, 0));
    EXPECT_EQ(*other.composeDisplay().PixelAddress(1, 1), *other.renderImage().PixelAddress(1, 1));

    SendEditorMouse(&whole, QEvent::MouseButtonPress, 5, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(chosen, -1);
    // A stroke's preview reports its own number when pressed. After the press on the whole-brush
    // preview, chosen still had its start value.
    SendEditorMouse(&other, QEvent::MouseButtonPress, 5, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(whole.renderImage().Width(), 350);
}

int g_gammaReleases = 0;

TEST(BrushGamma, MappingTextDoubleClickAndRelease)
{
    UiTestApplication();
    // The words come in with distance from 1: 1.5 and 0.5 have one, 1.2 and 0.8 do not.
    EXPECT_EQ(WidgetBrushGamma::valueText(1.5), QString("1.50 (Hard)"));
    EXPECT_EQ(WidgetBrushGamma::valueText(0.5), QString("0.50 (Soft)"));
    EXPECT_EQ(WidgetBrushGamma::valueText(1.0), QString("1.00"));
    EXPECT_EQ(WidgetBrushGamma::valueText(1.2), QString("1.20"));
    EXPECT_EQ(WidgetBrushGamma::valueText(0.8), QString("0.80"));

    WidgetBrushGamma g;
    g.resize(140, 140);
    g.show();
    ASSERT_EQ(g.image().Width(), 140);
    struct Pos {
        int x;
        double exponent;
    };
    // Two straight pieces meet in the middle of the 140 pixels. The left half runs from 0.2 to 1,
    // so x 35 gives 0.2 + 0.8 / 2 = 0.6; the right runs from 1 to 4, so 105 gives 1 + 3 / 2 = 2.5.
    // Positions outside the widget are held at its ends.
    for (const Pos& c : {Pos{0, 0.2}, Pos{70, 1.0}, Pos{140, 4.0}, Pos{35, 0.6}, Pos{105, 2.5}, Pos{-9, 0.2},
                         Pos{999, 4.0}}) {
        g.setFromX(c.x);
        EXPECT_DOUBLE_EQ(g.exponent(), c.exponent) << c.x;
    }

    int64_t now = 5000;
    static int64_t* clock = nullptr;
    clock = &now;
    SetClockSourceForTest([] { return *clock; });
    g_gammaReleases = 0;
    g.setReleaseCallback([] { ++g_gammaReleases; });
    SendEditorMouse(&g, QEvent::MouseButtonPress, 120, Qt::LeftButton, Qt::LeftButton);
    EXPECT_GT(g.exponent(), 3.0);
    SendEditorMouse(&g, QEvent::MouseButtonRelease, 120, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(g_gammaReleases, 1);
    SendEditorMouse(&g, QEvent::MouseButtonDblClick, 120, Qt::LeftButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(g.exponent(), 1.0);
    now += 100;
    // A double click ends with a release of its own. Coming 100 after the reset to 1, it must not
    // set the exponent from x 120 again, but it still runs the callback. The left release 1000
    // later sets it as usual.
    SendEditorMouse(&g, QEvent::MouseButtonRelease, 120, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(g.exponent(), 1.0);
    EXPECT_EQ(g_gammaReleases, 2);
    SendEditorMouse(&g, QEvent::MouseButtonRelease, 10, Qt::RightButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(g.exponent(), 1.0);
    EXPECT_EQ(g_gammaReleases, 3);
    now += 1000;
    SendEditorMouse(&g, QEvent::MouseButtonRelease, 0, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(g.exponent(), 0.2);
    SetClockSourceForTest(nullptr);

    // The curve: an exponent of 1 is the diagonal, connected from the bottom left to the top right.
    g.setExponent(1.0);
    g.redraw();
    EXPECT_EQ(*g.image().PixelAddress(0, 139), 0xff000000u);
    EXPECT_EQ(*g.image().PixelAddress(139, 0), 0xff000000u);
    // Image rows run downwards, so 0,139 is the bottom left where the diagonal starts, and 139,139
    // is a corner it does not touch.
    EXPECT_EQ(*g.image().PixelAddress(139, 139), 0xffffffffu);
}

TEST(PathDialog, PresetsFillAndClearTheText)
{
    UiTestApplication();
    DialogPathEdit d;
    const char* const presets[] = {ArrowTipPath, RectTipPath, DiamondTipPath, HeartTipPath};
    for (int i = 1; i <= 4; ++i) {
        d.onCombo(i);
        EXPECT_EQ(d.pathText(), QString(presets[i - 1]));
        TTipPath path;
        path.SetPath(d.pathText().toStdString());
        EXPECT_TRUE(path.parsed) << i;
    }
    d.onCombo(0);
    EXPECT_TRUE(d.pathText().isEmpty());
    EXPECT_EQ(d.presetCombo()->count(), 5);
    EXPECT_EQ(d.windowTitle(), QString("Set SVG path"));
}

TEST(BrushEditPP, LoadAndStoreRoundTripEveryWholePercent)
{
    UiTestApplication();
    WidgetBrushEditPP page;
    for (int k = 0; k <= 100; ++k) {
        TPressurePreset r;
        r.enabled = true;
        page.load(r, true);
        // Each slider is first moved off k so that the setValue(k) below is a real change. At k =
        // 100 a slider already standing there goes to 101 % 101 = 0, which stays inside the range.
        for (int i = 0; i < WidgetBrushEditPP::kSliderCount; ++i)
            page.slider(i)->setValue(k == page.slider(i)->value() ? (k + 1) % 101 : k);
        for (int i = 0; i < WidgetBrushEditPP::kSliderCount; ++i)
            page.slider(i)->setValue(k);
        // Percent and fraction convert both ways here. In doubles 0.29 * 100 comes out just below
        // 29, so a load that cut off the decimals would lose one percent.
        page.store(r);
        page.load(r, true);
        // The fades are not among the checked sliders, because their sum is limited to 1: with 60
        // percent on both they would come back as 50.
        for (int i : {int(WidgetBrushEditPP::kStylus), int(WidgetBrushEditPP::kMouse),
                      int(WidgetBrushEditPP::kInkInLen), int(WidgetBrushEditPP::kInkOutAdd)})
            ASSERT_EQ(page.slider(i)->value(), k) << "slider " << i << " percent " << k;
        EXPECT_EQ(page.valueLabel(WidgetBrushEditPP::kStylus)->text(), QString::number(k) + " %");
    }
    // Fades whose sum exceeds 1 are divided by it.
    TPressurePreset r;
    page.load(r, true);
    page.slider(WidgetBrushEditPP::kFadeIn)->setValue(70);
    page.slider(WidgetBrushEditPP::kFadeOut)->setValue(40);
    // The positions at the time of the store count, and the 40 set in between leaves no trace. The
    // sum is 0.7 + 0.5 = 1.2, so the results are 0.7 / 1.2 = 0.5833 and 0.5 / 1.2 = 0.4167, which
    // load as 58 and 42.
    page.slider(WidgetBrushEditPP::kFadeOut)->setValue(50);
    page.store(r);
    EXPECT_NEAR(r.ppFadeInLen, 0.5833, 1e-4);
    EXPECT_NEAR(r.ppFadeOutLen, 0.4167, 1e-4);
    page.load(r, true);
    EXPECT_EQ(page.slider(WidgetBrushEditPP::kFadeIn)->value(), 58);
    EXPECT_EQ(page.slider(WidgetBrushEditPP::kFadeOut)->value(), 42);
    // A kind without post-processing: the check box is off and disabled.
    r.enabled = true;
    page.load(r, false);
    EXPECT_FALSE(page.enableCheck()->isEnabled());
    EXPECT_FALSE(page.enableCheck()->isChecked());
    EXPECT_FALSE(page.slider(0)->isEnabled());
}

TEST(BrushEditPP, PresetsSetEveryValue)
{
    UiTestApplication();
    struct Case {
        int preset;
        double stylus, mouse, fadeIn, fadeOut;
        int fadeFunc;
        double inLen, outLen, inAdd, outAdd;
        int inkFunc;
    };
    const Case cases[] = {
        {1, 1.0, 1.0, 0.5, 0.5, 1, 0, 0, 0, 0, 1},
        {2, 0.8, 0.6, 0, 0, 1, 0.15, 0.15, 0.3, 0.3, 1},
        {3, 0.8, 0.6, 0, 0, 1, 0.75, 0.15, 0.4, 0.2, 0},
    };
    WidgetBrushEditPP page;
    for (const Case& c : cases) {
        TPressurePreset r;
        r.enabled = true;
        r.ppStylusMul = 0.8;  // already what preset 2 and 3 set
        r.ppFadeFunc = 0;
        r.ppInkFunc = 0;
        r.ppInkPoolInRandom = 0.5;
        page.load(r, true);
        page.presetCombo()->setCurrentIndex(c.preset);
        page.store(r);
        EXPECT_DOUBLE_EQ(r.ppStylusMul, c.stylus) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppFingerMul, c.mouse) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppFadeInLen, c.fadeIn) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppFadeOutLen, c.fadeOut) << c.preset;
        EXPECT_EQ(r.ppFadeFunc, c.fadeFunc) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppInkPoolInLen, c.inLen) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppInkPoolOutLen, c.outLen) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppInkPoolInAdd, c.inAdd) << c.preset;
        EXPECT_DOUBLE_EQ(r.ppInkPoolOutAdd, c.outAdd) << c.preset;
        EXPECT_EQ(r.ppInkFunc, c.inkFunc) << c.preset;
        EXPECT_EQ(r.ppInkPoolInRandom, 0.0) << c.preset;
        EXPECT_TRUE(r.enabled);
        // Back at "---" on the next load; choosing it stores nothing new.
        page.load(r, true);
        EXPECT_EQ(page.presetCombo()->currentIndex(), 0);
        const TPressurePreset before = r;
        // Preset 1 moves the controls without a store, and the load after it must bring back all
        // of r. A leftover from the preset would show in the comparison.
        page.presetCombo()->setCurrentIndex(1);
        page.load(r, true);
        page.presetCombo()->setCurrentIndex(0);
        page.store(r);
        EXPECT_TRUE(r == before);
    }
}

TEST_F(EditorFixture, TextureListAndChoice)
{
    QDir dir(textures.path());
    {
        TTestDocument t;
        t.doc.Reset(64, 64);
        int index = -1;
        CLayer* layer = t.doc.AddLayer8bpp(index, false, 0);
        ASSERT_TRUE(layer);
        layer->SetName(QStringLiteral("en:Paper"));
        TSaveOptions options;
        ASSERT_TRUE(t.doc.SaveKVP(dir.filePath("b_paper.kvp"), options));
    }
    WriteFile(dir, "A_Grain.PNG");
    WriteFile(dir, "c_photo.jpg");
    WriteFile(dir, "d_broken.kvp");
    ASSERT_TRUE(dir.mkdir("e_folder.png"));

    QComboBox combo;
    QStringList names;
    fillTextureList(&combo, names, QStringLiteral("en:"));
    // names runs parallel to the combo rows, with an empty name for "no texture" in row 0, so a
    // chosen row can be turned into a file name by its index.
    EXPECT_EQ(names, (QStringList{"", "A_Grain.PNG", "b_paper.kvp", "d_broken.kvp"}));
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QString("---"));
    EXPECT_EQ(combo.itemText(1), QString("A_Grain.PNG"));
    // The caption of a document comes from its layer name, "en:Paper", with the language prefix
    // taken off. The unreadable document has an empty caption but keeps its row, which holds names
    // and rows together.
    EXPECT_EQ(combo.itemText(2), QString("Paper"));
    EXPECT_EQ(combo.itemText(3), QString());

    AppContext().SetBrushTextureFolder(dir.filePath("missing"));
    fillTextureList(&combo, names, QStringLiteral("en:"));
    EXPECT_EQ(names, QStringList{QString()});
    // Set back before the editor opens, because its texture page fills its list from this folder.
    AppContext().SetBrushTextureFolder(textures.path());

    CBrushInfo brush = EditorBrushOfKind(kBrushPen);
    brush.blocks[0].uTextureFile = "b_paper.kvp";
    DialogBrushEdit& e = Open(brush);
    WidgetBrushEditTexture* page = e.texturePage();
    EXPECT_EQ(page->textureCombo()->currentIndex(), 2);
    EXPECT_TRUE(page->blendCombo()->isEnabled());
    CBrushInfo other = EditorBrushOfKind(kBrushPen);
    other.blocks[0].uTextureFile = "gone.png";
    e.getBrushInfo(&other, true);
    EXPECT_EQ(page->textureCombo()->currentIndex(), 2);  // no entry: the selection stays
    // Loading a brush whose file is not in the list must not write the shown selection into it.
    EXPECT_EQ(other.blocks[0].uTextureFile, QString("gone.png"));

    e.getBrushInfo(&brush, true);
    page->textureCombo()->setCurrentIndex(0);
    // The handler is called directly with the row. Without a texture there is nothing to blend, so
    // blend and effect are switched off.
    page->onComboTexture(0);
    EXPECT_TRUE(brush.blocks[0].uTextureFile.isEmpty());
    EXPECT_FALSE(page->blendCombo()->isEnabled());
    EXPECT_FALSE(page->effectTrackbar()->isEnabled());
    page->onComboTexture(9);  // outside the list
    EXPECT_TRUE(brush.blocks[0].uTextureFile.isEmpty());
    page->onComboTexture(1);
    EXPECT_EQ(brush.blocks[0].uTextureFile, QString("A_Grain.PNG"));
    page->onComboOp(2);
    EXPECT_EQ(brush.blocks[0].uTextureOp, 2);
    page->onCheckRandom(true);
    EXPECT_TRUE(brush.blocks[0].uTextureRandomOfs);

    page->effectTrackbar()->model().setValue(37.6);
    e.applySliders();
    EXPECT_DOUBLE_EQ(brush.blocks[0].uTextureEffect, 0.376);
    EXPECT_EQ(page->effectLabel()->text(), QString("38 %"));
}

TEST_F(EditorFixture, MaterialChoiceOfABitmapBrush)
{
    QDir dir(tips.path());
    WriteFile(dir, "leaf.png");
    WriteFile(dir, "Clover.kvp");
    WriteFile(dir, "notes.txt");
    CBrushInfo brush = EditorBrushOfKind(kBrushBitmap);
    brush.FirstTip().SetFile("leaf.png");
    DialogBrushEdit& e = Open(brush);
    // The suffix decides: the one-byte files are no real pictures and are still listed, while
    // notes.txt is not.
    EXPECT_EQ(e.materialFiles(), (QStringList{"", "Clover.kvp", "leaf.png"}));
    EXPECT_EQ(e.materialCombo()->currentIndex(), 2);
    EXPECT_EQ(e.materialCombo()->itemText(0), QString("-----"));
    e.onBmpSelect(1);
    EXPECT_EQ(brush.FirstTip().uFile, QString("Clover.kvp"));
    EXPECT_TRUE(e.revertButton()->isEnabled());
    e.onBmpSelect(7);
    EXPECT_EQ(brush.FirstTip().uFile, QString("Clover.kvp"));
    brush.FirstTip().SetFile("missing.png");
    e.getBrushInfo(&brush, true);
    // A missing tip file selects row 0. The texture combo differs here and keeps its old
    // selection.
    EXPECT_EQ(e.materialCombo()->currentIndex(), 0);
}

TEST_F(EditorFixture, ScreenshotShowsThePreviewStrokeAndTheTabs)
{
    CBrushInfo brush = EditorBrushOfKind(kBrushPen);
    brush.SetRadius(12, true);
    DialogBrushEdit& e = Open(brush);
    e.show();
    // Lets the pending show, layout and paint events run, so the grab and the preview's position
    // are settled.
    QApplication::processEvents();
    const QImage shot = e.grab().toImage();
    shot.save(QDir::temp().filePath("brush_editor_shot.png"));
    const QRect preview(e.mainPreview()->mapTo(&e, QPoint(0, 0)), e.mainPreview()->size());
    int dark = 0;
    // Counting starts two pixels inside the preview, so a thin dark frame around it could not pass
    // for the stroke.
    for (int y = preview.top() + 2; y < preview.bottom() - 2; ++y)
        for (int x = preview.left() + 2; x < preview.right() - 2; ++x)
            if (qGray(shot.pixel(x, y)) < 60)
                ++dark;
    EXPECT_GT(dark, 50);  // the black sample stroke
    EXPECT_TRUE(e.tabs()->isVisible());
    EXPECT_EQ(e.tabs()->tabText(0), QString("Option"));
    EXPECT_EQ(e.windowTitle(), QString("Edit Brush"));
    e.hide();

    // A unified brush: the option page with its stroke tabs, and a preview per enabled stroke layer.
    CBrushInfo unified = EditorBrushOfKind(kBrushUnified);
    unified.blocks[0].uEnabled = unified.blocks[1].uEnabled = true;
    e.getBrushInfo(&unified, true);
    e.show();
    QApplication::processEvents();
    e.grab().toImage().save(QDir::temp().filePath("brush_editor_unified_shot.png"));
    EXPECT_TRUE(e.strokePreview(0)->isVisible());
    EXPECT_TRUE(e.strokePreview(1)->isVisible());
    EXPECT_FALSE(e.strokePreview(2)->isVisible());
    EXPECT_TRUE(e.sizeByPressureCheck()->isHidden());
    e.hide();
}

TEST(BrushEditorThroughTheList, OpensOnTheActiveEntryFollowsTheSelectionAndLetsGoOfRemovedEntries)
{
    CommandWindow w;
    w.window->setBrushTool();
    WidgetBrushList* list = PanelManager::instance().brushList();
    ASSERT_TRUE(list);
    CBrushInfo pen;
    pen.name = "first";
    list->insertBrush(pen);
    pen.name = "second";
    list->insertBrush(pen);
    ASSERT_GE(list->count(), 2);
    list->selectBrush(0);

    list->toggleBrushEditor();
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parent(), list);
    EXPECT_TRUE(editor->isVisible());
    // Compares pointers: the editor works on the list's entry itself and not on a copy, and the
    // paint context refers to the same one.
    EXPECT_EQ(editor->target(), list->activeEntry());
    EXPECT_EQ(editor->nameEdit()->text(), list->activeEntry()->name);

    // The editor writes into the entry the paint context draws with.
    const bool before = list->activeEntry()->blocks[0].uSizeControl.enabled[kInputPressure];
    editor->sizeByPressureCheck()->click();
    EXPECT_NE(CAppCore::Get()->GetPaintContext().CurrentBrush().blocks[0].uSizeControl.enabled[kInputPressure],
              before);
    EXPECT_EQ(&CAppCore::Get()->GetPaintContext().CurrentBrush(), list->activeEntry());

    list->selectBrush(1);
    EXPECT_EQ(editor->target(), list->activeEntry());
    list->toggleBrushEditor();
    EXPECT_FALSE(editor->isVisible());

    // A hidden editor lets go of a removed entry, and its pending write with it.
    CBrushInfo* gone = list->activeEntry();
    ASSERT_EQ(editor->target(), gone);
    // The hidden editor still has the entry as its target. If it kept it past this call, a later
    // tick could write into a brush that is no longer in the list.
    list->removeBrush(list->activeIndex());
    EXPECT_EQ(editor->target(), nullptr);
    editor->tick();

    // Opening again takes the entry that became active after the removal.
    list->toggleBrushEditor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->target(), list->activeEntry());
    editor->hide();
}

}  // namespace
