// The brush list's data: operations and the holders that point at the active entry, file users over both
// lists, the load fallbacks and bad list files, a failed save, and the refusal while the input thread is busy.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "core/util/file_stream.h"
#include "fileio/brush_list_xml.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "command_window.h"

namespace {

CPaintContext& Paint() { return CAppCore::Get()->GetPaintContext(); }

// The group is an index into the groups written with the list; -1 means no group.
CBrushInfo Named(const char* name, int group = -1)
{
    CBrushInfo brush;
    brush.name = QString::fromLatin1(name);
    brush.group = group;
    return brush;
}

// The window's list with a current canvas and an editor that is shown; lists reloaded from files written
// into the data folder.
struct ListWindow : CommandWindow {
    // Borrowed from the panel manager, not owned by the fixture.
    WidgetBrushList* list = nullptr;
    // The brush last handed to the editor's load hook, kept as an address so that tests can tell
    // the list's own entry from a copy with equal fields.
    CBrushInfo* editorTarget = nullptr;
    // Counts written files, not save requests: one save of the lists calls the writer once for
    // each of the two lists.
    int saves = 0;
    int scriptEditorRefreshes = 0;

    // Hooks the fixture into everything that follows the active brush. The editor reports itself
    // as visible and only records what it is given, so no real editor window is needed.
    ListWindow()
    {
        window->setBrushTool();
        list = PanelManager::instance().brushList();
        TBrushEditorHooks editor;
        editor.isVisible = [] { return true; };
        editor.load = [this](CBrushInfo& brush) { editorTarget = &brush; };
        list->setBrushEditor(editor);
        // The writer counts and then still writes the real file, so a test that saves leaves the
        // same files on disk as the default path would.
        list->setListWriter([this](const QString& path, const BrushListEntries& brushes,
                                   const std::vector<BrushListGroup>& groups, int active) {
            ++saves;
            return saveBrushListFile(path, brushes, groups, active);
        });
        MainWindowHost().refreshBsEditor = [this] { ++scriptEditorRefreshes; };
    }
    QString Path(const char* name) const { return AppContext().DataFolder() + QLatin1String(name); }
    // A failed ASSERT inside this helper marks the test as failed but returns only from the
    // helper, so the test body carries on.
    void WriteList(const char* file, const std::vector<CBrushInfo>& brushes, const std::vector<TBrushGroup>& groups,
                   int active) const
    {
        ASSERT_TRUE(WriteBrushList(Path(file), brushes, groups, active, 0));
    }
    // The controller hands out a general view; the cast gives the screen view, which holds the
    // current brush pointer.
    CScreenView* View() const { return dynamic_cast<CScreenView*>(canvas->GetController()->GetView()); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& b : list->shownList().brushes)
            names.push_back(b->name.toStdString());
        return names;
    }
    // The paint context, the canvas's view and the editor all point at the active entry itself.
    void ExpectHolders(const std::string& where) const
    {
        // All comparisons here are between addresses. A holder with a copy of the active brush
        // would fail even if every field were equal, because edits made through it would not reach
        // the list.
        const CBrushInfo* active = list->activeEntry();
        ASSERT_NE(active, nullptr) << where;
        EXPECT_EQ(&Paint().CurrentBrush(), active) << where;
        EXPECT_EQ(View()->GetCurrentBrush(), active) << where;
        EXPECT_EQ(editorTarget, active) << where;
    }
};

// Index 0 is inks and index 1 is paints, which is what the second argument of Named refers to.
const std::vector<TBrushGroup> kTwoGroups = {{true, QStringLiteral("inks")}, {false, QStringLiteral("paints")}};

}  // namespace

TEST(BrushListModel, OperationsKeepTheActiveEntryAndTheHoldersInStep)
{
    ListWindow w;
    // Starts with b active, in group 0, so there are entries on both sides of it and a group
    // boundary right after it.
    w.WriteList("BrushNew.xml", {Named("a", 0), Named("b", 0), Named("c", 1), Named("d", 1)}, kTwoGroups, 1);
    w.list->loadBrushLists();
    WidgetBrushList& list = *w.list;
    ASSERT_EQ(list.activeIndex(), 1);
    w.ExpectHolders("load");
    // The address of c is taken before any operation and compared after each one, while its index
    // shifts from 2 up to 4 and back.
    const CBrushInfo* c = list.shownList().at(2);

    // The cases are steps of one sequence, not independent: each starts from the list the previous
    // one left, so adding or reordering one changes what the later ones expect.
    struct Case {
        const char* what;
        std::function<void()> op;
        int active;
        std::vector<std::string> names;
        int group;  // of the active entry
        int saves;  // list saves the operation made
    };
    // The new brush asks for group 1 but lands after b and takes b's group 0. Indexes out of range
    // are clamped: 99 selects 4 and -5 selects 0. Moving a from 0 to 5, the end of five entries,
    // leaves it at index 4 because its old place closes up. Removing that last entry activates the
    // new last one, 3. Selecting and moving write no files.
    const Case cases[] = {
        {"insert", [&] { list.insertBrush(Named("n", 1)); }, 2, {"a", "b", "n", "c", "d"}, 0, 1},
        {"duplicate", [&] { list.duplicateActiveBrush(); }, 2, {"a", "b", "n", "n", "c", "d"}, 0, 1},
        {"remove", [&] { list.removeBrush(2); }, 2, {"a", "b", "n", "c", "d"}, 0, 1},
        {"next", [&] { list.selectNext(); }, 3, {"a", "b", "n", "c", "d"}, 1, 0},
        {"select past the end", [&] { list.selectBrush(99); }, 4, {"a", "b", "n", "c", "d"}, 1, 0},
        {"next on the last", [&] { list.selectNext(); }, 4, {"a", "b", "n", "c", "d"}, 1, 0},
        {"select before the start", [&] { list.selectBrush(-5); }, 0, {"a", "b", "n", "c", "d"}, 0, 0},
        {"previous on the first", [&] { list.selectPrevious(); }, 0, {"a", "b", "n", "c", "d"}, 0, 0},
        {"move to the end", [&] { list.moveBrush(0, 5, 1); }, 4, {"b", "n", "c", "d", "a"}, 1, 0},
        {"remove the last", [&] { list.removeActiveBrush(); }, 3, {"b", "n", "c", "d"}, 1, 1},
    };
    for (const Case& k : cases) {
        // Both counters run on through the whole test, so each case compares against the values
        // from just before it.
        const int saves = w.saves;
        const int refreshes = w.scriptEditorRefreshes;
        k.op();
        // At least one refresh is required even where the selection can't change, such as next on
        // the last entry; the exact number is left open.
        EXPECT_GT(w.scriptEditorRefreshes, refreshes) << k.what;
        EXPECT_EQ(list.activeIndex(), k.active) << k.what;
        EXPECT_EQ(w.Names(), k.names) << k.what;
        ASSERT_NE(list.activeEntry(), nullptr) << k.what;
        EXPECT_EQ(list.activeEntry()->group, k.group) << k.what;
        EXPECT_EQ(w.saves - saves, k.saves * 2) << k.what;  // both lists each time
        w.ExpectHolders(k.what);
        // Entries never move in memory while they exist.
        const auto& entries = list.shownList().brushes;
        const auto same = std::find_if(entries.begin(), entries.end(), [](const auto& b) { return b->name == "c"; });
        ASSERT_NE(same, entries.end()) << k.what;
        EXPECT_EQ(same->get(), c) << k.what;
    }
    // Removing down to nothing gives the paint context its own brush; nothing points into the list.
    while (list.count() > 0)
        list.removeActiveBrush();
    // With the list empty there is no valid index, so the active index has to become -1 rather
    // than stay at 0.
    EXPECT_EQ(list.activeIndex(), -1);
    EXPECT_EQ(&Paint().CurrentBrush(), &Paint().defaultBrush);
    EXPECT_EQ(w.View()->GetCurrentBrush(), nullptr);
    EXPECT_EQ(list.appliedBrush(), nullptr);
}

TEST(BrushListModel, InsertRefusesUnifiedAndAppendsWithoutAnActiveEntry)
{
    ListWindow w;
    WidgetBrushList& list = *w.list;
    const int count = list.count();
    CBrushInfo unified;
    // Unified brushes are refused by kind: the insert returns null and the list keeps its length.
    unified.SetKindUnified();
    EXPECT_EQ(list.insertBrush(unified), nullptr);
    EXPECT_EQ(list.count(), count);
    // No active entry: appended at the end in no group, and made active.
    list.list(WidgetBrushList::kBrushList).active = -1;
    // Writing the active field directly tells nobody. This call passes the change on, and without
    // it the paint context and the view would still point at the old entry.
    list.applyCurrentBrush();
    EXPECT_EQ(&Paint().CurrentBrush(), &Paint().defaultBrush);
    EXPECT_EQ(w.View()->GetCurrentBrush(), nullptr);
    // The asked group 1 is dropped: an inserted brush takes the active entry's group, and with no
    // active entry that is none.
    CBrushInfo* added = list.insertBrush(Named("end", 1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(list.activeIndex(), count);
    EXPECT_EQ(added->group, -1);
    w.ExpectHolders("append");
    // Edit and remove without an active entry do nothing.
    list.list(WidgetBrushList::kBrushList).active = -1;
    // The append has just loaded the editor, so the target is cleared first; if it is still null
    // afterwards, the edit command never reached the load hook.
    w.editorTarget = nullptr;
    list.editActiveBrush();
    list.removeActiveBrush();
    EXPECT_EQ(w.editorTarget, nullptr);
    EXPECT_EQ(list.count(), count + 1);
}

TEST(BrushListModel, TipAndScriptFilesGoWithTheirLastUserInEitherList)
{
    ListWindow w;
    const QString tips = AppContext().BrushTipFolder();
    const QString scripts = AppContext().BrushScriptFolder();
    ASSERT_TRUE(QDir().mkpath(tips));
    ASSERT_TRUE(QDir().mkpath(scripts));
    WriteBytes(tips + QStringLiteral("tip.png"), "png");
    WriteBytes(scripts + QStringLiteral("s.bs"), "-- script");
    // Windows normally refuses to delete a read-only file, so this checks that the removal copes
    // with a script in that state.
    QFile::setPermissions(scripts + QStringLiteral("s.bs"), QFileDevice::ReadOwner);
    CBrushInfo tip = Named("tip");
    tip.SetKindBitmap();
    tip.FirstTip().SetFile(QStringLiteral("tip.png"));
    CBrushInfo script = Named("script");
    script.MakeScript();
    script.options.scriptFile = QStringLiteral("s.bs");
    // The tip file gets three users, two here and one in the eraser list, while the script has a
    // single one. The checks below count them down.
    w.WriteList("BrushNew.xml", {tip, tip, script}, {}, 0);
    w.WriteList("EraserNew.xml", {tip}, {}, 0);
    w.list->loadBrushLists();
    WidgetBrushList& list = *w.list;
    ASSERT_EQ(list.count(), 3);

    // Index 0 is removed each time and the rest move up: tip, tip, script becomes tip, script,
    // then script, then nothing.
    list.removeBrush(0);  // another user in the same list
    EXPECT_TRUE(QFile::exists(tips + QStringLiteral("tip.png")));
    list.removeBrush(0);  // the eraser list still uses it
    EXPECT_TRUE(QFile::exists(tips + QStringLiteral("tip.png")));
    list.removeBrush(0);  // the only user of a read-only script
    EXPECT_FALSE(QFile::exists(scripts + QStringLiteral("s.bs")));
    // Removal works on the shown list, so the eraser list has to be shown before its entry can be
    // removed.
    list.setListKind(WidgetBrushList::kEraserList);
    list.removeBrush(0);
    EXPECT_FALSE(QFile::exists(tips + QStringLiteral("tip.png")));
}

TEST(BrushListModel, BadListFilesKeepTheInvariants)
{
    ListWindow w;
    // Entries naming missing groups and an active index beyond the list; an eraser list with no brush.
    std::vector<CBrushInfo> brushes = {Named("a", 0), Named("b", 5), Named("c", -7)};
    // One group exists, so only index 0 is valid: 5 and -7 both become -1, and the active index 9
    // becomes 2, the last of three.
    w.WriteList("BrushNew.xml", brushes, {{true, QStringLiteral("only")}}, 9);
    w.WriteList("EraserNew.xml", {}, {}, 3);
    w.list->loadBrushLists();
    // This reference, like the one to the eraser list below, is used again after the second load:
    // loading replaces the contents of the list object, not the object.
    const WidgetBrushList::TList& l = w.list->list(WidgetBrushList::kBrushList);
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l.active, 2);
    EXPECT_EQ(l.at(0)->group, 0);
    EXPECT_EQ(l.at(1)->group, -1);
    EXPECT_EQ(l.at(2)->group, -1);
    w.ExpectHolders("clamped");
    const WidgetBrushList::TList& e = w.list->list(WidgetBrushList::kEraserList);
    // An eraser list without brushes is filled with the default erasers, and the stored active
    // index 3 is dropped in favour of 0.
    EXPECT_EQ(e.count(), WidgetBrushList::kDefaultEraserCount);
    EXPECT_EQ(e.active, 0);

    // Legacy lists: group numbers beyond the old group file name none; an active index beyond is clamped.
    QFile::remove(w.Path("BrushNew.xml"));
    // The old ini files are read only when the newer XML files are missing, so both have to go.
    QFile::remove(w.Path("EraserNew.xml"));
    // With two old groups the valid indexes are 0 and 1: x keeps group 1, while y's 2 becomes -1.
    // The active index 7 becomes 1.
    WriteBytes(w.Path("Brush.ini"), "activeIndex=7\n[0]\nname=x\ngroup=1\n[1]\nname=y\ngroup=2\n");
    WriteBytes(w.Path("BrushGroup.ini"), "[0]\nname=g1\n[1]\nname=g2\n");
    // The only section is 1. Without an entry 0 the list counts as empty and the default erasers
    // are used.
    WriteBytes(w.Path("Eraser.ini"), "[1]\nname=no entry 0\n");
    w.list->loadBrushLists();
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(l.at(0)->group, 1);
    EXPECT_EQ(l.at(1)->group, -1);
    EXPECT_EQ(l.active, 1);
    EXPECT_EQ(e.count(), WidgetBrushList::kDefaultEraserCount);
}

namespace {

// Answering true makes that step fail. Only the rename is hit, so the new data can be written
// before the save breaks off.
bool FailRename(int step) { return step == kFaultRename; }

}  // namespace

TEST(BrushListModel, AFailedSaveWarnsAndKeepsTheFiles)
{
    ListWindow w;
    // An empty writer takes the counting one out, so this test runs the list's own save path.
    w.list->setListWriter({});
    ASSERT_TRUE(w.list->saveBrushLists());
    // Reading inside a lambda closes the file before the next save; an open handle could itself
    // block the replacement on Windows and hide what is tested.
    const QByteArray before = [&] {
        QFile f(w.Path("BrushNew.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The list must differ from what is on disk, or a save that wrongly went through would leave
    // the same bytes and pass.
    w.list->list(WidgetBrushList::kBrushList).at(0)->name = QStringLiteral("changed");
    bool warned = false;
    // The warning is modal and would block the test. The timer fires inside the box's own event
    // loop and closes it; if no box opens, no loop runs before the check and warned stays false.
    QTimer::singleShot(0, [&warned] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            warned = true;
            box->close();
        }
    });
    SetFileFaultHook(&FailRename);
    const bool saved = w.list->saveBrushLists();
    // The hook is global, so it is cleared before any check can end the test.
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(warned);
    QFile f(w.Path("BrushNew.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(BrushListModelThreaded, ChangesAreRefusedWhileTheInputThreadHoldsEvents)
{
    ListWindow w;
    WidgetBrushList& list = *w.list;
    // Entry 1 is neither first nor last, so each selection attempted below would visibly move the
    // active index if it got through.
    list.selectBrush(1);
    TCanvasRecord& record = w.canvas->GetRecord();
    const auto idle = record.inputBusy;
    // The list asks this callback before changing anything, so a constant true stands for a stroke
    // in progress without a real thread.
    record.inputBusy = [] { return true; };
    const int count = list.count();
    const double size = Paint().CurrentBrush().GetRadius();
    list.selectBrush(3);
    list.selectNext();
    EXPECT_EQ(list.insertBrush(Named("x")), nullptr);
    list.duplicateActiveBrush();
    list.removeBrush(0);
    list.moveBrush(0, 3, -1);
    list.restoreBuiltinBrushes();
    // The size bar edits the current brush in place, so it has to refuse as well, not just the
    // list's own operations.
    PanelManager::instance().brushControl->setBrushSize(size + 10);
    EXPECT_EQ(list.activeIndex(), 1);
    EXPECT_EQ(list.count(), count);
    EXPECT_EQ(Paint().CurrentBrush().GetRadius(), size);
    EXPECT_EQ(w.saves, 0);
    // The same selection that was refused above now works, so a refusal leaves nothing locked.
    record.inputBusy = idle;
    list.selectBrush(3);
    EXPECT_EQ(list.activeIndex(), 3);
    w.ExpectHolders("idle again");
}
