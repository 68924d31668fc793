#include "core/image/picture_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>

#include "core/util/crc32.h"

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

// A 24-bit BMP header without pixels.
QByteArray BmpHeaderOnly(int32_t w, int32_t h)
{
    QByteArray bmp("BM");
    PictureAppendLe(bmp, 54, 4);  // file size (the pixels are missing)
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
