#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/brush_tip.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/parallel_for.h"
#include "fileio/brush_file.h"
#include "fileio/load_options.h"
#include "fileio/pac_chunk.h"
#include "fileio/packed_document.h"
#include "fileio/save_options.h"
#include "tests/fileio/document_file_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

// Saves run in a child process that is killed (SIGKILL) just before one of its file steps: each write of
// the file streams and each rename of the save rule is a step, so the points are the same in every run.
// After the kill the target is the old file or the new one, and the next save, in another process, succeeds
// and clears what the killed one left.

namespace {

int g_killedSaveSteps = 0;
int g_killedSaveAt = 0;  // the step the child dies before (1-based); 0 none

bool KilledSaveHook(int)
{
    if (++g_killedSaveSteps == g_killedSaveAt)
        ::kill(::getpid(), SIGKILL);
    return false;
}

struct TKilledSaveRun {
    bool killed = false;  // ended by SIGKILL
    bool saved = false;   // ran to its end and the save returned true
    int steps = 0;        // the steps of a run that ran to its end
};

// The child runs only the save and leaves by _exit, so nothing of the test (nor the private temporary
// folder, made by the parent before) is torn down there.
TKilledSaveRun RunKilledSave(int killAt, const std::function<bool()>& save)
{
    TKilledSaveRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        g_killedSaveSteps = 0;
        g_killedSaveAt = killAt;
        SetFileFaultHook(&KilledSaveHook);
        const bool ok = save();
        SetFileFaultHook(nullptr);
        const int steps = g_killedSaveSteps;
        const bool sent = ::write(fds[1], &steps, sizeof steps) == ssize_t(sizeof steps);
        ::_exit(ok && sent ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        run.saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        int steps = 0;
        if (::read(fds[0], &steps, sizeof steps) == ssize_t(sizeof steps))
            run.steps = steps;
    }
    ::close(fds[0]);
    return run;
}

// 20 steps spread from the first to the last (every step of a save with fewer).
std::vector<int> KilledSavePoints(int steps)
{
    std::vector<int> points;
    const int count = std::min(steps, 20);
    for (int i = 0; i < count; ++i)
        points.push_back(count == 1 ? 1 : 1 + int(int64_t(i) * (steps - 1) / (count - 1)));
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

QByteArray KilledSaveRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void KilledSavePut(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}


// One save of the table: prepare puts the old target in place (in this process); save runs in the child.
struct TKilledSaveCase {
    const char* what;
    QString target;
    std::function<void()> prepare;
    std::function<bool()> save;
    std::function<bool(const QString& path)> opens;
    bool document;            // compared without the save time
    QStringList keep;         // files of the folder besides the target that are not the save's
    bool mayLeaveFastFile;    // a kill between the fast save's two renames leaves its complete new file
};

QStringList KilledSaveFolderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void CheckKilledSave(const TKilledSaveCase& c)
{
    SCOPED_TRACE(c.what);
    const QString folder = GetDirectory(c.target);
    const QString name = GetFileName(c.target);
    auto comparable = [&](const QByteArray& bytes) { return c.document ? WithoutSaveTime(bytes) : bytes; };
    auto restore = [&]() {
        for (const QString& file : KilledSaveFolderFiles(folder))
            if (!c.keep.contains(file))
                QFile::remove(folder + file);
        c.prepare();
    };

    restore();
    const QByteArray old = KilledSaveRead(c.target);
    ASSERT_TRUE(c.opens(c.target));
    const TKilledSaveRun dry = RunKilledSave(0, c.save);
    ASSERT_TRUE(dry.saved);
    ASSERT_GE(dry.steps, 1);
    const QByteArray fresh = KilledSaveRead(c.target);
    ASSERT_TRUE(c.opens(c.target));
    ASSERT_NE(comparable(fresh), comparable(old));
    QStringList clean = c.keep;
    clean << name;
    clean.sort();
    ASSERT_EQ(KilledSaveFolderFiles(folder).join(QLatin1Char(',')).toStdString(),
              clean.join(QLatin1Char(',')).toStdString());

    for (int point : KilledSavePoints(dry.steps)) {
        SCOPED_TRACE(testing::Message() << "killed before step " << point << " of " << dry.steps);
        restore();
        const TKilledSaveRun run = RunKilledSave(point, c.save);
        ASSERT_TRUE(run.killed);
        const QByteArray after = KilledSaveRead(c.target);
        EXPECT_TRUE(after == old || comparable(after) == comparable(fresh));
        EXPECT_TRUE(c.opens(c.target));

        // The next save, in a process of its own, takes no left-over file for the target and clears the
        // half-written ones.
        const TKilledSaveRun next = RunKilledSave(0, c.save);
        EXPECT_TRUE(next.saved);
        EXPECT_EQ(comparable(KilledSaveRead(c.target)), comparable(fresh));
        QStringList left = KilledSaveFolderFiles(folder);
        for (const QString& file : KilledSaveFolderFiles(folder)) {
            const bool fastFile = c.mayLeaveFastFile && file.startsWith(QLatin1String("tmp_")) &&
                                  file.endsWith(QLatin1String(".kvp"));
            if (fastFile) {
                EXPECT_TRUE(VerifyPackedDocument(folder + file)) << qPrintable(file);
                EXPECT_EQ(point, dry.steps) << qPrintable(file);
                left.removeOne(file);
            }
        }
        EXPECT_EQ(left.join(QLatin1Char(',')).toStdString(), clean.join(QLatin1Char(',')).toStdString());
    }
}

struct KilledSaveTest : ::testing::Test {
    void SetUp() override
    {
        // The children run the save on this thread alone: the pool's threads do not exist after a fork.
        multiThread = IsMultiThreadEnabled();
        SetMultiThreadEnabled(false);
        ASSERT_FALSE(GetPrivateTempFolder().isEmpty());
        privateBefore = QDir(GetPrivateTempFolder()).entryList(QDir::Files);
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(Folder());
    }
    void TearDown() override
    {
        SetMultiThreadEnabled(multiThread);
        // The killed children share this process's private folder: what they left there goes, so later
        // tests of the process find it as it was.
        QDir folder(GetPrivateTempFolder());
        for (const QString& name : folder.entryList(QDir::Files)) {
            if (!privateBefore.contains(name))
                folder.remove(name);
        }
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    QString Folder() const { return Path("work/"); }

    bool multiThread = true;
    QStringList privateBefore;
    // In memory where there is such a file system: the save rule's flushes then cost nothing.
    QTemporaryDir dir{(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                      QStringLiteral("/killed-save-XXXXXX")};
};

bool KilledSaveDocumentOpens(const QString& path, int layers)
{
    if (!VerifyPackedDocument(path))
        return false;
    TTestDocument back;
    TLoadOptions load;
    return back.doc.OpenKVP(path, load, nullptr) && back.doc.GetLayerCount() == layers;
}

// Sets the document's file identity to what path has now, as after this document wrote or read it.
void KilledSaveTakeIdentity(CDocument& doc, const QString& path)
{
    CDocument::TFileIdentity identity;
    if (ReadFileIdentity(path, identity))
        doc.SetFileIdentity(identity);
}

}  // namespace

TEST_F(KilledSaveTest, DocumentSavesLeaveTheOldOrTheNewFile)
{
    // Two painted layers, one masked; the second is repainted after the old file is written.
    TTestDocument d;
    d.doc.Reset(150, 90);
    int index = -1;
    PaintPattern(d.doc.AddLayer32bpp(index, false, false)->GetTiles32(), 0, 0, 150, 90, 1);
    CLayer* top = d.doc.AddLayer32bpp(index, false, false);
    PaintPattern(top->GetTiles32(), 20, 10, 100, 70, 2);
    PaintPattern(top->GetOrCreateMask(0)->GetImage(), 0, 0, 80, 40, 3);
    const QString target = Folder() + "doc.kvp";
    const QString previous = Folder() + "previous.kvp";
    TSaveOptions first;
    ASSERT_TRUE(d.doc.SaveKVP(previous, first));
    const QByteArray old = KilledSaveRead(previous);
    PaintPattern(top->GetTiles32(), 0, 0, 60, 60, 4);
    top->Touch();
    const QString parts = GetPrivateTempFolder() + "killed";
    auto put = [&]() { KilledSavePut(target, old); };
    auto opens = [](const QString& path) { return KilledSaveDocumentOpens(path, 2); };

    const TKilledSaveCase cases[] = {
        {"full", target, put,
         [&]() {
             TSaveOptions options;
             return d.doc.SaveKVP(target, options);
         },
         opens, true, {"previous.kvp"}, false},
        {"incremental", target, put,
         [&]() {
             KilledSaveTakeIdentity(d.doc, previous);
             TFastSaveStats stats;
             return d.doc.SaveKVPIncremental(stats, previous, parts + ".kvi", parts + ".kvibin", target) &&
                    !stats.fullSave && stats.reusedLayers == 1;
         },
         opens, true, {"previous.kvp"}, false},
        // The canvas's save: the fast save into a new "tmp_" file beside the target, renamed over it.
        {"fast", target, put,
         [&]() {
             KilledSaveTakeIdentity(d.doc, target);
             return SaveDocumentToTarget(d.doc, target, true);
         },
         opens, true, {"previous.kvp"}, true},
    };
    for (const TKilledSaveCase& c : cases)
        CheckKilledSave(c);
}

TEST_F(KilledSaveTest, BrushFileLeavesTheOldOrTheNewFile)
{
    const QString tips = Path("tips/");
    QDir().mkpath(tips);
    QByteArray tip(3000, '\0');
    for (int i = 0; i < tip.size(); ++i)
        tip[i] = char(i * 7 + i / 13);
    KilledSavePut(tips + "t.png", tip);
    CBrushInfo brush;
    brush.SetKind(kBrushBitmap);
    brush.blocks[0].TipAt(0).uType = kTipBmp;
    brush.blocks[0].TipAt(0).uFile = QStringLiteral("t.png");
    brush.name = QStringLiteral("old");
    const QString target = Folder() + "b.kvb";
    ASSERT_TRUE(WriteBrushFile(target, brush, tips, tips));
    const QByteArray old = KilledSaveRead(target);
    brush.name = QStringLiteral("new");
    const TKilledSaveCase c = {
        "brush file", target, [&]() { KilledSavePut(target, old); },
        [&]() { return WriteBrushFile(target, brush, tips, tips); },
        [](const QString& path) { return VerifyPacChunkFile(path); }, false, {}, false};
    CheckKilledSave(c);
}
