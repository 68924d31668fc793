#pragma once
// The application's folders: the data folder and the sub-folders brushes read from: the brush-tip folder
// (tip pictures and texture documents), the "brush_script" folder of brush scripts and the "brush_texture"
// folder. Each sub-folder follows the data folder unless set on its own. Folders are kept with "/" as
// separator and a trailing one; "\" in a folder given is read as "/". Set at start-up on the user-interface
// thread, read afterwards.

#include <QString>

#include <array>
#include <vector>

class CAppCore;
class QAction;
class CColorProfileList;
class QEvent;
class QSettings;
struct TCanvasRecord;

class CAppContext {
public:
    static constexpr int kRecentCount = 8;

    // The one context (AppContext).
    static CAppContext& instance();

    // Names the organisation ("Inkthistle", domain kOrganizationDomain) and the application ("Inkthistle")
    // for Qt, then takes the data folder from Qt's per-user data location for those names (absolute,
    // created with its missing parents) and creates its "tmp" and "debug" folders. A folder that cannot be
    // created is not reported.
    static constexpr const char* kProductName = "Inkthistle";
    static constexpr const char* kOrganizationDomain = "inkthistle.example";
    void setupDataFolder();

    // The data folder with a trailing separator; empty until set.
    QString DataFolder() const { return m_dataFolder; }
    QString dataFolder() const { return m_dataFolder; }
    void SetDataFolder(const QString& folder) { m_dataFolder = WithSeparator(folder); }

    // "brush_bitmap/" of the data folder unless set; empty before either is known.
    QString BrushTipFolder() const { return SubFolder(m_tipFolder, "brush_bitmap/"); }
    void SetBrushTipFolder(const QString& folder) { m_tipFolder = WithSeparator(folder); }
    // "brush_script/" of the data folder unless set; empty before either is known.
    QString BrushScriptFolder() const { return SubFolder(m_scriptFolder, "brush_script/"); }
    void SetBrushScriptFolder(const QString& folder) { m_scriptFolder = WithSeparator(folder); }
    // "brush_texture/" of the data folder unless set; empty before either is known.
    QString BrushTextureFolder() const { return SubFolder(m_textureFolder, "brush_texture/"); }
    void SetBrushTextureFolder(const QString& folder) { m_textureFolder = WithSeparator(folder); }

    // Sub-folders of the data folder: user ICC profiles (no trailing separator), temporary files and debug
    // dumps; empty before the data folder is known.
    QString iccProfileFolder() const { return DataSub("icc_profile"); }
    QString tmpFolder() const { return DataSub("tmp/"); }
    QString debugFolder() const { return DataSub("debug/"); }

    // ---- Recent files and folders: newest first, at most 8 each, with '/' as separator ----
    // The file at the front of the file list and its folder at the front of the folder list: an entry
    // already there (the last of equal ones) moves to the front, else the new one goes there and a ninth
    // entry drops out. The host is told the lists changed.
    void addRecentFile(const QString& path);
    const std::vector<QString>& recentFiles() const { return m_recentFiles; }
    const std::vector<QString>& recentFolders() const { return m_recentFolders; }
    // The File menu's recent-file and recent-folder entries 0..7, set by the main window that builds them
    // (null while none does).
    std::array<QAction*, kRecentCount> recentFileActions{};
    std::array<QAction*, kRecentCount> recentFolderActions{};
    // "mru/file0".."mru/file7" and "mru/folder0".."mru/folder7": loading appends every present value as it
    // is (duplicates and missing files kept; the lists start empty); saving writes the entries there are
    // and leaves the keys past them alone.
    void loadRecentLists(QSettings& settings);
    void saveRecentLists(QSettings& settings) const;

    // The user's profile folder is scanned with the system ones whether or not a system folder is known.
    void scanIccProfiles(CColorProfileList& list) const;

    // ---- Status bar ----
    // Stores the text and marks it pending when it differs from the pending one.
    void setStatusText(const QString& text);
    const QString& pendingStatusText() const { return m_pendingStatus; }
    bool isStatusPending() const { return m_statusPending; }
    // The pending text to the main window's status bar (the host record's), once per change.
    void showPendingStatus();
    // The current canvas's status text (held keys of the live keyboard, size, resolution, zoom, tool texts)
    // made pending; empty without a current canvas; nothing while the canvas is in a stroke.
    void updateStatusText();

    // The main window's hook for every event before its own handling: a key press or shortcut override
    // sets keyEvent (the menu states are refreshed), an auto-repeated press or release sets only
    // autoRepeat (the event is consumed); activation changes make the current canvas forget its held keys.
    // Alt presses and releases keep altHeld; the debug information's line 7 names the event.
    void traceKeyEvent(QEvent* event, bool& keyEvent, bool& autoRepeat);

    // ---- Start values of the shared state (app_context_canvas.cpp, library canvas) ----
    // The brush-size outline of the view options on, the per-region repaint switch on and the paint
    // context's current brush made "unified" (kind 19, no options) when it is of another kind.
    void applyStartValues(CAppCore& core);

    // ---- Canvas windows (app_context_canvas.cpp), through the host record ----
    // Sets the canvas window's title from its document: the file name (with " - " and the full path when
    // showFullPath is set and it is not untitled), " #n" when the document has more than one window (n
    // counts the windows before it in creation order that show it, plus 1), " < profile >" while colour
    // management is on with an RGB profile (the CMYK profile under the soft proof when one is set). The
    // title is set only when it differs.
    void windowTitle(TCanvasRecord& canvas) const;
    // The title windowTitle sets, without setting it; empty for a record without a document.
    QString canvasTitle(const TCanvasRecord& canvas) const;
    // The first canvas of the document area whose document's name is exactly path, or null.
    TCanvasRecord* findCanvasWindow(const QString& path) const;
    // The canvases of the document area in creation order.
    std::vector<TCanvasRecord*> canvasList() const;
    bool hasCanvas() const { return !canvasList().empty(); }

    // ---- Select-menu transforms (kind 0 free, 2 distorting free, 1 mesh) ----
    // No current canvas, or no active transform and nothing a transform can act on: false. Otherwise,
    // under the wait cursor, applyTransform when a transform is active, else startTransform.
    bool transformSelection(int kind);
    // No current canvas or no active transform: false. A transform with changes is applied with undo
    // (true); one without is ended without applying (false).
    bool applyTransform();
    // Starts the transform on the current canvas and fills and shows its bar from the stored choices; the
    // canvas is laid out again. False without a current canvas or when the transform cannot start.
    bool startTransform(int kind);

    // The free transform bar's filter choice held in 0..2; a transform the move tool started commits with
    // it. setTransformFilter stores a choice and hands it to every canvas's tool controller.
    int freeTransformFilter() const;
    void setTransformFilter(int index);

    // Values the settings restore (the main window's load and save hold the keys).
    int transformFilter = 2;      // "etc/transformFilter"
    int meshFilter = 2;           // "etc/meshFilter"
    int transformAnchor = 0;      // "etc/transformAnchor"
    int jpegQuality = 95;         // "env/jpeg"
    bool altHeld = false;         // Alt down, from the key events
    bool closing = false;         // the main window's close has begun
    bool showFullPath = false;    // "env/fullPath"
    bool useMonitorProfile = true;  // "env/useMonitorProfile"
    bool referenceSync = true;    // "env/referenceSync"

private:
    QString DataSub(const char* name) const
    {
        return m_dataFolder.isEmpty() ? QString() : m_dataFolder + QLatin1String(name);
    }
    static QString WithSeparator(QString folder)
    {
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
            return folder;
        return folder + QLatin1Char('/');
    }
    QString SubFolder(const QString& own, const char* name) const
    {
        if (!own.isEmpty())
            return own;
        return m_dataFolder.isEmpty() ? QString() : m_dataFolder + QLatin1String(name);
    }

    QString m_dataFolder;
    QString m_tipFolder;
    QString m_scriptFolder;
    QString m_textureFolder;
    std::vector<QString> m_recentFiles;
    std::vector<QString> m_recentFolders;
    QString m_pendingStatus;
    bool m_statusPending = false;
};

// The application's one context.
CAppContext& AppContext();

// Ends the current canvas's transform without applying it; nothing without a current canvas.
void endCanvasTransform();

inline CAppContext& CAppContext::instance() { return AppContext(); }
