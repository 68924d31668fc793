// Reads arbitrary bytes as "Reference.ini", then writes the paths read and reads them again: the same paths
// come back, and a file with none is removed. A file the ini guard refuses is set aside unread.
// fuzz-link: app_services

#include "tests/fuzz/packed_input.h"
// The settings file needs Qt Core and the ini helper only; its source is compiled here, without the
// user-interface library.
#include "ui/panels/reference_settings.cpp"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("Reference.ini", data, size);
    if (path.isEmpty())
        return 0;
    // A file the ini guard refuses reads as absent and is set aside; any other is read.
    const bool plain = IniTextHasOnlyPlainVariants(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    TReferenceSlots paths;
    if (readReferenceSettings(path, paths) != plain || QFile::exists(path) != plain)
        std::abort();
    const QString out = path + QStringLiteral(".out");
    QFile::remove(out);
    writeReferenceSettings(out, paths);
    bool any = false;
    for (const QString& p : paths)
        any = any || !p.isEmpty();
    if (QFile::exists(out) != any)
        std::abort();
    // A path holding the variant tag's text makes a file the guard refuses too: it reads as absent.
    const bool readable = IniFileHasOnlyPlainVariants(out);
    TReferenceSlots again;
    readReferenceSettings(out, again);
    if (readable && again != paths)
        std::abort();
    return 0;
}
