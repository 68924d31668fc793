/*
 * Sends pictures and text through the Qt clipboard and checks both directions: what other programs
 * would see as a QImage, and what the program's readers return. The fixture empties the clipboard
 * and installs a CQtClipboard for the length of a test. The readers fill the image that matches
 * the depth they report, so the tests look at depth before they choose an output. Ink checks stop
 * with a skip where the platform hands back 32-bit pictures.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <memory>

#include "app/clipboard_exchange.h"
#include "app/interface_helpers.h"
#include "app/qt_clipboard.h"
#include "tests/core/sideways_photo.h"
#include "tests/ui/ui_application.h"

// The leak checker's suppressions are tests/ui/lsan_suppressions.cpp, compiled into this executable.

namespace {

// The one application of the run, made before the first test (the input tests send it events).
class AppEnvironment : public ::testing::Environment {
public:
    // Qt reads the platform name when the application object is made, so the variable must be set
    // before UiTestApplication(). A platform chosen by the caller is kept.
    void SetUp() override
    {
        // Without a display the offscreen platform still has an in-process clipboard.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        UiTestApplication();
    }
};
::testing::Environment* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Gives null when there is no application, or when it is a plain QCoreApplication without a
// clipboard.
QGuiApplication* App()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Starting from an empty clipboard keeps one test's picture out of the next. TearDown() takes the
// provider away again because it points at a member that dies with the fixture.
class QtClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!App() || !QGuiApplication::clipboard())
            GTEST_SKIP() << "no clipboard on this platform";
        QGuiApplication::clipboard()->clear();
        SetSystemClipboard(&clipboard);
    }
    void TearDown() override { SetSystemClipboard(nullptr); }

    CQtClipboard clipboard;
    koru::CImageTile32 out32;
    koru::CImageTile8 out8;
    koru::CImageTile1 out1;
    int depth = 0;
};

TEST_F(QtClipboardTest, EmptyClipboardHoldsNoImage)
{
    EXPECT_FALSE(GetClipboardImage(out32, out8, out1, depth));
    EXPECT_FALSE(isClipboardImage());
}

TEST_F(QtClipboardTest, ThirtyTwoBitRoundTripKeepsStraightAlpha)
{
    koru::CImageTile32 image;
    ASSERT_TRUE(image.Resize(130, 3));
    image.SetPixel(0, 0, 0x80FF0000u);  // half-transparent red stays unpremultiplied
    image.SetPixel(129, 2, 0xFF00FF00u);
    ASSERT_TRUE(SetClipboardImage32(image));
    EXPECT_TRUE(isClipboardImage());

    const QImage q = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(q.isNull());
    // Premultiplying would have scaled red by 0x80/0xFF and left 0x80800000 here.
    EXPECT_EQ(q.pixel(0, 0), 0x80FF0000u);

    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    EXPECT_EQ(depth, 32);
    ASSERT_EQ(out32.Width(), 130);
    ASSERT_EQ(out32.Height(), 3);
    uint32_t v = 0;
    out32.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0x80FF0000u);
    out32.GetPixel(&v, 129, 2);
    EXPECT_EQ(v, 0xFF00FF00u);
    // A pixel that was not set must come back fully transparent.
    out32.GetPixel(&v, 1, 1);
    EXPECT_EQ(v, 0u);
}

TEST_F(QtClipboardTest, EightBitInkGoesAsInvertedGreyAndComesBackAsInk)
{
    koru::CImageTile8 image;
    ASSERT_TRUE(image.Resize(5, 4));
    image.SetPixel(2, 1, 0x7F);
    image.SetPixel(4, 3, 0xFF);
    ASSERT_TRUE(SetClipboardImage8(image));

    const QImage q = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(q.isNull());
    EXPECT_EQ(q.pixel(4, 3), 0xFF000000u);  // full ink is black
    // Grey is 255 minus the ink: 0x7F is 127, and 255 - 127 = 128, which is 0x80.
    EXPECT_EQ(q.pixel(2, 1), 0xFF808080u);
    EXPECT_EQ(q.pixel(0, 0), 0xFFFFFFFFu);  // no ink is white

    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    // The outgoing picture has been checked by now; the skip leaves out just the way back as 8-bit
    // ink.
    if (depth == 32)
        GTEST_SKIP() << "the platform clipboard stores every image as 32-bit";
    EXPECT_EQ(depth, 8);
    uint8_t v = 0;
    out8.GetPixel(&v, 2, 1);
    EXPECT_EQ(v, 0x7F);
    out8.GetPixel(&v, 4, 3);
    EXPECT_EQ(v, 0xFF);
    out8.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0);
}

// The 16-bit value is cut to its high byte and then inverted: 0x80FF gives 0x80, and 255 - 128 =
// 127 = 0x7F. The full low byte is there on purpose: rounding up to 0x81 would show as 0x7E.
TEST_F(QtClipboardTest, MaskGoesAsItsHighBytes)
{
    koru::CImageTile16 mask;
    ASSERT_TRUE(mask.Resize(3, 1));
    mask.SetPixel(0, 0, 0xFFFF);
    mask.SetPixel(1, 0, 0x80FF);
    ASSERT_TRUE(copyTile16ToClipboard(mask));
    const QImage q = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(q.isNull());
    EXPECT_EQ(q.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(q.pixel(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(q.pixel(2, 0), 0xFFFFFFFFu);
}

TEST_F(QtClipboardTest, OneBitInkIsBlackAndReadsBackAsSetBits)
{
    koru::CImageTile1 image;
    ASSERT_TRUE(image.Resize(20, 2));
    image.SetPixel(3, 0, 1);
    // In a row packed eight pixels to a byte, pixel 19 falls in the third, partly used byte, so
    // the row's tail is covered too.
    image.SetPixel(19, 1, 1);
    ASSERT_TRUE(SetClipboardImage1(image));

    const QImage q = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(q.isNull());
    EXPECT_EQ(q.pixel(3, 0), 0xFF000000u);
    EXPECT_EQ(q.pixel(4, 0), 0xFFFFFFFFu);

    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    if (depth == 32)
        GTEST_SKIP() << "the platform clipboard stores every image as 32-bit";
    EXPECT_EQ(depth, 1);
    uint8_t v = 0;
    out1.GetPixel(&v, 3, 0);
    EXPECT_EQ(v, 1);
    out1.GetPixel(&v, 19, 1);
    EXPECT_EQ(v, 1);
    // The neighbour of a set pixel shows up a shifted or inverted row.
    out1.GetPixel(&v, 4, 0);
    EXPECT_EQ(v, 0);
}

TEST_F(QtClipboardTest, ForeignPicturesBecomeInkOfTheirLuma)
{
    // A paletted picture: ink is 255 - the luma of each index's colour, whatever the index; an index
    // beyond the table gives no ink.
    QImage paletted(4, 1, QImage::Format_Indexed8);
    paletted.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0)});
    const uchar indexes[] = {1, 0, 2, 7};
    // The bytes are copied in directly because setPixel() refuses an index beyond the colour
    // table, such as the 7 here.
    std::memcpy(paletted.scanLine(0), indexes, 4);
    // Red has a luma of 0.299 * 255 = 76.2, so its ink is 255 - 76 = 179.
    const uint8_t palettedInk[] = {255, 0, 255 - 76, 0};

    // A 24-bit picture arrives as 8-bit ink too.
    QImage rgb(3, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(255, 255, 255));
    rgb.setPixel(1, 0, qRgb(0, 0, 0));
    rgb.setPixel(2, 0, qRgb(0, 255, 0));
    // Green has a luma of 0.587 * 255 = 149.7, taken as 149, so its ink is 106.
    const uint8_t rgbInk[] = {0, 255, 255 - 149};

    const struct {
        const QImage* picture;
        const uint8_t* ink;
    } cases[] = {{&paletted, palettedInk}, {&rgb, rgbInk}};
    for (const auto& c : cases) {
        QImage prepared;
        ASSERT_EQ(PrepareClipboardPicture(*c.picture, prepared), 8);
        koru::CImageTile8 tiles;
        ASSERT_TRUE(copyQImageToTile8(prepared, tiles));
        for (int x = 0; x < c.picture->width(); ++x) {
            // Starts at 1, a value none of the cases expects, so a read that writes nothing cannot
            // pass.
            uint8_t v = 1;
            tiles.GetPixel(&v, x, 0);
            EXPECT_EQ(v, c.ink[x]) << x;
        }
    }

    // Through the clipboard itself, with the plain reader.
    QGuiApplication::clipboard()->setImage(rgb);
    koru::CImage32 image32;
    koru::CImage8 image8;
    koru::CImage1 image1;
    ASSERT_TRUE(readClipboardImage(image32, image8, image1, depth));
    if (depth == 32)
        GTEST_SKIP() << "the platform clipboard stores every image as 32-bit";
    EXPECT_EQ(depth, 8);
    ASSERT_EQ(image8.Width(), 3);
    uint8_t v = 0;
    image8.GetPixel(&v, 1, 0);
    EXPECT_EQ(v, 255);
    image8.GetPixel(&v, 2, 0);
    EXPECT_EQ(v, 255 - 149);
}

TEST_F(QtClipboardTest, PlainReadersAndThePasteIntoThirtyTwoBits)
{
    koru::CImage32 image32;
    koru::CImage8 image8;
    koru::CImage1 image1;
    // With the clipboard empty both readers must report failure rather than an empty image.
    EXPECT_FALSE(readClipboardImage(image32, image8, image1, depth));
    EXPECT_FALSE(pasteClipboardToImage32(image32, depth));

    koru::CImageTile8 ink;
    ASSERT_TRUE(ink.Resize(2, 1));
    ink.SetPixel(0, 0, 200);
    ASSERT_TRUE(copyTile8ToClipboard(ink));
    ASSERT_TRUE(pasteClipboardToImage32(image32, depth));
    if (depth == 32)
        GTEST_SKIP() << "the platform clipboard stores every image as 32-bit";
    // The depth tells what the clipboard held, although the pixels land in a 32-bit image.
    EXPECT_EQ(depth, 8);
    ASSERT_EQ(image32.Width(), 2);
    // Ink 200 is 0xC8 and goes into the alpha byte, with the colour left at black.
    EXPECT_EQ(image32.RowAddress(0)[0], 0xC8000000u);  // ink as the alpha of black
    EXPECT_EQ(image32.RowAddress(0)[1], 0u);

    koru::CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(9, 2));
    // Pixels 7 and 8 lie on the two sides of a byte boundary in a packed row.
    bits.SetPixel(8, 1, 1);
    ASSERT_TRUE(copyTile1ToClipboard(bits));
    ASSERT_TRUE(readClipboardImage(image32, image8, image1, depth));
    EXPECT_EQ(depth, 1);
    uint8_t v = 0;
    image1.GetPixel(&v, 8, 1);
    EXPECT_EQ(v, 1);
    image1.GetPixel(&v, 7, 1);
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(pasteClipboardToImage32(image32, depth));
    ASSERT_EQ(image32.Width(), 9);
    EXPECT_EQ(image32.RowAddress(1)[8], 0xFF000000u);
    EXPECT_EQ(image32.RowAddress(1)[7], 0u);
}

// A photo copied as JPEG bytes from another program comes in upright, through both readers.
TEST_F(QtClipboardTest, JpegPhotosComeInUpright)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/jpeg"), SidewaysPhotoJpeg());
    // The clipboard takes ownership of the data object, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(isClipboardImage());

    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    // Unlike the 24-bit picture above, which is read as 8-bit ink, the photo keeps its colours.
    EXPECT_EQ(depth, 32);
    // The check takes a function that reads one pixel, so the same check serves the tiled and the
    // plain image.
    EXPECT_TRUE(SidewaysPhotoUpright(out32.Width(), out32.Height(), [this](int x, int y) {
        uint32_t v = 0;
        out32.GetPixel(&v, x, y);
        return v;
    }));

    koru::CImage32 image32;
    koru::CImage8 image8;
    koru::CImage1 image1;
    ASSERT_TRUE(readClipboardImage(image32, image8, image1, depth));
    EXPECT_EQ(depth, 32);
    EXPECT_TRUE(SidewaysPhotoUpright(image32.Width(), image32.Height(),
                                     [&](int x, int y) { return image32.RowAddress(y)[x]; }));
}

TEST_F(QtClipboardTest, TextOnTheClipboard)
{
    EXPECT_FALSE(isClipboardText());
    // Setting text replaces the clipboard's whole content, so an image must not be reported beside
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("brush"));
    EXPECT_TRUE(isClipboardText());
    EXPECT_FALSE(isClipboardImage());
}

}  // namespace
