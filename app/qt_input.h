#pragma once
// Keyboard, tablet-proximity and cursor providers on Qt. Windows virtual-key codes stay the program's key
// currency: Qt keys are mapped to them here. The live key state is a stand-in for the system's: Shift,
// Ctrl and Alt come from Qt's keyboard modifiers (on the UI thread), every other key from the presses and
// releases this filter has seen.
//
// Held keys: this filter is the one place that puts them right. Every mouse and tablet event's modifiers
// set Shift, Ctrl and Alt of the live table, and every canvas then releases the keys the table says are up
// (their releases went to a dialog or another widget) and presses the modifiers it says are down (held
// while a dialog closed, or pressed over another widget). A change of the focus window (a modal dialog, another
// window) and the application's deactivation make every key up, in the table and in every canvas.

#include <QObject>

#include <functional>

class CKeyStateHistory;
class CTabletState;
class QKeyEvent;

// The Windows virtual-key code of a Qt key (keypad: the key event carried the keypad modifier); 0 for
// keys without one.
int QtKeyToVirtualKey(int qtKey, bool keypad = false);

// A text or number field: a line edit, a spin box, a text edit or an editable combo box.
bool IsTextField(const QObject* object);
// A combo box or list (item view) inside a dock panel.
bool IsPanelChooser(const QObject* object);
// A key that moves through a list one cannot type into: arrows, Page Up/Down, Home, End, Space, Return,
// Enter, and Tab and Backtab of the focus chain.
bool IsChooserKey(int key);
// A key that stays with the focused field instead of triggering a shortcut: the chord has no Ctrl, Alt or
// Meta, and the field is a text field (every such key, the one-key shortcuts and Tab included) or a panel's
// combo box or list (its moving keys only: letters and digits reach the shortcuts).
bool IsFieldKey(const QObject* focus, const QKeyEvent& key);

// The application event filter: feeds the key ring of the current canvas on key press and release,
// puts the held keys right (see the note at the top), keeps one-key chords in the fields and keeps the
// tablet state's proximity flags.
class CInputEventFilter : public QObject {
public:
    explicit CInputEventFilter(QObject* parent = nullptr);
    ~CInputEventFilter() override;

    // Installs the filter on the running application, the key-state provider and the wait cursor
    // provider; removes them again on destruction.
    void Install();
    // The key ring events go to (not owned; null for none).
    void SetKeyTarget(CKeyStateHistory* keys) { m_keys = keys; }
    void SetTabletState(CTabletState* tablet) { m_tablet = tablet; }
    // Called after the ring changed (the tool controller recomputes its key mode).
    void SetKeysChangedHook(std::function<void()> hook) { m_keysChanged = std::move(hook); }

    // Whether the filter last saw the key go down (cleared on deactivation).
    static bool IsTrackedKeyDown(int virtualKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every key up: the live table, the key target and every canvas of the main window.
    void ClearKeys();
    // Shift, Ctrl and Alt of the live table as an input event gives them; the canvases follow.
    void TakeModifiers(Qt::KeyboardModifiers modifiers);

    CKeyStateHistory* m_keys = nullptr;
    CTabletState* m_tablet = nullptr;
    std::function<void()> m_keysChanged;
    bool m_installed = false;
};

// The key-state provider: see the note at the top.
bool QtIsKeyDown(int virtualKey);
