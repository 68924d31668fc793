#include "fileio/image_read.h"

#include "core/util/file_system.h"

bool ReadImageFile32(const QString& path, koru::CImage32& out, QString* error)
{
    koru::CImage32 read(0, 0);
    int resolution = 0, bits = 0;
    if (!read.LoadFromFile(path, ToLowerW(GetExtension(path)), resolution, bits, error))
        return false;
    out = read;
    return true;
}
