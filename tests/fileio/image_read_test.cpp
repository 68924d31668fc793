#include "fileio/image_read.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/core/sideways_photo.h"
#include "tests/fileio/bmp_fixture.h"
#include "tests/fileio/outside_readers.h"
#include "tests/fileio/png_chunk_builder.h"

TEST(ImageRead, ReadsPicturesAndRefusesOnesPastTheSizeLimits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage small(3, 2, QImage::Format_ARGB32);
    small.fill(qRgba(10, 20, 30, 128));
    ASSERT_TRUE(small.save(dir.filePath("small.png")));
    QImage wide(40000, 2, QImage::Format_Grayscale8);
    wide.fill(0);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));

    koru::CImage32 image(1, 1);
    QString error;
    ASSERT_TRUE(ReadImageFile32(dir.filePath("small.png"), image, &error)) << error.toStdString();
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(*image.PixelAt(2, 1), 0x800A141Eu);

    EXPECT_FALSE(ReadImageFile32(dir.filePath("wide.png"), image, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The picture is too large: 40000 x 2"))) << error.toStdString();
    EXPECT_EQ(image.Width(), 3);  // left alone
    EXPECT_FALSE(ReadImageFile32(dir.filePath("missing.png"), image, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The road of reference images, layers opened from files, dropped pictures, brush tips and textures: a
// photo with an Exif orientation comes in upright.
TEST(ImageRead, PhotosComeInUpright)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("photo.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(SidewaysPhotoJpeg()), 0);
    file.close();
    koru::CImage32 image(1, 1);
    ASSERT_TRUE(ReadImageFile32(path, image));
    EXPECT_EQ(image.Width(), kSidewaysPhotoW);
    EXPECT_EQ(image.Height(), kSidewaysPhotoH);
    EXPECT_TRUE(SidewaysPhotoUpright(image.Width(), image.Height(),
                                     [&](int x, int y) { return *image.PixelAt(x, y); }));
}

namespace {

// The bytes written as dir/name and read back; false (image empty) when the read fails.
bool ReadWritten(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, koru::CImage32& image)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QString error;
    const bool ok = ReadImageFile32(dir.filePath(name), image, &error);
    EXPECT_TRUE(ok) << name.toStdString() << ": " << error.toStdString();
    return ok;
}

QByteArray Bytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// A transparent pixel's colour does not show: compared as 0.
uint32_t Shown(uint32_t p) { return p >> 24 ? p : 0u; }

std::vector<uint32_t> Row(const koru::CImage32& image, int y)
{
    std::vector<uint32_t> row;
    for (int x = 0; x < image.Width(); ++x)
        row.push_back(Shown(*image.PixelAt(x, y)));
    return row;
}

// PIL's reading of dir/name, or a null picture when PIL is not installed.
QImage PilReading(const QTemporaryDir& dir, const QString& name)
{
    if (PilPython().isEmpty())
        return QImage();
    const QString png = dir.filePath(name + ".pil.png");
    QByteArray log;
    EXPECT_TRUE(PilRgbaPng(dir.filePath(name), png, &log)) << log.toStdString();
    return QImage(png).convertToFormat(QImage::Format_ARGB32);
}

bool WithinLevels(uint32_t a, uint32_t b, int levels)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > levels)
            return false;
    return true;
}

}  // namespace

// A grey or RGB picture's tRNS colour is transparent at every depth, matched on the full samples (a 16-bit
// sample differing only in its low byte stays opaque).
TEST(ImageRead, PngKeyColourIsTransparentAtEveryDepth)
{
    struct Case {
        const char* name;
        int colourType, depth, rowBytes;
        std::vector<uint8_t> row;  // one row of four pixels, packed
        std::vector<uint32_t> key;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"grey1", 0, 1, 1, {0xA0}, {1}, {0, 0xFF000000, 0, 0xFF000000}},
        {"grey1 black", 0, 1, 1, {0xA0}, {0}, {0xFFFFFFFF, 0, 0xFFFFFFFF, 0}},
        {"grey2", 0, 2, 1, {0x1B}, {2}, {0xFF000000, 0xFF555555, 0, 0xFFFFFFFF}},
        {"grey4", 0, 4, 2, {0x05, 0xF5}, {5}, {0xFF000000, 0, 0xFFFFFFFF, 0}},
        {"grey8", 0, 8, 4, {7, 9, 7, 200}, {7}, {0, 0xFF090909, 0, 0xFFC8C8C8}},
        {"grey16", 0, 16, 8, {0x12, 0x34, 0x12, 0x35, 0xFF, 0xFF, 0x12, 0x34}, {0x1234},
         {0, 0xFF121212, 0xFFFFFFFF, 0}},
        {"rgb8", 2, 8, 12, {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 4}, {1, 2, 3}, {0, 0xFF040506, 0, 0xFF010204}},
        {"rgb16", 2, 16, 24,
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33,
          0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80},
         {0x0102, 0x0304, 0x0506},
         {0, 0xFF112233, 0xFF010305, 0xFFFF0080}},
        // A tRNS chunk of the wrong length is ignored: the picture reads opaque.
        {"rgb16 empty key", 2, 16, 24,
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33,
          0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80},
         {},
         {0xFF010305, 0xFF112233, 0xFF010305, 0xFFFF0080}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rows = c.row;
        rows.insert(rows.end(), c.row.begin(), c.row.end());  // two rows alike
        koru::CImage32 image(1, 1);
        ASSERT_TRUE(ReadWritten(dir, QString::fromLatin1(c.name).replace(' ', '_') + ".png",
                                Bytes(PngTestKeyedFile(c.colourType, c.depth, 4, 2, c.rowBytes, rows, c.key)), image));
        ASSERT_EQ(image.Width(), 4);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(Row(image, y), c.expected) << "row " << y;
    }
}

// 16-bit pictures (5-5-5 by default, 5-6-5 or 5-5-5 bit fields, 1-5-5-5 with alpha in a version 4 header)
// and 32-bit ones with small bit fields: every field expanded to the full range by repeating its bits.
TEST(ImageRead, BmpBitFieldsReachTheFullRange)
{
    const uint32_t k555[] = {0x7C00, 0x03E0, 0x001F}, k565[] = {0xF800, 0x07E0, 0x001F};
    struct Case {
        const char* name;
        int headerSize, bits;
        uint32_t compression;
        std::vector<uint32_t> masks, pixels, expected;
        bool pil;  // PIL reads it (not alpha in 16 bits, not these 32-bit fields)
    } cases[] = {
        {"rgb555", 40, 16, 0, {}, {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210, 0x0421},
         {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFF080808}, true},
        {"fields555", 40, 16, 3, {k555[0], k555[1], k555[2]}, {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210, 0x0421},
         {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFF080808}, true},
        {"fields565", 40, 16, 3, {k565[0], k565[1], k565[2]}, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0821},
         {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFF080408}, true},
        {"v4 fields1555", 108, 16, 3, {k555[0], k555[1], k555[2], 0x8000},
         {0xFFFF, 0x7FFF, 0x8000 | 0x4210, 0x8000, 0xFC00, 0x0421},
         {0xFFFFFFFF, 0, 0xFF848484, 0xFF000000, 0xFFFF0000, 0}, false},
        {"fields555 in 32 bits", 40, 32, 3, {k555[0], k555[1], k555[2]}, {0x7FFF, 0x4210, 0x0421, 0, 0x7C00, 0x001F},
         {0xFFFFFFFF, 0xFF848484, 0xFF080808, 0xFF000000, 0xFFFF0000, 0xFF0000FF}, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).replace(' ', '_') + ".bmp";
        koru::CImage32 image(1, 1);
        ASSERT_TRUE(ReadWritten(dir, name, BmpFieldsFile(c.headerSize, c.bits, c.compression, c.masks, 3, 2, c.pixels),
                                image));
        ASSERT_EQ(image.Width(), 3);
        std::vector<uint32_t> read = Row(image, 0), second = Row(image, 1);
        read.insert(read.end(), second.begin(), second.end());
        EXPECT_EQ(read, c.expected);
        // PIL scales by 255 / 31 (or 63) and truncates: within one level of the repeated bits.
        const QImage pil = c.pil ? PilReading(dir, name) : QImage();
        for (int i = 0; !pil.isNull() && i < 6; ++i)
            EXPECT_TRUE(WithinLevels(pil.pixel(i % 3, i / 3), c.expected[size_t(i)], 1))
                << i << ": PIL " << std::hex << pil.pixel(i % 3, i / 3);
    }
}

// A picture whose palette holds fewer entries than its header counts (an OS/2 header counts all its depth
// holds, and so does a Windows one that counts none): the entries it holds give their colours, the pixels
// come from where the header puts them, and indices past the palette read black.
TEST(ImageRead, BmpShortPalettePastItReadsBlack)
{
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF};
    struct Case {
        int headerSize, bits, entries;
        bool pil;  // PIL reads it (with no palette at all it runs out of bytes for its own)
    } cases[] = {{12, 8, 3, true},  {12, 4, 3, true},   {12, 1, 1, true}, {12, 8, 0, false},
                 {12, 8, 256, true}, {12, 4, 16, true}, {40, 8, 3, true}, {40, 4, 2, true}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerSize << "-byte header, " << c.bits << " bits, " << c.entries
                                        << " entries");
        const int w = 24, h = 8, levels = 1 << c.bits;
        std::vector<uint32_t> palette, indices;
        for (int i = 0; i < c.entries; ++i)
            palette.push_back(i < 3 ? colours[size_t(i)] : uint32_t(i * 0x010101));
        for (int i = 0; i < w * h; ++i)
            indices.push_back(uint32_t((i * 7 + i / w) % std::min(levels, 5)));
        const QString name = QStringLiteral("palette_%1_%2_%3.bmp").arg(c.headerSize).arg(c.bits).arg(c.entries);
        koru::CImage32 image(1, 1);
        ASSERT_TRUE(ReadWritten(dir, name, PaletteBmpFile(c.headerSize, c.bits, w, h, palette, indices), image));
        ASSERT_EQ(image.Width(), w);
        ASSERT_EQ(image.Height(), h);
        const QImage pil = c.pil ? PilReading(dir, name) : QImage();
        int wrong = 0, pilWrong = 0;
        for (int i = 0; i < w * h; ++i) {
            const uint32_t index = indices[size_t(i)];
            const uint32_t expected = 0xFF000000u | (int(index) < c.entries ? palette[index] : 0u);
            wrong += *image.PixelAt(i % w, i / w) != expected;
            // PIL reads the bytes after a short palette as its further entries: compared within it only.
            if (!pil.isNull() && int(index) < c.entries)
                pilWrong += pil.pixel(i % w, i / w) != expected;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(pilWrong, 0);
    }
}

// A palette picture whose header puts the pixels right after the header while it counts a palette, which
// follows, with the pixels after it: the palette is read whole and the pixels after it, as PIL reads it
// (never every pixel black).
TEST(ImageRead, BmpPaletteWhereThePixelsAreSaidToStartIsReadWhole)
{
    struct Case {
        int bits, colours;
    } cases[] = {{8, 252}, {4, 16}, {1, 2}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool pilMissing = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.colours << " colours");
        const int w = 12, h = 4;
        std::vector<uint32_t> palette, indices;
        for (int i = 0; i < c.colours; ++i)
            palette.push_back(uint32_t(i * 0x0B0503 + 0x203040) & 0xFFFFFF);
        for (int i = 0; i < w * h; ++i)
            indices.push_back(uint32_t((i * 7 + i / w) % c.colours));
        const QString name = QStringLiteral("offset54_%1.bmp").arg(c.bits);
        koru::CImage32 image(1, 1);
        ASSERT_TRUE(ReadWritten(dir, name, CountedPaletteBmpFile(c.bits, w, h, palette, indices, 54), image));
        ASSERT_EQ(image.Width(), w);
        ASSERT_EQ(image.Height(), h);
        std::vector<uint32_t> read, expected;
        for (int i = 0; i < w * h; ++i) {
            read.push_back(*image.PixelAt(i % w, i / w));
            expected.push_back(0xFF000000u | palette[indices[size_t(i)]]);
        }
        EXPECT_EQ(read, expected);
        const QImage pil = PilReading(dir, name);
        pilMissing = pilMissing || pil.isNull();
        for (int i = 0; !pil.isNull() && i < w * h; ++i)
            EXPECT_EQ(uint32_t(pil.pixel(i % w, i / w)), expected[size_t(i)]) << i;
    }
    if (pilMissing)
        GTEST_SKIP() << "PIL is not installed: compared with our own values only";
}
