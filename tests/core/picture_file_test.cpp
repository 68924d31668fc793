#include "core/image/picture_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/util/crc32.h"
#include "tests/core/sideways_photo.h"
#include "tests/fileio/bmp_fixture.h"
#include "tests/fileio/gif_fixture.h"
#include "tests/fileio/outside_readers.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

void PictureAppendBe32(QByteArray& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

void PictureAppendLe(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void PictureAppendPngChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray chunk(type, 4);
    chunk.append(data);
    PictureAppendBe32(png, uint32_t(data.size()));
    png.append(chunk);
    CCrc32 crc;
    PictureAppendBe32(png, crc.Compute(chunk.constData(), size_t(chunk.size())));
}

// A PNG header (8-bit grey) and an image chunk far too short for the size it claims.
QByteArray PngHeaderOnly(uint32_t w, uint32_t h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    PictureAppendBe32(ihdr, w);
    PictureAppendBe32(ihdr, h);
    ihdr.append("\x08\x00\x00\x00\x00", 5);
    PictureAppendPngChunk(png, "IHDR", ihdr);
    PictureAppendPngChunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    PictureAppendPngChunk(png, "IEND", QByteArray());
    return png;
}

// A 24-bit BMP header that gives the file's size.
QByteArray BmpHeader(int32_t w, int32_t h, uint32_t fileSize)
{
    QByteArray bmp("BM");
    PictureAppendLe(bmp, fileSize, 4);
    PictureAppendLe(bmp, 0, 4);
    PictureAppendLe(bmp, 54, 4);  // pixel offset
    PictureAppendLe(bmp, 40, 4);
    PictureAppendLe(bmp, uint32_t(w), 4);
    PictureAppendLe(bmp, uint32_t(h), 4);
    PictureAppendLe(bmp, 1, 2);
    PictureAppendLe(bmp, 24, 2);
    for (int i = 0; i < 6; ++i)
        PictureAppendLe(bmp, 0, 4);
    return bmp;
}

// A 24-bit BMP header without pixels.
QByteArray BmpHeaderOnly(int32_t w, int32_t h) { return BmpHeader(w, h, 54); }

// A 24-bit BMP of w x |h| pixels with its rows top-down when h is negative; pixel(x, y) gives each pixel's
// 0xRRGGBB, y counted from the top.
template <class Pixel>
QByteArray Bmp24(int32_t w, int32_t h, Pixel pixel)
{
    const int rows = h < 0 ? -h : h, stride = (3 * w + 3) / 4 * 4;
    QByteArray bmp = BmpHeader(w, h, uint32_t(54 + stride * rows));
    for (int r = 0; r < rows; ++r) {
        const int y = h < 0 ? r : rows - 1 - r;
        for (int x = 0; x < w; ++x)
            PictureAppendLe(bmp, pixel(x, y), 3);
        bmp.append(QByteArray(stride - 3 * w, '\0'));
    }
    return bmp;
}

// A GIF of a logical screen and one frame at the origin, with two colours and no pixels (a clear and an end
// code).
QByteArray GifHeaderOnly(uint16_t w, uint16_t h, uint16_t frameW = 0, uint16_t frameH = 0)
{
    QByteArray gif("GIF89a");
    PictureAppendLe(gif, w, 2);
    PictureAppendLe(gif, h, 2);
    gif.append("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    gif.append("\x21\xfe\x02hi\x00", 6);  // a comment before the frame
    gif.append(char(0x2C));
    PictureAppendLe(gif, 0, 4);
    PictureAppendLe(gif, frameW ? frameW : w, 2);
    PictureAppendLe(gif, frameH ? frameH : h, 2);
    gif.append("\x00\x02\x01\x2c\x00\x3b", 6);
    return gif;
}

// A small JPEG written by Qt with the frame size in its SOF0 segment replaced.
QByteArray JpegWithFrameSize(uint16_t w, uint16_t h)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPEG"))
        return QByteArray();
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return QByteArray();
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

QByteArray SavedPicture(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

}  // namespace

TEST(PictureFile, RefusesSizesPastTheLimitsFromTheHeader)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"PNG 40000 x 10", PngHeaderOnly(40000, 10), "too large: 40000 x 10"},
        {"PNG 10 x 32761", PngHeaderOnly(10, 32761), "too large: 10 x 32761"},
        {"PNG 20000 x 20000", PngHeaderOnly(20000, 20000), "too large: 20000 x 20000"},
        {"PNG 2^31 - 1 square", PngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF), "cannot be read"},
        {"BMP 20000 x 20000", BmpHeaderOnly(20000, 20000), "too large: 20000 x 20000"},
        // Past Qt's own limit as well: it reads no size.
        {"BMP 3000000 x 2000000", BmpHeaderOnly(3000000, 2000000), "too large: 3000000 x 2000000"},
        {"BMP 40000 x 1", BmpHeaderOnly(40000, 1), "too large: 40000 x 1"},
        {"BMP 32761 x 2", BmpHeaderOnly(32761, 2), "too large: 32761 x 2"},
        // Rows stored top-down: the height's magnitude is checked.
        {"BMP 40000 x -1", BmpHeaderOnly(40000, -1), "too large: 40000 x 1"},
        {"BMP 2 x -32761", BmpHeaderOnly(2, -32761), "too large: 2 x 32761"},
        {"BMP 5 x 0", BmpHeaderOnly(5, 0), "cannot be read"},
        {"BMP 5 x -2^31", BmpHeaderOnly(5, INT32_MIN), "cannot be read"},
        {"GIF 40000 x 10", GifHeaderOnly(40000, 10), "too large: 40000 x 10"},
        {"GIF 16400 x 16400", GifHeaderOnly(16400, 16400), "too large: 16400 x 16400"},
        // Qt tells the frame's size, but makes its image as large as the screen.
        {"GIF 1284 x 59427, a frame of 4 x 3", GifHeaderOnly(1284, 59427, 4, 3), "too large: 1284 x 59427"},
        {"JPEG 60000 x 8", JpegWithFrameSize(60000, 8), "too large: 60000 x 8"},
        {"JPEG 20000 x 20000", JpegWithFrameSize(20000, 20000), "too large: 20000 x 20000"},
        {"not a picture", QByteArray("just some text, no picture at all"), "cannot be read"},
        {"empty", QByteArray(), "cannot be read"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImage out(1, 1, QImage::Format_ARGB32);
        QString error;
        EXPECT_FALSE(ReadPicture(&buffer, out, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(out.size(), QSize(1, 1)) << c.what;  // left alone
    }
}

TEST(PictureFile, ReadsWholePicturesUpToTheLimits)
{
    // A whole picture past the side limit, written by Qt, is refused as well; one at the limit reads.
    const struct {
        int w, h;
        const char* format;
        bool reads;
    } cases[] = {
        {32760, 4, "PNG", true}, {4, 32760, "BMP", true}, {32761, 4, "PNG", false},
        {40000, 10, "PNG", false}, {3, 2, "JPEG", true}, {5, 7, "BMP", true},
    };
    for (const auto& c : cases) {
        QByteArray bytes = SavedPicture(c.w, c.h, c.format);
        ASSERT_FALSE(bytes.isEmpty()) << c.w << " x " << c.h;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImage out;
        QString error;
        EXPECT_EQ(ReadPicture(&buffer, out, &error), c.reads) << c.w << " x " << c.h << " " << c.format;
        if (c.reads) {
            EXPECT_EQ(out.size(), QSize(c.w, c.h));
        } else {
            EXPECT_TRUE(out.isNull());
            EXPECT_TRUE(error.startsWith(QStringLiteral("The picture is too large"))) << error.toStdString();
        }
    }
    QImage out;
    QString error;
    TReason why;
    EXPECT_FALSE(ReadPictureFile(QStringLiteral("/nonexistent/picture.png"), out, &why));
    EXPECT_FALSE(why.english.isEmpty());
    EXPECT_FALSE(ReadPicture(nullptr, out, &error));
}

TEST(PictureFile, TopDownBmpReadsWithItsFirstRowOnTop)
{
    const auto pixel = [](int x, int y) { return y == 0 ? 0xFF0000u : x == 0 ? 0x00FF00u : 0x0000FFu; };
    for (const int32_t h : {-3, 3}) {
        QByteArray bytes = Bmp24(5, h, pixel);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImage out;
        QString error;
        ASSERT_TRUE(ReadPicture(&buffer, out, &error)) << h << ": " << error.toStdString();
        ASSERT_EQ(out.size(), QSize(5, 3)) << h;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(out.pixel(x, y) & 0xFFFFFFu, pixel(x, y)) << h << " at " << x << "," << y;
    }
}

// Photos from cameras and phones: the Exif orientation turns the stored pixels upright, from a device and
// from a file.
TEST(PictureFile, ExifOrientationTurnsThePhotoUpright)
{
    QByteArray bytes = SidewaysPhotoJpeg();
    ASSERT_FALSE(bytes.isEmpty());
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImage fromDevice, fromFile;
    QString error;
    ASSERT_TRUE(ReadPicture(&buffer, fromDevice, &error)) << error.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    TReason why;
    ASSERT_TRUE(ReadPictureFile(path, fromFile, &why)) << why.english.toStdString();

    for (const QImage* image : {&fromDevice, &fromFile}) {
        EXPECT_EQ(image->size(), QSize(kSidewaysPhotoW, kSidewaysPhotoH));
        EXPECT_TRUE(SidewaysPhotoUpright(image->width(), image->height(),
                                         [image](int x, int y) { return uint32_t(image->pixel(x, y)); }));
    }
}

namespace {

const QString kEndsEarlyNotice = QStringLiteral("The file ends early: the rows it does not hold are left transparent.");

// ReadPicture over the bytes; the picture as 0xAARRGGBB rows (empty when the read fails).
struct TPictureRead {
    bool ok = false;
    QString error, notice;
    QImage image;
};

TPictureRead ReadBytes(QByteArray bytes)
{
    TPictureRead r;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return r;
    r.notice = QStringLiteral("not emptied");
    r.ok = ReadPicture(&buffer, r.image, &r.error, &r.notice);
    if (r.ok)
        r.image = r.image.convertToFormat(QImage::Format_ARGB32);
    return r;
}

// The rows of the picture that differ from what expected(x, y) gives, as "y" numbers.
std::vector<int> RowsUnlike(const QImage& image, const std::function<uint32_t(int, int)>& expected)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (uint32_t(image.pixel(x, y)) != expected(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

}  // namespace

// A BMP whose pixel data ends early opens: the rows it holds whole as the whole file reads them, the others
// (a bottom-up file's top rows, a top-down file's bottom rows, a row cut inside) transparent, and the
// notice says so; the whole file reads without one.
TEST(PictureFile, ShortBmpReadsTheRowsItHoldsAndTheRestTransparent)
{
    const auto index = [](int x, int y, int levels) { return uint32_t((x * 3 + y * 5) % levels); };
    const auto indices = [&](int w, int h, int levels) {
        std::vector<uint32_t> v;
        for (int i = 0; i < w * h; ++i)
            v.push_back(index(i % w, i / w, levels));
        return v;
    };
    const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808000,
                                           0x008080, 0x800080, 0x404040, 0xC0C0C0, 0x102030, 0x302010,
                                           0x123456, 0x654321, 0xABCDEF, 0xFEDCBA};
    const auto rgb = [](int x, int y) { return uint32_t(x * 40 << 16 | y * 20 << 8 | 0x33); };
    struct Case {
        const char* what;
        QByteArray file;
        int bits, w, h;
        bool topDown;
        int heldRows, extraBytes;  // where the file is cut: after so many whole rows and bytes
    } cases[] = {
        // The BMP suite's short file: 1 bit, 13 of 64 rows.
        {"1 bit", CountedPaletteBmpFile(1, 20, 64, {0x000000, 0xFFFFFF}, indices(20, 64, 2)), 1, 20, 64, false, 13, 0},
        {"4 bits", CountedPaletteBmpFile(4, 9, 10, palette, indices(9, 10, 16)), 4, 9, 10, false, 3, 0},
        {"8 bits, a row cut inside", CountedPaletteBmpFile(8, 7, 10, palette, indices(7, 10, 16)), 8, 7, 10, false, 4, 3},
        {"OS/2 palette shorter than 8 bits hold", PaletteBmpFile(12, 8, 6, 5, {0xFF0000, 0x00FF00, 0x0000FF},
                                                                 indices(6, 5, 3)), 8, 6, 5, false, 2, 0},
        {"16 bits", BmpFieldsFile(40, 16, 0, {}, 5, 6, indices(5, 6, 16)), 16, 5, 6, false, 1, 5},
        {"24 bits", Bmp24(5, 6, rgb), 24, 5, 6, false, 2, 0},
        {"24 bits top-down", Bmp24(5, -6, rgb), 24, 5, 6, true, 2, 7},
        {"32 bits", BmpFieldsFile(40, 32, 0, {}, 4, 5, indices(4, 5, 16)), 32, 4, 5, false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TPictureRead whole = ReadBytes(c.file);
        ASSERT_TRUE(whole.ok) << whole.error.toStdString();
        EXPECT_TRUE(whole.notice.isEmpty());
        ASSERT_EQ(whole.image.size(), QSize(c.w, c.h));
        const int stride = (c.w * c.bits + 31) / 32 * 4;
        const int pixelsAt = c.file.size() - stride * c.h;
        const TPictureRead cut = ReadBytes(c.file.left(pixelsAt + stride * c.heldRows + c.extraBytes));
        ASSERT_TRUE(cut.ok) << cut.error.toStdString();
        EXPECT_EQ(cut.notice, kEndsEarlyNotice);
        ASSERT_EQ(cut.image.size(), QSize(c.w, c.h));
        const auto held = [&](int y) { return c.topDown ? y < c.heldRows : y >= c.h - c.heldRows; };
        EXPECT_EQ(RowsUnlike(cut.image, [&](int x, int y) { return held(y) ? uint32_t(whole.image.pixel(x, y)) : 0u; }),
                  std::vector<int>());
    }
}

// Run-length codes: the pixels no code reaches (skipped by a jump, after the end code) are transparent in a
// whole file, and those after the end of a file cut short too, which the notice tells.
TEST(PictureFile, RunCodedBmpPixelsNoCodeReachesAreTransparent)
{
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const uint32_t c1 = 0xFFFF0000u, c2 = 0xFF00FF00u, c3 = 0xFF0000FFu;
    // 6 x 5, bottom-up. File row 0: six of 1; row 1: two of 2, then a jump of 2 right and 1 up to x 4 of
    // row 2: two of 3; row 3: the literal pixels 1, 2, 3; then the end (row 4 never coded).
    const std::vector<uint8_t> codes8 = {6, 1, 0, 0, 2, 2, 0, 2, 2, 1, 2, 3, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    const std::vector<std::vector<uint32_t>> coded8 = {
        {0, 0, 0, 0, 0, 0}, {c1, c2, c3, 0, 0, 0}, {0, 0, 0, 0, c3, c3}, {c2, c2, 0, 0, 0, 0}, {c1, c1, c1, c1, c1, c1}};
    // 4 bits: row 0 alternates 1 and 2, row 1 is the nibbles 3, 1, 2 as literals, then the end.
    const std::vector<uint8_t> codes4 = {6, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1};
    struct Case {
        const char* what;
        int bits;
        std::vector<uint8_t> codes;
        size_t cutAt;  // 0: whole
        std::vector<std::vector<uint32_t>> rows;  // top first
    } cases[] = {
        {"8 bits whole", 8, codes8, 0, coded8},
        {"8 bits cut after the first run of row 1", 8, codes8, 6,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {c2, c2, 0, 0, 0, 0}, {c1, c1, c1, c1, c1, c1}}},
        {"4 bits whole", 4, codes4, 0,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {c3, c1, c2, 0, 0, 0}, {c1, c2, c1, c2, c1, c2}}},
        {"4 bits cut after row 0", 4, codes4, 4,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {c1, c2, c1, c2, c1, c2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray file = RunsBmpFile(c.bits, 6, 5, palette, c.codes);
        if (c.cutAt)
            file.chop(int(c.codes.size() - c.cutAt));
        // Twice: what the memory held before never shows.
        for (int pass = 0; pass < 2; ++pass) {
            const TPictureRead r = ReadBytes(file);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.notice, c.cutAt ? kEndsEarlyNotice : QString());
            ASSERT_EQ(r.image.size(), QSize(6, 5));
            EXPECT_EQ(RowsUnlike(r.image, [&](int x, int y) { return c.rows[size_t(y)][size_t(x)]; }), std::vector<int>());
        }
    }
}

// A GIF cut short in its frame: the rows it holds as the whole file reads them, the rest transparent (not
// black, not the copies Qt makes of an interlaced frame's rows), and the notice says so.
TEST(PictureFile, GifCutShortReadsTheRowsItHoldsAndTheRestTransparent)
{
    const int w = 16, h = 12, heldStreamRows = 5;
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(uint8_t((i % w + i / w) % 4));
    // The image rows of the first stream rows: in order, or the passes of an interlaced frame.
    const std::vector<int> interlacedFirst = {0, 8, 4, 2, 6};
    for (const bool interlaced : {false, true})
        for (const int transparent : {-1, 0}) {
            SCOPED_TRACE(testing::Message() << (interlaced ? "interlaced" : "in order") << ", transparent "
                                            << transparent);
            const TGifFixture gif = FourColourGif(w, h, palette, pixels, interlaced, transparent);
            const TPictureRead whole = ReadBytes(gif.bytes);
            ASSERT_TRUE(whole.ok) << whole.error.toStdString();
            EXPECT_TRUE(whole.notice.isEmpty());
            ASSERT_EQ(whole.image.size(), QSize(w, h));
            ASSERT_EQ(whole.image.pixel(1, 0), 0xFFFF0000u);
            const TPictureRead cut = ReadBytes(gif.bytes.left(gif.dataAt + 9 * heldStreamRows));
            ASSERT_TRUE(cut.ok) << cut.error.toStdString();
            EXPECT_EQ(cut.notice, kEndsEarlyNotice);
            ASSERT_EQ(cut.image.size(), QSize(w, h));
            const auto held = [&](int y) {
                return interlaced ? std::count(interlacedFirst.begin(), interlacedFirst.end(), y) > 0
                                  : y < heldStreamRows;
            };
            EXPECT_EQ(RowsUnlike(cut.image,
                                 [&](int x, int y) { return held(y) ? uint32_t(whole.image.pixel(x, y)) : 0u; }),
                      std::vector<int>());
        }
}

// Each refusal names its reason: the file is empty or missing, ends before its header or any pixel, is
// past the size limits (naming the one it passes), or is of another kind we know, named against the kind
// its suffix tells.
TEST(PictureFile, RefusalsNameTheirReason)
{
    QImage small(12, 9, QImage::Format_RGB32);
    small.fill(0xFF336699u);
    const auto saved = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, format);
        return bytes;
    };
    const QByteArray png = saved("PNG"), jpeg = saved("JPEG");
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    QByteArray psd("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x01\x00\x00\x00\x01\x00\x08\x00\x03", 26);
    psd += QByteArray(12, '\0') + QByteArray("\x00\x00\x10\x20\x30", 5);
    QByteArray psb = psd;
    psb[5] = 2;
    QByteArray kvp("kvipack\0\0\0\0\0\x04\0\0\0\0\0\0\0<x/>", 24);
    const TGifFixture gif = FourColourGif(16, 2, {0, 0xFFFFFF}, std::vector<uint8_t>(32, 1), false);
    const QByteArray palette8 = CountedPaletteBmpFile(8, 4, 4, std::vector<uint32_t>(200, 0x102030),
                                                      std::vector<uint32_t>(16, 1));
    // A literal run of 5 pixels of which the file holds 2.
    const QByteArray runs = RunsBmpFile(8, 6, 2, {0, 0xFFFFFF}, {0, 5, 1, 1});
    const QString cannot = QStringLiteral("The picture cannot be read: ");
    // A whole 24-bit picture of 127 x 64 with one header field changed.
    const QByteArray bmp127 = Bmp24(127, 64, [](int x, int y) { return uint32_t(x * 2 << 8 | y * 4); });
    const auto withField = [](QByteArray bytes, int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes[at + i] = char(v >> (8 * i));
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"empty.png", QByteArray(), cannot + "the file is empty"},
        {"half.png", png.left(png.size() / 2), cannot + "the file ends early"},
        {"header.png", png.left(20), cannot + "the file ends early"},
        {"huge.png", PngHeaderOnly(30000, 30000),
         "The picture is too large: 30000 x 30000 pixels, more than 268,435,456 pixels in all"},
        {"wide.png", PngHeaderOnly(40000, 10), "The picture is too large: 40000 x 10 pixels, wider or taller than "
                                               "32,760 pixels"},
        {"photo.png", psd, "This is a PSD file, not a PNG"},
        {"big.jpg", psb, "This is a PSB file, not a JPEG"},
        {"doc.bmp", kvp, "This is a KVP file, not a BMP"},
        {"scan.gif", QByteArray("II*\0\x08\0\0\0\0\0", 10), "This is a TIFF file, not a GIF"},
        {"cut.jpg", jpeg.left(120), cannot + "the file ends early"},
        {"cut.gif", gif.bytes.left(gif.dataAt - 4), cannot + "the file ends early"},
        {"palette.bmp", palette8.left(300), cannot + "the file ends early"},
        {"no pixels.bmp", Bmp24(5, 6, [](int, int) { return 0u; }).left(54 + 10), cannot + "the file ends early"},
        {"runs.bmp", runs.left(runs.size() - 2), cannot + "the file ends early"},
        {"huge.bmp", BmpHeaderOnly(3000000, 2000000),
         "The picture is too large: 3000000 x 2000000 pixels, wider or taller than 32,760 pixels"},
        {"depth.bmp", withField(bmp127, 28, 30000, 2), cannot + "the header gives an unknown bit depth, 30000 bits per pixel"},
        {"planes.bmp", withField(bmp127, 26, 30000, 2), cannot + "the header gives 30000 colour planes, not 1"},
        {"colours.bmp", CountedPaletteBmpFile(8, 4, 4, std::vector<uint32_t>(300, 0x102030), std::vector<uint32_t>(16, 1)),
         cannot + "its palette of 300 colours is larger than 8 bits per pixel allow"},
        {"colours4.bmp", CountedPaletteBmpFile(4, 4, 4, std::vector<uint32_t>(257, 0x102030), std::vector<uint32_t>(16, 1)),
         cannot + "its palette of 257 colours is larger than 4 bits per pixel allow"},
        {"form.bmp", withField(bmp127, 14, 20, 4), cannot + "its header form (20 bytes) is unknown or damaged"},
        {"form16.bmp", withField(bmp127, 14, 16, 4), cannot + "its header form (16 bytes) is unknown or damaged"},
        {"text.png", QByteArray("just some text"), cannot + "unknown format or damaged header"},
        {"missing.png", QByteArray("not written"), cannot + "the file cannot be opened"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.bytes != "not written") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        QImage out(1, 1, QImage::Format_ARGB32);
        TReason error, notice;
        notice.english = QStringLiteral("not emptied");
        EXPECT_FALSE(ReadPictureFile(path, out, &error, &notice));
        EXPECT_EQ(error.english.toStdString(), c.reason.toStdString());
        EXPECT_EQ(out.size(), QSize(1, 1));
    }
    // From a device no suffix tells the kind.
    const TPictureRead fromDevice = ReadBytes(psd);
    EXPECT_FALSE(fromDevice.ok);
    EXPECT_EQ(fromDevice.error.toStdString(), "This is a PSD file, not a PNG, JPEG, BMP or GIF picture");
}

namespace {

// PIL's reading of the picture as ARGB32, or a null picture when PIL is not installed or does not read it.
QImage PilPicture(const QByteArray& bytes, const QString& name)
{
    if (PilPython().isEmpty())
        return QImage();
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QImage();
    file.close();
    QByteArray rgba, log;
    if (!PilRgba(file.fileName(), rgba, &log))
        return QImage();
    // The size from the header (bottom-up or top-down), as PIL gives it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QSize size = PictureHeaderSize(reader);
    if (!size.isValid() || rgba.size() != 4 * size.width() * size.height())
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uchar* p = reinterpret_cast<const uchar*>(rgba.constData()) + 4 * (y * size.width() + x);
            image.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        }
    return image;
}

// A transparent pixel's colour does not show: compared as 0.
uint32_t ShownPixel(const QImage& image, int x, int y)
{
    const uint32_t p = image.pixel(x, y);
    return p >> 24 ? p : 0u;
}

}  // namespace

// A palette picture whose header puts its pixels inside the palette it counts, while the file holds that
// palette whole and the rows after it: the palette is read whole and the pixels from where the header puts
// them, as PIL reads it (no entry from there on black).
TEST(PictureFile, BmpPixelsSaidToStartInsideAWholePaletteReadItWhole)
{
    struct Case {
        int bits, skipped;  // the header puts the pixels so many entries into the palette
    } cases[] = {{8, 1}, {8, 100}, {4, 5}, {4, 15}, {1, 1}};
    bool pilRead = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, pixels " << c.skipped << " entries in");
        const int w = 13, h = 6, colours = 1 << c.bits;
        std::vector<uint32_t> palette, indices;
        for (int i = 0; i < colours; ++i)
            palette.push_back(uint32_t(i * 0x0B0503 + 0x203040) & 0xFFFFFF);
        for (int i = 0; i < w * h; ++i)
            indices.push_back(uint32_t((i * 7 + i / w) % colours));
        const int pixelsAt = 54 + 4 * c.skipped;
        const QByteArray file = CountedPaletteBmpFile(c.bits, w, h, palette, indices, pixelsAt);
        // The pixels as the file holds them from the offset on, bottom-up.
        const int stride = (w * c.bits + 31) / 32 * 4;
        const auto expected = [&](int x, int y) {
            const uchar byte = uchar(file[pixelsAt + (h - 1 - y) * stride + x * c.bits / 8]);
            const int shift = 8 - c.bits - (x * c.bits) % 8;
            return 0xFF000000u | palette[size_t(byte >> shift & (colours - 1))];
        };
        const TPictureRead r = ReadBytes(file);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.notice.isEmpty());
        ASSERT_EQ(r.image.size(), QSize(w, h));
        EXPECT_EQ(RowsUnlike(r.image, expected), std::vector<int>());
        const QImage pil = PilPicture(file, QStringLiteral("inside.bmp"));
        pilRead = pilRead && !pil.isNull();
        if (!pil.isNull()) {
            EXPECT_EQ(RowsUnlike(pil, expected), std::vector<int>()) << "PIL";
        }
    }
    if (!pilRead)
        GTEST_SKIP() << "PIL is not installed or did not read the files: compared with our own values only";
}

// Bit fields of 16- and 32-bit pictures whose header keeps the masks inside (52 bytes: red, green, blue;
// 56 and the OS/2 form of 64: alpha too) read whole, without a notice, as PIL reads the 64-byte form.
TEST(PictureFile, BmpMasksInsideTheHeaderAreRead)
{
    const std::vector<uint32_t> rgb565 = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0821};
    const std::vector<uint32_t> argb1555 = {0xFFFF, 0x7FFF, 0xC210, 0x8000, 0xFC00, 0x0421};
    const std::vector<uint32_t> argb8888 = {0xFF112233, 0x80445566, 0x00778899, 0xFFFFFFFF, 0x01000000, 0xC0A0B0D0};
    struct Case {
        int headerSize, bits;
        std::vector<uint32_t> masks, pixels, expected;
    } cases[] = {
        {52, 16, {0xF800, 0x07E0, 0x001F}, rgb565,
         {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFF080408}},
        {56, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, argb1555, {0xFFFFFFFF, 0, 0xFF848484, 0xFF000000, 0xFFFF0000, 0}},
        {64, 16, {0xF800, 0x07E0, 0x001F, 0}, rgb565,
         {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFF080408}},
        {52, 32, {0xFF0000, 0xFF00, 0xFF}, argb8888,
         {0xFF112233, 0xFF445566, 0xFF778899, 0xFFFFFFFF, 0xFF000000, 0xFFA0B0D0}},
        {56, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, argb8888,
         {0xFF112233, 0x80445566, 0, 0xFFFFFFFF, 0x01000000, 0xC0A0B0D0}},
        {64, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, argb8888,
         {0xFF112233, 0x80445566, 0, 0xFFFFFFFF, 0x01000000, 0xC0A0B0D0}},
    };
    bool pilRead = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerSize << "-byte header, " << c.bits << " bits");
        const QByteArray file = BmpFieldsFile(c.headerSize, c.bits, 3, c.masks, 3, 2, c.pixels);
        const TPictureRead r = ReadBytes(file);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.notice.isEmpty()) << r.notice.toStdString();
        ASSERT_EQ(r.image.size(), QSize(3, 2));
        std::vector<uint32_t> read;
        for (int i = 0; i < 6; ++i)
            read.push_back(ShownPixel(r.image, i % 3, i / 3));
        EXPECT_EQ(read, c.expected);
        if (c.headerSize != 64)
            continue;  // PIL reads neither the 52- nor the 56-byte form
        // PIL scales 5 and 6 bits by 255 / 31 (or 63) and truncates: within one level of the repeated bits.
        const QImage pil = PilPicture(file, QStringLiteral("masks.bmp"));
        pilRead = pilRead && !pil.isNull();
        for (int i = 0; !pil.isNull() && i < 6; ++i) {
            const uint32_t p = ShownPixel(pil, i % 3, i / 3), e = c.expected[size_t(i)];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int(p >> shift & 0xFF) - int(e >> shift & 0xFF)), 1)
                    << i << ": PIL " << std::hex << p;
        }
    }
    if (!pilRead)
        GTEST_SKIP() << "PIL is not installed or did not read the files: compared with our own values only";
}

// A row is held once its pixel bytes are in the file, though its padding is cut (the BMP suite's
// mmap_error.bmp lacks one padding byte): the whole picture reads without a notice, as PIL reads it; a file
// cut inside a row's padding further up lacks only the rows after it.
TEST(PictureFile, BmpRowWithoutItsPaddingIsHeld)
{
    const auto rgb = [](int x, int y) { return uint32_t(x * 40 << 16 | y * 30 << 8 | 0x5A); };
    std::vector<uint32_t> indices;
    for (int i = 0; i < 20 * 6; ++i)
        indices.push_back(uint32_t(i * 5 % 7 % 2));
    struct Case {
        const char* what;
        QByteArray file;
        int bits, w, h;
        bool topDown;
        int rows, cut;  // the file ends after so many rows' pixel bytes and the padding but cut bytes
    } cases[] = {
        {"24 bits, one byte short", Bmp24(3, 4, rgb), 24, 3, 4, false, 4, 1},
        {"24 bits, three bytes short", Bmp24(3, 4, rgb), 24, 3, 4, false, 4, 3},
        {"24 bits top-down", Bmp24(5, -3, rgb), 24, 5, 3, true, 3, 1},
        {"8 bits", CountedPaletteBmpFile(8, 6, 5, {0x102030, 0xFFEEDD}, std::vector<uint32_t>(30, 1)), 8, 6, 5, false,
         5, 2},
        {"1 bit", CountedPaletteBmpFile(1, 20, 6, {0x204060, 0xF0E0D0}, indices), 1, 20, 6, false, 6, 1},
        {"24 bits, cut in the third row's padding", Bmp24(5, 6, rgb), 24, 5, 6, false, 3, 1},
        {"24 bits top-down, cut in the second row's padding", Bmp24(5, -6, rgb), 24, 5, 6, true, 2, 1},
    };
    bool pilRead = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TPictureRead whole = ReadBytes(c.file);
        ASSERT_TRUE(whole.ok) << whole.error.toStdString();
        const int stride = (c.w * c.bits + 31) / 32 * 4;
        const int pixelsAt = c.file.size() - stride * c.h;
        const QByteArray file = c.file.left(pixelsAt + stride * c.rows - c.cut);
        const TPictureRead r = ReadBytes(file);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.notice.toStdString(), (c.rows < c.h ? kEndsEarlyNotice : QString()).toStdString());
        ASSERT_EQ(r.image.size(), QSize(c.w, c.h));
        const auto held = [&](int y) { return c.topDown ? y < c.rows : y >= c.h - c.rows; };
        const auto expected = [&](int x, int y) { return held(y) ? uint32_t(whole.image.pixel(x, y)) : 0u; };
        EXPECT_EQ(RowsUnlike(r.image, expected), std::vector<int>());
        if (c.rows < c.h)
            continue;  // PIL refuses a file that lacks rows
        const QImage pil = PilPicture(file, QStringLiteral("padding.bmp"));
        pilRead = pilRead && !pil.isNull();
        if (!pil.isNull()) {
            EXPECT_EQ(RowsUnlike(pil, expected), std::vector<int>()) << "PIL";
        }
    }
    if (!pilRead)
        GTEST_SKIP() << "PIL is not installed or did not read the files: compared with our own values only";
}
