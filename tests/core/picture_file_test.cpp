#include "core/image/picture_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "core/util/crc32.h"
#include "tests/core/sideways_photo.h"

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
        {"BMP 20000 x 20000", BmpHeaderOnly(20000, 20000), "cannot be read"},  // Qt's own limit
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
    EXPECT_FALSE(ReadPictureFile(QStringLiteral("/nonexistent/picture.png"), out, &error));
    EXPECT_FALSE(error.isEmpty());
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
    ASSERT_TRUE(ReadPictureFile(path, fromFile, &error)) << error.toStdString();

    for (const QImage* image : {&fromDevice, &fromFile}) {
        EXPECT_EQ(image->size(), QSize(kSidewaysPhotoW, kSidewaysPhotoH));
        EXPECT_TRUE(SidewaysPhotoUpright(image->width(), image->height(),
                                         [image](int x, int y) { return uint32_t(image->pixel(x, y)); }));
    }
}
