#pragma once
// What the main window's periodic work needs of one canvas window: its document holder, its backup writer,
// its unsaved-changes mark and the states in which nothing may be written. The canvas window fills it in
// and keeps it current; tests use it bare.

#include <cstdint>
#include <functional>

#include <QString>

class CCanvasController;
class CDocumentBackup;
struct TDocumentHolder;
struct TStatusTextParts;

struct TCanvasRecord {
    TDocumentHolder* holder = nullptr;  // document, history and auto-save id
    CCanvasController* controller = nullptr;  // the canvas's controller; null in bare records
    CDocumentBackup* backup = nullptr;  // owned by the canvas, made and destroyed with it
    bool unsaved = false;               // closing the canvas asks whether to save
    bool pointerDown = false;           // a pointer button is down on the current tool
    bool modifierDown = false;          // Space, Ctrl, Shift or Alt is held
    bool transforming = false;          // a transform is in progress
    bool operationActive = false;       // the view reports an operation (the canvas refuses to close)
    // Sets the window title from the document; may be empty.
    std::function<void()> updateTitle;
    // The canvas widget's title and its setter; empty: no title.
    std::function<QString()> windowTitle;
    std::function<void(const QString& title)> setWindowTitle;
    // The canvas window's transform commands: apply with undo, end without applying (both hide the
    // transform bars and lay the canvas out), and the layout alone; empty: nothing.
    std::function<void()> applyTransform;
    std::function<void()> endTransform;
    std::function<void()> layoutCanvas;
    // True while the canvas's input thread holds queued events; set by the input thread, empty: never busy.
    std::function<bool()> inputBusy;

    // Fills the document's and the view's parts of the status text; false while a stroke is in progress.
    std::function<bool(TStatusTextParts& parts)> statusParts;

    bool IsInputBusy() const { return inputBusy && inputBusy(); }
    // The tool controller forgets every held key (the window's activation changed); its key mode follows.
    std::function<void()> resetHeldKeys;
    // The tool controller releases the held keys that down says are up (their releases went to another
    // widget or window).
    std::function<void(bool (*down)(int32_t virtualKey))> releaseKeysNotDown;
    // The tool controller presses Shift, Ctrl and Alt where down says they are down and it lost them (they
    // went down while a dialog or another window had the keys, or were forgotten when one came up).
    std::function<void(bool (*down)(int32_t virtualKey))> pressModifiersDown;

    bool StatusParts(TStatusTextParts& parts) const { return statusParts && statusParts(parts); }
    void ResetHeldKeys() const
    {
        if (resetHeldKeys)
            resetHeldKeys();
    }
    void ReleaseKeysNotDown(bool (*down)(int32_t virtualKey)) const
    {
        if (releaseKeysNotDown)
            releaseKeysNotDown(down);
    }
    void PressModifiersDown(bool (*down)(int32_t virtualKey)) const
    {
        if (pressModifiersDown)
            pressModifiersDown(down);
    }
};
