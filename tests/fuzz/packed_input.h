#pragma once
// The fuzz input as a file in the private temporary folder, for the readers that take a path.

#include "core/util/file_system.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline QString WriteFuzzInput(const char* name, const uint8_t* data, size_t size)
{
    const QString folder = GetPrivateTempFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QString::fromLatin1(name);
    FILE* f = OpenFileW(path, "wb");
    if (!f)
        return QString();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
