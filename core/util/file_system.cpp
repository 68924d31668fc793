#include "core/util/file_system.h"

#include "core/util/file_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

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

bool CopyFileReplace(const QString& source, const QString& destination)
{
    const QString src = NormalizePath(source);
    const QString dst = NormalizePath(destination);
    if (!QFileInfo(src).isFile() || QFileInfo(dst).isDir())
        return false;
    // A free name beside the destination, so the final rename stays on one file system.
    QString temp = dst + QStringLiteral(".tmp");
    for (int n = 2; QFileInfo::exists(temp); ++n)
        temp = dst + QStringLiteral(".tmp") + QString::number(n);
    // QFile::copy writes through a temporary of its own and leaves nothing behind when it fails.
    if (!QFile::copy(src, temp))
        return false;
    // rename replaces an existing destination in one step: it is either the old file or the new one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dst).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void RemoveFile(const QString& path)
{
    QFile(NormalizePath(path)).remove();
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

FILE* OpenFileW(const QString& path, const char* mode)
{
    if (!mode)
        return nullptr;
    FILE* f = std::fopen(Encoded(path).constData(), mode);
    if (!f)
        return nullptr;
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
