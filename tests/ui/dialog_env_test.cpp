/*
 * Checks the general and the brush preferences dialogs, from their texts to the values they store.
 * Most tests put known values into the window or the shared application core, queue an answer with
 * Expect and run the window's menu command. The answer reads or changes controls while the dialog
 * is open, and the holders are compared once the command returns. Options and paint context belong
 * to the application and outlive a window, so EnvWindow puts two of them back and some tests
 * restore others at their end. Within the table tests, a case may start from what the case before
 * it stored.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/view_options.h"
#include "canvas/base/canvas_view.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/dialogs/settings/dialog_env.h"
#include "ui/dialogs/settings/dialog_env_brush.h"
#include "ui/panels/widget_navi.h"
#include "dialog_fixture.h"

namespace {

// The captions of the dialog's rows, top to bottom.
QStringList EnvRowCaptions(QDialog& dialog)
{
    QStringList captions;
    // The rows are expected in a grid that is the first item of the dialog's layout. With any
    // other layout the list stays empty and the comparison of captions fails.
    auto* rows = qobject_cast<QGridLayout*>(dialog.layout()->itemAt(0)->layout());
    if (!rows)
        return captions;
    // A row without a label in its first column is left out, while a label without text adds an
    // empty string. The empty entries in the expected lists are therefore real rows.
    for (int row = 0; row < rows->rowCount(); ++row)
        if (QLayoutItem* item = rows->itemAtPosition(row, 0))
            if (auto* label = qobject_cast<QLabel*>(item->widget()))
                captions << label->text();
    return captions;
}

// Every holder of the seventeen values, away from its start value.
TEnvValues EnvAwayFromStart()
{
    TEnvValues v;
    v.wheelInvert = true;
    // 15 and the zoom type 2 are the last entries of their lists, so moving each list on by one
    // also tests the wrap to the first entry.
    v.rotateDegree = 15;
    v.zoomType = 2;
    v.zoomDir = 1;
    v.initAA = false;
    v.showNaviRot = true;
    v.fullPath = true;
    v.autoSave = false;
    v.showTamrelButton = false;
    v.showPixivButton = false;
    v.multiTouchRotate = false;
    v.singleTouchPaint = false;
    v.rotateSnap = false;
    v.undoLayerVisible = false;
    v.layerFolderType = 0;
    v.referenceSync = false;
    v.rightHanded = false;
    return v;
}

// Every flag of v inverted.
TEnvValues EnvFlipped(TEnvValues v)
{
    // These are the twelve flags shown as check boxes. rightHanded is missing because the dialog
    // offers it as a list. The argument is a copy, so the caller's values stay as they are.
    for (bool* flag : {&v.wheelInvert, &v.initAA, &v.showNaviRot, &v.fullPath, &v.autoSave, &v.showTamrelButton,
                       &v.showPixivButton, &v.multiTouchRotate, &v.singleTouchPaint, &v.rotateSnap,
                       &v.undoLayerVisible, &v.referenceSync})
        *flag = !*flag;
    return v;
}

// Compares field by field, so a failure names the value that went wrong. A field added to
// TEnvValues is not compared until it has a line here.
void ExpectEnvEqual(const TEnvValues& a, const TEnvValues& b)
{
    EXPECT_EQ(a.wheelInvert, b.wheelInvert);
    EXPECT_EQ(a.rotateDegree, b.rotateDegree);
    EXPECT_EQ(a.zoomType, b.zoomType);
    EXPECT_EQ(a.zoomDir, b.zoomDir);
    EXPECT_EQ(a.initAA, b.initAA);
    EXPECT_EQ(a.showNaviRot, b.showNaviRot);
    EXPECT_EQ(a.fullPath, b.fullPath);
    EXPECT_EQ(a.autoSave, b.autoSave);
    EXPECT_EQ(a.showTamrelButton, b.showTamrelButton);
    EXPECT_EQ(a.showPixivButton, b.showPixivButton);
    EXPECT_EQ(a.multiTouchRotate, b.multiTouchRotate);
    EXPECT_EQ(a.singleTouchPaint, b.singleTouchPaint);
    EXPECT_EQ(a.rotateSnap, b.rotateSnap);
    EXPECT_EQ(a.undoLayerVisible, b.undoLayerVisible);
    EXPECT_EQ(a.layerFolderType, b.layerFolderType);
    EXPECT_EQ(a.referenceSync, b.referenceSync);
    EXPECT_EQ(a.rightHanded, b.rightHanded);
}

// Flips every check box and moves every list of the preferences dialog.
void EnvTouchEveryControl(DialogEnv& d)
{
    // The search covers nested widgets too, so a new check box or list is changed without an edit
    // here; the expected values in the test must then follow.
    for (QCheckBox* check : d.findChildren<QCheckBox*>())
        check->toggle();
    for (QComboBox* combo : d.findChildren<QComboBox*>())
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
}

// A canvas's cursor before and after a preference command: the marker cursor stays unless it was loaded anew.
constexpr Qt::CursorShape kEnvMarkerCursor = Qt::PointingHandCursor;

// Keeps the dominant hand and the pen pressure exponent of the shared core and puts them back at
// the end, so a test may change both freely. Other shared values are the test's own to restore.
struct EnvWindow : DialogTestWindow {
    EnvWindow()
    {
        core = CAppCore::Get();
        startView = core->GetViewOptions().rightHanded;
        startPaint = core->GetPaintContext().brushPressureGamma;
    }
    ~EnvWindow()
    {
        // The destructor body runs before the base class is torn down, so the window still exists
        // while the values are put back.
        core->GetViewOptions().rightHanded = startView;
        core->GetPaintContext().brushPressureGamma = startPaint;
    }
    CAppCore* core;
    bool startView;
    double startPaint;
};

}  // namespace

// The rows and their texts in order; the step list holds the four fixed steps.
TEST(PreferencesDialog, RowsAndTexts)
{
    // No window is made here, so the application object that Qt widgets depend on is asked for
    // directly.
    UiTestApplication();
    DialogEnv env;
    EXPECT_EQ(env.windowTitle(), QString("Environment Setting"));
    EXPECT_EQ(EnvRowCaptions(env), (QStringList{"Wheel Direction", "Rotation Degree", "Zoom by Dragging", "",
                                                "Anti-aliasing", "Navigator", "File Path Indication",
                                                "Auto Save", "Canvas Button", "", "Windows Pointer API", "", "",
                                                "Undo/Redo", "Layer Folder", "Reference Window",
                                                "Dominant Hand"}));
    EXPECT_EQ(env.zoomTypeCombo->itemText(2), QString("Disabled"));
    EXPECT_EQ(env.zoomDirCombo->itemText(1), QString("Drag Left & Right"));
    EXPECT_EQ(env.handCombo->itemText(1), QString("Left-Handed (left-handed cursor)"));
    ASSERT_EQ(env.rotateCombo->count(), 4);
    EXPECT_EQ(env.rotateCombo->itemText(3), QString("15"));

    DialogEnvBrush brush;
    EXPECT_EQ(brush.windowTitle(), QString("Brush Environment Settings"));
    EXPECT_EQ(EnvRowCaptions(brush),
              (QStringList{"Select Pen Pressure API", "Wintab Settings", "Brush Coordinate", "Right Button",
                           "Pen Tablet", "Pressure Sensitivity (Global)"}));
    EXPECT_EQ(brush.apiCombo->itemText(2), QString("Tablet PC"));
    EXPECT_EQ(brush.rightButtonCombo->itemText(1), QString("Eyedropper"));
}

// The rotation step shows as its list entry (any other step as "90") and comes back from the entry.
TEST(PreferencesDialog, RotationStepMapping)
{
    UiTestApplication();
    const struct {
        // The way back loses unlisted steps: a stored 10 shows as entry 0, so confirming the
        // dialog would turn it into 90.
        int stored, index, back;
    } cases[] = {{15, 3, 15}, {30, 2, 30}, {45, 1, 45}, {90, 0, 90}, {10, 0, 90}, {1, 0, 90}, {0, 0, 90}};
    DialogEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TEnvValues v;
        v.rotateDegree = c.stored;
        env.setValues(v);
        EXPECT_EQ(env.rotateCombo->currentIndex(), c.index);
        EXPECT_EQ(env.values().rotateDegree, c.back);
    }
    // -1 is what a list without a current entry reports, and 4 is one past the last entry; both
    // fall back to 90.
    EXPECT_EQ(EnvRotateDegrees(-1), 90);
    EXPECT_EQ(EnvRotateDegrees(4), 90);
}

// Every holder reaches its control and comes back unchanged on OK; every control changed reaches its
// holder; Cancel after changing every control leaves every holder, the canvas buttons and the cursors.
TEST(PreferencesDialog, CopyInCopyBackAndCancel)
{
    EnvWindow w;
    WidgetCanvas* canvas = w.AddCanvas(DialogRampImage(40, 30));
    // Kept for the last line of the test, which gives the window its first values back.
    const TEnvValues start = w.window->envValues();
    const TEnvValues away = EnvAwayFromStart();
    w.window->applyEnvValues(away);
    ExpectEnvEqual(w.window->envValues(), away);
    // Held by reference, so each later check sees the buttons as they are at that moment.
    const auto& buttons = canvas->GetController()->GetView()->GetOverlayButtons();
    ASSERT_GE(buttons.size(), 2u);
    // Hidden because the values just applied switch off both canvas buttons; no dialog has been
    // opened yet.
    EXPECT_FALSE(buttons[0].visible);

    TEnvValues shown;
    // OK with no control touched must change nothing, which shows that each value survives the way
    // into its control and back.
    w.Expect<DialogEnv>(QDialog::Accepted, [&](DialogEnv& d) { shown = d.values(); });
    w.window->onFileEnv();
    ExpectEnvEqual(shown, away);
    ExpectEnvEqual(w.window->envValues(), away);

    // Loading the cursors would replace this shape, so finding it again proves that no reload took
    // place.
    canvas->setCursor(kEnvMarkerCursor);
    w.Expect<DialogEnv>(QDialog::Rejected, EnvTouchEveryControl);
    w.window->onFileEnv();
    ExpectEnvEqual(w.window->envValues(), away);
    EXPECT_FALSE(buttons[0].visible);
    EXPECT_EQ(canvas->cursor().shape(), kEnvMarkerCursor);

    w.Expect<DialogEnv>(QDialog::Accepted, EnvTouchEveryControl);
    w.window->onFileEnv();
    // The twelve check boxes are flipped by the helper; the five values held by lists are set by
    // hand below, each one entry further on.
    TEnvValues touched = EnvFlipped(away);
    touched.rotateDegree = 90;  // 15 is the last entry: the next is the first
    touched.zoomType = 0;       // 2 -> 0
    touched.zoomDir = 0;
    touched.layerFolderType = 1;
    // Left-handed is entry 1 of two, so the next entry is 0, right-handed.
    touched.rightHanded = true;
    ExpectEnvEqual(w.window->envValues(), touched);
    EXPECT_TRUE(buttons[0].visible) << "the current canvas is laid out again";
    // The hand went from left to right in this round, and that change is what replaces the marker.
    EXPECT_NE(canvas->cursor().shape(), kEnvMarkerCursor);
    w.window->applyEnvValues(start);
}

// The cursors of every canvas window are loaded again only when the hand changes, with the mirrored
// pen for the left hand.
TEST(PreferencesDialog, CursorsReloadedOnlyOnChangeOfHand)
{
    EnvWindow w;
    WidgetCanvas* first = w.AddCanvas(DialogRampImage(40, 30));
    // A second canvas shows that the reload reaches every window and not just the current one.
    WidgetCanvas* second = w.AddCanvas(DialogRampImage(30, 20));
    ASSERT_EQ(w.window->canvasWindows().size(), 2u);
    // Written straight into the options, which loads no cursor by itself; the call below makes the
    // cursor match before its hot spot is measured.
    w.core->GetViewOptions().rightHanded = true;
    first->loadCursors();
    // Only a bitmap cursor has a meaningful hot spot, so the measurement depends on this.
    ASSERT_EQ(first->cursor().shape(), Qt::BitmapCursor) << "the brush tool's pen";
    const QPoint rightHot = first->cursor().hotSpot();
    const struct {
        const char* what;
        int result;
        int hand;
        // The cases build on each other. Cancel leaves the right hand in place, so the following
        // OK with the left hand is a change, and the one after it is not.
        bool reloaded;
    } cases[] = {
        {"OK, same hand", QDialog::Accepted, 0, false},
        {"Cancel, other hand", QDialog::Rejected, 1, false},
        {"OK, left hand", QDialog::Accepted, 1, true},
        {"OK, still left", QDialog::Accepted, 1, false},
        {"OK, right again", QDialog::Accepted, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before each case, so a reload in an earlier case cannot be taken for one in
        // this case.
        first->setCursor(kEnvMarkerCursor);
        second->setCursor(kEnvMarkerCursor);
        w.Expect<DialogEnv>(c.result, [&](DialogEnv& d) { d.handCombo->setCurrentIndex(c.hand); });
        w.window->onFileEnv();
        for (WidgetCanvas* canvas : {first, second})
            EXPECT_EQ(canvas->cursor().shape() != kEnvMarkerCursor, c.reloaded);
        // Mirroring moves column x to 31 - x, so a hot spot at 3 would go to 28. Back on the right
        // hand, the measured column must return exactly.
        if (c.reloaded)
            EXPECT_EQ(first->cursor().hotSpot().x(), c.hand == 1 ? 31 - rightHot.x() : rightHot.x());
    }
    EXPECT_TRUE(w.core->GetViewOptions().rightHanded);
}

// With no canvas open, OK still shows or hides the navigator's rotation bar.
TEST(PreferencesDialog, NoCanvasStillUpdatesNavigator)
{
    EnvWindow w;
    ASSERT_TRUE(w.window->canvasWindows().empty());
    ASSERT_NE(w.window->naviPanel(), nullptr);
    // Whatever the bar's state at the start, one of the two rounds has to change it.
    for (bool shown : {true, false}) {
        w.Expect<DialogEnv>(QDialog::Accepted, [&](DialogEnv& d) { d.naviRotCheck->setChecked(shown); });
        w.window->onFileEnv();
        EXPECT_EQ(w.window->showNaviRot(), shown);
        EXPECT_EQ(w.window->naviPanel()->rotationBarShown(), shown);
    }
}

// The interface list shows the tablet mode; OK stores the index as the choice and as the mode. The right
// button, the coordinates and the HUION check (whose opposite reaches the paint context) come back as set.
TEST(BrushPreferencesDialog, CopyInAndCopyBack)
{
    EnvWindow w;
    CViewOptions& options = w.core->GetViewOptions();
    CPaintContext& paint = w.core->GetPaintContext();
    const struct {
        const char* what;
        // A choice of -1 means that none was made yet, and the list then shows the mode. OK stores
        // that entry as a choice even if the list was not touched: mode 1 with choice -1 ends as
        // choice 1.
        int mode, choice;     // before
        int pick;             // -1: leave the list
        int spoit, huion;     // the right-button index and the HUION check to set
        int shownIndex, choiceAfter, modeAfter;
    } cases[] = {
        {"never chosen, untouched", 0, -1, -1, 1, 0, 0, 0, 0},
        {"never chosen, mode 1", 1, -1, -1, 0, 1, 1, 1, 1},
        {"tablet PC", 0, 0, 2, 1, 1, 0, 2, 2},
        {"back to Wintab", 2, 2, 1, 0, 0, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        options.SetTabletMode(c.mode);
        w.window->tabletApiChoice = c.choice;
        // No list index can be -2, so the check below also fails if the answer never ran.
        int shown = -2;
        w.Expect<DialogEnvBrush>(QDialog::Accepted, [&](DialogEnvBrush& d) {
            shown = d.apiCombo->currentIndex();
            if (c.pick >= 0)
                d.apiCombo->setCurrentIndex(c.pick);
            d.rightButtonCombo->setCurrentIndex(c.spoit);
            d.huionCheck->setChecked(c.huion != 0);
            // One column of the table drives both the HUION check and the coordinate list, which
            // is why both are compared with c.huion below.
            d.coordCombo->setCurrentIndex(c.huion);
        });
        w.window->onFileEnvBrush();
        EXPECT_EQ(shown, c.shownIndex);
        EXPECT_EQ(w.window->tabletApiChoice, c.choiceAfter);
        EXPECT_EQ(options.GetTabletMode(), c.modeAfter);
        EXPECT_EQ(options.rightButtonEyedropper, c.spoit == 1);
        EXPECT_EQ(w.window->huion(), c.huion != 0);
        EXPECT_EQ(paint.penCoordinates, c.huion == 0);
        EXPECT_EQ(w.window->brushCoord(), c.huion);

        // The dialog shows what was stored.
        w.Expect<DialogEnvBrush>(QDialog::Rejected, [&](DialogEnvBrush& d) {
            // This second opening is cancelled, so it only reads what the first one stored.
            EXPECT_EQ(d.rightButtonCombo->currentIndex(), c.spoit);
            EXPECT_EQ(d.huionCheck->isChecked(), c.huion != 0);
            EXPECT_EQ(d.coordCombo->currentIndex(), c.huion);
        });
        w.window->onFileEnvBrush();
    }
    // EnvWindow does not restore the tablet mode or the interface choice, so the test does it
    // before the next one runs.
    options.SetTabletMode(0);
    w.window->tabletApiChoice = -1;
    w.window->applyEnvBrushValues(TEnvBrushValues());
}

// The curve: a drag before Cancel changes nothing; a double click shows 1.00 and OK stores exactly 1.0;
// the suffixes start strictly beyond 1.2 and 0.8.
TEST(BrushPreferencesDialog, PressureCurve)
{
    EnvWindow w;
    CPaintContext& paint = w.core->GetPaintContext();
    // Neither the neutral 1.0 nor the 0.2 that the press produces, so each later value can be told
    // from the start.
    paint.brushPressureGamma = 2.0;
    double dragged = 0;
    w.Expect<DialogEnvBrush>(QDialog::Rejected, [&](DialogEnvBrush& d) {
        EXPECT_DOUBLE_EQ(d.gammaCurve->exponent(), 2.0);
        // The press alone already moves the curve; no mouse move has to follow.
        QTest::mousePress(d.gammaCurve, Qt::LeftButton, Qt::NoModifier, QPoint(0, 10));
        dragged = d.gammaCurve->exponent();
    });
    w.window->onFileEnvBrush();
    // Shows that the press did reach the curve. Without this, the unchanged 2.0 below could simply
    // mean that nothing had been edited.
    EXPECT_DOUBLE_EQ(dragged, 0.2);
    EXPECT_DOUBLE_EQ(paint.brushPressureGamma, 2.0);

    QString text;
    w.Expect<DialogEnvBrush>(QDialog::Accepted, [&](DialogEnvBrush& d) {
        QTest::mouseDClick(d.gammaCurve, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
        text = WidgetBrushGamma::valueText(d.gammaCurve->exponent());
    });
    w.window->onFileEnvBrush();
    EXPECT_EQ(text, QString("1.00"));
    // Compared exactly, because the text cannot tell: 1.004 would also read "1.00".
    EXPECT_EQ(paint.brushPressureGamma, 1.0);

    const struct {
        double gamma;
        const char* text;
    } texts[] = {{1.2, "1.20"}, {0.8, "0.80"}, {1.21, "1.21 (Hard)"}, {0.79, "0.79 (Soft)"}, {4.0, "4.00 (Hard)"}};
    for (const auto& t : texts)
        EXPECT_EQ(WidgetBrushGamma::valueText(t.gamma), QString(t.text));
}

// Under INKTHISTLE_SHOTS: both dialogs as they show.
TEST(PreferencesDialog, Screenshot)
{
    // Tested before any window is made, so an ordinary run reports the test as skipped and writes
    // no pictures.
    if (qEnvironmentVariableIsEmpty("INKTHISTLE_SHOTS"))
        GTEST_SKIP() << "INKTHISTLE_SHOTS names the folder";
    EnvWindow w;
    const QString folder = QString::fromLocal8Bit(qgetenv("INKTHISTLE_SHOTS"));
    w.Expect<DialogEnv>(QDialog::Rejected, [&](DialogEnv& d) {
        d.adjustSize();
        // Lets pending layout and resize events take effect, so the picture shows the dialog at
        // its final size.
        QApplication::processEvents();
        d.grab().save(folder + QStringLiteral("/h104a-preferences.png"));
    });
    w.window->onFileEnv();
    w.Expect<DialogEnvBrush>(QDialog::Rejected, [&](DialogEnvBrush& d) {
        d.adjustSize();
        QApplication::processEvents();
        d.grab().save(folder + QStringLiteral("/h104a-brush-preferences.png"));
    });
    w.window->onFileEnvBrush();
}
