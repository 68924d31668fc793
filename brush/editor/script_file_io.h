#pragma once
// The script editor's file handling: whole-file reads with a size limit, writes that never leave a
// half-written file (a file beside the target, renamed over it), the temporary script file of the
// editor and the text a script file holds.

#include <QByteArray>
#include <QString>

// The largest script file the editor reads: 16 MiB.
constexpr qint64 kMaxScriptFileBytes = qint64(16) << 20;

// The editor's temporary script, "_bs_editor.tmp", as a bare name and as a path in the brush-script folder.
QString BsTempFileName();
QString BsTempFilePath();

// Reads the whole file into bytes; false with a message (and bytes unchanged) when it is missing,
// cannot be read or is larger than maxBytes.
bool ReadWholeFile(const QString& path, QByteArray& bytes, QString* error, qint64 maxBytes = kMaxScriptFileBytes);
// Writes the bytes to a new file beside path and renames it over path, so path holds either its old
// contents or all of the new bytes. A read-only path is made writable first. False with a message.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* error);
// Adds the owner's and user's write permission; false when the file is missing or it cannot be changed.
bool MakeFileWritable(const QString& path);

// The text of a script file's bytes: up to the first zero byte, read as UTF-8.
QString ScriptTextFromBytes(const QByteArray& bytes);
