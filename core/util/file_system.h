#pragma once
// File-system and path helpers over wide (QString) paths. Every path argument accepts '\' as well
// as '/' as a separator; paths that come back use '/'. Nothing here throws or shows a message.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>

// The path with every '\' turned into '/'.
QString NormalizePath(const QString& path);

// ---- File system ----

bool FileExists(const QString& path);    // files and folders
int64_t GetFileSize(const QString& path);  // 0 when the file does not exist
bool DirExists(const QString& path);
// Copies source over destination. The copy is made beside the destination first and then moved
// over it, so a failed copy leaves an existing destination as it was.
bool CopyFileReplace(const QString& source, const QString& destination);
void RemoveFile(const QString& path);
// RemoveFile for a large file whose name is free again at once: the system drops its pages and blocks on
// another thread rather than in the caller's wait.
void RemoveFileSoon(const QString& path);
void MakePath(const QString& path);  // creates every missing folder of the path
void RemoveDir(const QString& path);  // removes one empty folder
// The temporary folder with a trailing '/'.
QString GetTempFolder();
// This process's own temporary folder (mode 0700, unique, removed at exit) with a trailing '/',
// made on first use; empty when it cannot be made. Document work keeps its temporary files there.
QString GetPrivateTempFolder();
// The save rule: write(newPath) writes a new file under a free name in the destination's own folder;
// verify(newPath), when given, checks it by reading it back; the file is then flushed to disk and
// renamed over the destination. When any step fails the new file is removed and an existing
// destination keeps every byte. The callbacks return false on failure.
using TFileStep = std::function<bool(const QString& path)>;
// After a save that succeeds, the new files that saves of processes no longer running left beside the
// destination (its name + ".new<pid>_<n>") are removed.
bool SaveFileReplace(const QString& destination, const TFileStep& write, const TFileStep& verify = nullptr);
// The save rule for bytes in memory: written, read back and compared, then renamed over destination.
bool SaveBytesReplace(const QString& destination, const uint8_t* bytes, uint32_t size);
// Removes from folder the new files of the save rule whose process has ended: names "<target>.new<pid>_<n>"
// where isTarget(<target>) holds and no process <pid> runs (this process's own are kept).
void RemoveStaleSaveFiles(const QString& folder, const std::function<bool(const QString& target)>& isTarget);
// Moves a finished file over destination in one step (flushed to disk first; both in one folder): the
// destination is then either the old file or the new one. False, both files as they were, on failure.
bool RenameFileReplace(const QString& source, const QString& destination);
// fopen by wide path; null on failure and for folders. A failure to open for writing records its errno
// (NoteFileError).
FILE* OpenFileW(const QString& path, const char* mode);
// Same size and same bytes; two empty files are equal, a file that cannot be read equals nothing.
bool FilesEqual(const QString& a, const QString& b);

// ---- Paths ----

QString GetFileName(const QString& path);   // the part after the last separator
QString GetDirectory(const QString& path);  // absolute folder of the path, ending in '/'
// ".ext" from the last '.' of the file-name part; empty when the name has no '.'.
QString GetExtension(const QString& path);
// Replaces the extension of the file-name part (the last '.' of the name and what follows) by
// `extension`, which carries its own '.'; an empty one strips it. A name without '.' is left alone.
QString ReplaceExtension(const QString& path, const QString& extension);
inline QString ChangeExtension(const QString& path, const QString& extension)
{
    return ReplaceExtension(path, extension);
}
QString ToLowerW(const QString& text);  // 'A'..'Z' only
// The path if nothing exists there, else folder + name_2.ext, name_3.ext, ... (first free one).
QString MakeUniquePath(const QString& path);
inline QString MakeFreeFilePath(const QString& path) { return MakeUniquePath(path); }

// The display's colour profile file, set once at start-up; empty until then.
QString GetDisplayProfilePath();
void SetDisplayProfilePath(const QString& path);
inline QString GetMonitorProfilePath() { return GetDisplayProfilePath(); }
