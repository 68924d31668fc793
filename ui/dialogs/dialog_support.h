#pragma once
// What every dialog shares: the window it centres on, its place remembered per class, the text forwarder,
// the debounced preview and the wait-cursor scope.

#include <QString>

#include <cstdint>
#include <functional>

#include "brush/editor/dialog_helpers.h"
#include "canvas/base/app_services.h"

class QObject;
class QTimer;
class QWidget;

// The window dialogs centre on at their first showing: the main window, else the application's active
// window.
QWidget* DialogCentreWindow();

// In hideEvent: the dialog's position (and size when withSize) into the class's memory.
void rememberPlace(const QWidget* dialog, TDialogPlace& place, bool withSize = false);
// In showEvent: back to the remembered position (and size when withSize and one is known), else centred
// on centreOn, or on DialogCentreWindow() when that is null.
void restorePlace(QWidget* dialog, const TDialogPlace& place, bool withSize = false,
                  QWidget* centreOn = nullptr);

// The width a window needs to show its whole title: the title in the window's font, bold as title bars
// mostly draw it, centred between the frame's icon on one side and its three buttons on the other (each as
// wide as the style's title bar is high).
int TitleFitWidth(const QWidget* window);

// text(n) = table(base + n).
using TTextTableFunc = QString (*)(int id);
class CTextForwarder {
public:
    constexpr CTextForwarder(TTextTableFunc table, int base) : m_table(table), m_base(base) {}
    QString operator()(int n) const { return m_table(m_base + n); }
    int base() const { return m_base; }

private:
    TTextTableFunc m_table;
    int m_base;
};

inline constexpr int kPreviewTickMs = 100;

// A value change stamps GetElapsedMs and marks a preview pending; the dialog's tick asks takeDue, which
// is true once (and clears the mark) when the change has rested longer than the quiet time.
class CPreviewDebounce {
public:
    explicit CPreviewDebounce(uint64_t quietMs) : m_quietMs(quietMs) {}
    void changed();
    void clear() { m_pending = false; }
    bool pending() const { return m_pending; }
    bool takeDue();
    uint64_t quietMs() const { return m_quietMs; }
    uint64_t lastChange() const { return m_lastChange; }

private:
    uint64_t m_quietMs;
    uint64_t m_lastChange = 0;
    bool m_pending = false;
};

// The dialog's preview tick: a coarse timer owned by owner that calls onTick every intervalMs until the
// owner is destroyed.
QTimer* startPreviewTick(QObject* owner, std::function<void()> onTick, int intervalMs = kPreviewTickMs);

// Shows the wait cursor for the scope's life (setWaitCursor, then restoreCursor with its token).
class CWaitCursorScope {
public:
    CWaitCursorScope() : m_previous(setWaitCursor()) {}
    ~CWaitCursorScope() { restoreCursor(m_previous); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    TCursorHandle m_previous;
};
