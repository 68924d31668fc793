#pragma once
// The system's reason why a file could not be written, kept for the message of a failed save.

#include <QString>

#include "core/util/reason.h"

// While a scope is alive, every write-side failure on this thread (a file not created or opened for writing,
// a write, flush, close, sync or rename that fails) records its errno in the innermost scope; the last one
// stays. Reads record nothing. 0: no reason was recorded.
class CFileErrorScope {
public:
    CFileErrorScope();
    ~CFileErrorScope();
    CFileErrorScope(const CFileErrorScope&) = delete;
    CFileErrorScope& operator=(const CFileErrorScope&) = delete;

    int Error() const { return error; }

private:
    friend void NoteFileError(int error);
    int error = 0;
    CFileErrorScope* outer = nullptr;
};

// Records error (an errno value; 0 is ignored) in the thread's innermost scope, if there is one.
void NoteFileError(int error);

// The reason of an errno value of a failed write (ids kReasonFile...); empty for 0. Values without a text of
// their own give the system's sentence (kReasonFileSystem, the system's text as its argument).
TReason FileErrorReason(int error);

constexpr const char* kFileNoFolderText = "The folder does not exist.";
constexpr const char* kFileNotFolderText = "A part of the folder's path is not a folder.";
constexpr const char* kFilePermissionText = "Permission denied: the folder or the file cannot be written.";
constexpr const char* kFileReadOnlyText = "The disk is read-only.";
constexpr const char* kFileNoSpaceText = "There is no space left on the disk.";
constexpr const char* kFileFolderNamedText = "A folder has that name.";
constexpr const char* kFileNameTooLongText = "The name is too long.";
constexpr const char* kFileSystemText = "%1.";
