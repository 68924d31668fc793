#include "core/util/file_error.h"

#include <cerrno>
#include <cstring>

namespace {

thread_local CFileErrorScope* t_innermost = nullptr;

}  // namespace

CFileErrorScope::CFileErrorScope() : outer(t_innermost)
{
    t_innermost = this;
}

CFileErrorScope::~CFileErrorScope()
{
    t_innermost = outer;
}

void NoteFileError(int error)
{
    if (error != 0 && t_innermost)
        t_innermost->error = error;
}

QString FileErrorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case ENOENT:
        return QStringLiteral("The folder does not exist.");
    case ENOTDIR:
        return QStringLiteral("A part of the folder's path is not a folder.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied: the folder or the file cannot be written.");
    case EROFS:
        return QStringLiteral("The disk is read-only.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("There is no space left on the disk.");
    case EISDIR:
        return QStringLiteral("A folder has that name.");
    case ENAMETOOLONG:
        return QStringLiteral("The name is too long.");
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}
