// The Qt key mapping, the application event filter (key ring, deactivation, tablet proximity), the wait
// cursor provider and the settings store on an ini file.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabletEvent>
#include <QTemporaryDir>

#include "app/qt_input.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "tests/ui/ui_application.h"
#include "app/qt_settings_store.h"
#include "canvas/base/app_services.h"
#include "canvas/base/key_history.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/view_settings.h"
#include "core/util/progress.h"

// The expected numbers are Windows virtual-key codes, whatever the platform. The keypad flag
// matters: 5 on the main row is 0x35 and on the keypad 0x65. A key without a code, such as
// Key_Eacute, gives 0, which callers can take as "no key".
TEST(QtInput, KeysMapToVirtualKeyCodes)
{
    struct Case {
        int qt;
        bool keypad;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_Shift, false, 16}, {Qt::Key_Control, false, 17}, {Qt::Key_Alt, false, 18},
        {Qt::Key_Escape, false, 27}, {Qt::Key_Muhenkan, false, 29}, {Qt::Key_Space, false, 32},
        {Qt::Key_A, false, 65},     {Qt::Key_Z, false, 90},       {Qt::Key_5, false, 0x35},
        {Qt::Key_5, true, 0x65},    {Qt::Key_F1, false, 0x70},    {Qt::Key_F12, false, 0x7B},
        {Qt::Key_Left, false, 0x25}, {Qt::Key_Delete, false, 0x2E}, {Qt::Key_Plus, true, 0x6B},
        {Qt::Key_BracketLeft, false, 0xDB}, {Qt::Key_unknown, false, 0}, {Qt::Key_Eacute, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtKeyToVirtualKey(c.qt, c.keypad), c.vk) << std::hex << c.qt;
}

namespace {

// Counts the calls of the keys-changed hook; at file scope a lambda without captures can reach it.
int g_changes = 0;

// The event goes to the application object, where the installed filter sees it. sendEvent()
// delivers at once, so the effect can be checked as soon as this returns.
void Send(QEvent::Type type, int key, bool repeat = false)
{
    QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
}

}  // namespace

TEST(QtInput, FilterFeedsTheRingAndClearsItOnDeactivation)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    CKeyStateHistory keys;
    CTabletState tablet;
    {
        // The inner block ends the filter's life before the last checks, which need it gone while
        // the ring and the tablet state still exist.
        CInputEventFilter filter;
        filter.Install();
        filter.SetKeyTarget(&keys);
        filter.SetTabletState(&tablet);
        filter.SetKeysChangedHook([] { ++g_changes; });
        g_changes = 0;

        Send(QEvent::KeyPress, Qt::Key_Space);
        Send(QEvent::KeyPress, Qt::Key_Space, true);  // auto-repeat
        Send(QEvent::KeyPress, Qt::Key_A);
        EXPECT_TRUE(keys.isOnlyKeysHeld({kKeySpace, kKeyA}));
        // Three presses were sent, but the auto-repeat changes nothing held, so the hook ran
        // twice.
        EXPECT_EQ(g_changes, 2);
        EXPECT_TRUE(IsKeyDown(kKeySpace));  // the provider is installed
        EXPECT_FALSE(IsKeyDown(kKeyZ));
        Send(QEvent::KeyRelease, Qt::Key_A);
        EXPECT_TRUE(keys.isOnlyKeyHeld(kKeySpace));
        EXPECT_FALSE(IsKeyDown(kKeyA));

        // Once the application is inactive, key releases go to other programs. Without the
        // clearing, Space would stay held in the ring after the user let go of it.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
        EXPECT_TRUE(keys.isNoKeyHeld());
        EXPECT_FALSE(IsKeyDown(kKeySpace));

        QTabletEvent enter(QEvent::TabletEnterProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen,
                           0, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &enter);
        EXPECT_TRUE(tablet.IsPenSeen());
        EXPECT_TRUE(tablet.IsInProximity());
        QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen,
                           0, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &leave);
        // Having seen a pen is remembered after it leaves; being in proximity is not.
        EXPECT_TRUE(tablet.IsPenSeen());
        EXPECT_FALSE(tablet.IsInProximity());

        // The wait cursor goes on the override stack once, however deep the busy state nests.
        BeginBusyCursor(true);
        BeginBusyCursor(true);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EndBusyCursor();
        // Two begins need two ends: the cursor stays after the first end and goes with the second.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        EndBusyCursor();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        // The core's own cursor calls (an undo or redo) show the wait cursor and put back what was before.
        const TCursorHandle before = SetCursorHandle(GetWaitCursor());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The saved handle stands for the state without an override cursor, so setting it back
        // must empty the override stack, not put another cursor on it.
        SetCursorHandle(before);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // Gone with the filter: no events reach the ring, no provider answers.
    Send(QEvent::KeyPress, Qt::Key_Z);
    // The ring was emptied by the deactivation, so a key found here could only come from the press
    // just sent.
    EXPECT_TRUE(keys.isNoKeyHeld());
    EXPECT_FALSE(IsKeyDown(kKeyZ));
}

TEST(QtInput, MouseModifiersReleaseTheCanvasesKeysAndFieldsKeepOneKeyChords)
{
    UiTestApplication();
    CInputEventFilter filter;
    filter.Install();
    CKeyStateHistory ring;
    TCanvasRecord record;
    record.releaseKeysNotDown = [&ring](bool (*down)(int32_t)) { ring.releaseKeysNotDown(down); };
    // The host is shared by the whole run. It is put back further down because the list function
    // set here refers to the local record.
    const TMainWindowHost saved = MainWindowHost();
    MainWindowHost().canvasList = [&record] { return std::vector<TCanvasRecord*>{&record}; };

    // Ctrl and Space went down on the canvas; Ctrl's release went elsewhere and the next mouse event
    // carries no Ctrl: the canvas lets go of Ctrl alone.
    QWidget widget;
    for (int key : {Qt::Key_Control, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        // No key target is set on this filter, so the ring is fed by hand, as a canvas would do on
        // its own key events. The filter keeps its separate record of the same keys from the
        // events sent above.
        ring.keyDown(uint64_t(QtKeyToVirtualKey(key)));
    }
    const auto move = [&widget](Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(&widget, &event);
    };
    // Ctrl is still among the event's modifiers, so nothing is released.
    move(Qt::ControlModifier);
    EXPECT_TRUE(ring.isOnlyKeysHeld({kKeyControl, kKeySpace}));
    // Now Ctrl is missing and goes up, while Space stays since mouse modifiers say nothing about
    // it. Shift reaches the filter's own record but not the ring, because this test gives the
    // canvas record no pressModifiersDown.
    move(Qt::ShiftModifier);
    EXPECT_TRUE(ring.isOnlyKeyHeld(kKeySpace));
    EXPECT_TRUE(CInputEventFilter::IsTrackedKeyDown(kKeyShift));
    EXPECT_FALSE(CInputEventFilter::IsTrackedKeyDown(kKeyControl));
    EXPECT_TRUE(CInputEventFilter::IsTrackedKeyDown(kKeySpace));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
    MainWindowHost() = saved;

    // The shortcut override: accepted for a one-key chord in a text field, for the moving keys of a panel's
    // combo box or list, nowhere else.
    QLineEdit line;
    QSpinBox spin;
    QComboBox editable, fixed;
    editable.setEditable(true);
    QPushButton button;
    QListView list;
    QDockWidget panel;
    // The panel's widgets sit on a page and not directly in the dock, so the filter has to look
    // beyond the direct parent. Declared after their parents, they are destroyed first and leave
    // the parent's child list before it would delete them.
    QWidget page(&panel);
    QComboBox panelCombo(&page);
    QListView panelList(&page);
    QPushButton panelButton(&page);
    // A kept chord goes to the focused widget instead of a shortcut. Shift still counts as a
    // one-key chord, while Ctrl, Alt and Meta do not. Digits and letters on a panel's combo box or
    // list stay free for shortcuts, and a fixed combo box outside a panel keeps none of the keys
    // tried here.
    const struct {
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool kept;
    } cases[] = {
        {&line, Qt::Key_Tab, Qt::NoModifier, true},     {&line, Qt::Key_Down, Qt::NoModifier, true},
        {&line, Qt::Key_Delete, Qt::ShiftModifier, true}, {&line, Qt::Key_T, Qt::ControlModifier, false},
        {&line, Qt::Key_S, Qt::AltModifier, false},     {&line, Qt::Key_F, Qt::MetaModifier, false},
        {&spin, Qt::Key_Up, Qt::NoModifier, true},      {&editable, Qt::Key_Tab, Qt::NoModifier, true},
        {&fixed, Qt::Key_Tab, Qt::NoModifier, false},   {&button, Qt::Key_Tab, Qt::NoModifier, false},
        {&fixed, Qt::Key_5, Qt::NoModifier, false},     {&list, Qt::Key_5, Qt::NoModifier, false},
        {&panelCombo, Qt::Key_Tab, Qt::NoModifier, true}, {&panelCombo, Qt::Key_Down, Qt::NoModifier, true},
        {&panelCombo, Qt::Key_PageUp, Qt::NoModifier, true}, {&panelCombo, Qt::Key_Space, Qt::NoModifier, true},
        {&panelList, Qt::Key_End, Qt::NoModifier, true}, {&panelList, Qt::Key_Return, Qt::NoModifier, true},
        {&panelCombo, Qt::Key_5, Qt::NoModifier, false}, {&panelCombo, Qt::Key_E, Qt::NoModifier, false},
        {&panelList, Qt::Key_B, Qt::NoModifier, false}, {&panelCombo, Qt::Key_S, Qt::ControlModifier, false},
        {&panelButton, Qt::Key_5, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        QKeyEvent e(QEvent::ShortcutOverride, c.key, c.modifiers);
        // The event must start out ignored, so that an accepted one at the end was accepted during
        // delivery.
        e.ignore();
        QCoreApplication::sendEvent(c.focus, &e);
        EXPECT_EQ(e.isAccepted(), c.kept) << c.focus->metaObject()->className() << " " << std::hex << c.key;
    }
}

TEST(QtInput, MouseAndTabletModifiersPressTheModifiersTheCanvasesLost)
{
    UiTestApplication();
    CInputEventFilter filter;
    filter.Install();
    CKeyStateHistory ring;
    TCanvasRecord record;
    record.releaseKeysNotDown = [&ring](bool (*down)(int32_t)) { ring.releaseKeysNotDown(down); };
    // Just the three modifiers are offered for pressing, so a mouse or pen event cannot press
    // another key in the ring.
    record.pressModifiersDown = [&ring](bool (*down)(int32_t)) {
        ring.pressKeysDown({kKeyShift, kKeyControl, kKeyAlt}, down);
    };
    const TMainWindowHost saved = MainWindowHost();
    MainWindowHost().canvasList = [&record] { return std::vector<TCanvasRecord*>{&record}; };

    // Held while a dialog closed (the canvases forgot them): the next event's modifiers press them again.
    QWidget widget;
    // The ring has seen no key event at all, which is how a canvas looks after it forgot its keys.
    // Ctrl can come only from this event's modifiers.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&widget, &press);
    EXPECT_TRUE(ring.isOnlyKeyHeld(kKeyControl));
    // One pen event works both ways: Ctrl is released because it is missing, and Shift and Alt are
    // pressed because they are there.
    QTabletEvent pen(QEvent::TabletMove, QPointF(2, 2), QPointF(2, 2), QTabletEvent::Stylus, QTabletEvent::Pen, 0.5, 0,
                     0, 0, 0, 0, Qt::ShiftModifier | Qt::AltModifier, 1, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(&widget, &pen);
    EXPECT_TRUE(ring.isOnlyKeysHeld({kKeyShift, kKeyAlt}));
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    EXPECT_TRUE(ring.isNoKeyHeld());
    // The list function refers to the local record, so it must not outlive this test.
    MainWindowHost() = saved;
}

TEST(QtSettingsStore, RoundTripMissingAndUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    {
        CQtSettingsStore missing(path);
        // A file that does not exist yet counts as readable and empty, so a first start is no
        // error.
        EXPECT_TRUE(missing.IsReadable());
        EXPECT_FALSE(missing.Contains(kSettingGridUnit));
        CViewOptions o;
        LoadViewOptions(o, missing);  // the defaults stay
        EXPECT_EQ(o.grid.unit, TGridSettings::kUnitCm);
        o.grid.SetDivisionGrid(3, 7);
        // Setting a size in centimetres must not switch the unit back: the reload below still
        // expects the division grid.
        o.grid.SetCmX(2.5);
        // The top bit is set, so the value is above the range of a signed 32-bit number and must
        // still come back unchanged.
        o.onionNextColor = 0xff112233u;
        o.rotationStep = 15;
        SaveViewOptions(o, missing);
        EXPECT_TRUE(missing.Sync());
    }
    {
        // A new store and fresh options, so the values can only have come by way of the saved
        // settings.
        CQtSettingsStore store(path);
        CViewOptions o;
        LoadViewOptions(o, store);
        EXPECT_TRUE(o.grid.IsDivisionUnit());
        EXPECT_EQ(o.grid.divX, 3);
        EXPECT_EQ(o.grid.divY, 7);
        EXPECT_EQ(o.grid.cmX, 2.5);
        EXPECT_EQ(o.onionNextColor, 0xff112233u);
        EXPECT_EQ(o.rotationStep, 15);
        // The default of -1 tells a missing key from the stored unit number, 2 for the division
        // grid.
        EXPECT_EQ(store.GetInt(kSettingGridUnit, -1), 2);
    }
    // A hand-edited file: wrong types and out-of-range values never reach the options unclamped.
    {
        // The block closes the file, and so flushes it, before the next store reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[view]\ngridPixelX=3\ngridCmX=abc\ngrid=yes\ngridUnit=7\n[env]\nrotate=500\ntabletAPI3=9\n");
    }
    {
        CQtSettingsStore store(path);
        CViewOptions o;
        LoadViewOptions(o, store);
        // The 3 in the file comes back as 5, the text "abc" as 1.0, the unknown unit 7 as
        // centimetres, the rotation 500 as 90 and the tablet mode 9 as 2. The word "yes" is
        // accepted as true.
        EXPECT_EQ(o.grid.pixelX, 5);
        EXPECT_EQ(o.grid.cmX, 1.0);
        EXPECT_TRUE(o.grid.visible);
        EXPECT_EQ(o.grid.unit, TGridSettings::kUnitCm);
        EXPECT_EQ(o.rotationStep, 90);
        EXPECT_EQ(o.GetTabletMode(), 2);
    }
    // A folder in the file's place reads as empty and is not written.
    const QString folder = dir.filePath(QStringLiteral("Folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CQtSettingsStore blocked(folder);
    EXPECT_FALSE(blocked.IsReadable());
    EXPECT_FALSE(blocked.Contains(kSettingGrid));
    // Setting a value gives no error by itself; the failure shows when Sync() tries to write.
    blocked.SetInt(kSettingGridSub, 3);
    EXPECT_FALSE(blocked.Sync());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(QtSettingsStore, TextsAreUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Utf8.ini"));
    {
        QSettings raw(path, QSettings::IniFormat);
        // Without a codec QSettings writes characters beyond ASCII as escapes, and the raw bytes
        // looked for below would not be in the file. It has to be set before the value is written.
        raw.setIniCodec("UTF-8");
        raw.setValue(QStringLiteral("main/name"), QString::fromUtf8("\xe3\x83\x9a\xe3\x83\xb3"));
    }
    // The writer's block has ended, and its destructor has written the pending value to disk.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\xe3\x83\x9a\xe3\x83\xb3"));
    CQtSettingsStore store(path);
    EXPECT_TRUE(store.Contains("main/name"));
    // The key exists but its text is not a number, so the caller's default of 4 comes back instead
    // of 0.
    EXPECT_EQ(store.GetInt("main/name", 4), 4);
}
