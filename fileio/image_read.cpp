/*
 * Reads a picture into a local image first, so that a failed load leaves the caller's image
 * untouched.
 */
#include "fileio/image_read.h"

#include "core/image/image_import.h"
#include "core/util/file_system.h"

bool ReadImageFile32(const QString& path, koru::CImage32& out, TReason* error, TReason* notice)
{
    koru::CImage32 read(0, 0);
    int resolution = 0, bits = 0;
    if (!LoadImageFile32(read, path, ToLowerW(GetExtension(path)), resolution, bits, error, notice))
        return false;
    out = read;
    return true;
}

bool ReadImageFile32(const QString& path, koru::CImage32& out, QString* error)
{
    TReason why;
    // Passing a TReason pointer selects the overload above, which does the reading.
    return EnglishOnFailure(ReadImageFile32(path, out, &why), why, error);
}
