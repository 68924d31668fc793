/*
 * Holds the brush and eraser lists, loads and saves them, and makes the active entry the brush
 * that painting uses. Each entry has its own heap allocation, so its address survives insertions
 * and moves within the list; the paint context, the canvas views and m_applied keep raw pointers
 * to it. An entry must therefore pass through releaseEntry before it is destroyed. Insert, remove,
 * duplicate and move work on the shown list, refuse while canvas input is busy, and end by
 * applying whichever entry is then active.
 */
#include "ui/brush/widget_brush_list.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "brush/current_brush.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "core/image/image.h"
#include "ui/brush/brush_list_view.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"

// ---- List files ----

bool loadBrushListFile(const QString& path, BrushListEntries& brushes, std::vector<BrushListGroup>& groups,
                       int& active)
{
    // The reader fills a vector of values, and each brush is then moved into its own allocation.
    // The old entries are replaced even when reading fails, so the caller gets whatever was read
    // along with the false result.
    std::vector<CBrushInfo> read;
    // The stored scroll position is read to satisfy the format and then dropped; saveBrushListFile
    // writes 0 for it.
    int scroll = 0;
    const bool ok = ReadBrushList(path, read, groups, active, scroll);
    brushes.clear();
    brushes.reserve(read.size());
    for (CBrushInfo& brush : read)
        brushes.push_back(std::make_unique<CBrushInfo>(std::move(brush)));
    return ok;
}

bool saveBrushListFile(const QString& path, const BrushListEntries& brushes,
                       const std::vector<BrushListGroup>& groups, int active)
{
    // The writer gets borrowed pointers, valid for this call because the list keeps ownership.
    std::vector<const CBrushInfo*> entries;
    entries.reserve(brushes.size());
    for (const auto& brush : brushes)
        entries.push_back(brush.get());
    return WriteBrushList(path, entries, groups, active, 0);
}

// Group -1 means no group. With three groups, numbers 0 to 2 stay, while 3 or -2 become -1, so
// later code does not index past the groups.
void dropUnknownGroups(BrushListEntries& brushes, const std::vector<BrushListGroup>& groups)
{
    for (auto& brush : brushes)
        if (brush->group < -1 || brush->group >= int(groups.size()))
            brush->group = -1;
}

// ---- The list ----

CBrushInfo& WidgetBrushList::TList::append(const CBrushInfo& brush)
{
    // The returned reference points to the heap object and not into the vector, so it stays valid
    // while the list grows, until the entry is removed.
    brushes.push_back(std::make_unique<CBrushInfo>(brush));
    return *brushes.back();
}

CBrushInfo& WidgetBrushList::TList::append(CBrushInfo&& brush)
{
    brushes.push_back(std::make_unique<CBrushInfo>(std::move(brush)));
    return *brushes.back();
}

WidgetBrushList::WidgetBrushList(QWidget* parent) : QWidget(parent)
{
    initView();
    setMouseTracking(true);
    installPresetTextures();
}

WidgetBrushList::~WidgetBrushList()
{
    // Runs while the entries still exist; the lists are destroyed after this body, and pointers
    // held outside would then dangle.
    for (TList* l : {&m_brushes, &m_erasers})
        for (const auto& brush : l->brushes)
            releaseEntry(brush.get());
}

bool WidgetBrushList::isInputBusy()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    // Having no current canvas counts as not busy, so the lists can be edited before one is
    // opened.
    return canvas && canvas->IsInputBusy();
}

// Clears the pointers to an entry about to be destroyed: the last applied brush, the editor's, the
// paint context's and those of the canvas views. Call it while the entry is still alive.
void WidgetBrushList::releaseEntry(const CBrushInfo* entry)
{
    if (!entry)
        return;
    if (m_applied == entry)
        m_applied = nullptr;
    if (m_editor.release)
        m_editor.release(entry);
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    if (paint.strokeList.brush == entry)
        paint.SetCurrentBrush(nullptr);
    // Looks at every canvas, because applying a brush sets only the current canvas's view and
    // others may still hold an entry applied earlier.
    for (TCanvasRecord* canvas : MainWindowHost().CanvasList()) {
        auto* view = canvas && canvas->controller ? dynamic_cast<CScreenView*>(canvas->controller->GetView()) : nullptr;
        if (view && view->GetCurrentBrush() == entry)
            view->SetCurrentBrush(nullptr);
    }
}

void WidgetBrushList::clampActive(TList& l)
{
    const int n = l.count();
    // With four entries, 7 becomes 3 and -1 becomes 0. An empty list gets -1, the value for no
    // active entry.
    l.active = n == 0 ? -1 : std::clamp(l.active, 0, n - 1);
}

// Switches the shown list without applying its active entry, so the brush in use stays until a
// selection or edit applies one. An unknown kind leaves the list as it is.
void WidgetBrushList::setListKind(int kind)
{
    if (kind == kBrushList || kind == kEraserList) {
        m_listKind = kind;
        bindView();
    }
    updateLayout();
}

void WidgetBrushList::selectBrush(int index)
{
    if (isInputBusy())
        return;
    TList& l = shownList();
    const int n = l.count();
    // Clamping makes the next and previous steps stop at the ends without wrapping: in a list of
    // five, going on from index 4 asks for 5 and stays at 4.
    l.active = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    applyCurrentBrush();
    update();
}

void WidgetBrushList::selectNext() { selectBrush(activeIndex() + 1); }

void WidgetBrushList::selectPrevious() { selectBrush(activeIndex() - 1); }

namespace {

// The brush pointer of the current canvas's view.
void SetViewBrush(CBrushInfo* brush)
{
    // Each link of the chain may be missing, for example before a window or canvas exists. The
    // canvas is repainted even when its view is not a CScreenView.
    MainWindow* window = PanelManager::instance().window;
    WidgetCanvas* canvas = window ? window->currentCanvas() : nullptr;
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    if (auto* view = controller ? dynamic_cast<CScreenView*>(controller->GetView()) : nullptr)
        view->SetCurrentBrush(brush);
    if (canvas)
        canvas->update();
}

void RefreshBrushPanels()
{
    PanelManager& panels = PanelManager::instance();
    if (panels.brushControl)
        panels.brushControl->updateControl();
    if (panels.brushPreview) {
        panels.brushPreview->setBrush();
        panels.brushPreview->renderPreview();
    }
}

}  // namespace

void WidgetBrushList::applyCurrentBrush()
{
    CAppCore* core = CAppCore::Get();
    CPaintContext& paint = core->GetPaintContext();
    TList& l = shownList();
    CBrushInfo* entry = l.activeEntry();
    if (!entry) {
        // The paint context's own brush; nothing keeps pointing into the list.
        paint.SetCurrentBrush(nullptr);
        m_applied = nullptr;
        SetViewBrush(nullptr);
        // An empty list stops here, but a filled list with nothing selected still refreshes the
        // panels and the editor, which would otherwise go on showing the earlier brush.
        if (l.brushes.empty() || l.active != -1)
            return;
        BeginWaitCursor();
        RefreshBrushPanels();
        MainWindowHost().RefreshBsEditor();
        EndWaitCursor();
        return;
    }
    BeginWaitCursor();
    // m_applied is passed before it is set to the new entry below, so the call receives the brush
    // applied last time. Textures are loaded by the callback, since unified brushes need a
    // different set of loads from the others.
    ApplyCurrentBrush(m_applied, *entry, [&paint](CBrushInfo& brush) {
        if (brush.IsUnified()) {
            LoadBrushTexturesUnified(paint.brushImages, brush);
            LoadBrushTexture(brush, paint.brushImages);
        } else {
            LoadBrushTextures(paint.brushImages, brush);
        }
    });
    // The dot, liquify and pattern tools draw with their own brush slots.
    core->UseBrushForCurrentTool(entry);
    m_applied = entry;
    RefreshBrushPanels();
    // A hidden editor is not loaded here; openEditorFor loads it before showing it.
    if (m_editor.isVisible && m_editor.isVisible() && m_editor.load)
        m_editor.load(*entry);
    SetViewBrush(entry);
    MainWindowHost().RefreshBsEditor();
    EndWaitCursor();
}

CBrushInfo* WidgetBrushList::insertBrush(const CBrushInfo& brush)
{
    // Unified brushes and a busy canvas give null. Otherwise the returned pointer is owned by the
    // list and must not be deleted by the caller.
    if (brush.kind == kBrushUnified || isInputBusy())
        return nullptr;
    TList& l = shownList();
    const CBrushInfo* active = l.activeEntry();
    // Without an active entry the brush goes to the end, in no group.
    const int at = active ? l.active + 1 : l.count();
    auto copy = std::make_unique<CBrushInfo>(brush);
    copy->group = active ? active->group : -1;
    // Taken before the move into the list, which leaves copy empty.
    CBrushInfo* added = copy.get();
    l.brushes.insert(l.brushes.begin() + at, std::move(copy));
    l.active = at;
    saveBrushLists();
    updateLayout();
    applyCurrentBrush();
    // The count already includes the new entry, so this holds just when it landed at the very end.
    if (at == l.count() - 1 && scrollToEnd)
        scrollToEnd();
    return added;
}

void WidgetBrushList::removeBrush(int index)
{
    if (isInputBusy())
        return;
    TList& l = shownList();
    const CBrushInfo* removed = l.at(index);
    if (!removed)
        return;
    // A file goes with its last user in either list.
    const auto users = [this](auto same) {
        // The entry being removed is still in its list and is counted, so a result of 1 means that
        // nobody else uses the file. This is why the files are handled before the erase.
        int n = 0;
        for (const TList* each : {&m_brushes, &m_erasers})
            n += int(std::count_if(each->brushes.begin(), each->brushes.end(),
                                   [&same](const auto& b) { return same(*b); }));
        return n;
    };
    if (removed->UsesBitmapFile() && !removed->FirstTip().uFile.isEmpty()) {
        // A duplicated brush shares its bitmap by name, so deleting the file while another entry
        // names it would leave that brush without its tip.
        const QString file = removed->FirstTip().uFile;
        if (users([&file](const CBrushInfo& b) { return b.UsesBitmapFile() && b.FirstTip().uFile == file; }) == 1)
            QFile::remove(AppContext().BrushTipFolder() + file);
    }
    if (removed->kind == kBrushScript && !removed->options.scriptFile.isEmpty()) {
        const QString file = removed->options.scriptFile;
        if (users([&file](const CBrushInfo& b) { return b.kind == kBrushScript && b.options.scriptFile == file; }) == 1) {
            const QString path = AppContext().BrushScriptFolder() + file;
            // Write permission is added first, since Windows refuses to delete a read-only file.
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::WriteOther);
            QFile::remove(path);
        }
    }
    // Must come before the erase, which destroys the entry that outside pointers may still refer
    // to.
    releaseEntry(removed);
    l.brushes.erase(l.brushes.begin() + index);
    // The following entry takes over the freed index: removing 2 of five selects what was entry 3.
    // Removing the last, index 4, clamps to 3, and removing the sole entry gives -1.
    l.active = index;
    clampActive(l);
    applyCurrentBrush();
    updateLayout();
    saveBrushLists();
}

void WidgetBrushList::removeActiveBrush()
{
    if (count() > 0)
        removeBrush(activeIndex());
}

void WidgetBrushList::onRemove()
{
    // Passes the request to the dock's bottom bar, but only when this list is the one the dock
    // shows; otherwise nothing happens.
    if (WidgetBrush* dock = PanelManager::instance().brush)
        if (dock->brushList() == this && dock->bottom())
            dock->bottom()->onRemove();
}

void WidgetBrushList::duplicateActiveBrush()
{
    if (isInputBusy())
        return;
    TList& l = shownList();
    const CBrushInfo* active = l.activeEntry();
    if (!active)
        return;
    // Must be read before the insert, after which the count is one higher.
    const bool last = l.active == l.count() - 1;
    // The copy goes in at the active index and pushes the original down. With index 2 active, the
    // copy is at 2 and the original at 3, so the unchanged index now selects the copy.
    l.brushes.insert(l.brushes.begin() + l.active, std::make_unique<CBrushInfo>(*active));
    updateLayout();
    applyCurrentBrush();
    if (last && scrollToEnd)
        scrollToEnd();
    saveBrushLists();
}

void WidgetBrushList::moveBrush(int from, int to, int group)
{
    if (isInputBusy())
        return;
    TList& l = shownList();
    if (!l.at(from))
        return;
    // The active entry is remembered by address because indexes shift during the move. If none was
    // active, the loop below finds no match and leaves the index alone.
    const CBrushInfo* active = l.activeEntry();
    std::unique_ptr<CBrushInfo> moved = std::move(l.brushes[size_t(from)]);
    l.brushes.erase(l.brushes.begin() + from);
    moved->group = group >= 0 && group < int(l.groups.size()) ? group : -1;
    // The target is a gap counted before the entry was taken out, so the limit is the old count
    // and later gaps drop by one. Moving entry 1 to gap 4 inserts at 3, while moving entry 3 to
    // gap 1 inserts at 1.
    int at = std::clamp(to, 0, l.count() + 1);
    if (at > from)
        --at;
    l.brushes.insert(l.brushes.begin() + at, std::move(moved));
    for (int i = 0; i < l.count(); ++i)
        if (l.brushes[size_t(i)].get() == active)
            l.active = i;
    updateLayout();
    applyCurrentBrush();
}

// ---- The brush editor ----

void WidgetBrushList::openEditorFor(CBrushInfo& brush)
{
    // Loads before showing, so the editor opens with this brush's values. An editor that is
    // already visible is just reloaded.
    if (m_editor.load)
        m_editor.load(brush);
    if (m_editor.show && !(m_editor.isVisible && m_editor.isVisible()))
        m_editor.show();
}

void WidgetBrushList::editActiveBrush()
{
    CBrushInfo* entry = activeEntry();
    if (!entry || m_pointerOnHeader)
        return;
    openEditorFor(*entry);
}

void WidgetBrushList::toggleBrushEditor()
{
    // Opening goes through editActiveBrush, so with no active entry the toggle can close the
    // editor but not open it.
    if (m_editor.isVisible && m_editor.isVisible()) {
        if (m_editor.hide)
            m_editor.hide();
        return;
    }
    editActiveBrush();
}

// ---- Files ----

QString WidgetBrushList::brushListPath(int kind)
{
    return AppContext().DataFolder() + (kind == kEraserList ? QStringLiteral("EraserNew.xml") : QStringLiteral("BrushNew.xml"));
}

QString WidgetBrushList::legacyListPath(int kind)
{
    return AppContext().DataFolder() + (kind == kEraserList ? QStringLiteral("Eraser.ini") : QStringLiteral("Brush.ini"));
}

QString WidgetBrushList::legacyGroupPath(int kind)
{
    return AppContext().DataFolder() +
           (kind == kEraserList ? QStringLiteral("EraserGroup.ini") : QStringLiteral("BrushGroup.ini"));
}

void WidgetBrushList::loadOneList(int kind)
{
    TList& l = list(kind);
    // Reloading destroys the old entries, so the pointers to them are cleared first.
    for (const auto& brush : l.brushes)
        releaseEntry(brush.get());
    l.brushes.clear();
    int active = 0;
    const QString xml = brushListPath(kind);
    bool read = false;
    // The legacy files are read only when the new list file does not exist. If it exists but
    // cannot be read, loading goes on to the built-in contents below.
    if (QFileInfo::exists(xml)) {
        // Entries the reader could not read stay ahead of the first-start contents.
        read = loadBrushListFile(xml, l.brushes, l.groups, active);
    } else {
        l.brushes.clear();
        // A legacy file that yields no brushes counts as not read, so a first start also reaches
        // the presets or default erasers.
        read = readLegacyBrushList(legacyListPath(kind), l.brushes, active) > 0;
        // The legacy group numbers name the old group file's groups; numbers beyond them name none.
        loadLegacyBrushGroups(legacyGroupPath(kind), l.groups);
        dropUnknownGroups(l.brushes, l.groups);
    }
    if (read) {
        l.active = active;
    } else {
        if (kind == kBrushList)
            importPresetFolder();
        else
            addDefaultErasers();
        l.active = 0;
    }
    // The stored index may not fit the entries actually loaded, so it is brought into range before
    // anything uses it.
    clampActive(l);
}

void WidgetBrushList::loadBrushLists()
{
    if (AppContext().DataFolder().isEmpty())
        return;
    loadOneList(kBrushList);
    loadOneList(kEraserList);
    // The kind is set before selecting, because selectBrush acts on whichever list is shown.
    setListKind(kBrushList);
    selectBrush(m_brushes.active);
    updateLayout();
}

bool WidgetBrushList::saveBrushLists()
{
    if (AppContext().DataFolder().isEmpty())
        return false;
    // A writer set in m_writer takes the place of the normal file writer for both lists.
    const TListWriter write = m_writer ? m_writer : TListWriter(saveBrushListFile);
    bool ok = write(brushListPath(kBrushList), m_brushes.brushes, m_brushes.groups, m_brushes.active);
    // The write stands before the && so that the eraser list is still saved when the brush list
    // fails. One failure is enough for the warning and a false result.
    ok = write(brushListPath(kEraserList), m_erasers.brushes, m_erasers.groups, m_erasers.active) && ok;
    if (!ok) {
        QWidget* parent = PanelManager::instance().window ? static_cast<QWidget*>(PanelManager::instance().window) : this;
        QMessageBox::warning(parent, QString(), QStringLiteral("Failed to save brush list"));
    }
    return ok;
}
