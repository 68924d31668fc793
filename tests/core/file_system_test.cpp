/*
 * Checks the path, file and safe-save helpers against real files in the fixture's folder. Most
 * tests write a file, call a helper and read the result back from disk; the path tests only
 * compare strings. The replace tests also list the folder afterwards, because a stray temporary is
 * as much a failure as wrong bytes. Many calls get their path with backslashes as well, since the
 * helpers must take either separator. The file fault hook and the display profile path outlive a
 * single test, so the tests that set them put them back before they end.
 */
#include "core/util/file_system.h"

#include "core/util/file_error.h"
#include "core/util/file_stream.h"

#include <gtest/gtest.h>

#include "tests/core/temp_dir_test.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileSystemTest : public TempDirTest {
protected:

    // Hidden entries are listed too, so a leftover whose name starts with a dot would still show
    // up in the comparisons.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The path comes by value, so the replacement changes a copy and the caller's string keeps its
    // slashes. Every slash is turned, the leading one of an absolute path included.
    static QString Backslashed(QString path) { return path.replace(QLatin1Char('/'), QLatin1Char('\\')); }

};

TEST_F(FileSystemTest, ExistenceSizesAndFolders)
{
    const QString file = WriteFile("f.bin", "hello");
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(Backslashed(file)));
    EXPECT_FALSE(FileExists(PathOf("nope.bin")));
    EXPECT_EQ(GetFileSize(file), 5);
    EXPECT_EQ(GetFileSize(Backslashed(file)), 5);
    // A missing file reports size 0, the same as an empty one, so only FileExists can tell the two
    // apart.
    EXPECT_EQ(GetFileSize(PathOf("nope.bin")), 0);

    // One call has to create a, a/b and a/b/c, none of which exists yet.
    MakePath(Backslashed(PathOf("a/b/c")));
    EXPECT_TRUE(DirExists(PathOf("a/b/c")));
    EXPECT_FALSE(DirExists(PathOf("a/x")));
    WriteFile("a/b/c/inside.txt", "x");
    RemoveDir(PathOf("a/b/c"));  // not empty: stays
    EXPECT_TRUE(DirExists(PathOf("a/b/c")));
    RemoveFile(Backslashed(PathOf("a/b/c/inside.txt")));
    EXPECT_FALSE(FileExists(PathOf("a/b/c/inside.txt")));
    RemoveDir(PathOf("a/b/c"));
    EXPECT_FALSE(DirExists(PathOf("a/b/c")));
    // Only the last folder of the path goes; its parent is empty now as well but must stay.
    EXPECT_TRUE(DirExists(PathOf("a/b")));

    const QString temp = GetTempFolder();
    // Exactly one trailing slash lets callers append a file name directly.
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_FALSE(temp.endsWith("//"));
    EXPECT_TRUE(DirExists(temp));
}

TEST_F(FileSystemTest, OpenFileWAndWideNames)
{
    // The name mixes characters outside Latin-1, a space and an accented letter, so a conversion
    // through a narrow code page anywhere on the way would lose it.
    const QString name = QString::fromUtf16(u"\u65E5\u672C \u00E9.bin");
    CFileStream s;
    ASSERT_TRUE(s.OpenWrite(PathOf(name)));
    EXPECT_TRUE(s.Write("wide", 4));
    s.Close();
    EXPECT_TRUE(Entries().contains(name));
    EXPECT_TRUE(FileExists(PathOf(name)));
    EXPECT_EQ(GetFileSize(PathOf(name)), 4);

    // The file written through CFileStream is opened again by the other route, which shows that
    // both map the same wide name to the same file on disk.
    FILE* f = OpenFileW(Backslashed(PathOf(name)), "rb");
    ASSERT_NE(f, nullptr);
    // Four bytes are read into five zeroed ones, so the last zero ends the string for
    // EXPECT_STREQ.
    char text[5] = {};
    EXPECT_EQ(std::fread(text, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(text, "wide");
    EXPECT_EQ(OpenFileW(PathOf("missing"), "rb"), nullptr);
    // On Linux a plain fopen of a folder for reading succeeds and only the later read fails, so a
    // null result here needs a check of its own in OpenFileW.
    EXPECT_EQ(OpenFileW(dir.path(), "rb"), nullptr);
}

TEST_F(FileSystemTest, CopyFileReplace)
{
    const QString src = WriteFile("src.bin", "new content");
    const QString dst = PathOf("dst.bin");
    EXPECT_TRUE(CopyFileReplace(src, dst));
    EXPECT_EQ(ReadAll(dst), QByteArray("new content"));

    // Over a longer old file: exactly the new bytes.
    WriteFile("dst.bin", QByteArray(5000, 'o'));
    // The old file has 5000 bytes and the new one 11, so a copy that wrote over it without cutting
    // it would leave a tail of 'o'.
    EXPECT_TRUE(CopyFileReplace(Backslashed(src), Backslashed(dst)));
    EXPECT_EQ(ReadAll(dst), QByteArray("new content"));

    // A copy that cannot be made leaves the old destination as it was.
    WriteFile("keep.bin", "precious");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_FALSE(CopyFileReplace(PathOf("missing.bin"), PathOf("keep.bin")));
    // A folder fails as a source and, in the next check, as a destination; in neither case may
    // keep.bin or the folder itself be touched.
    EXPECT_FALSE(CopyFileReplace(PathOf("folder"), PathOf("keep.bin")));
    EXPECT_FALSE(CopyFileReplace(src, PathOf("folder")));
    EXPECT_TRUE(DirExists(PathOf("folder")));
    EXPECT_EQ(ReadAll(PathOf("keep.bin")), QByteArray("precious"));

    // Onto itself: the file survives.
    EXPECT_TRUE(CopyFileReplace(PathOf("keep.bin"), PathOf("keep.bin")));
    EXPECT_EQ(ReadAll(PathOf("keep.bin")), QByteArray("precious"));

    // No temporary is left behind.
    QStringList entries = Entries();
    // The expected list is written in sorted order, so the folder listing is sorted the same way
    // first.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"dst.bin", "folder", "keep.bin", "src.bin"}));
}

TEST_F(FileSystemTest, SaveFileReplaceKeepsTheOldFileOnEveryFailure)
{
    const QString dst = WriteFile("doc.kvp", "old bytes");
    // True only if all 17 bytes were taken. The QFile is closed when the lambda returns, so the
    // bytes have left its buffer before the save goes on to verify or rename the file.
    auto writeNew = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("new bytes, longer") == 17;
    };
    // Leaves four bytes behind and then reports failure, so the save has a partial file to clean
    // up.
    auto failingWrite = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("half");
        return false;
    };
    QString seen;
    // Notes which path it was given before it refuses, which is the only way the test learns where
    // the new file was written.
    auto rejectingVerify = [&](const QString& path) {
        seen = path;
        return false;
    };
    EXPECT_FALSE(SaveFileReplace(dst, failingWrite));
    // The write succeeds here and the verify step alone stops the save, so the old file must still
    // be in place while verify runs.
    EXPECT_FALSE(SaveFileReplace(dst, writeNew, rejectingVerify));
    EXPECT_EQ(GetDirectory(seen), GetDirectory(dst));  // written beside the destination
    EXPECT_EQ(ReadAll(dst), QByteArray("old bytes"));
    EXPECT_EQ(Entries(), QStringList{"doc.kvp"});

    // The verifier reads the new file by its path and finds all 17 bytes, so it runs on complete
    // contents. dst itself still has 9 bytes at that moment.
    EXPECT_TRUE(SaveFileReplace(dst, writeNew, [&](const QString& path) { return ReadAll(path).size() == 17; }));
    EXPECT_EQ(ReadAll(dst), QByteArray("new bytes, longer"));
    EXPECT_TRUE(SaveFileReplace(PathOf("fresh.xml"), writeNew));
    EXPECT_EQ(ReadAll(PathOf("fresh.xml")), QByteArray("new bytes, longer"));
    QStringList entries = Entries();
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"doc.kvp", "fresh.xml"}));
    // A save does not create missing folders; it fails instead.
    EXPECT_FALSE(SaveFileReplace(PathOf("no/such/folder/x"), writeNew));
}

// A failed save keeps the system's reason for the message: the step that failed records its errno in the
// innermost scope; outside a scope nothing is kept.
TEST_F(FileSystemTest, AFailedSaveRecordsWhyInTheInnermostScope)
{
    WriteFile("plain.txt", "a file, not a folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QByteArray bytes = "new bytes";
    // Goes through SaveBytesReplace rather than a callback, so the write, the rename and the
    // recording of errno all happen inside the helper.
    auto save = [&](const QString& path) {
        return SaveBytesReplace(path, reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
    };
    struct Case {
        const char* what;
        QString path;
        int fault;  // -1 none
        int error;
    };
    // The first three errors come from the real file system. The last two cannot be provoked
    // reliably in a test, so the fault hook makes that step fail.
    const Case cases[] = {
        {"missing folder", PathOf("none/x.png"), -1, ENOENT},
        {"a file as folder", PathOf("plain.txt/x.png"), -1, ENOTDIR},
        {"a folder of that name", PathOf("folder"), -1, EISDIR},
        {"full disk", PathOf("x.png"), kFaultWrite, ENOSPC},
        {"refused rename", PathOf("x.png"), kFaultRename, EACCES},
    };
    // The hook lambda captures nothing, yet it can read a static variable, so the loop can switch
    // the failing step without setting a new hook.
    static int s_fault = -1;
    SetFileFaultHook([](int step) { return step == s_fault; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_fault = c.fault;
        // The inner scope takes the error, so the outer one must still read 0 after the inner has
        // ended; errors are not passed outwards.
        CFileErrorScope outer;
        {
            CFileErrorScope inner;
            EXPECT_FALSE(save(c.path));
            EXPECT_EQ(inner.Error(), c.error);
        }
        EXPECT_EQ(outer.Error(), 0);
        EXPECT_FALSE(FileExists(PathOf("x.png")));
    }
    // The loop uses EXPECT and not ASSERT, so a mismatch still reaches these two lines. Without
    // them the injected fault would stay active for the checks below and for later tests.
    s_fault = -1;
    SetFileFaultHook(nullptr);
    // A stream's failed open for writing records it too; a failed read records nothing.
    CFileErrorScope scope;
    CFileStream stream;
    EXPECT_FALSE(stream.OpenRead(PathOf("none/x.png")));
    EXPECT_EQ(scope.Error(), 0);
    EXPECT_FALSE(stream.OpenWrite(PathOf("none/x.png")));
    EXPECT_EQ(scope.Error(), ENOENT);
    // The same path saves normally once the hook is gone, so the earlier failures left nothing in
    // the way.
    EXPECT_TRUE(save(PathOf("x.png")));
    EXPECT_EQ(FileErrorReason(ENOENT).english, QStringLiteral("The folder does not exist."));
    EXPECT_EQ(FileErrorReason(ENOSPC).english, QStringLiteral("There is no space left on the disk."));
    EXPECT_TRUE(FileErrorReason(0).english.isEmpty());
    // An error without a tested wording must still give some text; only 0 means that there is
    // nothing to say.
    EXPECT_FALSE(FileErrorReason(EIO).english.isEmpty());
}

// The files a save replaces or removes are let go on threads of their own.
class FileReleaseThreaded : public FileSystemTest {};

// RemoveFileSoon frees the name at once (the file's pages go on another thread), and a missing file or a
// folder is no fault; saves over a file, one after another, each leave exactly the new bytes.
TEST_F(FileReleaseThreaded, RemovedAndReplacedFilesFreeTheirNamesAtOnce)
{
    const QString doc = WriteFile("doc.kvp", QByteArray(1 << 20, 'o'));
    for (char c : {'a', 'b', 'c'}) {
        // Each round differs in length and in content: 'a' is 97, so the first save has 1048576 +
        // 97 = 1048673 bytes and the next two are one byte longer each. Leftovers of an earlier
        // round would show in either.
        const QByteArray bytes((1 << 20) + c, c);
        ASSERT_TRUE(SaveFileReplace(doc, [&](const QString& temp) {
            QFile f(temp);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        }));
        EXPECT_EQ(ReadAll(doc), bytes);
    }
    RemoveFileSoon(doc);
    EXPECT_FALSE(FileExists(doc));

    const QString path = WriteFile("part.bin", QByteArray(1 << 20, 'x'));
    RemoveFileSoon(path);
    EXPECT_FALSE(FileExists(path));
    // The name is used again right after the removal. Release work that went by name and not by
    // the old file could damage this new one.
    WriteFile("part.bin", "again");
    EXPECT_EQ(ReadAll(path), QByteArray("again"));
    // The second call finds no file and must do nothing.
    RemoveFileSoon(path);
    RemoveFileSoon(path);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    RemoveFileSoon(PathOf("folder"));
    // The folder survives, and no renamed or temporary entry from the saves and removals remains
    // beside it.
    EXPECT_EQ(Entries(), QStringList{"folder"});
}

TEST_F(FileSystemTest, SaveFileReplaceClearsOnlyTheNewFilesOfEndedProcesses)
{
    // A process that has ended: its id is free once it has been waited for.
    const pid_t child = ::fork();
    // _exit ends the child at once, without running exit handlers or flushing buffers that it
    // copied from the test process.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const QString dead = QString::number(qint64(child));
    const QString own = QString::number(qint64(::getpid()));
    const QString parent = QString::number(qint64(::getppid()));
    const QString dst = WriteFile("doc.kvp", "old");
    // A save's new file is named after its target, then ".new", a process id, "_" and a number.
    // Two leftovers with one and two digits check that the whole number is matched.
    WriteFile("doc.kvp.new" + dead + "_0", "left by a killed save");
    WriteFile("doc.kvp.new" + dead + "_12", "left by a killed save");
    // Each name breaks one condition for removal, so each must survive a save to doc.kvp. The
    // target is in the list too, because it is there after the save.
    const QStringList kept = {"doc.kvp",
                              "doc.kvp.new" + own + "_7",     // this process's own
                              "doc.kvp.new" + parent + "_0",  // a process that runs
                              "other.kvp.new" + dead + "_0",  // another target
                              "doc.kvp.new" + dead + "_x",    // another form
                              "doc.kvp.new_0"};
    // mid(1) skips doc.kvp, which already holds "old" and must not be overwritten before the save.
    for (const QString& name : kept.mid(1))
        WriteFile(name, "kept");
    auto writeNew = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("new") == 3;
    };
    EXPECT_TRUE(SaveFileReplace(dst, writeNew));
    EXPECT_EQ(ReadAll(dst), QByteArray("new"));
    QStringList entries = Entries();
    entries.sort();
    QStringList expected = kept;
    expected.sort();
    // Equality covers both directions: the two leftovers of the ended process are gone, nothing
    // else was removed, and the save left no new file of its own.
    EXPECT_EQ(entries, expected);
}

TEST_F(FileSystemTest, PrivateTempFolder)
{
    const QString folder = GetPrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(folder, GetPrivateTempFolder());  // one per process
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(folder.startsWith(GetTempFolder()));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits. What remains must be 0700, so group and others can
    // neither list nor enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FileSystemTest, CopyFileReplaceUnreadableSourceKeepsDestination)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QString src = WriteFile("locked.bin", "secret");
    const QString dst = WriteFile("keep.bin", "precious");
    // An empty permission set takes away every read bit, so opening the source fails even for its
    // owner.
    ASSERT_TRUE(QFile::setPermissions(src, QFileDevice::Permissions()));
    EXPECT_FALSE(CopyFileReplace(src, dst));
    EXPECT_EQ(ReadAll(dst), QByteArray("precious"));
    QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(FileSystemTest, FilesEqual)
{
    // The 5000 bytes span one full 4096-byte chunk and a second one of 904, so the comparison has
    // to handle a short last read.
    QByteArray big(5000, 'x');
    const QString a = WriteFile("a.bin", big);
    const QString same = WriteFile("same.bin", big);
    big[4999] = 'y';  // differs in the second 4096-byte chunk
    const QString last = WriteFile("last.bin", big);
    // A pure prefix of a.bin: every byte it has matches, and only the length differs.
    const QString shorter = WriteFile("short.bin", QByteArray(4999, 'x'));
    const QString empty1 = WriteFile("e1.bin", QByteArray());
    const QString empty2 = WriteFile("e2.bin", QByteArray());
    const QString missing = PathOf("missing.bin");

    struct Case { QString a, b; bool equal; };
    // Two empty files are equal, but a missing file equals nothing, not even another missing one.
    // GetFileSize gives 0 for both kinds, so sizes alone cannot decide this.
    const Case cases[] = {
        {a, same, true},         {a, a, true},         {a, last, false},  {a, shorter, false},
        {empty1, empty2, true},  {empty1, missing, false}, {missing, missing, false},
        {Backslashed(a), Backslashed(same), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilesEqual(c.a, c.b), c.equal) << c.a.toStdString() << " " << c.b.toStdString();
}

TEST_F(FileSystemTest, FilesEqualComparesSizesIn64Bits)
{
    // Sizes that agree in their low 32 bits; the big file is sparse, so nothing is written.
    const QString small = WriteFile("small.bin", QByteArray(3, '\0'));
    const QString huge = WriteFile("huge.bin", QByteArray());
    {
        // The inner block closes the file before its size is measured.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (!f.resize((int64_t(1) << 32) + 3))
            GTEST_SKIP() << "no sparse 4 GiB file here";
    }
    // 2^32 + 3 is 4294967299, which becomes 3 when cut to 32 bits, exactly the size of small.bin.
    // The bytes agree as well, because the extended part reads as zeros, so only a 64-bit size
    // tells the files apart.
    ASSERT_EQ(GetFileSize(huge), (int64_t(1) << 32) + 3);
    EXPECT_FALSE(FilesEqual(small, huge));
    EXPECT_FALSE(FilesEqual(huge, small));
}

TEST_F(FileSystemTest, FileNameAndExtension)
{
    struct Case { const char* path; const char* name; const char* extension; };
    // The extension runs from the last dot of the file name, dot included, and keeps its case. A
    // dot in a folder name does not count, and a path that ends in a slash has an empty name.
    const Case cases[] = {
        {"C:/a/pic.png", "pic.png", ".png"},
        {"C:\\a\\pic.PNG", "pic.PNG", ".PNG"},
        {"C:/a.b/file", "file", ""},
        {"C:\\a.b\\file", "file", ""},
        {"x.tar.gz", "x.tar.gz", ".gz"},
        {"dir/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileName(c.path), QString(c.name)) << c.path;
        EXPECT_EQ(GetExtension(c.path), QString(c.extension)) << c.path;
    }
}

TEST_F(FileSystemTest, ReplaceExtensionStaysInTheFileName)
{
    struct Case { const char* path; const char* extension; const char* result; };
    // A name without an extension comes back unchanged and gets none added. Only the last
    // extension is replaced, so pic.tar.gz with an empty one becomes pic.tar. Backslashes come
    // back as slashes.
    const Case cases[] = {
        {"C:/a/pic.png", ".jpg", "C:/a/pic.jpg"},
        {"C:\\a\\pic.png", ".jpg", "C:/a/pic.jpg"},
        {"C:/a/pic.tar.gz", "", "C:/a/pic.tar"},
        // The folder's '.' is never taken for the extension.
        {"C:/a.b/file", ".png", "C:/a.b/file"},
        {"C:\\a.b\\file", ".png", "C:/a.b/file"},
        {"file", ".png", "file"},
        {"dir.d/", ".png", "dir.d/"},
        {"pic.png", ".kvp", "pic.kvp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceExtension(c.path, c.extension), QString(c.result)) << c.path;
}

TEST_F(FileSystemTest, DirectoryIsAbsoluteWithTrailingSlash)
{
    const QString folder = QDir(dir.path()).absolutePath();
    EXPECT_EQ(GetDirectory(folder + "/x.png"), folder + "/");
    EXPECT_EQ(GetDirectory(Backslashed(folder + "/sub/x.png")), folder + "/sub/");
    // A relative path is resolved against the current folder, and the folder "rel" need not exist
    // for that.
    EXPECT_EQ(GetDirectory("rel/x.png"), QDir::currentPath() + "/rel/");
    // The root already ends in a slash and must not get a second one.
    EXPECT_EQ(GetDirectory("/x.png"), QString("/"));
}

TEST_F(FileSystemTest, MakeUniquePath)
{
    const QString folder = QDir(dir.path()).absolutePath() + "/";
    EXPECT_EQ(MakeUniquePath(folder + "free.png"), folder + "free.png");
    WriteFile("a.png", "1");
    WriteFile("a_2.png", "2");
    // a.png and a_2.png are both taken. Numbering starts at 2 and goes up to the first free name,
    // which is a_3.png.
    EXPECT_EQ(MakeUniquePath(folder + "a.png"), folder + "a_3.png");
    EXPECT_EQ(MakeUniquePath(Backslashed(folder + "a.png")), folder + "a_3.png");
    WriteFile("noext", "x");
    EXPECT_EQ(MakeUniquePath(folder + "noext"), folder + "noext_2");
    WriteFile("x.tar.gz", "x");
    // The number goes before the last extension only, hence x.tar_2.gz.
    EXPECT_EQ(MakeUniquePath(folder + "x.tar.gz"), folder + "x.tar_2.gz");
}

TEST_F(FileSystemTest, ToLowerAndDisplayProfile)
{
    // Only A to Z are lowered; the accented capitals have to come through unchanged.
    EXPECT_EQ(ToLowerW(QString::fromUtf16(u"ABC xyz \u00C4\u00C9 1Z")),
              QString::fromUtf16(u"abc xyz \u00C4\u00C9 1z"));

    EXPECT_TRUE(GetDisplayProfilePath().isEmpty());
    SetDisplayProfilePath("/usr/share/color/icc/display.icc");
    EXPECT_EQ(GetDisplayProfilePath(), QString("/usr/share/color/icc/display.icc"));
    // An empty string clears the setting, which returns it to the state the test found.
    SetDisplayProfilePath(QString());
    EXPECT_TRUE(GetDisplayProfilePath().isEmpty());
}

}  // namespace
