// Reads arbitrary bytes as "Reference.ini", then writes the paths read and reads them again: the same paths
// come back, and a file with none is removed.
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
    TReferenceSlots paths;
    if (!readReferenceSettings(path, paths))
        std::abort();
    const QString out = path + QStringLiteral(".out");
    QFile::remove(out);
    writeReferenceSettings(out, paths);
    bool any = false;
    for (const QString& p : paths)
        any = any || !p.isEmpty();
    if (QFile::exists(out) != any)
        std::abort();
    TReferenceSlots again;
    readReferenceSettings(out, again);
    if (again != paths)
        std::abort();
    return 0;
}
