/*
 * Turns animation timing and pixels into what a GIF encoder takes, and converts an APNG by running
 * both through it. The conversion happens inside a writer callback given to SaveFileReplace: each
 * decoded canvas gets its delay, is packed to bytes and goes to the encoder. The callback shares
 * two locals with the enclosing function, the failure reason and the finished length. The length
 * is set only after the encoder has finished, and the second callback compares it with the size of
 * the new file.
 */
#include "fileio/gif_export.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/util/file_system.h"
#include "fileio/apng_reader.h"
#include "fileio/gif_encoder.h"

namespace {

// The negated test also sends NaN to 0, which a plain "<= 0" would let through. The upper limit is
// tested before the cast because converting an out-of-range double to int is undefined.
int GifExportClampDelay(double hundredths)
{
    if (!(hundredths > 0))
        return 0;
    return hundredths >= 65535.0 ? 65535 : int(hundredths);
}

}  // namespace

int GetGifDelayOfHeldFrames(int held, int frameRate)
{
    // Keeps the division below away from zero and negative rates.
    const int fps = std::max(1, frameRate);
    return GifExportClampDelay(held * (1.0 / fps * 100.0));
}

int GetGifDelayOfApngFrame(int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Dividing as double keeps the fraction: 1/30 gives 3.33 and so 3, where integer division
    // would give 0. A negative quotient is cut to 0, so -1 can only mean a zero denominator.
    return GifExportClampDelay(double(numerator) / denominator * 100.0);
}

bool PackGifRgba(const koru::CImage32& image, std::vector<uint8_t>& rgba)
{
    const int w = image.Width(), h = image.Height();
    // Widened before multiplying, so the product is not formed in int.
    const size_t count = size_t(w) * size_t(h);
    rgba.clear();
    try {
        rgba.resize(count * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* out = rgba.data();
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = image.RowAddress(y);
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t c = row[x];
            // 0x80FF4020 becomes the bytes FF 40 20 80: the alpha moves from the top byte to the
            // end.
            out[0] = uint8_t(c >> 16);
            out[1] = uint8_t(c >> 8);
            out[2] = uint8_t(c);
            out[3] = uint8_t(c >> 24);
        }
    }
    return true;
}

bool ConvertApngToGif(const QString& apngPath, const QString& gifPath, QString* error)
{
    QString reason;
    int64_t length = -1;
    const auto write = [&](const QString& temp) {
        CApngReader reader;
        if (!reader.Open(apngPath)) {
            reason = QStringLiteral("cannot read the APNG file");
            return false;
        }
        FILE* file = OpenFileW(temp, "wb");
        if (!file) {
            reason = QStringLiteral("cannot create the GIF file");
            return false;
        }
        CGifEncoder encoder;
        bool begun = false;
        int frames = 0;
        koru::CImage32 canvas;
        std::vector<uint8_t> rgba;
        bool more = true;
        while (more) {
            bool got = false;
            int index = 0, numerator = 0, denominator = 0;
            more = reader.ReadChunk(canvas, got, index, numerator, denominator);
            // The last frame can arrive together with more == false, so the frame is handled first
            // and the loop condition is tested afterwards.
            if (!got || reader.HasFailed())
                continue;
            const int delay = GetGifDelayOfApngFrame(numerator, denominator);
            if (delay < 0)
                continue;
            // Begin waits for the first usable frame because the GIF's size is taken from its
            // canvas.
            if (!begun) {
                if (!encoder.Begin(file, canvas.Width(), canvas.Height(), 1, false)) {
                    std::fclose(file);
                    reason = QStringLiteral("cannot write the GIF file");
                    return false;
                }
                begun = true;
            }
            if (!PackGifRgba(canvas, rgba) ||
                !encoder.WriteFrame(rgba.data(), canvas.Width(), canvas.Height(), delay, 8, false)) {
                reason = QStringLiteral("cannot write the GIF file");
                return false;  // the encoder closes the stream
            }
            ++frames;
        }
        if (reader.HasFailed() || frames == 0) {
            reason = reader.HasFailed() ? reader.GetError() : QStringLiteral("no frame to convert");
            if (!begun)
                std::fclose(file);
            return false;
        }
        if (!encoder.Finish()) {
            reason = QStringLiteral("cannot write the GIF file");
            return false;
        }
        length = encoder.GetFileLength();
        return true;
    };
    const bool ok = SaveFileReplace(gifPath, write, [&](const QString& temp) { return GetFileSize(temp) == length; });
    // An empty reason after a failure means that the writer itself reported nothing, as when the
    // size check fails, so a general text stands in. Success clears the caller's string.
    if (error)
        *error = ok ? QString() : (reason.isEmpty() ? QStringLiteral("cannot write the GIF file") : reason);
    return ok;
}
