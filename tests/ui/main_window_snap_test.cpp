/*
 * Drives the snap commands of MainWindow and checks their effect on the shared ruler, the ten snap
 * buttons, the snap list of the document and the undo history. The ruler belongs to the CAppCore
 * singleton and outlives every window, so SnapWindow resets it before building a window and again
 * after destroying it. Slots are called directly, without menus or clicks. Saving opens a modal
 * dialog, so its answer has to be queued before the slot is called. Several tests write to the
 * ruler behind the window's back to set up a state that the next slot must handle.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "i18n/language_manager.h"
#include "tools/base/snap.h"
#include "ui/dialogs/export/dialog_snap.h"
#include "ui/main_window.h"
#include "ui/tool_bars.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"

namespace {

// The shared ruler back to its start.
void ResetRuler()
{
    // Angle, handle and the coordinates of the vanishing points keep their old values, so a test
    // that depends on them has to set them itself.
    CSnapRuler& r = CAppCore::Get()->GetSnapRuler();
    r.kind = CSnapRuler::kOff;
    r.editing = false;
    r.vanishCount = 0;
    r.points.clear();
    r.savedPoints.clear();
    r.ellipse = false;
}

// A window with a fresh data folder, the ten snap buttons and, unless told otherwise, one 64 x 64 canvas.
struct SnapWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    // Positions 0 to 8 match the ruler kinds, which lets tests compare Checked() with a kind
    // directly. Position 9 is the settings button. The actions are children of the window and die
    // with it.
    std::array<QAction*, TToolBars::kSnapButtonCount> buttons{};
    WidgetCanvas* canvas = nullptr;
    CSnapRuler& ruler = CAppCore::Get()->GetSnapRuler();

    explicit SnapWindow(bool withCanvas = true)
    {
        // Comes before the window is built, so that it does not start from the ruler state of an
        // earlier test.
        ResetRuler();
        window = std::make_unique<MainWindow>();
        for (int i = 0; i < TToolBars::kSnapButtonCount; ++i) {
            buttons[size_t(i)] = new QAction(window.get());
            // The nine kind buttons can be checked, the settings button cannot.
            buttons[size_t(i)]->setCheckable(i < 9);
        }
        window->setSnapButtons(buttons);
        if (withCanvas) {
            canvas = new WidgetCanvas(CAppCore::Get());
            window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
            canvas->GetController()->ResetCanvas(64, 64, kLayer32bpp, 350);
        }
    }
    ~SnapWindow()
    {
        // The window goes first, while the ruler is untouched and the data folder of the base
        // class still exists.
        window.reset();
        ResetRuler();
    }
    // Needs a canvas: with SnapWindow(false) the pointer is null and neither Doc() nor Tools() may
    // be called.
    CDocument* Doc() const { return canvas->GetController()->GetDocument(); }
    CToolController* Tools() const { return canvas->GetController()->GetToolController(); }
    bool SettingsEnabled() const { return buttons[9]->isEnabled(); }
    // The one checked kind button, -1 for none, -2 for more than one.
    int Checked() const
    {
        // With buttons 4 and 5 checked, found goes from -1 to 4 and then to -2. A third checked
        // button leaves it at -2.
        int found = -1;
        for (int i = 0; i < 9; ++i)
            if (buttons[size_t(i)]->isChecked())
                found = found == -1 ? i : -2;
        return found;
    }
};

// Answers the next modal snap dialog: accept with the name, or reject; the preset name is noted.
void AnswerSnapDialog(bool accept, const QString& name, QString* preset = nullptr)
{
    // The timer fires inside the event loop of the dialog, so this has to be called before the
    // slot that blocks on it. The captures are copies because this function has returned by then;
    // preset must still point to a living string.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Read before setText() overwrites the suggested name.
        if (preset)
            *preset = edit->text();
        edit->setText(name);
        accept ? dialog->accept() : dialog->reject();
    });
}

TSnap NamedSnap(int type, const char* name)
{
    TSnap s;
    s.type = type;
    s.name = QString::fromLatin1(name);
    // Makes x depend on the type, so a test can tell from the ruler's centre which entry was
    // loaded.
    s.x = 7 + type;
    s.y = 9;
    s.rad = 0.5;
    return s;
}

std::vector<QString> Names(const CDocument& doc)
{
    std::vector<QString> names;
    for (const TSnap& s : doc.GetSnaps())
        names.push_back(s.name);
    return names;
}

}  // namespace

TEST(SnapCommands, KindSlotsCheckOneButtonAndSetTheSettingsButton)
{
    SnapWindow w;
    using Slot = void (MainWindow::*)();
    // The number in kind serves both as the expected ruler kind and as the index of the expected
    // button.
    struct Case {
        Slot slot;
        int kind;
        bool settings;
    } cases[] = {
        {&MainWindow::onSnapParaButton, 1, true}, {&MainWindow::onSnapXY, 2, false},
        {&MainWindow::onSnapRadial, 4, true},     {&MainWindow::onSnapCircle, 5, true},
        {&MainWindow::onSnap3D, 7, true},         {&MainWindow::onSnapGrid, 8, false},
        {&MainWindow::onSnapOff, 0, false},
    };
    for (const Case& c : cases) {
        (w.window.get()->*c.slot)();
        EXPECT_EQ(w.ruler.kind, c.kind);
        EXPECT_EQ(w.Checked(), c.kind);
        // The settings button is enabled for the parallel, radial, circle and 3D kinds, and
        // disabled for XY, grid and off.
        EXPECT_EQ(w.SettingsEnabled(), c.settings) << c.kind;
        EXPECT_FALSE(w.ruler.editing);
    }
    // While placing the button is off.
    w.window->onSnapParaButton();
    w.window->onSnapSettingButton();
    EXPECT_TRUE(w.ruler.editing);
    EXPECT_FALSE(w.SettingsEnabled());
    // The kind buttons follow the ruler through the refresh.
    w.ruler.kind = CSnapRuler::kCurve;
    // The kind was written straight to the ruler, so no slot has moved the check mark yet.
    w.window->mangaUpdate(0x40);
    EXPECT_EQ(w.Checked(), CSnapRuler::kCurve);
}

TEST(SnapCommands, WithoutACanvasOrThroughTheGate)
{
    {
        // The inner block destroys this window and resets the ruler before the second one is
        // built.
        SnapWindow w(false);
        w.window->onSnapCircle();
        EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
        // The same kind enables the button when there is a canvas, so the missing canvas is what
        // disables it.
        EXPECT_FALSE(w.SettingsEnabled());
        // Settings, save, load and draw do nothing.
        w.window->onSnapSettingButton();
        EXPECT_FALSE(w.ruler.editing);
        w.window->onSnapSave();
        w.window->onSnap0();
        w.window->onSnapDraw();
        EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
    }
    SnapWindow w;
    w.window->onSnapCircle();
    w.Tools()->SetEventLocked(true);
    // Disabled by hand, so that finding it enabled afterwards proves the refused slot still
    // recomputed it.
    w.buttons[9]->setEnabled(false);
    w.ruler.editing = false;
    w.window->onSnapGrid();
    // Refused: the kind and buttons stay, the settings button is recomputed.
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
    EXPECT_EQ(w.Checked(), CSnapRuler::kCircle);
    EXPECT_TRUE(w.SettingsEnabled());
    w.Tools()->SetEventLocked(false);
}

TEST(SnapCommands, VanishingPointAndCurveStartPlacingWhenIncomplete)
{
    SnapWindow w;
    struct Case {
        const char* what;
        std::function<void(CSnapRuler&)> setup;
        void (MainWindow::*slot)();
        bool editing;
        int vanishCount;
        size_t points;
    } cases[] = {
        {"four points placed",
         [](CSnapRuler& r) {
             // Two lines that meet.
             r.vanishPoints[0] = {0, 0}, r.vanishPoints[1] = {10, 10};
             // Points 0 and 1 form one line, 2 and 3 the other; they cross at (5, 5). With all
             // four placed the slot keeps them and does not start placing. With three, the next
             // case, it drops them and starts again from zero.
             r.vanishPoints[2] = {0, 10}, r.vanishPoints[3] = {10, 0};
             r.vanishCount = 4;
         },
         &MainWindow::onSnapFour, false, 4, 0},
        {"three points placed", [](CSnapRuler& r) { r.vanishCount = 3; }, &MainWindow::onSnapFour, true, 0, 0},
        {"complete curve",
         [](CSnapRuler& r) { r.points = r.savedPoints = {{1, 1}, {5, 5}, {9, 1}}; },
         &MainWindow::onSnapCurve, false, 0, 3},
        {"placing a curve with a point ends the placing",
         [](CSnapRuler& r) {
             // The edit flag is already on here, so the slot switches it off and keeps the single
             // placed point, although the saved curve has three.
             r.editing = true;
             r.points = {{1, 1}};
             r.savedPoints = {{1, 1}, {5, 5}, {9, 1}};
         },
         &MainWindow::onSnapCurve, false, 0, 1},
        {"a short saved curve starts again from nothing",
         [](CSnapRuler& r) { r.points = r.savedPoints = {{1, 1}, {5, 5}}; }, &MainWindow::onSnapCurve, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a clean ruler, otherwise the points of the previous one would
        // decide the result.
        ResetRuler();
        c.setup(w.ruler);
        (w.window.get()->*c.slot)();
        EXPECT_EQ(w.ruler.editing, c.editing) << c.what;
        EXPECT_EQ(w.ruler.vanishCount, c.vanishCount) << c.what;
        EXPECT_EQ(w.ruler.points.size(), c.points) << c.what;
        EXPECT_EQ(w.SettingsEnabled(), !c.editing) << c.what;
    }
    // The settings button of the parallel kind puts the pivot under the window's centre.
    ResetRuler();
    w.window->onSnapParaButton();
    // A value outside the canvas, so the checks below fail unless the slot really moves the
    // handle.
    w.ruler.handleX = w.ruler.handleY = -100;
    w.window->onSnapSettingButton();
    EXPECT_GE(w.ruler.handleX, 0);
    EXPECT_GE(w.ruler.handleY, 0);
}

TEST(SnapCommands, ParallelShortcutTogglesTheEditFlag)
{
    SnapWindow w;
    // The first call both selects the parallel kind and starts editing. The second finds the kind
    // already set and just ends the editing.
    w.window->onSnapParaShortcut();
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kParallel);
    EXPECT_TRUE(w.ruler.editing);
    EXPECT_FALSE(w.SettingsEnabled());
    w.window->onSnapParaShortcut();
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kParallel);
    EXPECT_FALSE(w.ruler.editing);
    EXPECT_TRUE(w.SettingsEnabled());
}

TEST(SnapCommands, OnSnapByTypeLeavesTheButtonRecomputingOut)
{
    SnapWindow w;
    w.window->onSnapRadial();
    // Type 0 unchecks the kind buttons but leaves the ruler on radial, unlike onSnapOff(), which
    // sets the kind to off.
    w.window->onSnap(0);
    EXPECT_EQ(w.Checked(), -1);
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kRadial);
    // Type 6 is the circle; with the edit flag on only the kind's settings rule enables the button.
    w.ruler.editing = true;
    // Type numbers differ from ruler kinds: the circle is type 6 here but kind 5.
    w.window->onSnap(6);
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
    EXPECT_EQ(w.Checked(), CSnapRuler::kCircle);
    EXPECT_TRUE(w.SettingsEnabled());
    // The slot of the button does take the edit flag into account, so the same state now disables
    // the settings button.
    w.window->onSnapCircle();
    EXPECT_FALSE(w.SettingsEnabled());
    // Values just outside the range of types are ignored.
    for (int bad : {-1, 10}) {
        w.window->onSnap(bad);
        EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
    }
}

TEST(SnapCommands, SaveIsNewestFirstAndBoundedAtTen)
{
    SnapWindow w;
    w.window->onSnapParaButton();
    w.ruler.angle = 0.25;
    QString preset;
    // Rejecting the dialog must leave the list empty, while the preset name is still noted.
    AnswerSnapDialog(false, QStringLiteral("cancelled"), &preset);
    w.window->onSnapSave();
    EXPECT_EQ(preset, QStringLiteral("Untitled"));
    EXPECT_TRUE(w.Doc()->GetSnaps().empty());

    // Eleven saves, s0 to s10, are one more than fits: s0 falls off the end, leaving s10 in front
    // and s1 last.
    for (int i = 0; i < 11; ++i) {
        AnswerSnapDialog(true, QStringLiteral("s%1").arg(i));
        w.window->onSnapSave();
    }
    const std::vector<QString> names = Names(*w.Doc());
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), QStringLiteral("s10"));
    EXPECT_EQ(names.back(), QStringLiteral("s1"));
    const TSnap& newest = w.Doc()->GetSnaps().front();
    EXPECT_EQ(newest.type, TSnap::kParallel);
    // The angle of the ruler is stored in rad.
    EXPECT_DOUBLE_EQ(newest.rad, 0.25);

    // A list that came longer from a file is cut to ten as well; an empty name is kept.
    std::vector<TSnap>& snaps = w.Doc()->GetSnaps();
    // Filled to twelve directly, past the limit that saving keeps. The next save puts its entry in
    // front and cuts the list back to ten.
    while (snaps.size() < 12)
        snaps.push_back(NamedSnap(TSnap::kRadial, "old"));
    AnswerSnapDialog(true, QString());
    w.window->onSnapSave();
    EXPECT_EQ(snaps.size(), 10u);
    EXPECT_TRUE(snaps.front().name.isEmpty());
}

TEST(SnapCommands, NameDialogComesBackWhereItWasHidden)
{
    // Called here because a QApplication has to exist before any widget, and this test builds no
    // SnapWindow.
    UiTestApplication();
    {
        // Destroyed at the end of the block, so the position has to survive outside the dialog
        // object.
        DialogSnap first;
        first.show();
        first.move(123, 145);
        first.hide();
    }
    DialogSnap second;
    second.show();
    EXPECT_EQ(second.pos(), QPoint(123, 145));
    second.hide();
}

TEST(SnapCommands, LoadMovesTheEntryToTheFront)
{
    SnapWindow w;
    std::vector<TSnap>& snaps = w.Doc()->GetSnaps();
    snaps = {NamedSnap(TSnap::kParallel, "a"), NamedSnap(TSnap::kRadial, "b"), NamedSnap(TSnap::kCircle, "c"),
             NamedSnap(TSnap::kCurve, "d"), NamedSnap(TSnap::kVanish, "e")};
    // A curve entry needs its points: loading copies these three into the ruler.
    snaps[3].points = {{1, 2}, {3, 4}, {5, 6}};
    // Set so that the check below proves loading ends a placement in progress.
    w.ruler.editing = true;
    w.window->onSnap3();
    EXPECT_EQ(Names(*w.Doc()), (std::vector<QString>{"d", "a", "b", "c", "e"}));
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kCurve);
    EXPECT_FALSE(w.ruler.editing);
    EXPECT_EQ(w.ruler.savedPoints.size(), 3u);
    EXPECT_EQ(w.Checked(), CSnapRuler::kCurve);

    // Entry 0 is already in front, so the order stays.
    w.window->loadSnap(0);
    EXPECT_EQ(Names(*w.Doc()), (std::vector<QString>{"d", "a", "b", "c", "e"}));
    w.window->onSnap4();
    EXPECT_EQ(Names(*w.Doc()), (std::vector<QString>{"e", "d", "a", "b", "c"}));
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kVanish);
    // The same slot now loads another entry, because the previous call reordered the list:
    // position 4 of e, d, a, b, c is c.
    w.window->onSnap4();
    EXPECT_EQ(Names(*w.Doc()), (std::vector<QString>{"c", "e", "d", "a", "b"}));
    EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
    EXPECT_EQ(w.ruler.centreX, 7 + TSnap::kCircle);

    // Beyond the list: nothing.
    const std::vector<QString> before = Names(*w.Doc());
    // The list has five entries, so 5 is the first index past its end.
    for (int index : {5, 9, -1, 100}) {
        w.window->loadSnap(index);
        EXPECT_EQ(Names(*w.Doc()), before);
        EXPECT_EQ(w.ruler.kind, CSnapRuler::kCircle);
    }
    w.window->onSnap9();
    EXPECT_EQ(Names(*w.Doc()), before);
}

TEST(SnapCommands, DrawAlongTheCurveIsOneBrushStep)
{
    SnapWindow w;
    CBrushInfo pen;
    pen.SetKindPen();
    pen.SetSimple(3.0, true, false, 0.0);
    pen.curR = 3.0;
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // The paint context is shared, so the previous brush is kept and put back at the end, before
    // the local pen goes out of scope.
    CBrushInfo* previous = paint.strokeList.brush;
    paint.SetCurrentBrush(&pen);
    w.ruler.kind = CSnapRuler::kCurve;
    w.ruler.points = w.ruler.savedPoints = {{5, 5}, {30, 40}, {60, 10}};
    CUndoManager& undo = *w.canvas->GetController()->GetHolder()->undo;
    for (void (MainWindow::*slot)() : {&MainWindow::onSnapDraw, &MainWindow::onSnapDrawFade}) {
        // Counted anew for each slot, since the first stroke has already added a step.
        const int steps = undo.GetStepCount();
        (w.window.get()->*slot)();
        ASSERT_EQ(undo.GetStepCount(), steps + 1);
        // The step just before the current position is the one the slot has added.
        EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 1).caption, "Brush (Shape)");
    }
    // Drawing uses the curve without consuming it, so it can be drawn again.
    EXPECT_EQ(w.ruler.points.size(), 3u);
    paint.SetCurrentBrush(previous);
}

TEST(SnapCommands, AddThreeDimensionalLayer)
{
    SnapWindow w;
    const int count = w.Doc()->GetLayerCount();
    w.window->onSnapAdd3D();
    ASSERT_EQ(w.Doc()->GetLayerCount(), count + 1);
    EXPECT_EQ(w.Doc()->GetCurrentLayer()->GetNameRef(), QStringLiteral("3D Perspective"));
    // Refused by the gate: nothing added.
    w.Tools()->SetEventLocked(true);
    // The locked tool controller makes the gate refuse the command, so the count stays at one more
    // than at the start.
    w.window->onSnapAdd3D();
    EXPECT_EQ(w.Doc()->GetLayerCount(), count + 1);
    w.Tools()->SetEventLocked(false);
    // Named by the Snap menu's text in the interface language.
    LanguageManager::setLanguage(LanguageManager::kJapanese);
    w.window->onSnapAdd3D();
    // The language is set for the whole process. It goes back to English before the checks, so a
    // failed ASSERT cannot leave later tests in Japanese.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    ASSERT_EQ(w.Doc()->GetLayerCount(), count + 2);
    EXPECT_EQ(w.Doc()->GetCurrentLayer()->GetNameRef(), QString::fromUtf8("3Dパース"));
}
