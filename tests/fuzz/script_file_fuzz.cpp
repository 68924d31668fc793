// Reads arbitrary bytes as a script file the way the script editor loads one: the whole file within
// the size limit, its text up to the first zero byte as UTF-8; then writes them back through the
// replacing writer and checks the copy is exact.
// fuzz-link: brush_editor
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "brush/editor/script_file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("inkthistle_script_file_fuzz_%1.bs").arg(QCoreApplication::applicationPid()));
    static const QString copy = path + QStringLiteral(".copy");
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(input);
    }
    QByteArray bytes;
    QString error;
    if (!ReadWholeFile(path, bytes, &error, 1 << 16)) {
        if (size <= (1u << 16) || error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (bytes != input)
        __builtin_trap();
    const QString text = ScriptTextFromBytes(bytes);
    if (text.contains(QChar(0)))
        __builtin_trap();
    if (!WriteFileReplacing(copy, bytes, &error))
        return 0;
    QByteArray back;
    if (!ReadWholeFile(copy, back, &error, 1 << 16) || back != bytes)
        __builtin_trap();
    return 0;
}
