// Reads arbitrary bytes through CImage32::LoadFromFile, as brush textures are loaded: the first byte
// chooses the extension (PSD, TIFF, PNG, JPEG, BMP, GIF), the rest is the file.
// fuzz-link: fileio

#include <cstddef>
#include <cstdint>

#include "core/image/image.h"
#include "fileio/image_readers.h"
#include "tests/fuzz/packed_input.h"
#include "tests/fuzz/picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (InstallImageReaders(), true);
    (void)installed;
    if (size < 1)
        return 0;
    static const char* const kExtensions[] = {".psd", ".tif", ".png", ".jpg", ".bmp", ".gif"};
    const QString extension = QString::fromLatin1(kExtensions[data[0] % 6]);
    ++data;
    --size;
    if (IsLargePictureInput(data, size))
        return 0;
    const QString path = WriteFuzzInput("texture", data, size);
    if (path.isEmpty())
        return 0;
    koru::CImage32 image(1, 1);
    int resolution = 0, bits = 0;
    (void)image.LoadFromFile(path, extension, resolution, bits);
    return 0;
}
