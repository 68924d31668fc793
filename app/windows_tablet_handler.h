#pragma once
// The pen-input handler. On this platform no system pointer messages exist: the canvas windows' event
// filter (hookCanvasWindow) turns Qt touch events into neutral pointer records, and the pen comes through
// Qt's tablet events, which the canvas window handles itself. handlePointerMessage keeps the pointer
// message rules whole: the pen-input mode, the pressure mapping, the cancel while a tablet pen is in
// proximity, the contact tracker, the flags and the window-message log. Touch records get the position,
// repaint, cursor and log steps only: the canvas window delivers each touch point to the controller
// itself (press, move and release, source 0), so a touch reaches it once. Everything runs on the UI thread.

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>

#include "canvas/pointer_sources.h"

class CPaintContext;
class CTabletState;
class CViewOptions;

// The pointer messages and types by their system numbers.
constexpr uint32_t kPointerMessageUpdate = 0x245;  // WM_POINTERUPDATE
constexpr uint32_t kPointerMessageDown = 0x246;    // WM_POINTERDOWN
constexpr uint32_t kPointerMessageUp = 0x247;      // WM_POINTERUP
constexpr uint32_t kPointerMessageLeave = 0x24A;   // WM_POINTERLEAVE
constexpr int kPointerTypeGeneric = 1;             // PT_POINTER
constexpr int kPointerTypeTouch = 2;               // PT_TOUCH
constexpr int kPointerTypePen = 3;                 // PT_PEN
constexpr int kPointerTypeMouse = 4;               // PT_MOUSE
// The pen's pressure scale: raw values 1..1024 map to 0..1, others count as no pressure.
constexpr uint32_t kPenPressureMax = 1024;
// The canvas pointer calls' source of the pointer pen.
constexpr int kPointerPenSource = 1;

// One pointer message: which message, the pointer's id (its low 16 bits count), type, position in
// screen pixels and, for a pen, the raw pressure and the barrel button.
struct TPointerRecord {
    uint32_t message = 0;
    uint32_t id = 0;
    int type = 0;
    QPoint screenPos;
    uint32_t pressure = 0;
    bool barrel = false;
};

// A system message as the native filter takes it: message number and parameters.
struct TNativeMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};
constexpr uint32_t kNativeTabletProximity = 0x7FF5;  // WT_PROXIMITY
constexpr uint32_t kNativeSysKeyDown = 0x104;        // WM_SYSKEYDOWN
constexpr uint32_t kNativeSysKeyUp = 0x105;          // WM_SYSKEYUP
constexpr uintptr_t kNativeKeySpace = 0x20;          // VK_SPACE
// The native filter's event type of such messages.
inline constexpr const char* kNativeMessageType = "windows_generic_MSG";

// The current canvas as the handler drives it (canvas-widget pixels).
class CPenInputCanvas {
public:
    virtual ~CPenInputCanvas() = default;
    virtual QPointF mapFromScreen(const QPoint& screen) const = 0;
    virtual void pointerDown(double x, double y, double pressure, int id, int source) = 0;
    virtual void pointerMove(double x, double y, double pressure, int id, int source) = 0;
    virtual void pointerUp(double x, double y, double pressure, int id, int source) = 0;
    virtual void setPointerPos(double x, double y) = 0;
    virtual void repaintDirty() = 0;
    virtual void updateBrushCursor() = 0;
    virtual void updateCursor() = 0;
    // The tool controller's: a tablet pen seen and in proximity; the pen's pressed flag; the per-update
    // flag; the held-key entries.
    virtual bool isPenInProximity() const = 0;
    virtual void setPenPressed(bool pressed) = 0;
    virtual void clearPenUpdated() = 0;
    virtual void keyDown(int virtualKey) = 0;
    virtual void keyUp(int virtualKey) = 0;
};

// The main window as the handler reaches it.
class CPenInputWindow {
public:
    virtual ~CPenInputWindow() = default;
    // Null without a current canvas; valid until the next call.
    virtual CPenInputCanvas* currentCanvas() = 0;
    virtual void setPointerPenActive(bool on) = 0;
    virtual void setPointerPenTouching(bool on) = 0;
    virtual void addWmLog(const QString& text) = 0;
    virtual const CViewOptions& viewOptions() const = 0;
    virtual CPaintContext& paintContext() = 0;
    virtual CTabletState& tabletState() = 0;
};

class CWindowsTabletHandler : public QAbstractNativeEventFilter {
public:
    // Pointer input is available through Qt here: no library to load.
    CWindowsTabletHandler() = default;
    ~CWindowsTabletHandler() override = default;
    CWindowsTabletHandler(const CWindowsTabletHandler&) = delete;
    CWindowsTabletHandler& operator=(const CWindowsTabletHandler&) = delete;

    // The window the handler drives; null: every message is ignored.
    void setWindow(CPenInputWindow* window) { m_window = window; }
    CPenInputWindow* window() const { return m_window; }

    // Only kNativeMessageType is looked at (a TNativeMessage); true consumes the message.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
    bool handleNativeMessage(const TNativeMessage& message);
    // Update, down and leave records; every other message is ignored.
    void handlePointerMessage(const TPointerRecord& record);

    // The pen's contact state from one pointer message to the next.
    TPenContactTracker tracker;

private:
    CPenInputWindow* m_window = nullptr;
};

// The raw pen pressure as 0..1: p / 1024 for 1..1024, else 0.
double PointerPenPressure(uint32_t raw);

// The process's handler, installed as native event filter by main and fed by the canvas windows' filters.
CWindowsTabletHandler& TabletHandler();
