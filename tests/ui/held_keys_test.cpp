// Keys on the shown main window with the program's input filter installed, as main installs it: keys whose
// releases went to a dialog, and one-key chords typed into a panel's text field.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest/QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "app/qt_input.h"
#include "brush/base/paint_context.h"
#include "canvas/base/tool_state.h"
#include "ui/dialogs/canvas/dialog_canvas_resize.h"
#include "ui/dialogs/canvas/dialog_image_size.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"
#include "canvas/base/canvas_view.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"
#include "in_use_window.h"
#include "when_modal.h"

namespace {

// The window with a canvas of a white picture added (as main opens its first canvas).
struct KeysWindow : InUseWindow {
    KeysWindow() { AddPictureCanvas(); }
};

}  // namespace

TEST(HeldKeys, KeysReleasedWhileADialogWasUpAreUpAfterIt)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> held;  // pressed in this order on the canvas, released in the dialog
        Qt::Key chord;              // with Ctrl and Alt: opens the dialog
        bool accept;                // OK, else Esc
    };
    const Case cases[] = {
        {"Canvas Size", {Qt::Key_Control, Qt::Key_Alt}, Qt::Key_C, true},
        {"Image Size", {Qt::Key_Space, Qt::Key_Control, Qt::Key_Alt}, Qt::Key_I, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeysWindow w;
        Qt::KeyboardModifiers mods;
        for (Qt::Key key : c.held) {
            mods |= key == Qt::Key_Control ? Qt::ControlModifier : key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier;
            QTest::keyPress(w.canvas, key, mods);
        }
        ASSERT_EQ(w.Tools()->GetKeyHistory().isOnlyKeysHeld({kKeyControl, kKeyAlt}), c.held.size() == 2);
        ASSERT_NE(w.Tools()->GetKeyMode(), kKeyModeNone);  // a brush-size drag or a zoom
        const double radius = w.BrushRadius();
        const TPointD viewCentre = w.View().WindowToCanvas(TPointD(w.canvas->width() / 2, w.canvas->height() / 2));
        const QPoint middle = w.Window(TPointD(100, 75));
        const QRgb before = w.Shown(middle);

        bool seen = false;
        const auto inDialog = [&c, &seen](QDialog* dialog) {
            seen = true;
            QTest::keyRelease(dialog, c.chord, Qt::ControlModifier | Qt::AltModifier);
            Qt::KeyboardModifiers left = Qt::ControlModifier | Qt::AltModifier;
            for (auto key = c.held.rbegin(); key != c.held.rend(); ++key) {
                left &= ~(*key == Qt::Key_Control ? Qt::ControlModifier
                          : *key == Qt::Key_Alt   ? Qt::AltModifier
                                                  : Qt::NoModifier);
                QTest::keyRelease(dialog, *key, left);
            }
            if (c.accept)
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        };
        if (c.chord == Qt::Key_C)
            WhenModal<DialogCanvasResize>([&](DialogCanvasResize* d) { inDialog(d); });
        else
            WhenModal<DialogCanvasReso2>([&](DialogCanvasReso2* d) { inDialog(d); });
        QTest::keyPress(w.canvas, c.chord, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(seen);
        SettleEvents(200);

        w.Drag();
        EXPECT_EQ(w.BrushRadius(), radius);
        EXPECT_NE(w.Shown(middle), before) << "the drag painted";
        const TPointD centreAfter =
            w.View().WindowToCanvas(TPointD(w.canvas->width() / 2, w.canvas->height() / 2));
        EXPECT_NEAR(centreAfter.x, viewCentre.x, 0.5) << "the view stayed";
        EXPECT_NEAR(centreAfter.y, viewCentre.y, 0.5);
        // Every reader: the ring and its mode, the input thread's table, the status bar.
        EXPECT_TRUE(w.Tools()->GetKeyHistory().isNoKeyHeld());
        EXPECT_EQ(w.Tools()->GetKeyMode(), kKeyModeNone);
        for (int vk : {int(kKeySpace), int(kKeyControl), int(kKeyAlt)})
            EXPECT_FALSE(CInputEventFilter::IsTrackedKeyDown(vk)) << vk;
        EXPECT_TRUE(WaitForEvents([&w] { return w.Status().contains(QStringLiteral(" pixel")); }, 2000))
            << w.Status().toStdString();
        EXPECT_FALSE(w.Status().contains(QLatin1Char('['))) << w.Status().toStdString();
    }
}

TEST(HeldKeys, ModifiersStillHeldWhenADialogClosesActOnTheNextDrag)
{
    // A rectangle selected, then a rectangle dragged over its lower right part with the keys held:
    // the probes lie in the old part only, in both, and in the new part only.
    struct Case {
        const char* name;
        std::vector<Qt::Key> held;
        bool oldOnly, both, newOnly;
    };
    const Case cases[] = {
        {"Ctrl subtracts", {Qt::Key_Control}, true, false, false},
        {"Shift adds", {Qt::Key_Shift}, true, true, true},
        {"Ctrl+Shift intersects", {Qt::Key_Control, Qt::Key_Shift}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeysWindow w;
        w.window->setSelectTool();
        w.Tools()->SelectRect(20, 20, 80, 80, 80, 80, 0);
        Qt::KeyboardModifiers mods;
        for (Qt::Key key : c.held) {
            mods |= key == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier;
            QTest::keyPress(w.canvas, key, mods);
        }
        ASSERT_FALSE(w.Tools()->GetKeyHistory().isNoKeyHeld());
        bool seen = false;
        WhenModal<DialogCanvasReso2>([&seen](DialogCanvasReso2* dialog) {
            seen = true;
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        QAction* imageSize = w.window->findChild<QAction*>(QStringLiteral("action_EditResolution"));
        ASSERT_NE(imageSize, nullptr);
        imageSize->trigger();
        ASSERT_TRUE(seen);
        SettleEvents(200);

        w.Drag(mods, TPointD(60, 60), TPointD(160, 130));
        const auto selected = [&w](int x, int y) {
            uint8_t v = 0;
            w.canvas->GetController()->GetDocument()->GetCurrentSelection()->GetMask().GetPixel(&v, x, y);
            return v != 0;
        };
        EXPECT_EQ(selected(40, 40), c.oldOnly);
        EXPECT_EQ(selected(80, 80), c.both);
        EXPECT_EQ(selected(140, 120), c.newOnly);
        for (Qt::Key key : c.held) {
            mods &= ~(key == Qt::Key_Control ? Qt::ControlModifier : Qt::ShiftModifier);
            QTest::keyRelease(w.canvas, key, mods);
        }
        EXPECT_TRUE(w.Tools()->GetKeyHistory().isNoKeyHeld());
    }
}

TEST(FieldKeys, OneKeyShortcutsStayOutOfTextFieldsAndActOnTheCanvas)
{
    KeysWindow w;
    std::vector<std::string> fired;
    w.window->setSlotTrace([&fired](const char* slot) {
        fired.push_back(slot);
        return std::string(slot) != "onWindowShowHide";  // the panels really hide
    });
    QLineEdit* red = w.window->colorPanel()->info()->rgbCode()->edit(0);
    QLineEdit* green = w.window->colorPanel()->info()->rgbCode()->edit(1);
    const auto firedSlot = [&fired](const char* slot) {
        return std::find(fired.begin(), fired.end(), std::string(slot)) != fired.end();
    };
    const struct {
        Qt::Key key;
        const char* slot;
    } keys[] = {
        {Qt::Key_Down, "onViewFlip"},      {Qt::Key_Left, "onViewLeft"}, {Qt::Key_Insert, "onLayerFill"},
        {Qt::Key_2, "onSnapParaShortcut"}, {Qt::Key_X, "onColorSwap"},
    };
    const int snap = CAppCore::Get()->GetSnapRuler().kind;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.slot);
        red->setFocus();
        fired.clear();
        QTest::keyClick(red, k.key);
        EXPECT_FALSE(firedSlot(k.slot));
    }
    EXPECT_TRUE(red->text().contains(QLatin1Char('2'))) << red->text().toStdString();
    EXPECT_EQ(CAppCore::Get()->GetSnapRuler().kind, snap);

    // Tab moves on to the next field; the panels stay.
    red->setFocus();
    fired.clear();
    QTest::keyClick(red, Qt::Key_Tab);
    EXPECT_FALSE(firedSlot("onWindowShowHide"));
    EXPECT_TRUE(red->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), green);

    // On the canvas each is the program's shortcut, Tab hiding the panels.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.slot);
        w.canvas->setFocus();
        fired.clear();
        QTest::keyClick(w.canvas, k.key);
        EXPECT_TRUE(firedSlot(k.slot));
    }
    w.canvas->setFocus();
    QTest::keyClick(w.canvas, Qt::Key_Tab);
    EXPECT_TRUE(firedSlot("onWindowShowHide"));
    EXPECT_FALSE(red->isVisible());
    w.window->setSlotTrace(nullptr);
}

TEST(FieldKeys, TheColourPanelsTabChainLeavesItAndAFocusedPanelComboKeepsItsKeys)
{
    KeysWindow w;
    std::vector<std::string> fired;
    w.window->setSlotTrace([&fired](const char* slot) {
        fired.push_back(slot);
        return false;  // every slot runs
    });
    const auto firedShortcut = [&fired] {
        return std::find_if(fired.begin(), fired.end(), [](const std::string& s) {
                   return s.rfind("onSnap", 0) == 0 || s == "onWindowShowHide" || s == "setBrushTool";
               }) != fired.end();
    };
    WidgetColor* colour = w.window->colorPanel();
    QLineEdit* red = colour->info()->rgbCode()->edit(0);
    QLineEdit* blue = colour->info()->rgbCode()->edit(2);
    const int snap = CAppCore::Get()->GetSnapRuler().kind;

    // R, G, B, then on out of the panel.
    QTest::mouseClick(red, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), red);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), blue);
    QTest::keyClick(blue, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(colour->isAncestorOf(next)) << next->metaObject()->className();
    EXPECT_TRUE(red->isVisible()) << "the panels stay";
    // Typed where Tab went (a field gets digits and letters, a list its arrows): the widget's keys, no
    // canvas shortcut.
    fired.clear();
    if (IsTextField(next))
        QTest::keyClicks(next, QStringLiteral("5b"));
    else
        QTest::keyClick(next, Qt::Key_Left);
    EXPECT_FALSE(firedShortcut()) << next->metaObject()->className();
    EXPECT_EQ(CAppCore::Get()->GetSnapRuler().kind, snap);

    // Every focusable combo box of a panel: the keys that move through it and Tab are its own.
    std::vector<QComboBox*> combos;
    for (QDockWidget* dock : w.window->findChildren<QDockWidget*>())
        for (QComboBox* combo : dock->findChildren<QComboBox*>())
            if (combo->isVisible() && combo->isEnabled() && combo->focusPolicy() != Qt::NoFocus)
                combos.push_back(combo);
    EXPECT_GE(combos.size(), 3u) << "the palette page and the brush control's stabiliser and anti-aliasing";
    for (QComboBox* combo : combos) {
        SCOPED_TRACE(combo->currentText().toStdString());
        const int index = combo->currentIndex();
        combo->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), combo);
        fired.clear();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab})
            QTest::keyClick(combo, key);
        EXPECT_FALSE(firedShortcut());
        EXPECT_TRUE(std::none_of(fired.begin(), fired.end(), [](const std::string& s) { return s.rfind("onView", 0) == 0; }));
        EXPECT_EQ(CAppCore::Get()->GetSnapRuler().kind, snap);
        EXPECT_TRUE(red->isVisible()) << "Tab moved on; the panels stay";
        EXPECT_NE(QApplication::focusWidget(), combo);
        combo->setCurrentIndex(index);  // the brush's stabiliser and anti-aliasing as they were
    }

    // The canvas still takes the one-key shortcuts.
    w.canvas->setFocus();
    QTest::keyClick(w.canvas, Qt::Key_5);
    EXPECT_NE(CAppCore::Get()->GetSnapRuler().kind, snap);
    CAppCore::Get()->GetSnapRuler().kind = snap;
    w.window->setSlotTrace(nullptr);
}

TEST(FieldKeys, AClickedPanelDropDownLetsLettersAndDigitsReachTheShortcuts)
{
    KeysWindow w;
    std::vector<std::string> fired;
    w.window->setSlotTrace([&fired](const char* slot) {
        fired.push_back(slot);
        return false;  // every slot runs
    });
    const auto firedSlot = [&fired](const char* slot) {
        return std::find(fired.begin(), fired.end(), std::string(slot)) != fired.end();
    };
    WidgetBrushControl* control = w.window->brushControlPanel();
    const struct {
        const char* name;
        QComboBox* combo;
    } lists[] = {
        {"palette selector", w.window->palettePanel()->selector()},
        {"stabiliser", control->stabilizerCombo()},
        {"anti-aliasing", control->antialiasCombo()},
    };
    CSnapRuler& ruler = CAppCore::Get()->GetSnapRuler();
    const int snap = ruler.kind;
    const bool editing = ruler.editing;
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        QComboBox* combo = l.combo;
        ASSERT_TRUE(combo && combo->isVisible() && !combo->isEditable());
        ASSERT_GT(combo->count(), 1);
        // Opened with a click and closed again: the list keeps the focus.
        QTest::mouseClick(combo, Qt::LeftButton);
        EXPECT_TRUE(WaitForEvents([combo] { return combo->view()->isVisible(); }, 1000));
        combo->hidePopup();
        // The offscreen platform may leave the closed popup active; a window system gives the window back.
        QApplication::setActiveWindow(w.window.get());
        EXPECT_TRUE(WaitForEvents([combo] { return QApplication::focusWidget() == combo; }, 1000));
        ASSERT_EQ(QApplication::focusWidget(), combo);
        const int index = combo->currentIndex();

        // E takes the eraser, B the brush, 2 the parallel ruler; the list keeps its entry.
        fired.clear();
        QTest::keyClick(combo, Qt::Key_E);
        EXPECT_TRUE(firedSlot("setEraserTool"));
        EXPECT_EQ(w.window->currentToolIndex(), 1);
        QTest::keyClick(combo, Qt::Key_B);
        EXPECT_TRUE(firedSlot("setBrushTool"));
        EXPECT_EQ(w.window->currentToolIndex(), 0);
        QTest::keyClick(combo, Qt::Key_2);
        EXPECT_TRUE(firedSlot("onSnapParaShortcut"));
        EXPECT_EQ(combo->currentIndex(), index);
        ruler.kind = snap;  // the ruler as it was (the shortcut also toggles its edit mode)
        ruler.editing = editing;

        // The arrows still move through it.
        combo->setFocus(Qt::MouseFocusReason);
        fired.clear();
        QTest::keyClick(combo, index + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(combo->currentIndex(), index);
        EXPECT_TRUE(std::none_of(fired.begin(), fired.end(), [](const std::string& s) { return s.rfind("onView", 0) == 0; }));
        combo->setCurrentIndex(index);
    }
    w.window->setSlotTrace(nullptr);
}
