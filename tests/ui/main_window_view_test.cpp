/*
 * These tests call the view command slots of the main window directly, as a menu would, and then
 * read the result back from the view, the document, its animation or the view options. A small
 * fixture builds the window and, on request, one canvas. The view options belong to the
 * application core and outlive a single test, so the fixture puts back the grid and rotation step
 * it found. Commands that open a modal dialog need their answer prepared before the slot is
 * called. Two of the grid tests leave the window out and drive the dialog itself with a local
 * settings object.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_navigator.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "ui/dialogs/canvas/dialog_grid.h"
#include "ui/dialogs/export/dialog_onion_color.h"
#include "ui/dialogs/export/dialog_onion_play.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "toggle_cases.h"
#include "ui/dialogs/canvas/dialog_bg_color.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// Radians per degree: multiply to turn degrees into radians, divide to go back.
constexpr double kDeg = M_PI / 180.0;

// A window with a fresh data folder and one 64 x 64 canvas (or none).
struct ViewWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    // Stays null when the fixture is built without a canvas, and Doc(), View(), Steps() and
    // Degrees() all dereference it, so none of them may be called then. The fixture never deletes
    // it.
    WidgetCanvas* canvas = nullptr;
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    // Only grid and rotationStep are filled in and restored. A test that changes another option
    // has to bring it back itself.
    CViewOptions saved;

    explicit ViewWindow(bool withCanvas = true)
    {
        // Copied before the window exists, so that changes made while it is being built are undone
        // as well.
        saved.grid = options.grid;
        saved.rotationStep = options.rotationStep;
        window = std::make_unique<MainWindow>();
        if (withCanvas) {
            canvas = new WidgetCanvas(CAppCore::Get());
            window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
            canvas->GetController()->ResetCanvas(64, 64, kLayer32bpp, 350);
        }
    }
    ~ViewWindow()
    {
        // The window goes first, so nothing it does to these two settings while closing can
        // outlast the restore below.
        window.reset();
        options.grid = saved.grid;
        options.rotationStep = saved.rotationStep;
    }
    CDocument* Doc() const { return canvas->GetController()->GetDocument(); }
    CCanvasView* View() const { return canvas->GetController()->GetView(); }
    // Tests compare this with an earlier reading rather than with a fixed number, because setting
    // up the canvas comes first.
    int Steps() const { return canvas->GetController()->GetToolController()->GetUndoManager()->GetStepCount(); }
    // Whole degrees, so that the rounding error of the radian conversion does not upset the exact
    // comparisons in the tests.
    double Degrees() const { return std::round(View()->GetTransform().GetAngle() / kDeg); }
};

}  // namespace

// Left goes to the next multiple of the step above the angle and right to the next one below, and
// mirroring exchanges the two. With step 15, 31 degrees gives 45 and 30, while 30, already a
// multiple, gives 45 and 15. Results wrap within a full turn: right from 0 by 90 is 270, and left
// from 359 by 1 is 0. The angle counts as whole degrees, so 30.4 with step 30 turns right to 0 and
// not to 30.
TEST(ViewCommands, RotationRoundsToTheStepAndSwapsWhenMirrored)
{
    ViewWindow w;
    struct Case {
        int step;
        double angle;
        bool mirror;
        double left, right;
    } cases[] = {
        {15, 30, false, 45, 15}, {15, 31, false, 45, 30}, {15, 30, true, 15, 45},
        {15, 31, true, 30, 45},  {90, 0, false, 90, 270}, {30, 30.4, false, 60, 0},
        {1, 359, false, 0, 358},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.angle << " " << c.mirror);
        w.options.rotationStep = c.step;
        for (bool left : {true, false}) {
            // Drops the rotation and mirroring left by the previous pass; otherwise the flip below
            // would toggle from an unknown state.
            w.window->onViewFlipInit();
            if (c.mirror)
                w.window->onViewFlip();
            ASSERT_EQ(w.View()->GetTransform().IsMirroredX(), c.mirror);
            // Set after the flip, so that the angle of the case is the one in force when the
            // command runs.
            w.View()->GetNavigator().SetRotation(c.angle * kDeg, true);
            left ? w.window->onViewLeft() : w.window->onViewRight();
            EXPECT_EQ(w.Degrees(), left ? c.left : c.right) << (left ? "left" : "right");
        }
    }
    w.window->onViewFlipInit();
    EXPECT_EQ(w.Degrees(), 0);
    EXPECT_FALSE(w.View()->GetTransform().IsMirroredX());
}

TEST(ViewCommands, ZoomStepsAndNoCanvasChangeNothing)
{
    ViewWindow w;
    w.window->onViewZoom200();
    EXPECT_DOUBLE_EQ(w.View()->GetTransform().GetZoom(), 2.0);
    w.window->onViewZoom100();
    EXPECT_DOUBLE_EQ(w.View()->GetTransform().GetZoom(), 1.0);
    w.window->onViewZoomIn();
    EXPECT_GT(w.View()->GetTransform().GetZoom(), 1.0);
    // Two steps out against one step in: the zoom has to end below the starting 1.0, not merely
    // return to it.
    w.window->onViewZoomOut();
    w.window->onViewZoomOut();
    EXPECT_LT(w.View()->GetTransform().GetZoom(), 1.0);

    ViewWindow empty(false);
    // There is nothing to compare without a canvas; the loop passes if each slot returns normally.
    // The braced list deduces one pointer type, so a slot added here must have the same signature
    // as the others.
    for (auto slot : {&MainWindow::onViewZoomIn, &MainWindow::onViewZoomAdjust, &MainWindow::onViewLeft,
                      &MainWindow::onViewFlip, &MainWindow::onViewTrans, &MainWindow::onViewBG,
                      &MainWindow::onViewCMS, &MainWindow::onViewAnime, &MainWindow::onViewAnimeUpper})
        (empty.window.get()->*slot)();
}

TEST(ViewCommands, DisplayFlagsToggleTwiceBackToTheStart)
{
    ViewWindow w;
    // Each entry pairs a slot with a getter that reads the live state through a reference to the
    // fixture. Toggling back also matters for later tests, since guidesShown and brushSizeCursor
    // are not among the options the fixture restores.
    ExpectEachSlotTogglesTwice(*w.window, {
        {&MainWindow::onViewGrid, [&] { return w.options.grid.visible; }},
        {&MainWindow::onViewPixelGrid, [&] { return w.options.grid.pixelGrid; }},
        {&MainWindow::onViewGuides, [&] { return w.options.guidesShown; }},
        {&MainWindow::onViewBrushSize, [&] { return w.options.brushSizeCursor; }},
        {&MainWindow::onViewActiveLayer, [&] { return w.Doc()->IsShowActiveOnly(); }},
        {&MainWindow::onViewComicShow, [&] { return w.Doc()->GetComicGuide().visible; }},
        {&MainWindow::onViewCheckerDark, [&] { return w.Doc()->IsCheckerDark(); }},
        {&MainWindow::onViewTrans, [&] { return w.Doc()->IsCheckerBg(); }},
        {&MainWindow::onViewAnime, [&] { return w.Doc()->GetAnimation()->IsEnabled(); }},
        {&MainWindow::onViewAnimeBase, [&] { return w.Doc()->GetAnimation()->IsBaseLayer(); }},
        {&MainWindow::onViewAnimeNextPrev, [&] { return w.Doc()->GetAnimation()->IsShowNextPrev(); }},
    });
}

// Both commands are run twice, which returns the flag to its start, yet two transparency toggles
// still add two undo steps. The history counts the changes, not the net difference.
TEST(ViewCommands, TransparencyRecordsAStepEachTimeTheDarkCheckerNone)
{
    ViewWindow w;
    const int start = w.Steps();
    w.window->onViewCheckerDark();
    w.window->onViewCheckerDark();
    EXPECT_EQ(w.Steps(), start);
    w.window->onViewTrans();
    w.window->onViewTrans();
    EXPECT_EQ(w.Steps(), start + 2);
    // The background dialog cancelled: the colour and the history as before.
    const uint32_t colour = w.Doc()->GetBgColor();
    // Prepared before the command because the dialog is opened and answered inside the onViewBG()
    // call.
    AnswerDialog<DialogBgColor>(false, nullptr, nullptr, TModalNeed::kRequired);
    w.window->onViewBG();
    EXPECT_EQ(w.Doc()->GetBgColor(), colour);
    EXPECT_EQ(w.Steps(), start + 2);
}

// Pixel sizes are held to 5..1000, centimetres to 0.1..100 and millimetres to 1..1000, and text
// that is not a number gives the lower limit: "abc" becomes 5 pixels. Combo boxes store the index
// plus one, so index 2 means 3 subdivisions.
TEST(ViewCommands, GridDialogClampsTheChosenTabOnly)
{
    // Qt needs a QApplication before the first widget is constructed, so this comes ahead of the
    // dialogs.
    UiTestApplication();
    struct Case {
        int tab;
        const char *x, *y;
        int combo;
        std::function<void(const TGridSettings&)> check;
    } cases[] = {
        {0, "3", "2000", 11, [](const TGridSettings& g) { EXPECT_EQ(g.pixelX, 5); EXPECT_EQ(g.pixelY, 1000); EXPECT_EQ(g.sub, 10); }},
        {0, "abc", "40", 2, [](const TGridSettings& g) { EXPECT_EQ(g.pixelX, 5); EXPECT_EQ(g.pixelY, 40); EXPECT_EQ(g.sub, 3); }},
        {1, "0.05", "2.5", 0, [](const TGridSettings& g) { EXPECT_DOUBLE_EQ(g.cmX, 0.1); EXPECT_DOUBLE_EQ(g.cmY, 2.5); }},
        {1, "500", "x", 0, [](const TGridSettings& g) { EXPECT_DOUBLE_EQ(g.cmX, 100); EXPECT_DOUBLE_EQ(g.cmY, 0.1); }},
        // A millimetre fraction is read as a decimal number.
        {2, "10.5", "0.2", 0, [](const TGridSettings& g) { EXPECT_DOUBLE_EQ(g.mmX, 10.5); EXPECT_DOUBLE_EQ(g.mmY, 1); }},
        {2, "no", "5000", 0, [](const TGridSettings& g) { EXPECT_DOUBLE_EQ(g.mmX, 1); EXPECT_DOUBLE_EQ(g.mmY, 1000); }},
        // 40 is the largest division the combo boxes offer.
        {3, "", "", 39, [](const TGridSettings& g) { EXPECT_EQ(g.divX, 40); EXPECT_EQ(g.divY, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << " " << c.x << " " << c.y);
        TGridSettings grid;
        DialogGrid dialog;
        dialog.fillValues(grid);
        dialog.setTab(c.tab);
        // Indexed by tab number. The division tab has combo boxes instead of text fields, hence
        // the null pair, which the loop below skips.
        QLineEdit* edits[4][2] = {{dialog.pixelWidth(), dialog.pixelHeight()},
                                  {dialog.cmWidth(), dialog.cmHeight()},
                                  {dialog.mmWidth(), dialog.mmHeight()},
                                  {nullptr, nullptr}};
        // Every tab gets the same texts; only the chosen one may be read.
        for (auto& pair : edits)
            if (pair[0]) {
                pair[0]->setText(QString::fromLatin1(c.x));
                pair[1]->setText(QString::fromLatin1(c.y));
            }
        // One combo value serves three boxes, and this one is held to index 9: a case with 11
        // selects index 9 and reads back as 10.
        dialog.subdivisions()->setCurrentIndex(std::min(c.combo, 9));
        dialog.columns()->setCurrentIndex(c.combo);
        dialog.rows()->setCurrentIndex(c.combo);
        // Taken after the dialog is filled and before it is read, to show that fields of the tabs
        // not chosen keep their values. The exact comparison of cmX is intended, as an untouched
        // number must be identical.
        const TGridSettings before = grid;
        dialog.readValues(grid);
        EXPECT_EQ(grid.unit, c.tab);
        c.check(grid);
        if (c.tab != 0) {
            EXPECT_EQ(grid.pixelX, before.pixelX);
        }
        if (c.tab != 1) {
            EXPECT_EQ(grid.cmX, before.cmX);
        }
        if (c.tab != 3) {
            EXPECT_EQ(grid.divX, before.divX);
        }
    }
}

TEST(ViewCommands, GridSettingsOpenOnTheStoredTabAndRejectChangesNothing)
{
    ViewWindow w;
    // The order matters: the loop leaves unit at 0, so the accepted dialog at the end opens on the
    // pixel tab. Had it ended on 3, the 7 typed there would be ignored and pixelX would stay 40.
    for (int mode : {3, 2, 0}) {
        w.options.grid.unit = mode;
        w.options.grid.pixelX = 40;
        // No tab has this number, so the check below fails if the dialog never appeared.
        int shownTab = -1;
        QString shownMm;
        AnswerDialog<DialogGrid>(
            false,
            [&](DialogGrid& dialog) {
                shownTab = dialog.tab();
                shownMm = dialog.mmWidth()->text();
                dialog.pixelWidth()->setText(QStringLiteral("7"));
            },
            nullptr, TModalNeed::kRequired);
        w.window->onViewGridSettings();
        EXPECT_EQ(shownTab, mode);
        EXPECT_EQ(shownMm, QString::number(w.options.grid.mmX, 'g', 6));
        EXPECT_EQ(w.options.grid.unit, mode);
        EXPECT_EQ(w.options.grid.pixelX, 40);
    }
    // Same edit as before, but accepted. 7 lies within the pixel limits and is therefore stored
    // unclamped.
    AnswerDialog<DialogGrid>(
        true, [](DialogGrid& dialog) { dialog.pixelWidth()->setText(QStringLiteral("7")); }, nullptr,
        TModalNeed::kRequired);
    w.window->onViewGridSettings();
    EXPECT_EQ(w.options.grid.pixelX, 7);
}

// A stored count beyond the combo boxes' 40 (the settings allow 100) survives OK on the division tab.
TEST(ViewCommands, GridDivisionBeyondTheListIsKept)
{
    UiTestApplication();
    TGridSettings grid;
    grid.SetDivisionGrid(60, 7);
    DialogGrid dialog;
    dialog.fillValues(grid);
    EXPECT_EQ(dialog.tab(), 3);
    EXPECT_EQ(dialog.columns()->count(), 40);
    // The list has no entry for 60, so nothing is selected, and readValues() then leaves the
    // stored divX alone. The 7 is in the list and makes the round trip normally.
    EXPECT_EQ(dialog.columns()->currentIndex(), -1);
    dialog.readValues(grid);
    EXPECT_EQ(grid.divX, 60);
    EXPECT_EQ(grid.divY, 7);
    // Once an entry is chosen it replaces the stored count: index 39 gives 40.
    dialog.columns()->setCurrentIndex(39);
    dialog.readValues(grid);
    EXPECT_EQ(grid.divX, 40);
}

// With three frames and the last one current, going up wraps to the first, going down from there
// wraps back to the last, and a further step down reaches the middle one.
TEST(ViewCommands, FrameSelectionWrapsOnlyWhileTheOnionSkinIsOn)
{
    ViewWindow w;
    CDocument* doc = w.Doc();
    int index = 0;
    doc->AddLayer32bpp(index, false, false);
    doc->AddLayer32bpp(index, false, false);
    ASSERT_EQ(doc->GetLayerCount(), 3);
    std::vector<int> frames;
    doc->GetAnimation()->GetFrames(frames);
    // The checks below use front(), back() and element 1, so the test stops here if the count is
    // wrong.
    ASSERT_EQ(frames.size(), 3u);
    doc->SetCurrentLayer(frames.back());
    w.window->onViewAnimeUpper();
    EXPECT_EQ(doc->GetCurrentLayerIndex(), frames.back());  // onion skin off: refused

    w.window->onViewAnime();
    ASSERT_TRUE(doc->GetAnimation()->IsEnabled());
    w.window->onViewAnimeUpper();
    EXPECT_EQ(doc->GetCurrentLayerIndex(), frames.front());
    w.window->onViewAnimeLower();
    EXPECT_EQ(doc->GetCurrentLayerIndex(), frames.back());
    w.window->onViewAnimeLower();
    EXPECT_EQ(doc->GetCurrentLayerIndex(), frames[1]);
}

// The two mode commands each select a fixed mode, while the play command toggles its dialog. The
// second call hides it but still passes on the new rate, so fps() reads 24 on a dialog that is no
// longer visible.
TEST(ViewCommands, OnionModesColoursAndPlayback)
{
    ViewWindow w;
    CAnimation* anime = w.Doc()->GetAnimation();
    w.window->onViewAnimeOpacity();
    EXPECT_EQ(anime->GetOnionMode(), 1);
    w.window->onViewAnimeBright();
    EXPECT_EQ(anime->GetOnionMode(), 0);

    const uint32_t prev = w.options.onionPreviousColor, next = w.options.onionNextColor;
    AnswerDialog<DialogOnionColor>(false);
    w.window->onViewAnimeSettings();
    EXPECT_EQ(w.options.onionPreviousColor, prev);
    EXPECT_EQ(w.options.onionNextColor, next);

    anime->SetFps(12);
    w.window->onViewAnimePlay();
    // Stops the test before the pointer is used. The dialog object is kept after hiding, which
    // lets the last check read it.
    ASSERT_NE(w.window->onionPlayDialog(), nullptr);
    EXPECT_TRUE(w.window->isOnionPlayVisible());
    EXPECT_EQ(w.window->onionPlayDialog()->fps(), 12);
    anime->SetFps(24);
    w.window->onViewAnimePlay();
    EXPECT_FALSE(w.window->isOnionPlayVisible());
    EXPECT_EQ(w.window->onionPlayDialog()->fps(), 24);
}
