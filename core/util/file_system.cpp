#include "core/util/file_system.h"

#include "core/util/file_error.h"
#include "core/util/file_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(NormalizePath(path));
}

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

std::mutex& DisplayProfileMutex()
{
    static std::mutex m;
    return m;
}

QString& DisplayProfile()
{
    static QString path;
    return path;
}

// Reserves a free name beside path (same folder, so the rename stays on one file system).
QString ReserveNameBeside(const QString& path)
{
    for (int n = 0; n < 1000; ++n) {
        const QString candidate = path + QStringLiteral(".new") + QString::number(qint64(getpid())) +
                                  QLatin1Char('_') + QString::number(n);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            NoteFileError(errno);
            break;
        }
    }
    return QString();
}

// An open descriptor of the file at path, or -1: it keeps the file's pages and blocks after its name goes
// (without waiting, should the name be a pipe).
int HoldFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Closes a held file on a thread of its own. Once its name is gone the close is the last reference, and
// the system then drops every page and block of it, which for a large file takes longer than the save's
// own steps after the rename: no part of the caller's wait. A process that ends first frees it as well.
void ReleaseHeldFile(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (...) {
        ::close(fd);
    }
}

// The process id of a save rule's new file "<target>.new<pid>_<n>" and its target name; 0 when the name
// has another form.
int64_t StaleSaveFileOwner(const QString& name, QString& target)
{
    const int mark = name.lastIndexOf(QLatin1String(".new"));
    const int sep = mark < 0 ? -1 : name.indexOf(QLatin1Char('_'), mark);
    if (mark <= 0 || sep < 0 || sep == mark + 4 || sep + 1 == name.size() || sep - mark - 4 > 9)
        return 0;
    for (int i = mark + 4; i < name.size(); ++i)
        if (i != sep && !name[i].isDigit())
            return 0;
    target = name.left(mark);
    return name.mid(mark + 4, sep - mark - 4).toLongLong();
}

// Flushes a written file (or a folder's entries) to the disk.
bool SyncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDWR);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    // A file's flush is part of its write; a folder's is not asked for by every file system.
    if (!ok && !folder)
        NoteFileError(errno);
    if (fd >= 0)
        ::close(fd);
    return ok;
}

}  // namespace

QString NormalizePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool FileExists(const QString& path)
{
    return QFile::exists(NormalizePath(path));
}

int64_t GetFileSize(const QString& path)
{
    return QFile(NormalizePath(path)).size();
}

bool DirExists(const QString& path)
{
    return QDir(NormalizePath(path)).exists();
}

bool SaveFileReplace(const QString& destination, const TFileStep& write, const TFileStep& verify)
{
    const QString dst = NormalizePath(destination);
    if (dst.isEmpty() || !write)
        return false;
    if (QFileInfo(dst).isDir()) {
        NoteFileError(EISDIR);
        return false;
    }
    const QString temp = ReserveNameBeside(dst);
    if (temp.isEmpty())
        return false;
    // rename replaces an existing destination in one step: it is either the old file or the new one.
    const bool ok = write(temp) && QFileInfo(temp).isFile() && (!verify || verify(temp)) && SyncPath(temp, false);
    const int old = ok ? HoldFile(dst) : -1;
    bool renamed = false;
    if (ok && !FileFaultHit(kFaultRename)) {
        renamed = std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dst).constData()) == 0;
        if (!renamed)
            NoteFileError(errno);
    }
    if (!renamed) {
        if (old >= 0)
            ::close(old);
        QFile::remove(temp);
        return false;
    }
    ReleaseHeldFile(old);
    SyncPath(GetDirectory(dst), true);
    const QString name = GetFileName(dst);
    RemoveStaleSaveFiles(GetDirectory(dst), [&](const QString& target) { return target == name; });
    return true;
}

bool SaveBytesReplace(const QString& destination, const uint8_t* bytes, uint32_t size)
{
    if (size > uint32_t(INT32_MAX))
        return false;
    return SaveFileReplace(
        destination,
        [&](const QString& temp) {
            CFileStream out;
            if (!out.OpenWrite(temp))
                return false;
            out.WriteBytes(bytes, int32_t(size));
            out.Close();
            return !out.HasWriteError();
        },
        [&](const QString& temp) {
            CFileBuffer back;
            if (size == 0)
                return GetFileSize(temp) == 0;
            return back.Load(temp) && back.GetSize() == int64_t(size) && std::memcmp(back.GetData(), bytes, size) == 0;
        });
}

void RemoveStaleSaveFiles(const QString& folder, const std::function<bool(const QString& target)>& isTarget)
{
    const QString dir = WithTrailingSlash(NormalizePath(folder));
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("*.new*_*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QString target;
        const int64_t pid = StaleSaveFileOwner(name, target);
        if (pid <= 0 || pid == int64_t(getpid()) || !isTarget(target))
            continue;
        // kill with signal 0 only asks whether the process exists; EPERM means it does.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir + name);
    }
}

bool RenameFileReplace(const QString& source, const QString& destination)
{
    const QString src = NormalizePath(source), dst = NormalizePath(destination);
    if (!QFileInfo(src).isFile() || dst.isEmpty() || QFileInfo(dst).isDir() || !SyncPath(src, false) ||
        FileFaultHit(kFaultRename))
        return false;
    const int old = HoldFile(dst);
    if (std::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0) {
        NoteFileError(errno);
        if (old >= 0)
            ::close(old);
        return false;
    }
    ReleaseHeldFile(old);
    SyncPath(GetDirectory(dst), true);
    return true;
}

bool CopyFileReplace(const QString& source, const QString& destination)
{
    const QString src = NormalizePath(source);
    if (!QFileInfo(src).isFile())
        return false;
    return SaveFileReplace(
        destination,
        [&](const QString& temp) {
            CFileStream in, out;
            if (!in.OpenRead(src) || !out.OpenWrite(temp))
                return false;
            const int64_t size = GetFileSize(src);
            static constexpr int32_t kBlock = 1 << 16;
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBlock]);
            if (!buffer)
                return false;
            out.CopyFrom(in, buffer.get(), kBlock, size);
            out.Close();
            return !in.HasReadError() && !out.HasWriteError();
        },
        [&](const QString& temp) { return FilesEqual(src, temp); });
}

void RemoveFile(const QString& path)
{
    QFile(NormalizePath(path)).remove();
}

void RemoveFileSoon(const QString& path)
{
    const QString p = NormalizePath(path);
    const int held = QFileInfo(p).isFile() ? HoldFile(p) : -1;
    QFile(p).remove();
    if (held >= 0 && QFileInfo::exists(p))
        ::close(held);  // not removed: nothing to drop
    else
        ReleaseHeldFile(held);
}

void MakePath(const QString& path)
{
    QDir().mkpath(NormalizePath(path));
}

void RemoveDir(const QString& path)
{
    QDir().rmdir(NormalizePath(path));
}

QString GetTempFolder()
{
    QString folder = QStandardPaths::standardLocations(QStandardPaths::TempLocation).value(0);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return WithTrailingSlash(NormalizePath(folder));
}

QString GetPrivateTempFolder()
{
    // Made on first use (mkdtemp: mode 0700), removed when the process ends.
    static const QTemporaryDir dir(GetTempFolder() + QStringLiteral("inkthistle-XXXXXX"));
    if (!dir.isValid())
        return QString();
    return WithTrailingSlash(NormalizePath(dir.path()));
}

FILE* OpenFileW(const QString& path, const char* mode)
{
    if (!mode)
        return nullptr;
    FILE* f = std::fopen(Encoded(path).constData(), mode);
    if (!f) {
        // A file not created or opened for writing is a write-side failure (core/util/file_error.h).
        if (mode[0] != 'r')
            NoteFileError(errno);
        return nullptr;
    }
    // A folder opens for reading on POSIX but is no file.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool FilesEqual(const QString& a, const QString& b)
{
    const int64_t size = GetFileSize(a);
    if (size != GetFileSize(b))
        return false;
    CFileStream fa;
    CFileStream fb;
    if (!fa.OpenRead(a) || !fb.OpenRead(b))
        return false;
    uint8_t bufferA[4096];
    uint8_t bufferB[4096];
    for (int64_t remaining = size; remaining > 0;) {
        const int32_t len = remaining < 4096 ? static_cast<int32_t>(remaining) : 4096;
        if (!fa.Read(bufferA, len) || !fb.Read(bufferB, len))
            return false;
        if (std::memcmp(bufferA, bufferB, static_cast<size_t>(len)) != 0)
            return false;
        remaining -= len;
    }
    return true;
}

QString GetFileName(const QString& path)
{
    return QFileInfo(NormalizePath(path)).fileName();
}

QString GetDirectory(const QString& path)
{
    return WithTrailingSlash(QFileInfo(NormalizePath(path)).absoluteDir().absolutePath());
}

QString GetExtension(const QString& path)
{
    const QString p = NormalizePath(path);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    const int dot = p.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? p.mid(dot) : QString();
}

QString ReplaceExtension(const QString& path, const QString& extension)
{
    const QString p = NormalizePath(path);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    const int dot = p.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return p;
    return p.left(dot) + extension;
}

QString ToLowerW(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            c = QChar(static_cast<ushort>(u + ('a' - 'A')));
    }
    return out;
}

QString MakeUniquePath(const QString& path)
{
    QString candidate = NormalizePath(path);
    if (!FileExists(candidate))
        return candidate;
    const QString name = GetFileName(candidate);
    const QString folder = GetDirectory(candidate);
    const QString ext = GetExtension(name);
    const QString base = ReplaceExtension(name, QString());
    for (int n = 2; FileExists(candidate); ++n)
        candidate = folder + base + QLatin1Char('_') + QString::number(n) + ext;
    return candidate;
}

QString GetDisplayProfilePath()
{
    std::lock_guard<std::mutex> lock(DisplayProfileMutex());
    return DisplayProfile();
}

void SetDisplayProfilePath(const QString& path)
{
    std::lock_guard<std::mutex> lock(DisplayProfileMutex());
    DisplayProfile() = NormalizePath(path);
}
