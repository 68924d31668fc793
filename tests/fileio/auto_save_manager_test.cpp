/*
 * Drives AutoSaveManager through whole save and recovery cycles on a hand-set clock, with a fake
 * main window and a scratch data folder. A recorded change is noticed by one tick, and after the
 * clock moves on, later ticks begin a pass, write its layers and then its XML. A worker then
 * writes the path file, packs the parts into auto_save.kvp and copies that to the backup folder,
 * so tests wait for the worker before they read files. Recovery is tested by pointing a second
 * manager at the same folder, as a new start of the program would. Faults are injected at chosen
 * file steps to show that the last good auto-save survives.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

#include "core/util/file_system.h"
#include "fileio/auto_save_manager.h"
#include "fileio/packed_document.h"
#include "i18n/tool_texts.h"
#include "tests/fileio/auto_save_fixture.h"

namespace {

// The member order matters: members are destroyed in reverse, so the manager goes first, while the
// host it points to, the scratch folder and the fake clock still exist.
struct TManagerSetup {
    TFakeClock clock;
    TScratch scratch;
    TFakeHost host;
    AutoSaveManager manager;
    TManagerSetup()
    {
        manager.SetHost(&host.host);
        manager.SetDataFolder(scratch.Path(""));
    }
    // Ends in a slash so that tests can append a file name directly.
    QString Folder(int64_t id) const { return manager.GetAutosaveFolder() + QString::number(id) + "/"; }
    QString Backup(int64_t id) const { return manager.GetBackupFolder() + QString::number(id) + ".kvp"; }
    // Ticks until the canvas's pass is complete and the worker is done; the number of ticks.
    int RunPass(TFakeCanvas& canvas)
    {
        // Being current puts this canvas first in line. The manager takes it through the host's
        // callback at each tick, so the canvas must outlive the ticks or be replaced in the host.
        host.current = &canvas.record;
        canvas.Change();
        manager.Tick();  // notices the change
        // Moves only the fake clock, so the minute costs no real time. The change has to be
        // noticed before this, or the wait would not count for it.
        clock.Advance(60000);
        int ticks = 0;
        // Leaves once no pass is open or no layer is left to write, so the first tick here must
        // already open the pass, or the loop ends after one tick. The limit of 100 keeps a pass
        // that never finishes from hanging the test.
        while (ticks < 100) {
            ++ticks;
            manager.Tick();
            if (!canvas.backup.IsPassOpen() || canvas.backup.GetNextLayer() < 0)
                break;
        }
        // The packing and the backup copy run on another thread; without this wait the caller
        // could read the files before they are in place.
        manager.WaitForWorker();
        return ticks;
    }
};

// Sums the differing pixels of the layers' 32-bit tiles, pairing layers by index. Differing layer
// counts give -1, which also fails a comparison with 0 and stops GetAt from being called past the
// shorter list. Masks and names are not compared.
int64_t Differences(const CDocument& a, const CDocument& b)
{
    if (a.GetLayerCount() != b.GetLayerCount())
        return -1;
    int64_t d = 0;
    for (int i = 0; i < a.GetLayerCount(); ++i)
        d += CountDifferences(a.GetLayers().GetAt(i)->GetTiles32(), b.GetLayers().GetAt(i)->GetTiles32());
    return d;
}

TEST(AutoSaveManager, PassWritesPackedFileBackupAndStatus)
{
    TManagerSetup s;
    TFakeCanvas canvas;
    s.RunPass(canvas);
    const QString kvp = s.Folder(canvas.holder.autoSaveId) + "auto_save.kvp";
    EXPECT_TRUE(VerifyPackedDocument(kvp));
    // The backup is a byte-for-byte copy of the packed file, not a second packing of the document.
    EXPECT_EQ(FileBytes(kvp), FileBytes(s.Backup(canvas.holder.autoSaveId)));
    EXPECT_EQ(ReadAutoSavePathXml(s.Folder(canvas.holder.autoSaveId) + "auto_save_path.xml"), canvas.doc.doc.GetName());
    ASSERT_FALSE(s.host.status.isEmpty());
    // The first message carries a time between the prefix and the unit; only its two ends are
    // checked, so the test does not depend on the value.
    EXPECT_TRUE(s.host.status.front().startsWith(trTool(kToolAutoSaving) + " "));
    EXPECT_TRUE(s.host.status.front().endsWith(" [ms]"));
    EXPECT_EQ(s.host.status.back(), trTool(kToolAutoSaveDone));
    TTestDocument back;
    TLoadOptions load;
    ASSERT_TRUE(back.doc.OpenKVP(kvp, load, nullptr));
    EXPECT_EQ(Differences(back.doc, canvas.doc.doc), 0);
}

TEST(AutoSaveManager, SkipConditions)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Each one sets a
    // single condition, and a failure therefore points to that condition alone.
    struct Case {
        const char* name;
        void (*set)(TManagerSetup&, TFakeCanvas&);
    } cases[] = {
        {"disabled", [](TManagerSetup& s, TFakeCanvas&) { s.manager.SetEnabled(false); }},
        {"no current canvas", [](TManagerSetup& s, TFakeCanvas&) { s.host.current = nullptr; }},
        {"pointer down", [](TManagerSetup&, TFakeCanvas& c) { c.record.pointerDown = true; }},
        {"modifier held", [](TManagerSetup&, TFakeCanvas& c) { c.record.modifierDown = true; }},
        {"transforming", [](TManagerSetup&, TFakeCanvas& c) { c.record.transforming = true; }},
        {"operation in progress", [](TManagerSetup&, TFakeCanvas& c) { c.record.operationActive = true; }},
        {"document busy", [](TManagerSetup&, TFakeCanvas& c) { c.doc.doc.SetBusy(true); }},
        {"input thread busy", [](TManagerSetup&, TFakeCanvas& c) { c.record.inputBusy = [] { return true; }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TManagerSetup s;
        // The current canvas's state holds back the background canvas too.
        TFakeCanvas canvas, background;
        // The fixture gives each canvas the id 1700000000. Without a second id both canvases would
        // share one folder and one backup file.
        background.holder.autoSaveId = canvas.holder.autoSaveId + 1;
        s.host.current = &canvas.record;
        s.host.list = {&canvas.record, &background.record};
        for (TFakeCanvas* each : {&canvas, &background}) {
            each->Change();
            // Called for its effect, with the result ignored: it lets the backup notice the
            // change, as a first manager tick does in the other tests, without running the
            // manager.
            each->backup.IsDue(each->doc.doc, each->undo);
        }
        s.clock.Advance(60000);
        // Set only after the minute has passed, so that both canvases are otherwise ready and
        // nothing but this condition can hold them back.
        c.set(s, canvas);
        for (int i = 0; i < 5; ++i)
            s.manager.Tick();
        for (TFakeCanvas* each : {&canvas, &background}) {
            EXPECT_FALSE(each->backup.IsPassOpen());
            EXPECT_FALSE(QDir(s.Folder(each->holder.autoSaveId)).exists());
        }
        // The two parent folders exist even when no pass has run; only the folder per canvas waits
        // for a pass.
        EXPECT_TRUE(QDir(s.manager.GetAutosaveFolder()).exists());
        EXPECT_TRUE(QDir(s.manager.GetBackupFolder()).exists());
    }
}

// Ticks until every listed backup has completed a pass of its document's present state (or 60 ticks); the
// order in which they completed. At no tick are two passes under way.
std::vector<const TFakeCanvas*> TickUntilAllSaved(TManagerSetup& s, const std::vector<const TFakeCanvas*>& canvases)
{
    std::vector<const TFakeCanvas*> done;
    // If a canvas is never saved, the loop stops at 60 ticks and returns a shorter list, so
    // callers must check its size or contents.
    for (int tick = 0; tick < 60 && done.size() < canvases.size(); ++tick) {
        s.manager.Tick();
        // Ticks are 100 ms or more apart: the worker is done by the next one.
        s.manager.WaitForWorker();
        // Counts only the canvases passed in, so a pass on a canvas the caller left out does not
        // show here.
        int underway = 0;
        for (const TFakeCanvas* c : canvases) {
            underway += c->backup.IsPassUnderway() ? 1 : 0;
            // Saved means that the last completed pass covers the newest recorded step. A canvas
            // that was already up to date on entry is therefore listed after the first tick.
            const bool saved = c->backup.GetDoneSerial() == c->undo.GetSerial();
            if (saved && std::find(done.begin(), done.end(), c) == done.end())
                done.push_back(c);
        }
        EXPECT_LE(underway, 1) << "tick " << tick;
    }
    s.manager.WaitForWorker();
    return done;
}

TEST(AutoSaveManager, BackgroundCanvasesFollowTheCurrentOneInTurn)
{
    TManagerSetup s;
    TFakeCanvas a(3), current(3), b(1);
    a.holder.autoSaveId = current.holder.autoSaveId + 1;
    b.holder.autoSaveId = current.holder.autoSaveId + 2;
    // With no name to record, the path file is expected to hold "Untitled", checked at the end of
    // this test.
    b.doc.doc.SetName(QString());
    // A second view of a's document, with a backup of its own: the document is saved once.
    CDocumentBackup secondViewBackup;
    // The copied record still points to a's holder, so both views share one document, one history
    // and one auto-save id; only the backup object differs.
    TCanvasRecord secondView = a.record;
    secondView.backup = &secondViewBackup;
    // The current canvas stands third on purpose: it must still be saved first, and the others
    // then follow in list order, a before b.
    s.host.list = {&a.record, &secondView, &current.record, &b.record};
    s.host.current = &current.record;
    for (TFakeCanvas* each : {&a, &current, &b})
        each->Change();
    s.manager.Tick();  // notices the changes
    s.clock.Advance(60000);
    const std::vector<const TFakeCanvas*> done = TickUntilAllSaved(s, {&a, &current, &b});
    EXPECT_EQ(done, (std::vector<const TFakeCanvas*>{&current, &a, &b}));
    EXPECT_FALSE(secondViewBackup.IsPassOpen());
    for (const TFakeCanvas* each : {&a, &current, &b}) {
        const QString folder = s.Folder(each->holder.autoSaveId);
        EXPECT_TRUE(VerifyPackedDocument(folder + "auto_save.kvp"));
        EXPECT_EQ(FileBytes(folder + "auto_save.kvp"), FileBytes(s.Backup(each->holder.autoSaveId)));
        TTestDocument back;
        TLoadOptions load;
        ASSERT_TRUE(back.doc.OpenKVP(folder + "auto_save.kvp", load, nullptr));
        EXPECT_EQ(Differences(back.doc, each->doc.doc), 0);
    }
    EXPECT_EQ(ReadAutoSavePathXml(s.Folder(b.holder.autoSaveId) + "auto_save_path.xml"), "Untitled");
    EXPECT_EQ(ReadAutoSavePathXml(s.Folder(a.holder.autoSaveId) + "auto_save_path.xml"), a.doc.doc.GetName());
}

// The current canvas's pass waits out a quiet time (the others with it); a step recorded on it meanwhile
// makes the pass stale, and the background canvas goes first.
TEST(AutoSaveManager, AStaleCurrentPassGivesWayToTheBackground)
{
    TManagerSetup s;
    TFakeCanvas current, background;
    background.holder.autoSaveId = current.holder.autoSaveId + 1;
    s.host.list = {&current.record, &background.record};
    s.host.current = &current.record;
    current.Change();
    background.Change();
    s.manager.Tick();
    s.clock.Advance(60000);
    s.manager.Tick();  // the current canvas's pass begins
    ASSERT_TRUE(current.backup.IsPassUnderway());
    // Activity without a new serial only delays the pass, because what it has written still
    // matches the document.
    current.backup.MarkActivity();  // a click without a step
    // The fake clock stands still between these ticks, so the quiet time cannot run out however
    // often the manager is called.
    for (int i = 0; i < 3; ++i)
        s.manager.Tick();
    EXPECT_TRUE(current.backup.IsPassUnderway());
    EXPECT_FALSE(background.backup.IsPassOpen());

    // This moves the serial, so the layers already written no longer belong to the document's
    // present state and the pass has to be dropped rather than resumed.
    current.Change();  // painting goes on
    const QString currentFolder = s.Folder(current.holder.autoSaveId);
    EXPECT_EQ(TickUntilAllSaved(s, {&background}).size(), 1u);
    EXPECT_FALSE(current.backup.IsPassUnderway());
    // Dropping the stale pass also removes its part file, so the next pass for this canvas starts
    // from nothing.
    EXPECT_FALSE(FileExists(currentFolder + "auto_save.kvibin"));
    EXPECT_TRUE(VerifyPackedDocument(s.Folder(background.holder.autoSaveId) + "auto_save.kvp"));

    // Lets the quiet time after the last step run out; only then may the current canvas be saved
    // again.
    s.clock.Advance(5000);
    EXPECT_EQ(TickUntilAllSaved(s, {&current}).size(), 1u);
    TTestDocument back;
    TLoadOptions load;
    ASSERT_TRUE(back.doc.OpenKVP(currentFolder + "auto_save.kvp", load, nullptr));
    EXPECT_EQ(Differences(back.doc, current.doc.doc), 0);
}

TEST(AutoSaveManager, ABackgroundCanvasClosedMidPassDropsItsParts)
{
    TManagerSetup s;
    TFakeCanvas current;
    // Held by pointer so that it can be destroyed in the middle of the test while the other
    // canvases live on.
    auto closing = std::make_unique<TFakeCanvas>(3);
    TFakeCanvas next;
    closing->holder.autoSaveId = current.holder.autoSaveId + 1;
    next.holder.autoSaveId = current.holder.autoSaveId + 2;
    s.host.list = {&current.record, &closing->record, &next.record};
    // The current canvas has no recorded change, so the first pass goes to the closing canvas, the
    // next in the list.
    s.host.current = &current.record;
    closing->Change();
    next.Change();
    s.manager.Tick();
    s.clock.Advance(60000);
    s.manager.Tick();  // begins
    s.manager.Tick();  // its layers
    ASSERT_TRUE(closing->backup.IsPassUnderway());
    // Taken now because the id that names the folder goes away with the canvas.
    const QString folder = s.Folder(closing->holder.autoSaveId);
    ASSERT_TRUE(FileExists(folder + "auto_save.kvibin"));
    // Its window goes (torn down, not closed by the user: nothing discards it).
    s.host.list = {&current.record, &next.record};
    // The list must drop the record before this, since the manager reads it again at the next tick
    // and would otherwise follow a pointer to a destroyed canvas.
    closing.reset();
    // Reaching this save shows that the orphaned pass does not block the queue; the manager has to
    // clear the old parts without help from the destroyed canvas.
    EXPECT_EQ(TickUntilAllSaved(s, {&next}).size(), 1u);
    EXPECT_FALSE(FileExists(folder + "auto_save.kvibin"));
    EXPECT_FALSE(FileExists(folder + "auto_save.kvi"));
    EXPECT_TRUE(VerifyPackedDocument(s.Folder(next.holder.autoSaveId) + "auto_save.kvp"));
}

// A background canvas that may not be written now is passed over for the next one.
TEST(AutoSaveManager, ABackgroundCanvasInAForbiddenStateIsPassedOver)
{
    struct Case {
        const char* name;
        void (*set)(TFakeCanvas&);
    } cases[] = {
        {"pointer down", [](TFakeCanvas& c) { c.record.pointerDown = true; }},
        {"transforming", [](TFakeCanvas& c) { c.record.transforming = true; }},
        {"operation in progress", [](TFakeCanvas& c) { c.record.operationActive = true; }},
        {"document busy", [](TFakeCanvas& c) { c.doc.doc.SetBusy(true); }},
        {"input thread busy", [](TFakeCanvas& c) { c.record.inputBusy = [] { return true; }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TManagerSetup s;
        TFakeCanvas current, held, other;
        held.holder.autoSaveId = current.holder.autoSaveId + 1;
        other.holder.autoSaveId = current.holder.autoSaveId + 2;
        // The held canvas comes before the other one, so it would be saved first if its state
        // allowed it.
        s.host.list = {&current.record, &held.record, &other.record};
        s.host.current = &current.record;
        held.Change();
        other.Change();
        s.manager.Tick();
        s.clock.Advance(60000);
        c.set(held);
        EXPECT_EQ(TickUntilAllSaved(s, {&other}).size(), 1u);
        EXPECT_FALSE(held.backup.IsPassOpen());
        // Being passed over leaves no trace on disk, not even an empty folder.
        EXPECT_FALSE(DirExists(s.Folder(held.holder.autoSaveId)));
    }
}

TEST(AutoSaveManager, MemoryFailureWarnsOnceRemovesPartsKeepsLastAutoSave)
{
    TManagerSetup s;
    TFakeCanvas canvas;
    s.RunPass(canvas);
    const QString folder = s.Folder(canvas.holder.autoSaveId);
    const QByteArray kept = FileBytes(folder + "auto_save.kvp");
    canvas.Change();
    s.manager.Tick();
    s.clock.Advance(60000);
    s.manager.Tick();  // begins the pass
    // The switch is static and acts on each CDocumentBackup in the process, so it must be turned
    // off again before the test ends.
    CDocumentBackup::SetProbeFailsForTest(true);
    // Each round is followed by 70 seconds, longer than the wait that normally starts a pass, so a
    // manager that tried again would fail and warn a second time.
    for (int i = 0; i < 4; ++i) {
        s.manager.Tick();
        s.clock.Advance(70000);
    }
    // Memory is available again, and a new change has waited long enough, yet the backup must stay
    // disabled for this canvas.
    CDocumentBackup::SetProbeFailsForTest(false);
    canvas.Change();
    s.clock.Advance(70000);
    s.manager.Tick();
    // Comparing with a list of one entry checks both the text and that the warning came exactly
    // once.
    EXPECT_EQ(s.host.warnings, QStringList{trTool(kToolAutoSaveDisabled)});
    EXPECT_TRUE(canvas.backup.IsDisabled());
    EXPECT_FALSE(FileExists(folder + "auto_save.kvi"));
    EXPECT_FALSE(FileExists(folder + "auto_save.kvibin"));
    EXPECT_EQ(FileBytes(folder + "auto_save.kvp"), kept);
    EXPECT_TRUE(FileExists(folder + "auto_save_path.xml"));
}

TEST(AutoSaveManager, PruningAt31KeepsNonNumericNames)
{
    TManagerSetup s;
    TFakeCanvas canvas;
    // Higher than the ids 100 to 128 below, so the new backup is not the lowest number when
    // pruning picks one to remove.
    canvas.holder.autoSaveId = 5000;
    const QString backups = s.manager.GetBackupFolder();
    // Opening for writing is enough to create an empty file, and the temporary QFile closes it at
    // the end of the statement.
    for (int id = 100; id < 129; ++id)  // 29 numeric backups
        QFile(backups + QString::number(id) + ".kvp").open(QIODevice::WriteOnly);
    // The 30th ".kvp": it counts towards the limit but has no id, so it is not chosen for removal.
    // The ".txt" file below does not count.
    QFile(backups + "aaa.kvp").open(QIODevice::WriteOnly);
    QFile(backups + "7.txt").open(QIODevice::WriteOnly);
    s.RunPass(canvas);  // the 31st ".kvp"
    const QStringList left = QDir(backups).entryList({"*.kvp"}, QDir::Files);
    // 29 numbered files, "aaa.kvp" and the new "5000.kvp" make 31; one is removed, the lowest id,
    // 100.
    EXPECT_EQ(left.size(), 30);
    EXPECT_FALSE(left.contains("100.kvp"));
    EXPECT_TRUE(left.contains("101.kvp"));
    EXPECT_TRUE(left.contains("aaa.kvp"));
    EXPECT_TRUE(left.contains("5000.kvp"));
    EXPECT_TRUE(FileExists(backups + "7.txt"));
}

TEST(AutoSaveManager, DiscardAllRemovesFolderLeftoversIncluded)
{
    TManagerSetup s;
    TFakeCanvas canvas;
    s.RunPass(canvas);
    const QString folder = s.Folder(canvas.holder.autoSaveId);
    QFile(folder + "auto_save.kvp.new123_0").open(QIODevice::WriteOnly);
    // With false the completed auto-save stays; with true, below, the whole folder goes, including
    // the stray file made above.
    s.manager.Discard(QString::number(canvas.holder.autoSaveId), false);
    EXPECT_TRUE(FileExists(folder + "auto_save.kvp"));
    s.manager.Discard(QString::number(canvas.holder.autoSaveId), true);
    EXPECT_FALSE(DirExists(folder));
    // Discarding touches only the auto-save folder; the copy in the backup folder outlives it.
    EXPECT_TRUE(FileExists(s.Backup(canvas.holder.autoSaveId)));
}

TEST(AutoSaveManager, IdsUniqueAndIncreasing)
{
    TManagerSetup s;
    const int64_t t = 1700000000;
    EXPECT_EQ(s.manager.NewAutoSaveId(t), t);
    EXPECT_EQ(s.manager.NewAutoSaveId(t), t + 1);
    // The caller asks for t + 1, but that was handed out just before, so the result is one above
    // the highest id in use.
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 1), t + 2);
    MakePath(s.Folder(t + 10));
    // The folder t + 10 exists, so a request for t + 3 gives t + 11 although t + 3 itself is free.
    // Ids keep rising and do not fill gaps.
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 3), t + 11);
    QFile(s.Backup(t + 20)).open(QIODevice::WriteOnly);
    // Past the 64-bit range: no id.
    QFile(s.manager.GetBackupFolder() + "9223372036854775808.kvp").open(QIODevice::WriteOnly);
    // Backup files count as well, so t + 20 leads to t + 21. The name one past the 64-bit maximum
    // does not parse as an id and is ignored.
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 3), t + 21);
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 100), t + 100);
    int64_t id = 0;
    // Signs, spaces and fractions are refused, and so is a value one past INT64_MAX. The 20-digit
    // name is refused although its value is 1, while the shorter "0042" below is accepted as 42.
    for (const char* bad : {"", "12a", "-5", "+5", " 5", "9223372036854775808", "00000000000000000001", "1.5"})
        EXPECT_FALSE(ParseAutoSaveId(QString::fromLatin1(bad), id)) << bad;
    struct Case {
        const char* name;
        int64_t id;
    };
    const Case good[] = {
        {"0042", 42},
        {"2147483647", INT32_MAX},  // the last 32-bit id, as the folders of older versions are named
        {"2147483648", int64_t(INT32_MAX) + 1},
        {"9223372036854775807", INT64_MAX},
    };
    for (const Case& c : good) {
        EXPECT_TRUE(ParseAutoSaveId(QString::fromLatin1(c.name), id)) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}


// Leaves an auto-save of a canvas behind as a crash would (no discard).
int64_t LeaveAutoSave(TManagerSetup& s, TFakeCanvas& canvas)
{
    s.RunPass(canvas);
    return canvas.holder.autoSaveId;
}

// From January 2038 the seconds no longer fit 32 bits: each canvas still gets an id of its own, and the
// folders of 32-bit ids left behind keep theirs below.
TEST(AutoSaveManager, IdsPastThe32BitSeconds)
{
    TManagerSetup s;
    const int64_t t2040 = 2208988800;  // 2040-01-01
    MakePath(s.Folder(1700000000));
    const int64_t a = s.manager.NewAutoSaveId(t2040);
    const int64_t b = s.manager.NewAutoSaveId(t2040);
    EXPECT_EQ(a, t2040);
    EXPECT_EQ(b, t2040 + 1);
    // A folder past the 32-bit range counts as in use.
    MakePath(s.Folder(t2040 + 50));
    EXPECT_EQ(s.manager.NewAutoSaveId(t2040 + 2), t2040 + 51);
    // The largest id there is: reused rather than wrapped.
    MakePath(s.Folder(INT64_MAX));
    // One above INT64_MAX would overflow, so the same id is returned and uniqueness is given up at
    // this single point.
    EXPECT_EQ(s.manager.NewAutoSaveId(t2040), INT64_MAX);
    // Removed so that this extreme id does not affect the recovery and the numbering checked
    // below.
    RemoveDir(s.Folder(INT64_MAX));

    // Auto-saves left behind under a 32-bit id and a 64-bit one: both recover, each with its id.
    const int64_t ids[] = {1700000000, t2040 + 7};
    for (int64_t id : ids) {
        TFakeCanvas canvas;
        canvas.holder.autoSaveId = id;
        EXPECT_EQ(LeaveAutoSave(s, canvas), id);
    }
    // A second manager on the same data folder plays the next start of the program: it knows only
    // what it finds on disk.
    AutoSaveManager next;
    next.SetHost(&s.host.host);
    next.SetDataFolder(s.scratch.Path(""));
    next.Recover();
    ASSERT_EQ(s.host.canvases.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s.host.opened[int(i)], s.Folder(ids[i]) + "auto_save.kvp");
        EXPECT_EQ(s.host.canvases[i]->holder.autoSaveId, ids[i]);
    }
    // The folder t2040 + 50 holds no packed file and opened no canvas, yet its number still counts
    // when new ids are chosen.
    EXPECT_GT(next.NewAutoSaveId(t2040), t2040 + 50);
}

TEST(AutoSaveManager, RecoveryTable)
{
    enum Setup { kNormal, kNoPathFile, kNoPackedFile, kNonNumeric };
    struct Case {
        const char* name;
        Setup setup;
        bool answer;
        bool openSucceeds;
        bool backupWritable;
        bool asked;
        bool opened;
        bool folderKept;
        // Null where the name in the question is not checked, which does not mean that no question
        // is asked.
        const char* askedName;
    } cases[] = {
        {"yes opens it", kNormal, true, true, true, true, true, true, "/home/user/pictures/page.kvp"},
        {"no discards it", kNormal, false, true, true, true, false, false, nullptr},
        {"no path file asks as Untitled", kNoPathFile, true, true, true, true, true, true, "Untitled"},
        {"no packed file is discarded silently", kNoPackedFile, true, true, true, false, false, false, nullptr},
        {"a failed open discards once the backup holds it", kNormal, true, false, true, true, false, false, nullptr},
        {"a failed open keeps the only copy", kNormal, true, false, false, true, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TManagerSetup s;
        int64_t id = 0;
        {
            // The inner scope destroys the canvas without a discard, leaving its files as a crash
            // would.
            TFakeCanvas canvas;
            id = LeaveAutoSave(s, canvas);
        }
        const QString folder = s.Folder(id);
        if (c.setup == kNoPathFile)
            RemoveFile(folder + "auto_save_path.xml");
        if (c.setup == kNoPackedFile)
            RemoveFile(folder + "auto_save.kvp");
        // Makes the packed auto-save the only copy. Recovery then has to write the backup anew
        // before it may delete the folder, and the fault armed below makes that fail.
        if (!c.backupWritable)
            RemoveFile(s.Backup(id));
        // A folder whose name is not an id must be left alone in each case.
        MakePath(s.manager.GetAutosaveFolder() + "notes");
        AutoSaveManager next;
        next.SetHost(&s.host.host);
        next.SetDataFolder(s.scratch.Path(""));
        s.host.answerYes = c.answer;
        s.host.openSucceeds = c.openSucceeds;
        s.host.status.clear();
        // Held by pointer so that it is armed only in the case that needs it and can be lifted
        // straight after the recovery, before the checks.
        std::unique_ptr<TFaultAt> fault;
        if (!c.backupWritable)
            fault.reset(new TFaultAt(kFaultRename, 0));
        next.Recover();
        fault.reset();
        EXPECT_EQ(s.host.questions.size(), c.asked ? 1 : 0);
        if (c.askedName && !s.host.questions.isEmpty()) {
            EXPECT_EQ(s.host.questions.front(), trTool(kToolRecoverAutoSave) + "\n\n" + c.askedName);
        }
        EXPECT_EQ(!s.host.canvases.empty(), c.opened);
        EXPECT_EQ(DirExists(folder), c.folderKept);
        EXPECT_TRUE(DirExists(s.manager.GetAutosaveFolder() + "notes"));
        // When the document could not be opened and its folder was kept, that copy must still be
        // complete.
        if (c.folderKept && !c.opened) {
            EXPECT_TRUE(VerifyPackedDocument(folder + "auto_save.kvp"));
        }
        if (c.opened) {
            ASSERT_EQ(s.host.opened.size(), 1);
            EXPECT_EQ(s.host.opened.front(), folder + "auto_save.kvp");
            EXPECT_EQ(s.host.openFlags.front(), 0);
            TFakeCanvas& restored = *s.host.canvases.front();
            EXPECT_EQ(restored.holder.autoSaveId, id);
            EXPECT_EQ(restored.doc.doc.GetName(), QString::fromUtf8(c.askedName));
            // The restored document is not saved under its own name yet, so it has to count as
            // unsaved, and the title is refreshed to show it.
            EXPECT_TRUE(restored.record.unsaved);
            EXPECT_EQ(s.host.titleUpdates, 1);
            for (int i = 0; i < restored.doc.doc.GetLayerCount(); ++i)
                EXPECT_TRUE(restored.doc.doc.GetLayers().GetAt(i)->IsChanged());
            // Its later auto-saves go on in the same folder, and new ids stay above it.
            EXPECT_GT(next.NewAutoSaveId(id - 5), id);
        }
    }
}

// A fault during the worker's packing or copying: the previous auto-save and backup stay byte for byte, the
// status says so, and the pass runs again.
TEST(AutoSaveManager, SaveSafetyTable)
{
    struct Case {
        const char* name;
        int kind;
        int n;  // the n-th step of the kind on the worker: path file, pack, backup copy
        bool packed;  // the new packed file was complete before the fault
    } cases[] = {
        {"path file write", kFaultWrite, 0, false},
        {"path file rename", kFaultRename, 0, false},
        {"pack, first write", kFaultWrite, 1, false},
        {"pack, a later write", kFaultWrite, 6, false},
        {"pack rename", kFaultRename, 1, false},
        {"backup copy rename", kFaultRename, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TManagerSetup s;
        TFakeCanvas canvas;
        s.RunPass(canvas);
        const QString kvp = s.Folder(canvas.holder.autoSaveId) + "auto_save.kvp";
        const QString backup = s.Backup(canvas.holder.autoSaveId);
        const QByteArray oldKvp = FileBytes(kvp), oldBackup = FileBytes(backup);
        // Changes the picture so that the new packed file differs from the old one; otherwise the
        // byte comparisons could not tell a kept file from a replaced one.
        PaintPattern(canvas.doc.doc.GetLayers().GetAt(1)->GetTiles32(), 0, 0, 40, 40, 77);
        canvas.Change();
        s.manager.Tick();
        s.clock.Advance(60000);
        s.manager.Tick();  // begins
        {
            // Counts only the worker's steps, so the layers and XML written on this thread do not
            // use up n. For renames, 0 is the path file, 1 the pack and 2 the backup copy. The
            // scope closes after the wait, so the hook stays in place while the worker runs.
            TFaultAt fault(c.kind, c.n, true);
            s.manager.Tick();  // the layers (within the budget on the fake clock)
            s.manager.Tick();  // the XML, then the worker
            s.manager.WaitForWorker();
        }
        // If only the backup copy fails, the new packed file is already in place, so it is checked
        // for being whole instead of being equal to the old one.
        if (c.packed)
            EXPECT_TRUE(VerifyPackedDocument(kvp));
        else
            EXPECT_EQ(FileBytes(kvp), oldKvp);
        EXPECT_EQ(FileBytes(backup), oldBackup);
        EXPECT_EQ(s.host.status.back(), trAutoSaveFailed());
        // Unlike the memory failure, a failed file step is reported in the status text alone and
        // does not disable the backup.
        EXPECT_TRUE(s.host.warnings.isEmpty());
        const QStringList strays = QDir(s.Folder(canvas.holder.autoSaveId)).entryList({"*.new*"}, QDir::Files) +
                                   QDir(s.manager.GetBackupFolder()).entryList({"*.new*"}, QDir::Files);
        EXPECT_TRUE(strays.isEmpty()) << strays.join(",").toStdString();
        // The pass runs again once quiet.
        s.clock.Advance(5000);
        // The pass above took three ticks to begin, write the layers, and write the XML and start
        // the worker; four leave one to spare.
        for (int i = 0; i < 4; ++i)
            s.manager.Tick();
        s.manager.WaitForWorker();
        EXPECT_EQ(s.host.status.back(), trTool(kToolAutoSaveDone));
        EXPECT_NE(FileBytes(kvp), oldKvp);
        EXPECT_EQ(FileBytes(kvp), FileBytes(backup));
    }
}

// A process killed during a pass, at any step: the next start recovers the last completed auto-save whole.
TEST(AutoSaveManager, KillAtEachStepRecoversLastCompletedAutoSave)
{
    for (int killAt = 0; killAt < 8; ++killAt) {
        SCOPED_TRACE(killAt);
        TManagerSetup s;
        TTestDocument completed;
        int64_t id = 0;
        {
            auto canvas = std::make_unique<TFakeCanvas>(3);
            s.RunPass(*canvas);
            id = canvas->holder.autoSaveId;
            TLoadOptions load;
            // Keeps the contents of the completed auto-save in memory, as the reference for what
            // recovery must bring back.
            ASSERT_TRUE(completed.doc.OpenKVP(s.Folder(id) + "auto_save.kvp", load, nullptr));
            // Without this repaint, a document recovered from the interrupted pass would look the
            // same as the completed one.
            PaintPattern(canvas->doc.doc.GetLayers().GetAt(2)->GetTiles32(), 0, 0, 90, 90, 31);
            canvas->Change();
            s.manager.Tick();
            s.clock.Advance(60000);
            // Steps 0..4: begin, three layers, XML. 5..7: the packing, cut short at a write (a kill leaves
            // its new file behind).
            CDocumentBackup& b = canvas->backup;
            const QString xml = s.Folder(id) + "auto_save.kvi", bin = s.Folder(id) + "auto_save.kvibin";
            // Calls the steps directly so that the pass can stop after any one of them. With
            // killAt 3, the beginning and two layers are written; from 5 on, all five steps are
            // done and the packing is cut short instead.
            for (int step = 0; step < std::min(killAt, 5); ++step)
                b.WriteStep(canvas->doc.doc, canvas->undo, xml, bin, false);
            if (killAt >= 5) {
                // 5 fails the first write, 6 the fourth write (n is 0 based), and 7 the rename
                // that would put the finished file in place.
                TFaultAt fault(killAt == 7 ? kFaultRename : kFaultWrite, killAt == 6 ? 3 : 0);
                EXPECT_FALSE(PackAutoSave(xml, bin, s.Folder(id) + "auto_save.kvp"));
                // A real kill runs no cleanup, so the partial new file is made by hand, with the
                // first 100 bytes of the XML as its content.
                QFile stray(s.Folder(id) + "auto_save.kvp.new999_0");
                ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
                stray.write(FileBytes(xml).left(100));
            }
            // Killed: the canvas goes without a discard.
        }
        // A fresh host, so that what it records comes from the recovery alone; it answers yes by
        // default, so the auto-save is opened.
        TFakeHost host;
        AutoSaveManager next;
        next.SetHost(&host.host);
        next.SetDataFolder(s.scratch.Path(""));
        next.Recover();
        ASSERT_EQ(host.canvases.size(), 1u);
        EXPECT_EQ(Differences(host.canvases.front()->doc.doc, completed.doc), 0);
        // The backup still matches the last completed auto-save, so neither the interrupted pass
        // nor the recovery has changed one without the other.
        EXPECT_EQ(FileBytes(s.Backup(id)), FileBytes(s.Folder(id) + "auto_save.kvp"));
    }
}

}  // namespace
