// Writes the seeds of the picture harness: small PNG, BMP and JPEG files saved through Qt, GIF files
// from the small writer below (Qt writes no GIF), the PNG and BMP structures our reader repairs from
// the test-side builders (tRNS colours, 16-bit and small bit fields, short palettes, a palette where the
// header says the pixels start or inside a whole palette, masks inside 52-, 56- and 64-byte headers), and files
// that end early (BMP rows, a last row short of its padding, run-length codes, an interlaced GIF):
//   image_seeds <corpus folder>     (fills <folder>/image_read)
// fuzz-link: core

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/fileio/bmp_fixture.h"
#include "tests/fileio/gif_fixture.h"
#include "tests/fileio/png_chunk_builder.h"

namespace {

QString g_imageSeedRoot;

void PutImageSeed(const QString& name, const QByteArray& bytes)
{
    const QString folder = g_imageSeedRoot + "/image_read";
    QDir().mkpath(folder);
    QFile f(folder + "/" + name);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

QByteArray SavedImageSeed(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format, quality) ? bytes : QByteArray();
}

// A picture with a gradient, a few transparent pixels and a colour edge.
QImage PatternImageSeed(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, (x + y) & 1 ? 200 : 20, (x == y) ? 0 : 255));
    return image;
}

void AppendLe16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// A GIF of two colours: the pixels (0 or 1) as 3-bit LZW codes, with a clear code before every second pixel
// so that the code size never grows. With a transparent index when transparent is 0 or 1.
QByteArray TwoColourGif(int w, int h, const std::vector<uint8_t>& pixels, int transparent)
{
    QByteArray gif("GIF89a");
    AppendLe16(gif, w);
    AppendLe16(gif, h);
    gif.append(char(0x80));  // a global table of two colours
    gif.append('\0');
    gif.append('\0');
    gif.append("\x20\x40\x60\xF0\xE0\x10", 6);
    if (transparent >= 0) {
        gif.append("\x21\xF9\x04\x01\x00\x00", 6);
        gif.append(char(transparent));
        gif.append('\0');
    }
    gif.append(char(0x2C));
    AppendLe16(gif, 0);
    AppendLe16(gif, 0);
    AppendLe16(gif, w);
    AppendLe16(gif, h);
    gif.append('\0');
    gif.append(char(2));  // minimum code size: clear 4, end 5
    QByteArray codes;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0)
            put(4);
        put(pixels[i] & 1);
    }
    put(5);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (int at = 0; at < codes.size(); at += 255) {
        const int n = std::min(255, int(codes.size()) - at);
        gif.append(char(n));
        gif.append(codes.mid(at, n));
    }
    gif.append('\0');
    gif.append(char(0x3B));
    return gif;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_imageSeedRoot = QString::fromLocal8Bit(argv[1]);
    const QImage pattern = PatternImageSeed(7, 5);
    PutImageSeed("argb.png", SavedImageSeed(pattern, "PNG"));
    PutImageSeed("grey.png", SavedImageSeed(pattern.convertToFormat(QImage::Format_Grayscale8), "PNG"));
    PutImageSeed("mono.png", SavedImageSeed(pattern.convertToFormat(QImage::Format_Mono), "PNG"));
    PutImageSeed("rgb.bmp", SavedImageSeed(pattern.convertToFormat(QImage::Format_RGB32), "BMP"));
    PutImageSeed("indexed.bmp", SavedImageSeed(pattern.convertToFormat(QImage::Format_Indexed8), "BMP"));
    PutImageSeed("colour.jpg", SavedImageSeed(PatternImageSeed(16, 9), "JPEG", 50));
    PutImageSeed("grey.jpg", SavedImageSeed(pattern.convertToFormat(QImage::Format_Grayscale8), "JPEG", 90));
    PutImageSeed("plain.gif", TwoColourGif(4, 3, {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0}, -1));
    PutImageSeed("transparent.gif", TwoColourGif(2, 2, {1, 0, 0, 1}, 0));
    const auto bytes = [](const std::vector<uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
    };
    PutImageSeed("key_rgb16.png", bytes(PngTestKeyedFile(2, 16, 2, 2, 12, {1, 2, 3, 4, 5, 6, 9, 9, 9, 9, 9, 9, 1, 2,
                                                                          3, 4, 5, 6, 1, 2, 3, 4, 5, 7},
                                                         {0x0102, 0x0304, 0x0506})));
    PutImageSeed("key_grey2.png", bytes(PngTestKeyedFile(0, 2, 4, 2, 1, {0x1B, 0xE4}, {2})));
    const std::vector<uint32_t> pixels16 = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210, 0x0421};
    PutImageSeed("rgb555.bmp", BmpFieldsFile(40, 16, 0, {}, 3, 2, pixels16));
    PutImageSeed("fields565.bmp", BmpFieldsFile(40, 16, 3, {0xF800, 0x07E0, 0x001F}, 3, 2, pixels16));
    PutImageSeed("v4_fields1555.bmp", BmpFieldsFile(108, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, 3, 2,
                                                    {0xFFFF, 0x7FFF, 0xC210, 0x8000, 0xFC00, 0x0421}));
    PutImageSeed("fields555_32.bmp", BmpFieldsFile(40, 32, 3, {0x7C00, 0x03E0, 0x001F}, 3, 2, pixels16));
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 0, 2, 4, 1, 3, 0, 1};
    PutImageSeed("os2_short8.bmp", PaletteBmpFile(12, 8, 4, 3, {0xFF0000, 0x00FF00, 0x0000FF}, indices));
    PutImageSeed("os2_short4.bmp", PaletteBmpFile(12, 4, 4, 3, {0xFF0000, 0x00FF00}, indices));
    PutImageSeed("short8.bmp", PaletteBmpFile(40, 8, 4, 3, {0xFF0000, 0x00FF00, 0x0000FF}, indices));
    std::vector<uint32_t> palette252;
    for (int i = 0; i < 252; ++i)
        palette252.push_back(uint32_t(i * 0x0B0503) & 0xFFFFFF);
    PutImageSeed("palette_at_54.bmp", CountedPaletteBmpFile(8, 4, 3, palette252, indices, 54));
    std::vector<uint32_t> palette16;
    for (int i = 0; i < 16; ++i)
        palette16.push_back(uint32_t(i * 0x0B0503) & 0xFFFFFF);
    PutImageSeed("pixels_inside_palette4.bmp", CountedPaletteBmpFile(4, 4, 3, palette16, indices, 54 + 4 * 5));
    PutImageSeed("masks_in_header52.bmp", BmpFieldsFile(52, 16, 3, {0xF800, 0x07E0, 0x001F}, 3, 2, pixels16));
    PutImageSeed("masks_in_header56.bmp", BmpFieldsFile(56, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 3, 2,
                                                        {0xFF112233, 0x80445566, 0, 0xFFFFFFFF, 1, 0xC0A0B0D0}));
    PutImageSeed("masks_in_header64.bmp", BmpFieldsFile(64, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, 3, 2, pixels16));
    const QByteArray rgb24 = SavedImageSeed(PatternImageSeed(3, 4).convertToFormat(QImage::Format_RGB888), "BMP");
    PutImageSeed("last_row_padding_short.bmp", rgb24.left(rgb24.size() - 1));
    std::vector<uint32_t> bits1;
    for (int i = 0; i < 20 * 64; ++i)
        bits1.push_back(uint32_t(i % 3 == 0));
    const QByteArray whole1 = CountedPaletteBmpFile(1, 20, 64, {0x204060, 0xF0E0D0}, bits1);
    PutImageSeed("short_rows1.bmp", whole1.left(whole1.size() - 4 * 51));
    const QByteArray runs = RunsBmpFile(8, 6, 5, {0, 0xFF0000, 0x00FF00, 0x0000FF},
                                        {6, 1, 0, 0, 2, 2, 0, 2, 2, 1, 2, 3, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1});
    PutImageSeed("runs8.bmp", runs);
    PutImageSeed("runs8_short.bmp", runs.left(runs.size() - 16));
    std::vector<uint8_t> pixels4;
    for (int i = 0; i < 16 * 12; ++i)
        pixels4.push_back(uint8_t((i % 16 + i / 16) % 4));
    const TGifFixture interlaced = FourColourGif(16, 12, {0, 0xFF0000, 0x00FF00, 0x0000FF}, pixels4, true);
    PutImageSeed("interlaced_short.gif", interlaced.bytes.left(interlaced.dataAt + 45));
    return 0;
}
