// Reads arbitrary bytes as a picture file, as brush tips and textures from outside are read: the size in
// the header is checked before decoding.
// fuzz-link: fileio

#include <cstddef>
#include <cstdint>

#include "core/image/image.h"
#include "fileio/image_read.h"
#include "tests/fuzz/packed_input.h"
#include "tests/fuzz/picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (IsLargePictureInput(data, size))
        return 0;
    const QString path = WriteFuzzInput("picture", data, size);
    if (path.isEmpty())
        return 0;
    koru::CImage32 image(1, 1);
    QString error;
    (void)ReadImageFile32(path, image, &error);
    return 0;
}
