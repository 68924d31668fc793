/*
 * Reads and writes script files whole, so that a failure leaves the caller's buffer or the
 * target's old contents as they were. ReadWholeFile fills a local buffer before handing it over,
 * and WriteFileReplacing goes through QSaveFile, which touches the target only on commit. Both
 * accept a null error pointer.
 */
#include "brush/editor/script_file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "canvas/base/app_context.h"

QString BsTempFileName() { return QStringLiteral("_bs_editor.tmp"); }

// No separator is inserted, so the folder string has to end with its own.
QString BsTempFilePath() { return AppContext().BrushScriptFolder() + BsTempFileName(); }

bool ReadWholeFile(const QString& path, QByteArray& bytes, QString* error, qint64 maxBytes)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    QFile file(path);
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // A sequential device such as a pipe has no meaningful size, so it is left to the check after
    // the read.
    if (!file.isSequential() && file.size() > maxBytes)
        return fail(QStringLiteral("the file is too large"));
    // Asking for one byte more than allowed reveals a file that is too large even when its size
    // was unknown or grew meanwhile: with a limit of 100, getting 101 bytes means failure, and
    // exactly 100 is accepted.
    QByteArray data = file.read(maxBytes + 1);
    // An empty result can mean an empty file or a failed read; only the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (data.size() > maxBytes)
        return fail(QStringLiteral("the file is too large"));
    bytes = data;
    return true;
}

bool MakeFileWritable(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    return file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    // QSaveFile refuses to open over an existing file that is not writable. The result is not
    // needed here, since open() reports a target that stayed read-only.
    if (QFile::exists(path))
        MakeFileWritable(path);
    QSaveFile file(path);
    // With the fallback on, Qt would write straight into the target when it cannot create the file
    // beside it, and an interrupted write could then leave it incomplete.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The message is taken before cancelling, so it describes the write that failed.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // The rename happens here; without a successful commit the new file is discarded.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString ScriptTextFromBytes(const QByteArray& bytes)
{
    // The bytes "ab", zero, "cd" give the text "ab".
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}
