#include <gtest/gtest.h>

#include <QDir>

#include "core/util/file_system.h"
#include "fileio/auto_save_manager.h"
#include "fileio/packed_document.h"
#include "i18n/tool_texts.h"
#include "tests/fileio/auto_save_fixture.h"

namespace {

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
    QString Folder(int64_t id) const { return manager.GetAutosaveFolder() + QString::number(id) + "/"; }
    QString Backup(int64_t id) const { return manager.GetBackupFolder() + QString::number(id) + ".kvp"; }
    // Ticks until the canvas's pass is complete and the worker is done; the number of ticks.
    int RunPass(TFakeCanvas& canvas)
    {
        host.current = &canvas.record;
        canvas.Change();
        manager.Tick();  // notices the change
        clock.Advance(60000);
        int ticks = 0;
        while (ticks < 100) {
            ++ticks;
            manager.Tick();
            if (!canvas.backup.IsPassOpen() || canvas.backup.GetNextLayer() < 0)
                break;
        }
        manager.WaitForWorker();
        return ticks;
    }
};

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
    EXPECT_EQ(FileBytes(kvp), FileBytes(s.Backup(canvas.holder.autoSaveId)));
    EXPECT_EQ(ReadAutoSavePathXml(s.Folder(canvas.holder.autoSaveId) + "auto_save_path.xml"), canvas.doc.doc.GetName());
    ASSERT_FALSE(s.host.status.isEmpty());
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TManagerSetup s;
        TFakeCanvas canvas;
        s.host.current = &canvas.record;
        canvas.Change();
        canvas.backup.IsDue(canvas.doc.doc, canvas.undo);
        s.clock.Advance(60000);
        c.set(s, canvas);
        for (int i = 0; i < 5; ++i)
            s.manager.Tick();
        EXPECT_FALSE(canvas.backup.IsPassOpen());
        EXPECT_FALSE(QDir(s.Folder(canvas.holder.autoSaveId)).exists());
        EXPECT_TRUE(QDir(s.manager.GetAutosaveFolder()).exists());
        EXPECT_TRUE(QDir(s.manager.GetBackupFolder()).exists());
    }
}

TEST(AutoSaveManager, OnlyTheCurrentCanvasIsSaved)
{
    TManagerSetup s;
    TFakeCanvas a, b;
    b.holder.autoSaveId = a.holder.autoSaveId + 1;
    b.Change();
    b.backup.IsDue(b.doc.doc, b.undo);
    s.RunPass(a);
    EXPECT_TRUE(FileExists(s.Folder(a.holder.autoSaveId) + "auto_save.kvp"));
    EXPECT_FALSE(DirExists(s.Folder(b.holder.autoSaveId)));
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
    CDocumentBackup::SetProbeFailsForTest(true);
    for (int i = 0; i < 4; ++i) {
        s.manager.Tick();
        s.clock.Advance(70000);
    }
    CDocumentBackup::SetProbeFailsForTest(false);
    canvas.Change();
    s.clock.Advance(70000);
    s.manager.Tick();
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
    canvas.holder.autoSaveId = 5000;
    const QString backups = s.manager.GetBackupFolder();
    for (int id = 100; id < 129; ++id)  // 29 numeric backups
        QFile(backups + QString::number(id) + ".kvp").open(QIODevice::WriteOnly);
    QFile(backups + "aaa.kvp").open(QIODevice::WriteOnly);
    QFile(backups + "7.txt").open(QIODevice::WriteOnly);
    s.RunPass(canvas);  // the 31st ".kvp"
    const QStringList left = QDir(backups).entryList({"*.kvp"}, QDir::Files);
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
    s.manager.Discard(QString::number(canvas.holder.autoSaveId), false);
    EXPECT_TRUE(FileExists(folder + "auto_save.kvp"));
    s.manager.Discard(QString::number(canvas.holder.autoSaveId), true);
    EXPECT_FALSE(DirExists(folder));
    EXPECT_TRUE(FileExists(s.Backup(canvas.holder.autoSaveId)));
}

TEST(AutoSaveManager, IdsUniqueAndIncreasing)
{
    TManagerSetup s;
    const int64_t t = 1700000000;
    EXPECT_EQ(s.manager.NewAutoSaveId(t), t);
    EXPECT_EQ(s.manager.NewAutoSaveId(t), t + 1);
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 1), t + 2);
    MakePath(s.Folder(t + 10));
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 3), t + 11);
    QFile(s.Backup(t + 20)).open(QIODevice::WriteOnly);
    // Past the 64-bit range: no id.
    QFile(s.manager.GetBackupFolder() + "9223372036854775808.kvp").open(QIODevice::WriteOnly);
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 3), t + 21);
    EXPECT_EQ(s.manager.NewAutoSaveId(t + 100), t + 100);
    int64_t id = 0;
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
    EXPECT_EQ(s.manager.NewAutoSaveId(t2040), INT64_MAX);
    RemoveDir(s.Folder(INT64_MAX));

    // Auto-saves left behind under a 32-bit id and a 64-bit one: both recover, each with its id.
    const int64_t ids[] = {1700000000, t2040 + 7};
    for (int64_t id : ids) {
        TFakeCanvas canvas;
        canvas.holder.autoSaveId = id;
        EXPECT_EQ(LeaveAutoSave(s, canvas), id);
    }
    AutoSaveManager next;
    next.SetHost(&s.host.host);
    next.SetDataFolder(s.scratch.Path(""));
    next.Recover();
    ASSERT_EQ(s.host.canvases.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s.host.opened[int(i)], s.Folder(ids[i]) + "auto_save.kvp");
        EXPECT_EQ(s.host.canvases[i]->holder.autoSaveId, ids[i]);
    }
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
            TFakeCanvas canvas;
            id = LeaveAutoSave(s, canvas);
        }
        const QString folder = s.Folder(id);
        if (c.setup == kNoPathFile)
            RemoveFile(folder + "auto_save_path.xml");
        if (c.setup == kNoPackedFile)
            RemoveFile(folder + "auto_save.kvp");
        if (!c.backupWritable)
            RemoveFile(s.Backup(id));
        MakePath(s.manager.GetAutosaveFolder() + "notes");
        AutoSaveManager next;
        next.SetHost(&s.host.host);
        next.SetDataFolder(s.scratch.Path(""));
        s.host.answerYes = c.answer;
        s.host.openSucceeds = c.openSucceeds;
        s.host.status.clear();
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
        PaintPattern(canvas.doc.doc.GetLayers().GetAt(1)->GetTiles32(), 0, 0, 40, 40, 77);
        canvas.Change();
        s.manager.Tick();
        s.clock.Advance(60000);
        s.manager.Tick();  // begins
        {
            TFaultAt fault(c.kind, c.n, true);
            s.manager.Tick();  // the layers (within the budget on the fake clock)
            s.manager.Tick();  // the XML, then the worker
            s.manager.WaitForWorker();
        }
        if (c.packed)
            EXPECT_TRUE(VerifyPackedDocument(kvp));
        else
            EXPECT_EQ(FileBytes(kvp), oldKvp);
        EXPECT_EQ(FileBytes(backup), oldBackup);
        EXPECT_EQ(s.host.status.back(), trAutoSaveFailed());
        EXPECT_TRUE(s.host.warnings.isEmpty());
        const QStringList strays = QDir(s.Folder(canvas.holder.autoSaveId)).entryList({"*.new*"}, QDir::Files) +
                                   QDir(s.manager.GetBackupFolder()).entryList({"*.new*"}, QDir::Files);
        EXPECT_TRUE(strays.isEmpty()) << strays.join(",").toStdString();
        // The pass runs again once quiet.
        s.clock.Advance(5000);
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
            ASSERT_TRUE(completed.doc.OpenKVP(s.Folder(id) + "auto_save.kvp", load, nullptr));
            PaintPattern(canvas->doc.doc.GetLayers().GetAt(2)->GetTiles32(), 0, 0, 90, 90, 31);
            canvas->Change();
            s.manager.Tick();
            s.clock.Advance(60000);
            // Steps 0..4: begin, three layers, XML. 5..7: the packing, cut short at a write (a kill leaves
            // its new file behind).
            CDocumentBackup& b = canvas->backup;
            const QString xml = s.Folder(id) + "auto_save.kvi", bin = s.Folder(id) + "auto_save.kvibin";
            for (int step = 0; step < std::min(killAt, 5); ++step)
                b.WriteStep(canvas->doc.doc, canvas->undo, xml, bin, false);
            if (killAt >= 5) {
                TFaultAt fault(killAt == 7 ? kFaultRename : kFaultWrite, killAt == 6 ? 3 : 0);
                EXPECT_FALSE(PackAutoSave(xml, bin, s.Folder(id) + "auto_save.kvp"));
                QFile stray(s.Folder(id) + "auto_save.kvp.new999_0");
                ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
                stray.write(FileBytes(xml).left(100));
            }
            // Killed: the canvas goes without a discard.
        }
        TFakeHost host;
        AutoSaveManager next;
        next.SetHost(&host.host);
        next.SetDataFolder(s.scratch.Path(""));
        next.Recover();
        ASSERT_EQ(host.canvases.size(), 1u);
        EXPECT_EQ(Differences(host.canvases.front()->doc.doc, completed.doc), 0);
        EXPECT_EQ(FileBytes(s.Backup(id)), FileBytes(s.Folder(id) + "auto_save.kvp"));
    }
}

}  // namespace
