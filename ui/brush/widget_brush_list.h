#pragma once
// The brush palette's data: the brush list (0) and the eraser list (1), each with its groups, active index
// and scroll position, and the list kind shown. Entries are allocated once and never move while they exist
// (a reorder moves pointers): the paint context, the current canvas's view and the brush editor point
// straight at the active entry, and every insertion, removal and move applies the active entry again.
// Every list change and every selection runs only while the current canvas's input thread is idle.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "fileio/brush_list_xml.h"

// One group of a list: its header text and whether its brushes are listed under it.
using BrushListGroup = TBrushGroup;
// A list's entries: each brush allocated once, owned by its list.
using BrushListEntries = std::vector<std::unique_ptr<CBrushInfo>>;

// ---- List files ----
// "BrushNew.xml"/"EraserNew.xml" through the list reader, its entries moved into the store; true when at
// least one brush element was read. Group indexes beyond the groups read -1; the active index is as read.
bool loadBrushListFile(const QString& path, BrushListEntries& brushes, std::vector<BrushListGroup>& groups,
                       int& active);
// Written by the save rule with the scroll position 0; false (old file kept) on failure.
bool saveBrushListFile(const QString& path, const BrushListEntries& brushes,
                       const std::vector<BrushListGroup>& groups, int active);
// The legacy ini list ("Brush.ini", "Eraser.ini"), read only: entries appended in file order up to the
// first missing n/name; active takes "activeIndex" (0 when absent). The number of entries read.
int readLegacyBrushList(const QString& path, BrushListEntries& brushes, int& active);
// The legacy group list ("BrushGroup.ini", "EraserGroup.ini"): cleared, then n/name and n/expand (true
// when missing) up to the first missing n/name.
void loadLegacyBrushGroups(const QString& path, std::vector<BrushListGroup>& groups);
// The first brush panel's names of the same readers and writer.
inline bool loadBrushListXml(const QString& path, BrushListEntries& brushes, std::vector<BrushListGroup>& groups,
                             int& active)
{
    return loadBrushListFile(path, brushes, groups, active);
}
inline bool saveBrushListXml(const QString& path, const BrushListEntries& brushes,
                             const std::vector<BrushListGroup>& groups, int active)
{
    return saveBrushListFile(path, brushes, groups, active);
}
inline bool loadBrushListIni(const QString& path, BrushListEntries& brushes, int& active)
{
    return readLegacyBrushList(path, brushes, active) > 0;
}
// Entries whose group index names no group get -1.
void dropUnknownGroups(BrushListEntries& brushes, const std::vector<BrushListGroup>& groups);

// The brush editor as the list drives it; the editor fills it in. Empty members do nothing.
struct TBrushEditorHooks {
    std::function<bool()> isVisible;
    // Loads the entry for editing (the editor keeps the pointer).
    std::function<void(CBrushInfo& brush)> load;
    std::function<void()> show;
    std::function<void()> hide;
    // The editor no longer points at the entry (it is about to go).
    std::function<void(const CBrushInfo* entry)> release;
};

class BrushListView;
class QScrollBar;
namespace koru {
class CImage32;
}

class WidgetBrushList : public QWidget {
public:
    static constexpr int kBrushList = 0;
    static constexpr int kEraserList = 1;
    static constexpr int kPresetFileCount = 100;
    static constexpr int kBuiltinPresetCount = 41;
    static constexpr int kDefaultEraserCount = 7;

    struct TList {
        BrushListEntries brushes;
        std::vector<BrushListGroup> groups;
        int active = 0;  // -1 none
        int scroll = 0;

        int count() const { return int(brushes.size()); }
        // Entry i, or null outside the list.
        CBrushInfo* at(int i) const { return i >= 0 && i < count() ? brushes[size_t(i)].get() : nullptr; }
        CBrushInfo* activeEntry() const { return at(active); }
        // A copy appended (allocated once).
        CBrushInfo& append(const CBrushInfo& brush);
        CBrushInfo& append(CBrushInfo&& brush);
    };

    explicit WidgetBrushList(QWidget* parent = nullptr);
    ~WidgetBrushList() override;

    TList& list(int kind) { return kind == kEraserList ? m_erasers : m_brushes; }
    const TList& list(int kind) const { return kind == kEraserList ? m_erasers : m_brushes; }
    TList& shownList() { return list(m_listKind); }
    const TList& shownList() const { return list(m_listKind); }

    // 0 the brush list, 1 the eraser list: each keeps its own groups, active index and scroll position. Other
    // values keep the list and only lay out again.
    void setListKind(int kind);
    int listKind() const { return m_listKind; }
    // Row style: 0 simple list, 1 preview list.
    void setListType(int type);
    int listType() const { return m_listType; }

    int activeIndex() const { return shownList().active; }
    int count() const { return shownList().count(); }
    // The shown list's active entry, or null.
    CBrushInfo* activeEntry() const { return shownList().activeEntry(); }

    // Clamped into the shown list (-1 when empty), made active and applied.
    void selectBrush(int index);
    void selectNext();
    void selectPrevious();
    // The active entry becomes the brush being drawn with: the paint context (or the tool's own slot), the
    // current canvas's view and the visible editor point at it; its curve tables and images are built
    // (those of the entry applied before released); the control bar, preview, canvas and script editor
    // refresh. An empty list or no active entry gives the paint context its own default brush.
    void applyCurrentBrush();
    // The entry applied last (the one the holders point at), or null.
    const CBrushInfo* appliedBrush() const { return m_applied; }

    // A copy inserted after the active entry, in its group (without one: appended with no group), made
    // active, both lists saved and applied. Null for a brush of the unified kind, which is never inserted,
    // and while the input thread is busy.
    CBrushInfo* insertBrush(const CBrushInfo& brush);
    // The entry erased; its tip picture or script file is deleted when no entry of either list still uses
    // it. The active index stays in the list; applied and saved.
    void removeBrush(int index);
    void removeActiveBrush();
    // The dock's remove command (its question first).
    void onRemove();
    // A copy of the active entry inserted at its index (the copy is active); applied and saved.
    void duplicateActiveBrush();
    // Moves the entry from one index to before another (the index past the end appends) with a new group
    // index; the active entry keeps being active wherever it goes, and is applied again.
    void moveBrush(int from, int to, int group);
    // The scroll bar placed, the list image sized, the scroll range recomputed; repaint.
    void updateLayout();
    // The drawing and pointer handling of the shown list.
    BrushListView& view() { return *m_view; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    // The view's scroll to its end, after an entry was added as the last one; empty: none.
    std::function<void()> scrollToEnd;

    // ---- The brush editor ----
    void setBrushEditor(TBrushEditorHooks hooks) { m_editor = std::move(hooks); }
    const TBrushEditorHooks& brushEditor() const { return m_editor; }
    // Loads the entry into the editor and shows it when hidden.
    void openEditorFor(CBrushInfo& brush);
    // The active entry into the editor, shown; nothing without an active entry or after a press on a group
    // header (the view reports it).
    void editActiveBrush();
    void toggleBrushEditor();
    void setPointerOnGroupHeader(bool on) { m_pointerOnHeader = on; }

    // ---- Files ----
    // Both lists from the data folder: the XML list, else the legacy ini list, else the first-start
    // contents; every active index brought into its list; the brush list shown with its entry applied.
    void loadBrushLists();
    // Both XML lists written; a failure warns "Failed to save brush list" and gives false.
    bool saveBrushLists();
    // The list files of the data folder.
    static QString brushListPath(int kind);
    static QString legacyListPath(int kind);
    static QString legacyGroupPath(int kind);

    // ---- Built-in brushes ----
    // The five texture documents copied into the texture folder (existing files kept).
    static void installPresetTextures();
    // The numbered files of the program's "brush_preset" folder appended to the brush list (an unreadable
    // one stays as a default brush), each named by its number; the built-in presets when the list is still
    // empty afterwards.
    void importPresetFolder();
    void addBuiltinPresets();
    void addDefaultErasers();
    // Both lists rebuilt (groups kept), each active index on its first entry (-1 empty), applied and saved.
    void restoreBuiltinBrushes();
    // The program's "brush_preset" folder, with a trailing slash; tests may set another (empty: the program's).
    static QString presetFolder();
    static void setPresetFolder(const QString& folder);
    // The preset folder's file names, "001_4pen.kvb" .. "100_inkthistle.kvb" for n 1..100.
    static QString presetFileName(int n);
    // The built-in preset 0..40 into brush (reset first); other numbers leave it reset, false.
    static bool applyBuiltinPreset(CBrushInfo& brush, int preset);
    static QString presetBrushName(int preset);
    // A compiled-in tip picture copied into the tip folder (an existing file kept).
    static void installPresetTip(const QString& resource);
    // A compiled-in script copied into the script folder the same way; brush becomes a script brush naming
    // it, its parameters read by one run of the script.
    static void installPresetScript(CBrushInfo& brush, const QString& resource);
    // The default eraser 0..6 into brush (reset first); false outside.
    static bool applyDefaultEraser(CBrushInfo& brush, int n);
    // Unified presets 1..4: name, and the brush reset with the preset applied (false outside).
    static QString unifiedPresetName(int preset);
    static bool applyUnifiedPreset(CBrushInfo& brush, int preset);

    // True while the current canvas's input thread holds queued events: list changes are refused.
    static bool isInputBusy();

    // ---- Names of the first brush panel ----
    int currentIndex() const { return activeIndex(); }
    CBrushInfo* currentEntry() const { return activeEntry(); }
    void selectCurrent(int index) { selectBrush(index); }
    void selectNextBrush() { selectNext(); }
    void selectPreviousBrush() { selectPrevious(); }
    CBrushInfo* addBrushAfterCurrent(const CBrushInfo& brush) { return insertBrush(brush); }
    void duplicateCurrent() { duplicateActiveBrush(); }
    void setDefaultBrushes() { importPresetFolder(); }
    void setDefaultErasers() { addDefaultErasers(); }
    void restorePresetBrushes() { restoreBuiltinBrushes(); }
    bool saveLists() { return saveBrushLists(); }
    void openBrushEditor() { toggleBrushEditor(); }

    // ---- Commands (brush_list_commands.cpp); each works on the shown list ----
    // A group named in the group dialog appended, expanded.
    void addGroup();
    // A default brush, or a default eraser, inserted and opened in the editor.
    void addBrush();
    void addEraser();
    // The preset picked in the preset dialog inserted; both lists saved.
    void addPresetBrush();
    // The unified preset dialog's brush, inserted like a preset: refused, since the list takes no unified
    // brush.
    void addUnifiedPresetBrush();
    // Inserts a preset dialog's brush after the active entry, lays the list out and saves both lists.
    void addPresetDialogBrush(const CBrushInfo& brush);
    // A .bs file chosen and handed to the dock's script loader.
    void addScriptBrush();
    // A picture or document chosen, copied into the tip folder and made a bitmap brush (a document above
    // 2048 pixels refused silently).
    void addBitmapBrushFromFile();
    void addMaterialBrush() { addBitmapBrushFromFile(); }
    // A bitmap brush made from the current canvas: mode 0 its merged picture, 1 the document with its
    // layers; a canvas above 1024 pixels is refused with a warning, a failed save or copy warns.
    void addBitmapBrushFromCanvas(int mode);
    // A bitmap brush of the tip file, inserted and opened in the editor.
    void addBitmapBrush(const QString& tipFile, const QString& name);
    void showBrushStore();
    // The group menu's commands on the context group.
    void onMenuGroupName();
    void onMenuGroupDelete();
    void onMenuGroupUpper() { moveGroup(true); }
    void onMenuGroupLower() { moveGroup(false); }
    void moveGroup(bool up);
    // The current brush written to a chosen brush file (a failure warns); chosen brush files inserted in
    // order (one warning names every file that added nothing).
    void onMenuExport();
    void onMenuImport();
    // The group menu over a group header, else the export and import menu, at the global point.
    void showContextMenu(const QPoint& globalPos);
    int contextGroup() const { return m_contextGroup; }

    // The list-file writer (tests replace it); empty: saveBrushListFile.
    using TListWriter = std::function<bool(const QString& path, const BrushListEntries& brushes,
                                           const std::vector<BrushListGroup>& groups, int active)>;
    void setListWriter(TListWriter writer) { m_writer = std::move(writer); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The view, its scroll bar, the gear icon and the drag timer (the constructor's first step).
    void initView();
    // The view on the shown list.
    void bindView();
    // The paint context, the view and the editor no longer point at the entry (it is about to go).
    void releaseEntry(const CBrushInfo* entry);
    void clampActive(TList& l);
    void loadOneList(int kind);

    TList m_brushes;
    TList m_erasers;
    int m_listKind = kBrushList;
    int m_listType = 0;
    CBrushInfo* m_applied = nullptr;  // an entry of a list, not owned
    bool m_pointerOnHeader = false;
    TBrushEditorHooks m_editor;
    TListWriter m_writer;
    int m_contextGroup = -1;
    std::unique_ptr<BrushListView> m_view;
    QScrollBar* m_scrollBar = nullptr;
    std::unique_ptr<koru::CImage32> m_gear;
    int m_dragTimer = 0;
};
