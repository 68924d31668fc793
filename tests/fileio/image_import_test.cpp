/*
 * Loads small pictures from a temporary folder and checks which reader the extension selects, what
 * pixels come out, and which of the resolution and depth outputs get written. The fixture installs
 * the image readers before each of its tests, since TIFF loading depends on a hook that one test
 * empties. Load presets both outputs to -1, so an untouched one can be told from a written one.
 * The last test skips files and hands QImages straight to the copy function.
 */
#include "core/image/image_import.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/image/picture_file.h"
#include "fileio/image_read.h"
#include "fileio/image_readers.h"
#include "tests/core/temp_dir_test.h"
#include "tests/fileio/tiff_fixture.h"

namespace {

using koru::CImage32;

class ImageImportTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallImageReaders();
    }

    struct TLoad {
        bool ok = false;
        int resolution = -1;
        int bits = -1;
    };

    TLoad Load(const QString& path, const QString& extension)
    {
        TLoad r;
        r.ok = image.LoadFromFile(path, extension, r.resolution, r.bits);
        return r;
    }

    QString SaveQt(const QImage& picture, const QString& name, const char* format = nullptr)
    {
        EXPECT_TRUE(picture.save(PathOf(name), format)) << name.toStdString();
        return PathOf(name);
    }

    // Shared by the loads of a test: check ok before comparing pixels, or they may belong to an
    // earlier picture.
    CImage32 image{1, 1};
};

const QByteArray kImportRgbRows("\x10\x20\x30\x40\x50\x60", 6);

TEST_F(ImageImportTest, TiffRoadKeepsRgbFilesOnly)
{
    const QString rgb = WriteFile(QStringLiteral("rgb.TIF"), CTiffFixture::Rgb(2, 1, kImportRgbRows)
                                                                 .SetRational(CTiffFixture::kXResolution, 72, 1)
                                                                 .SetRational(CTiffFixture::kYResolution, 300, 1)
                                                                 .Bytes());
    for (const char* ext : {".tif", ".tiff"}) {
        const TLoad r = Load(rgb, QString::fromLatin1(ext));
        ASSERT_TRUE(r.ok) << ext;
        EXPECT_EQ(r.bits, 24);
        EXPECT_EQ(r.resolution, 300);  // YResolution comes last
        ASSERT_EQ(image.Width(), 2);
        EXPECT_EQ(*image.PixelAt(1, 0), 0xFF405060u);
    }
    // The caller lower-cases the name's extension; passed in upper case it reaches the Qt road, which has no
    // TIFF reader.
    CImage32 read(1, 1);
    // ReadImageFile32 gets only the path and still reads the file, so the refusal below comes from
    // the extension argument and not from the contents.
    EXPECT_TRUE(ReadImageFile32(rgb, read));
    EXPECT_EQ(*read.PixelAt(0, 0), 0xFF102030u);
    TLoad r = Load(rgb, QStringLiteral(".TIF"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bits, -1);  // written on the TIFF road only
    EXPECT_EQ(r.resolution, 600);

    const QString grey = WriteFile(QStringLiteral("grey.tif"), CTiffFixture::Grey(2, 1, QByteArray("\x01\x02", 2), 0).Bytes());
    const QString bilevel = WriteFile(QStringLiteral("bw.tif"), CTiffFixture::Bilevel(8, 1, QByteArray("\x0F", 1), 0).Bytes());
    r = Load(grey, QStringLiteral(".tif"));
    EXPECT_FALSE(r.ok);
    // The depth is reported even though the file is refused, so a caller has to go by the return
    // value and not by bits.
    EXPECT_EQ(r.bits, 8);
    r = Load(bilevel, QStringLiteral(".tif"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bits, 1);

    // Without the installed reader TIFF files are refused; a PNG named .psd is refused by the PSD reader.
    GetImageReaderHooks().readTiff.store(nullptr);
    EXPECT_FALSE(Load(rgb, QStringLiteral(".tif")).ok);
    InstallImageReaders();
    EXPECT_TRUE(Load(rgb, QStringLiteral(".tif")).ok);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_FALSE(Load(SaveQt(picture, QStringLiteral("p.psd"), "PNG"), QStringLiteral(".psd")).ok);
}

TEST_F(ImageImportTest, QtRoadConvertsEveryFormatToStraightArgb)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    // Straight alpha keeps the colour as set: alpha 40 with 10, 20, 30 reads 0x280A141E, where
    // premultiplied channels would be darker.
    argb.setPixel(0, 0, qRgba(10, 20, 30, 40));
    argb.setPixel(1, 0, qRgba(200, 100, 50, 255));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(250, 128, 4)});
    // The indices run against the table's order: pixel 0 takes entry 1 (250, 128, 4) and reads
    // 0xFFFA8004.
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.fill(0x80);
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(9, 8, 7));
    rgb.setPixel(1, 0, qRgb(1, 2, 3));

    const struct {
        const char* name;
        QImage picture;
        const char* extension;
        uint32_t p0, p1;
    } cases[] = {
        {"alpha.png", argb, ".png", 0x280A141Eu, 0xFFC86432u},
        {"indexed.png", indexed, ".png", 0xFFFA8004u, 0xFF010203u},
        {"grey.jpg", grey, ".jpg", 0xFF808080u, 0xFF808080u},
        {"rgb.bmp", rgb, ".bmp", 0xFF090807u, 0xFF010203u},  // BMP goes through the same road
        {"png.dat", argb, ".dat", 0x280A141Eu, 0xFFC86432u},   // any other extension is tried
    };
    for (const auto& c : cases) {
        // Only ".dat" has a 'd' after the dot. Qt finds no encoder by that suffix, so the format
        // is named; the others are picked by suffix.
        const QString path = SaveQt(c.picture, QString::fromLatin1(c.name), c.extension[1] == 'd' ? "PNG" : nullptr);
        // Clears what the previous case left: some cases expect the same pixels, and stale ones
        // would pass.
        image.Fill(0);
        const TLoad r = Load(path, QString::fromLatin1(c.extension));
        ASSERT_TRUE(r.ok) << c.name;
        // The Qt road reports 600 whatever the picture and leaves the depth untouched.
        EXPECT_EQ(r.resolution, 600) << c.name;
        EXPECT_EQ(r.bits, -1) << c.name;
        ASSERT_EQ(image.Width(), 2) << c.name;
        ASSERT_EQ(image.Height(), 1) << c.name;
        if (c.extension[1] == 'j') {  // JPEG is lossy: grey stays opaque grey
            for (int x = 0; x < 2; ++x) {
                const uint32_t p = *image.PixelAt(x, 0);
                EXPECT_EQ(p >> 24, 0xFFu);
                EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
                EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
                EXPECT_NEAR(int(p & 0xFF), 0x80, 3);
            }
            continue;
        }
        EXPECT_EQ(*image.PixelAt(0, 0), c.p0) << c.name;
        EXPECT_EQ(*image.PixelAt(1, 0), c.p1) << c.name;
    }
}

TEST_F(ImageImportTest, RefusesUnreadableAndOversizedPictures)
{
    const QString junk = WriteFile(QStringLiteral("junk.png"), QByteArray("not a picture at all"));
    QImage wide(40000, 2, QImage::Format_Grayscale8);  // within Qt's limits, beyond the readers'
    wide.fill(0);
    const QString widePath = SaveQt(wide, QStringLiteral("wide.png"));
    for (const QString& path : {junk, widePath, PathOf(QStringLiteral("missing.png"))}) {
        // Declared inside the loop, so one path's message cannot pass for the next one's. The
        // three fail differently: undecodable bytes, a width of 40000, no file at all.
        QString error;
        int resolution = 0, bits = 0;
        EXPECT_FALSE(image.LoadFromFile(path, QStringLiteral(".png"), resolution, bits, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PictureCopy, CopiesThirtyTwoBitAndGreyPicturesAndConvertsTheRest)
{
    QImage grey(3, 1, QImage::Format_Grayscale8);
    grey.fill(0);
    *grey.scanLine(0) = 0x7F;
    CImage32 out(1, 1);
    ASSERT_TRUE(copyQImageToImage32(grey, out));
    EXPECT_EQ(out.Width(), 3);
    EXPECT_EQ(*out.PixelAt(0, 0), 0xFF7F7F7Fu);
    // Only the first byte of the row was set, so the last pixel is black, and opaque because grey
    // carries no alpha.
    EXPECT_EQ(*out.PixelAt(2, 0), 0xFF000000u);

    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Premultiplying loses precision: 200 * 128 / 255 is stored as 100, and 100 * 255 / 128 comes
    // back as about 199, hence the tolerance of one level below.
    premultiplied.setPixel(0, 0, qPremultiply(qRgba(200, 100, 0, 128)));
    ASSERT_TRUE(copyQImageToImage32(premultiplied, out));
    EXPECT_EQ(*out.PixelAt(0, 0) >> 24, 128u);
    EXPECT_NEAR(int((*out.PixelAt(0, 0) >> 16) & 0xFF), 200, 1);

    EXPECT_FALSE(copyQImageToImage32(QImage(), out));
}

}  // namespace
