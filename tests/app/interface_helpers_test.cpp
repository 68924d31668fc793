/*
 * Tests the helpers that copy pixels between the program's plain or tiled images and QImage, and a
 * set of small Qt interface helpers. The round-trip test fills a sparse tiled image, copies it
 * into a QImage, checks chosen pixels against written-out values, then reads it back and compares
 * the whole picture, so a mistake made alike in both directions still shows. Other tests feed
 * sizes, formats and folders the helpers must refuse and check that outputs stay unchanged or
 * empty. The folder test changes process-wide environment variables and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDoubleValidator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/interface_helpers.h"
#include "core/blend/blend_kernels.h"

namespace {

constexpr int kBridgeSide = 129;  // crosses the tile edge at 128

// A sparse fixture: a few pixels in tile (0, 0) and across the edges, tile (1, 0) left unallocated with a
// uniform value, tile (0, 1) and (1, 1) untouched but for one corner pixel.
template <class TTiles>
void FillBridgeFixture(TTiles& image, typename TTiles::Value a, typename TTiles::Value b,
                       typename TTiles::Value uniform)
{
    // ASSERT macros return from the enclosing function, which must therefore be void; a failure
    // here ends the helper, not the test that called it.
    ASSERT_TRUE(image.Resize(kBridgeSide, kBridgeSide));
    image.SetPixel(0, 0, a);
    // Last column of tile (0, 0); the next pixel to the right already belongs to tile (1, 0).
    image.SetPixel(127, 5, b);
    image.SetPixel(3, 127, a);
    image.SetPixel(128, 128, b);
    // In a picture 129 wide this tile shows only as column x = 128, rows 0 to 127, which is why
    // the tests read (128, 0) and (128, 3).
    image.SetTileUniform(1, 0, uniform);
}

// Counts differing pixels and reports the sum once, since an EXPECT inside the loop could print up
// to 129 * 129 = 16641 failures. The sizes are asserted first so that the loop stays inside both
// images.
template <class TTiles>
void ExpectSamePixels(const TTiles& expected, const TTiles& actual, const char* what)
{
    ASSERT_EQ(actual.Width(), expected.Width()) << what;
    ASSERT_EQ(actual.Height(), expected.Height()) << what;
    int wrong = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            typename TTiles::Value e{}, v{};
            expected.GetPixel(&e, x, y);
            actual.GetPixel(&v, x, y);
            wrong += e != v;
        }
    EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

TEST(ImageBridges, TilesThroughQImageAndBack)
{
    // 32 bits: values unchanged.
    koru::CImageTile32 tiles32;
    // The uniform value has colour bytes larger than its alpha 0x12, which premultiplied storage
    // could not hold; it survives only if the pixels are copied without premultiplying.
    FillBridgeFixture(tiles32, 0x80FF0000u, 0xFF00FF00u, 0x12345678u);
    QImage q32(kBridgeSide, kBridgeSide, QImage::Format_ARGB32);
    ASSERT_TRUE(copyTile32ToQImage(tiles32, q32, 0));
    EXPECT_EQ(q32.pixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(q32.pixel(128, 128), 0xFF00FF00u);
    EXPECT_EQ(q32.pixel(128, 0), 0x12345678u);  // the unallocated tile's uniform value
    // QImage's constructor leaves its pixels uninitialised, so a 0 here means the copy also writes
    // pixels that were never set.
    EXPECT_EQ(q32.pixel(1, 1), 0u);
    koru::CImageTile32 back32;
    ASSERT_TRUE(copyQImageToTile32(q32, back32));
    ExpectSamePixels(tiles32, back32, "32");

    // 8 bits: index 255 - ink on the grey table; back as 255 - luma.
    koru::CImageTile8 tiles8;
    // Traced through the writer: ink 255 gives index 0, ink 1 gives 254, the uniform 100 gives 155
    // and untouched 0 gives 255.
    FillBridgeFixture(tiles8, uint8_t(255), uint8_t(1), uint8_t(100));
    QImage q8(kBridgeSide, kBridgeSide, QImage::Format_Indexed8);
    QVector<QRgb> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = 0xFF000000u + uint32_t(i) * 0x010101u;
    // The way back depends on this table: index 254 looks up grey 254, and 255 - 254 restores ink
    // 1.
    q8.setColorTable(grey);
    ASSERT_TRUE(copyTile8ToQImage(tiles8, q8, 0));
    EXPECT_EQ(q8.pixelIndex(0, 0), 0);
    EXPECT_EQ(q8.pixelIndex(127, 5), 254);
    EXPECT_EQ(q8.pixelIndex(128, 0), 155);
    EXPECT_EQ(q8.pixelIndex(1, 1), 255);
    koru::CImageTile8 back8;
    ASSERT_TRUE(copyQImageToTile8(q8, back8));
    ExpectSamePixels(tiles8, back8, "8");
    // Starts without a size; the reader has to give it the picture's 129 x 129 before row 128 can
    // be read.
    koru::CImage8 plain8;
    ASSERT_TRUE(copyQImageToImage8(q8, plain8));
    EXPECT_EQ(plain8.RowAddress(0)[0], 255);
    EXPECT_EQ(plain8.RowAddress(128)[128], 1);
    EXPECT_EQ(plain8.RowAddress(1)[1], 0);

    // 1 bit: ink is index 0 of a most-significant-bit-first picture.
    koru::CImageTile1 tiles1;
    FillBridgeFixture(tiles1, uint8_t(1), uint8_t(1), uint8_t(0xFF));
    QImage q1(kBridgeSide, kBridgeSide, QImage::Format_Mono);
    q1.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    ASSERT_TRUE(copyTile1ToQImage(tiles1, q1, 0));
    EXPECT_EQ(q1.pixelIndex(0, 0), 0);
    EXPECT_EQ(q1.pixelIndex(1, 0), 1);
    EXPECT_EQ(q1.pixelIndex(127, 5), 0);
    EXPECT_EQ(q1.pixelIndex(128, 128), 0);
    EXPECT_EQ(q1.pixelIndex(128, 3), 0);  // uniform ink
    QImage inverted = q1;
    // The writer stores ink as index 0 but the 1-bit readers take index 1 as ink, so the picture
    // is flipped between them. Flipping leaves the colour table alone: ink is now the white entry
    // and still reads as ink, so the bits decide and not the colours.
    inverted.invertPixels();  // as the clipboard reader gets it
    koru::CImageTile1 back1;
    ASSERT_TRUE(copyQImageToTile1(inverted, back1));
    ExpectSamePixels(tiles1, back1, "1");
    koru::CImage1 plain1;
    ASSERT_TRUE(copyQImageToImage1(inverted, plain1));
    uint8_t bit = 0;
    plain1.GetPixel(&bit, 127, 5);
    EXPECT_EQ(bit, 1);
    // Pixel 127 is the last bit of its byte and 126 its neighbour; reading the byte in reverse bit
    // order would move the ink to pixel 120.
    plain1.GetPixel(&bit, 126, 5);
    EXPECT_EQ(bit, 0);
}

TEST(ImageBridges, ResolutionSizesAndFormats)
{
    koru::CImage32 image(3, 2);
    image.Fill(0x00ABCDEFu);
    // Dots per metre are dpi / 0.0254, rounded: 350 gives 13779.5 and so 13780, where truncation
    // would give 13779. Zero or a negative dpi leaves the picture's own resolution, set to 1234
    // below to make that visible.
    const struct {
        int dpi;
        int dotsPerMetre;
    } cases[] = {{350, 13780}, {72, 2835}, {96, 3780}, {0, 1234}, {-5, 1234}};
    for (const auto& c : cases) {
        QImage q(3, 2, QImage::Format_ARGB32);
        q.setDotsPerMeterX(1234);
        q.setDotsPerMeterY(1234);
        ASSERT_TRUE(copyImage32ToQImage(image, q, c.dpi));
        EXPECT_EQ(q.dotsPerMeterX(), c.dotsPerMetre) << c.dpi;
        EXPECT_EQ(q.dotsPerMeterY(), c.dotsPerMetre) << c.dpi;
        EXPECT_EQ(q.pixel(2, 1), 0x00ABCDEFu);
    }
    // An opaque target makes every pixel opaque; another size changes nothing.
    QImage rgb(3, 2, QImage::Format_RGB32);
    ASSERT_TRUE(copyImage32ToQImage(image, rgb, 0));
    EXPECT_EQ(rgb.pixel(0, 0), 0xFFABCDEFu);
    QImage rgb24(3, 2, QImage::Format_RGB888);
    ASSERT_TRUE(copyImage32ToQImage(image, rgb24, 0));
    // Three 24-bit pixels take 9 bytes, but QImage pads rows to 12; a pixel in the second row
    // catches a writer that ignores the padding.
    EXPECT_EQ(rgb24.pixel(2, 1), 0xFFABCDEFu);
    QImage other(4, 2, QImage::Format_ARGB32);
    other.fill(0x11111111u);
    // A refused copy must touch neither the pixels nor the resolution, hence both checks below.
    EXPECT_FALSE(copyImage32ToQImage(image, other, 350));
    EXPECT_EQ(other.pixel(0, 0), 0x11111111u);
    EXPECT_NE(other.dotsPerMeterX(), 13780);
    // The 8- and 1-bit writers need their formats.
    koru::CImageTile8 tiles8;
    ASSERT_TRUE(tiles8.Resize(3, 2));
    QImage argb(3, 2, QImage::Format_ARGB32);
    // The sizes agree, so the format alone is the reason to refuse.
    EXPECT_FALSE(copyTile8ToQImage(tiles8, argb, 0));
    koru::CImageTile1 tiles1;
    ASSERT_TRUE(tiles1.Resize(3, 2));
    EXPECT_FALSE(copyTile1ToQImage(tiles1, argb, 0));
}

TEST(ImageBridges, PicturesOfOtherKindsGiveDefinedResults)
{
    // The 8-bit reader: only 8-bit pictures; an index beyond the table gives no ink.
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 255)});
    const uchar row[] = {0, 1, 200};
    // Raw bytes are copied in because setPixel rejects an index outside the colour table, and 200
    // is wanted here with a table of two entries.
    std::memcpy(indexed.scanLine(0), row, 3);
    koru::CImage8 ink(1, 1);
    ASSERT_TRUE(copyQImageToImage8(indexed, ink));
    EXPECT_EQ(ink.RowAddress(0)[0], 255);  // transparent black is taken as opaque
    EXPECT_EQ(ink.RowAddress(0)[1], 0);
    EXPECT_EQ(ink.RowAddress(0)[2], 0);
    QImage greyscale(2, 1, QImage::Format_Grayscale8);
    greyscale.scanLine(0)[0] = 0;
    greyscale.scanLine(0)[1] = 200;
    ASSERT_TRUE(copyQImageToImage8(greyscale, ink));
    EXPECT_EQ(ink.RowAddress(0)[0], 255);
    EXPECT_EQ(ink.RowAddress(0)[1], 55);

    const QImage argb(2, 2, QImage::Format_ARGB32);
    EXPECT_FALSE(copyQImageToImage8(argb, ink));
    EXPECT_FALSE(copyQImageToImage8(QImage(), ink));
    koru::CImage1 bits;
    EXPECT_FALSE(copyQImageToImage1(argb, bits));
    // Eight-bit pictures are refused too: the 1-bit reader does no thresholding.
    EXPECT_FALSE(copyQImageToImage1(indexed, bits));
    koru::CImageTile1 tiles1;
    EXPECT_FALSE(copyQImageToTile1(argb, tiles1));
    koru::CImageTile8 tiles8;
    EXPECT_FALSE(copyQImageToTile8(argb, tiles8));

    // A bit-order of the other kind reads the same pixels.
    QImage lsb(10, 1, QImage::Format_MonoLSB);
    lsb.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    lsb.fill(0);
    // Pixel 9 is bit value 0x02 of the second byte in this order. Copied unchanged into
    // most-significant-first storage it would land on pixel 14, past the width of 10.
    lsb.setPixel(9, 0, 1);
    ASSERT_TRUE(copyQImageToImage1(lsb, bits));
    uint8_t bit = 0;
    bits.GetPixel(&bit, 9, 0);
    EXPECT_EQ(bit, 1);
    bits.GetPixel(&bit, 8, 0);
    EXPECT_EQ(bit, 0);
}

TEST(InterfaceHelpers, ImageExtensions)
{
    // The suffix comes without its dot and in any letter case; ".png" is refused because of the
    // dot.
    const struct {
        const char* suffix;
        bool image;
    } cases[] = {{"jpg", true}, {"JPEG", true}, {"JPE", true}, {"png", true}, {"Bmp", true}, {"gif", true},
                 {"tif", false}, {"kvp", false}, {"psd", false}, {"", false}, {".png", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isImageExtension(QString::fromLatin1(c.suffix)), c.image) << c.suffix;
}

// File dialogs start in a folder that exists, so that none takes a missing folder's name for a file name.
TEST(InterfaceHelpers, DialogFoldersExist)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Kept for the restore at the end, as later tests in the same process share the environment.
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // Points the lookup of XDG user folders at an empty place, so that a desktop folder configured
    // on the test machine cannot leak in.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    EXPECT_EQ(desktopFolderPath(), home.path()) << "no desktop folder: the home folder";
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    const QString desktop = home.filePath(QStringLiteral("Desktop"));
    // The same call gave the home folder before the mkdir, so the answer must not be cached
    // between calls.
    EXPECT_EQ(desktopFolderPath(), desktop);
    QFile file(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QString remembered;
        QString folder;
    } cases[] = {{home.path(), home.path()},
                 {QString(), desktop},
                 {home.filePath(QStringLiteral("gone")), desktop},
                 {home.filePath(QStringLiteral("file")), desktop}};
    // Only an existing folder is kept. An empty string, a missing path and a plain file all fall
    // back to the desktop folder.
    for (const auto& c : cases)
        EXPECT_EQ(dialogFolder(c.remembered), c.folder) << c.remembered.toStdString();
    qputenv("HOME", savedHome);
    // qgetenv gives a null array for an unset variable; setting it to empty instead would leave it
    // defined.
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(InterfaceHelpers, IniSettingsAreUtf8AndAnImpossibleFolderReadsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    {
        std::unique_ptr<QSettings> settings(newIniSettings(path));
        EXPECT_EQ(settings->format(), QSettings::IniFormat);
        settings->setValue(QStringLiteral("main/name"), QStringLiteral("\u7121\u5909\u63db"));
        settings->sync();
        EXPECT_EQ(settings->status(), QSettings::NoError);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The three characters as raw UTF-8, three bytes each; escapes such as \x7121, which QSettings
    // can write in ini files, would not match.
    EXPECT_TRUE(file.readAll().contains("\xE7\x84\xA1\xE5\xA4\x89\xE6\x8F\x9B"));

    // A folder that cannot exist (a file stands in its place): nothing is read, and sync fails quietly.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // A plain file as a path component stops the folder from being created even for a user whom
    // permissions do not bind.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString missing = dir.filePath(QStringLiteral("blocker/folder/Config.ini"));
    std::unique_ptr<QSettings> settings(newIniSettings(missing));
    EXPECT_FALSE(settings->contains(QStringLiteral("main/name")));
    settings->setValue(QStringLiteral("main/name"), 1);
    settings->sync();
    // setValue only changes the copy in memory; the failure to write becomes visible in the status
    // after sync.
    EXPECT_NE(settings->status(), QSettings::NoError);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(InterfaceHelpers, DecimalValidatorOwnedByTheParent)
{
    QLineEdit edit;
    QObject owner;
    // QLineEdit does not take ownership of a validator, so the second argument decides who deletes
    // it.
    setDecimalValidator(&edit, &owner);
    const auto* validator = qobject_cast<const QDoubleValidator*>(edit.validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->parent(), &owner);
    EXPECT_DOUBLE_EQ(validator->bottom(), 0.01);
    EXPECT_DOUBLE_EQ(validator->top(), 30000.0);
    EXPECT_EQ(validator->decimals(), 2);
}

TEST(InterfaceHelpers, JpegThumbnailInAMallocBuffer)
{
    koru::CImage32 image(16, 8);
    image.Fill(0xFF2080C0u);
    uint8_t* buffer = nullptr;
    size_t size = 0;
    ASSERT_TRUE(encodeJpegCallback(image, &buffer, &size));
    ASSERT_NE(buffer, nullptr);
    ASSERT_GT(size, 2u);
    // FF D8 is the start-of-image marker that opens a JPEG stream.
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD8);
    const QImage decoded = QImage::fromData(buffer, int(size), "JPG");
    // The buffer comes from malloc, so it needs free and not delete. The image is already decoded
    // into its own memory by now.
    std::free(buffer);
    EXPECT_EQ(decoded.size(), QSize(16, 8));

    // No picture to encode: false, and no buffer to free.
    koru::CImage32 empty(0, 0);
    // Starts as a non-null pointer, with size still holding the earlier length, so the null and
    // the 0 below can only come from the failed call.
    buffer = reinterpret_cast<uint8_t*>(&size);
    EXPECT_FALSE(encodeJpegCallback(empty, &buffer, &size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(InterfaceHelpers, HoldIndicatorGrowsAndFades)
{
    koru::CImage32 image(100, 100);
    // White beforehand, so that the uniform 0 shows the drawing clears the image first.
    image.Fill(0xFFFFFFFFu);
    drawHoldIndicator(image, 0);  // radius 0: nothing but the cleared image
    uint32_t colour = 0;
    EXPECT_TRUE(image.IsUniform(&colour));
    EXPECT_EQ(colour, 0u);

    uint32_t expected = 0xFF606060u;
    const uint32_t white = 0xFFFFFFFFu;
    // The expected colour comes from the blend kernel itself, to match its rounding. Only the
    // colour bytes are compared later, since this value keeps alpha 255 while the drawn centre has
    // 127.
    BlendPixelAlphaLocked32(&expected, &white, 127);
    for (int64_t t : {400, 1200}) {
        // Both times must give the same disc, and the image is not reset between them, so each
        // call has to clear what the last one drew.
        drawHoldIndicator(image, t);  // radius 24 at opacity 127
        const uint32_t centre = image.RowAddress(50)[50];
        EXPECT_EQ(centre >> 24, 127u) << t;
        EXPECT_EQ(centre & 0xFFFFFFu, expected & 0xFFFFFFu) << t;
        // Offsets 22 and 26 lie two pixels inside and outside the radius of 24, leaving room for a
        // softened edge.
        EXPECT_NE(image.RowAddress(50)[50 + 22], 0u) << t;
        EXPECT_EQ(image.RowAddress(50)[50 + 26], 0u) << t;
        EXPECT_EQ(image.RowAddress(2)[2], 0u) << t;
    }
}
