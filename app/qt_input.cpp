/*
 * Tracks which keys are held through an application-wide event filter and supplies the program
 * with key-state and cursor functions built on Qt. Key events are turned into virtual-key codes,
 * stored in g_down and passed to the key ring, while mouse and tablet events correct the modifier
 * flags and then the canvases. Queries return through QtIsKeyDown, which asks Qt or reads the
 * table depending on key and thread. Install() needs a running application; the destructor takes
 * back what it set.
 */
#include "app/qt_input.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <atomic>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/key_history.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tablet_state.h"
#include "core/util/progress.h"

namespace {

// Keys seen down, by virtual-key code; read from any thread.
std::atomic<bool> g_down[256];

// Code 0 is the mapper's answer for "no code", so it and everything outside 1..255 is dropped
// instead of indexing beyond g_down. Relaxed order is enough because each flag stands alone and
// publishes no other data.
void SetTracked(int vk, bool down)
{
    if (vk > 0 && vk < 256)
        g_down[vk].store(down, std::memory_order_relaxed);
}

bool TrackedKeyDown(int32_t vk) { return CInputEventFilter::IsTrackedKeyDown(vk); }

void ShowWaitCursor()
{
    // Override cursors belong to QGuiApplication, so under a plain QCoreApplication, or with no
    // application, nothing happens.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void RestoreCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

// The handle of the wait cursor that the core's cursor calls pass (an undo or redo shows it).
char g_waitCursorHandle;
// The handle last passed to QtSetCursor, null before the first call. ShowWaitCursor and
// RestoreCursor leave it unchanged when they are called as the wait-cursor provider.
TCursorHandle g_shownCursor = nullptr;

// Qt keeps override cursors on a stack, so each push needs one pop. Only a change into or out of
// the wait handle touches that stack: setting the wait handle twice pushes once, and any other
// handle after it, null included, pops once. The previous handle is returned so that a caller can
// put it back.
TCursorHandle QtSetCursor(TCursorHandle cursor)
{
    const TCursorHandle before = g_shownCursor;
    if (cursor == &g_waitCursorHandle && before != &g_waitCursorHandle)
        ShowWaitCursor();
    else if (cursor != &g_waitCursorHandle && before == &g_waitCursorHandle)
        RestoreCursor();
    g_shownCursor = cursor;
    return before;
}

}  // namespace

int QtKeyToVirtualKey(int qtKey, bool keypad)
{
    // Qt's digit values equal the virtual-key codes of the main row: Key_5 is 0x35 and is returned
    // unchanged, but with the keypad modifier it becomes 0x60 + 5 = 0x65.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 0x60 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;  // 'A'..'Z' are their own codes
    // The function keys are consecutive in both numberings, so F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return kKeyAlt;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Henkan: return 0x1C;
    case Qt::Key_Muhenkan: return kKeyNonConvert;
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    // Off the keypad, Plus and Equal share 0xBB. A key pressed as Plus and released as Equal,
    // because Shift went up first, therefore still clears the flag it set.
    case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
    }
}

// queryKeyboardModifiers may be used only on the GUI thread, hence the thread test. It asks for
// the present state, not that of the last event handled; other keys and other threads fall through
// to the atomic table.
bool QtIsKeyDown(int virtualKey)
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool uiThread = app && qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
    if (uiThread) {
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        switch (virtualKey) {
        case kKeyShift: return m.testFlag(Qt::ShiftModifier);
        case kKeyControl: return m.testFlag(Qt::ControlModifier);
        case kKeyAlt: return m.testFlag(Qt::AltModifier);
        default: break;
        }
    }
    return CInputEventFilter::IsTrackedKeyDown(virtualKey);
}

bool CInputEventFilter::IsTrackedKeyDown(int virtualKey)
{
    return virtualKey > 0 && virtualKey < 256 && g_down[virtualKey].load(std::memory_order_relaxed);
}

bool IsTextField(const QObject* object)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(object))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

// The walk climbs through all ancestors, so a list nested several widgets deep in a dock still
// counts. A null object fails both casts and returns before parent() is called.
bool IsPanelChooser(const QObject* object)
{
    if (!qobject_cast<const QComboBox*>(object) && !qobject_cast<const QAbstractItemView*>(object))
        return false;
    for (const QObject* o = object->parent(); o; o = o->parent())
        if (qobject_cast<const QDockWidget*>(o))
            return true;
    return false;
}

bool IsChooserKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

bool IsFieldKey(const QObject* focus, const QKeyEvent& key)
{
    // Shift and the keypad modifier are left out on purpose of this mask: Shift+A is still typing
    // and stays in a text field.
    constexpr Qt::KeyboardModifiers kChordModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key.modifiers() & kChordModifiers)
        return false;
    return IsTextField(focus) || (IsPanelChooser(focus) && IsChooserKey(key.key()));
}

CInputEventFilter::CInputEventFilter(QObject* parent) : QObject(parent) {}

CInputEventFilter::~CInputEventFilter()
{
    if (m_installed) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        SetKeyStateProvider(nullptr);
        SetWaitCursorProvider(TWaitCursorProvider());
        SetCursorProvider(nullptr);
        SetWaitCursor(nullptr);
    }
}

// Without an application, or when already installed, this changes nothing; m_installed stays false
// in the first case, so a later call can still succeed.
void CInputEventFilter::Install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || m_installed)
        return;
    app->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(app))
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this] { ClearKeys(); });
    SetKeyStateProvider(QtIsKeyDown);
    TWaitCursorProvider cursor;
    cursor.show = ShowWaitCursor;
    cursor.restore = RestoreCursor;
    SetWaitCursorProvider(cursor);
    SetCursorProvider(QtSetCursor);
    SetWaitCursor(&g_waitCursorHandle);
    m_installed = true;
}

void CInputEventFilter::ClearKeys()
{
    for (auto& d : g_down)
        d.store(false, std::memory_order_relaxed);
    // The hook runs only with a key target set, but the canvases below are reset in either case.
    if (m_keys) {
        m_keys->clear();
        if (m_keysChanged)
            m_keysChanged();
    }
    for (const TCanvasRecord* canvas : MainWindowHost().CanvasList())
        canvas->ResetHeldKeys();
}

void CInputEventFilter::TakeModifiers(Qt::KeyboardModifiers modifiers)
{
    SetTracked(kKeyShift, modifiers.testFlag(Qt::ShiftModifier));
    SetTracked(kKeyControl, modifiers.testFlag(Qt::ControlModifier));
    // AltGr is mapped to Alt too.
    SetTracked(kKeyAlt, bool(modifiers & (Qt::AltModifier | Qt::GroupSwitchModifier)));
    // The table must be written before this loop, since both calls read the new flags through
    // TrackedKeyDown.
    for (const TCanvasRecord* canvas : MainWindowHost().CanvasList()) {
        canvas->ReleaseKeysNotDown(TrackedKeyDown);
        canvas->PressModifiersDown(TrackedKeyDown);
    }
}

// Apart from a field's ShortcutOverride, events are only observed and go on to their receiver
// through the base class.
bool CInputEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat says nothing new about a key that is already held, and its repeated events
        // would reach the ring as fresh presses or releases.
        if (key->isAutoRepeat())
            break;
        const int vk = QtKeyToVirtualKey(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
        if (vk == 0)
            break;
        const bool down = event->type() == QEvent::KeyPress;
        SetTracked(vk, down);
        // The hook runs only when the ring's keyDown or keyUp returns true, so an event it turns
        // down causes no recomputation.
        if (m_keys && (down ? m_keys->keyDown(uint64_t(vk)) : m_keys->keyUp(uint64_t(vk))) && m_keysChanged)
            m_keysChanged();
        break;
    }
    case QEvent::ShortcutOverride:
        // The field takes the key as a plain press.
        if (IsFieldKey(watched, *static_cast<QKeyEvent*>(event))) {
            // Accepting the override makes Qt skip its shortcut lookup and send an ordinary
            // KeyPress; returning true ends the handling of this event here.
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        TakeModifiers(static_cast<QInputEvent*>(event)->modifiers());
        break;
    case QEvent::ApplicationDeactivate:
        ClearKeys();
        break;
    case QEvent::ApplicationStateChange:
        // Becoming active clears nothing; each of the other states does.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            ClearKeys();
        break;
    case QEvent::TabletEnterProximity:
        if (m_tablet)
            m_tablet->EnterProximity();
        break;
    case QEvent::TabletLeaveProximity:
        if (m_tablet)
            m_tablet->LeaveProximity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
