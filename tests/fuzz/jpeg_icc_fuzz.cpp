// Reads arbitrary bytes as a JPEG file's embedded ICC profile, and converts a small image through what it
// loaded.
// fuzz-link: fileio_base

#include <cstddef>
#include <cstdint>

#include "core/image/image.h"
#include "fileio/base/color_manager.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("profile.jpg", data, size);
    if (path.isEmpty())
        return 0;
    CColorManager cm;
    cm.ReadJpegIccProfile(path);
    koru::CImage32 image(5, 3);
    image.Fill(0x80C06020u);
    cm.ApplyToImage(image);
    return 0;
}
