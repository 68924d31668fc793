#pragma once
// The main window as the code below the user interface reaches it: a record of callbacks the main window
// fills in at start. Every member may be empty; an empty one does nothing and answers null, false or No.

#include <QString>

#include <functional>

struct TCanvasRecord;

struct TMainWindowHost {
    // The canvas of the current document sub-window, or null.
    std::function<TCanvasRecord*()> currentCanvas;
    // Opens the file as a new canvas that becomes the current one; null when it cannot be opened. flag 0 for a
    // recovery, 1 for a file named on the command line.
    std::function<TCanvasRecord*(const QString& path, int flag)> openFile;
    // A question box over the main window with an empty title and the buttons Yes and No: true for Yes.
    std::function<bool(const QString& text)> ask;
    // A warning box over the main window with an empty title and an OK button.
    std::function<void(const QString& text)> warn;
    // The status-bar text.
    std::function<void(const QString& text)> setStatusText;

    TCanvasRecord* CurrentCanvas() const { return currentCanvas ? currentCanvas() : nullptr; }
    TCanvasRecord* OpenFile(const QString& path, int flag) const { return openFile ? openFile(path, flag) : nullptr; }
    bool Ask(const QString& text) const { return ask && ask(text); }
    void Warn(const QString& text) const
    {
        if (warn)
            warn(text);
    }
    void SetStatusText(const QString& text) const
    {
        if (setStatusText)
            setStatusText(text);
    }
};
