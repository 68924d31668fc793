#pragma once
// Keyboard, tablet-proximity and cursor providers on Qt. Windows virtual-key codes stay the program's key
// currency: Qt keys are mapped to them here. The live key state is a stand-in for the system's: Shift,
// Ctrl and Alt come from Qt's keyboard modifiers (on the UI thread), every other key from the presses and
// releases this filter has seen.

#include <QObject>

#include <functional>

class CKeyStateHistory;
class CTabletState;

// The Windows virtual-key code of a Qt key (keypad: the key event carried the keypad modifier); 0 for
// keys without one.
int QtKeyToVirtualKey(int qtKey, bool keypad = false);

// The application event filter: feeds the key ring of the current canvas on key press and release,
// clears it when the application is deactivated, and keeps the tablet state's proximity flags.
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
    void ClearKeys();

    CKeyStateHistory* m_keys = nullptr;
    CTabletState* m_tablet = nullptr;
    std::function<void()> m_keysChanged;
    bool m_installed = false;
};

// The key-state provider: see the note at the top.
bool QtIsKeyDown(int virtualKey);
