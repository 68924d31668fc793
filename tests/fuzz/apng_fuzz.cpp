// Reads arbitrary bytes as a PNG or APNG through the chunk reader: every frame, the header and animation
// scan, the duration scan and the conversion to an animated GIF, whose encoder takes the frames read.
// fuzz-link: fileio

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/image/image.h"
#include "core/util/ptr_list.h"
#include "fileio/apng_reader.h"
#include "fileio/gif_export.h"
#include "tests/fuzz/packed_input.h"

namespace {

// Canvases within the limits but large need their memory in earnest (up to 1 GiB): not of interest here.
bool ApngFuzzLargeCanvas(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 12 <= size; ++i) {
        if (std::memcmp(data + i, "IHDR", 4) != 0)
            continue;
        const uint8_t* p = data + i + 4;
        const uint64_t w = uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3];
        const uint64_t h = uint64_t(p[4]) << 24 | uint64_t(p[5]) << 16 | uint64_t(p[6]) << 8 | p[7];
        if (w * h > (uint64_t(1) << 20) && w <= 32760 && h <= 32760 && w * h <= (uint64_t(1) << 28))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ApngFuzzLargeCanvas(data, size))
        return 0;
    const QString path = WriteFuzzInput("apng.png", data, size);
    if (path.isEmpty())
        return 0;
    CPtrList<koru::CImage32> frames;
    TReason error;
    // A small budget of kept frames, so that many frames end the load early.
    const bool ok = LoadApngFramesWithin(path, frames, int64_t(64) << 20, &error);
    // Refused: nothing kept; read: at least one frame.
    if (ok != (frames.GetCount() != 0))
        std::abort();
    int w = 0, h = 0, count = 0, plays = 0;
    if (GetApngInfo(path, w, h, count, plays) != IsApng(path))
        std::abort();
    const double seconds = GetApngDuration(path);
    if (!std::isfinite(seconds) || seconds < 0)
        std::abort();
    // The conversion quantises every frame: only for files of few pixels in all, to keep runs quick.
    int64_t pixels = 0;
    for (int i = 0; i < frames.GetCount(); ++i)
        pixels += int64_t(frames.GetAt(i)->Width()) * frames.GetAt(i)->Height();
    if (ok && pixels <= (int64_t(1) << 18)) {
        static const QString gif = GetPrivateTempFolder() + QStringLiteral("apng.gif");
        QString gifError;
        if (!ConvertApngToGif(path, gif, &gifError) && gifError.isEmpty())
            std::abort();
    }
    return 0;
}
