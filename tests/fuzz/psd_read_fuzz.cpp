// Reads arbitrary bytes as a PSD file, as the open command and the image import read them: the whole
// document, then the merged image alone.
// fuzz-link: fileio

#include <cstddef>
#include <cstdint>

#include "document/document.h"
#include "fileio/psd_reader.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Canvases above 4 megapixels are within the limits but only slow the search down.
    if (size >= 22) {
        const uint64_t h = uint64_t(data[14]) << 24 | uint64_t(data[15]) << 16 | uint64_t(data[16]) << 8 | data[17];
        const uint64_t w = uint64_t(data[18]) << 24 | uint64_t(data[19]) << 16 | uint64_t(data[20]) << 8 | data[21];
        if (w * h > (uint64_t(1) << 22))
            return 0;
    }
    const QString path = WriteFuzzInput("in.psd", data, size);
    if (path.isEmpty())
        return 0;
    static TDocumentContext context;
    static CDocument document(context);
    TPsdLoadResult result;
    (void)ReadPsd(path, document, result, nullptr);
    if (result.valid && document.GetLayerCount() == 0)
        __builtin_trap();  // a valid read always leaves a layer
    koru::CImage32 image(1, 1);
    if (ReadPsdMergedImage(path, image) && (image.Width() < 1 || image.Height() < 1))
        __builtin_trap();
    return 0;
}
