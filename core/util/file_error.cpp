/*
 * Keeps a per-thread stack of error scopes, linked through outer with the innermost at its head,
 * so that a write failing deep in a call leaves its errno for the caller that opened a scope; a
 * switch then turns that number into a reason for the message.
 */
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
    // Scopes must therefore end in reverse order of creation, on their own thread. An error noted
    // in the inner scope is not passed on to the outer one.
    t_innermost = outer;
}

void NoteFileError(int error)
{
    if (error != 0 && t_innermost)
        t_innermost->error = error;
}

TReason FileErrorReason(int error)
{
    switch (error) {
    case 0:
        return TReason();
    case ENOENT:
        return MakeReason(kReasonFileNoFolder, kFileNoFolderText);
    case ENOTDIR:
        return MakeReason(kReasonFileNotFolder, kFileNotFolderText);
    case EACCES:
    case EPERM:
        return MakeReason(kReasonFilePermission, kFilePermissionText);
    case EROFS:
        return MakeReason(kReasonFileReadOnly, kFileReadOnlyText);
    case ENOSPC:
    case EDQUOT:
        return MakeReason(kReasonFileNoSpace, kFileNoSpaceText);
    case EISDIR:
        return MakeReason(kReasonFileFolderNamed, kFileFolderNamedText);
    case ENAMETOOLONG:
        return MakeReason(kReasonFileNameTooLong, kFileNameTooLongText);
    default:
        return MakeReason(kReasonFileSystem, kFileSystemText, {QString::fromLocal8Bit(std::strerror(error))});
    }
}
