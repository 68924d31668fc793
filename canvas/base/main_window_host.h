#pragma once
// The main window as the code below the user interface reaches it: a record of callbacks the main window
// fills in at start. Every member may be empty; an empty one does nothing and answers null, false or No.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CTransformFreeBarControls;
class CTransformMeshBarControls;
struct TCanvasRecord;

struct TMainWindowHost {
    // The canvas of the current document sub-window, or null.
    std::function<TCanvasRecord*()> currentCanvas;
    // The canvases of the document area's sub-windows in creation order.
    std::function<std::vector<TCanvasRecord*>()> canvasList;
    // The free and the mesh transform bars below the document area; null without them.
    std::function<CTransformFreeBarControls*()> transformBar;
    std::function<CTransformMeshBarControls*()> transformMeshBar;
    // Opens the file as a new canvas that becomes the current one; null when it cannot be opened. flag 0 for a
    // recovery, 1 for a file named on the command line.
    std::function<TCanvasRecord*(const QString& path, int flag)> openFile;
    // A question box over the main window with an empty title and the buttons Yes and No: true for Yes.
    std::function<bool(const QString& text)> ask;
    // A question box with an empty title and the buttons Yes, No and Cancel: 0 Yes, 1 No, 2 Cancel (also
    // when empty).
    std::function<int(const QString& text)> askYesNoCancel;
    // A warning box over the main window with an empty title and an OK button.
    std::function<void(const QString& text)> warn;
    // The status-bar text.
    std::function<void(const QString& text)> setStatusText;
    // The auto-save id of a new canvas (the auto-save manager's, for the current time); 0: none given.
    std::function<int64_t()> newAutoSaveId;
    // Line n of the main window's debug information.
    std::function<void(int line, const QString& text)> setDebugInfo;
    // Refreshes the panels named by the refresh bits.
    std::function<void(int flags)> mangaUpdate;
    // Appends each line to the "Debug Log" window.
    std::function<void(const QStringList& lines)> addDebugLogLines;
    // Append a line, or each line of a list, to the "Benchmark Log" window while it is shown.
    std::function<void(const QString& line)> addBenchLog;
    std::function<void(const QStringList& lines)> addBenchLogLines;
    // The script editor's folder ("main/bsEditorFolder", the desktop when empty) and its store.
    std::function<QString()> getBsEditorFolder;
    std::function<void(const QString& folder)> setBsEditorFolder;
    // Asks the open script editor to refresh its button states (the current brush changed).
    std::function<void()> refreshBsEditor;
    // The pen's eraser end in use (true) or not (false): the main window's pen-tail switch.
    std::function<void(bool tail)> penTail;
    // The property dialog of the current canvas's current frame item (the frame bar's last button).
    std::function<void()> frameProperties;
    // Share button 0 (the image service's) or 1 (pixiv's) hidden by its setting.
    std::function<bool(int which)> hideShareButton;
    // The "env/brushCoord" setting: 0 tablet events drive a threaded stroke themselves.
    std::function<int()> brushCoord;
    // The auto-save of a document dropped (its last window closed).
    std::function<void(int64_t autoSaveId)> discardAutoSave;
    // The main window's pointer-message flags: a pen delivers input through pointer messages, and its last
    // pressure was above 0.
    std::function<bool()> pointerInputActive;
    std::function<bool()> pointerPenPressure;
    // The main window refuses the wheel (a modal operation or a menu open).
    std::function<bool()> wheelForbidden;
    // Input timing line n of the debug information: the name and the milliseconds one event took.
    std::function<void(int line, const QString& name, int64_t milliseconds)> setInputTiming;
    // The foreground colour added to the colour history when that panel is visible.
    std::function<void()> addColorHistory;
    // The snap-ruler button's state again.
    std::function<void()> updateSnapButton;
    // The navigator repainted and its bars refreshed.
    std::function<void()> refreshNavigator;
    // The layer list's import of a file as new layers into the current canvas.
    std::function<void(const QString& path)> importLayerFile;
    // The layer list's openers: a vector layer's text object, a layer's properties dialog.
    std::function<void(int layer, int object)> openTextObject;
    std::function<void(int layer)> openLayerProperties;
    // After a canvas key press (true) or release (false): the layer list's Ctrl thumbnail frame follows.
    std::function<void(bool pressed)> layerListKeyState;
    // The text tool bar's "Anti-aliasing" box; empty: on.
    std::function<bool()> textAntiAliasing;
    // The main window's own title.
    std::function<void(const QString& title)> setMainWindowTitle;
    // Set by the main window's resize, taken (cleared) by the next canvas layout.
    std::function<bool()> takeResized;
    // The recent lists changed: the main window writes them to its settings at once.
    std::function<void()> recentListsChanged;

    TCanvasRecord* CurrentCanvas() const { return currentCanvas ? currentCanvas() : nullptr; }
    void DiscardAutoSave(int64_t id) const
    {
        if (discardAutoSave)
            discardAutoSave(id);
    }
    bool HideShareButton(int which) const { return hideShareButton && hideShareButton(which); }
    int BrushCoord() const { return brushCoord ? brushCoord() : 0; }
    bool PointerInputActive() const { return pointerInputActive && pointerInputActive(); }
    bool PointerPenPressure() const { return pointerPenPressure && pointerPenPressure(); }
    bool WheelForbidden() const { return wheelForbidden && wheelForbidden(); }
    void SetInputTiming(int line, const QString& name, int64_t ms) const
    {
        if (setInputTiming)
            setInputTiming(line, name, ms);
    }
    void AddColorHistory() const
    {
        if (addColorHistory)
            addColorHistory();
    }
    void UpdateSnapButton() const
    {
        if (updateSnapButton)
            updateSnapButton();
    }
    void RefreshNavigator() const
    {
        if (refreshNavigator)
            refreshNavigator();
    }
    void ImportLayerFile(const QString& path) const
    {
        if (importLayerFile)
            importLayerFile(path);
    }
    void OpenTextObject(int layer, int object) const
    {
        if (openTextObject)
            openTextObject(layer, object);
    }
    void LayerListKeyState(bool pressed) const
    {
        if (layerListKeyState)
            layerListKeyState(pressed);
    }
    void OpenLayerProperties(int layer) const
    {
        if (openLayerProperties)
            openLayerProperties(layer);
    }
    bool TextAntiAliasing() const { return !textAntiAliasing || textAntiAliasing(); }
    void SetMainWindowTitle(const QString& title) const
    {
        if (setMainWindowTitle)
            setMainWindowTitle(title);
    }
    bool TakeResized() const { return takeResized && takeResized(); }
    void RecentListsChanged() const
    {
        if (recentListsChanged)
            recentListsChanged();
    }
    std::vector<TCanvasRecord*> CanvasList() const
    {
        return canvasList ? canvasList() : std::vector<TCanvasRecord*>();
    }
    CTransformFreeBarControls* TransformBar() const { return transformBar ? transformBar() : nullptr; }
    CTransformMeshBarControls* TransformMeshBar() const { return transformMeshBar ? transformMeshBar() : nullptr; }
    TCanvasRecord* OpenFile(const QString& path, int flag) const { return openFile ? openFile(path, flag) : nullptr; }
    bool Ask(const QString& text) const { return ask && ask(text); }
    int AskYesNoCancel(const QString& text) const { return askYesNoCancel ? askYesNoCancel(text) : 2; }
    int64_t NewAutoSaveId() const { return newAutoSaveId ? newAutoSaveId() : 0; }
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
    void SetDebugInfo(int line, const QString& text) const
    {
        if (setDebugInfo)
            setDebugInfo(line, text);
    }
    void MangaUpdate(int flags) const
    {
        if (mangaUpdate)
            mangaUpdate(flags);
    }
    void AddDebugLogLines(const QStringList& lines) const
    {
        if (addDebugLogLines)
            addDebugLogLines(lines);
    }
    void AddBenchLog(const QString& line) const
    {
        if (addBenchLog)
            addBenchLog(line);
    }
    void AddBenchLogLines(const QStringList& lines) const
    {
        if (addBenchLogLines)
            addBenchLogLines(lines);
    }
    QString GetBsEditorFolder() const { return getBsEditorFolder ? getBsEditorFolder() : QString(); }
    void SetBsEditorFolder(const QString& folder) const
    {
        if (setBsEditorFolder)
            setBsEditorFolder(folder);
    }
    void RefreshBsEditor() const
    {
        if (refreshBsEditor)
            refreshBsEditor();
    }
    void PenTail(bool tail) const
    {
        if (penTail)
            penTail(tail);
    }
    // The current canvas for a canvas command: null without one and while its input thread is busy, so
    // that the command returns at once.
    TCanvasRecord* CanvasForCommand() const;
};

// The application's host: the main window fills it in at start; the test harness may set members of its
// own. Read and written on the user-interface thread.
TMainWindowHost& MainWindowHost();
