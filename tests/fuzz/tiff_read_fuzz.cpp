// Reads arbitrary bytes as a TIFF file into all three targets, as brush textures from outside are read.
// fuzz-link: fileio

#include <cstddef>
#include <cstdint>

#include "fileio/tiff_reader.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzInput("in.tif", data, size);
    if (path.isEmpty())
        return 0;
    koru::CImage32 image32(1, 1);
    koru::CImage8 image8(1, 1);
    koru::CImage1 image1(1, 1);
    int resolution = 600, bits = 0;
    if (ReadTiff(&image32, &image8, &image1, resolution, bits, path, nullptr) && bits == kTiffKindRgb) {
        // Every pixel was read from the file: it is opaque.
        for (int y = 0; y < image32.Height(); ++y)
            for (int x = 0; x < image32.Width(); ++x)
                if ((*image32.PixelAt(x, y) >> 24) != 0xFF)
                    __builtin_trap();
    }
    return 0;
}
