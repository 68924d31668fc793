#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <memory>

#include "app/qt_clipboard.h"

// The offscreen platform plugin of Qt 5 never frees its screen; that is not ours to report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}

namespace {

// One application for the whole run, gone before the program ends (the platform frees its screens then).
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "qt_clipboard_test";
        static char* argv[] = {name, nullptr};
        // Without a display the offscreen platform still has an in-process clipboard.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

    static std::unique_ptr<QGuiApplication> app;
};
std::unique_ptr<QGuiApplication> AppEnvironment::app;
::testing::Environment* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

QGuiApplication* App()
{
    return AppEnvironment::app.get();
}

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
    out32.GetPixel(&v, 1, 1);
    EXPECT_EQ(v, 0u);
}

TEST_F(QtClipboardTest, EightBitGoesAsGreyIndexedAndComesBackEightBit)
{
    koru::CImageTile8 image;
    ASSERT_TRUE(image.Resize(5, 4));
    image.SetPixel(2, 1, 0x7F);
    image.SetPixel(4, 3, 0xFF);
    ASSERT_TRUE(SetClipboardImage8(image));

    const QImage q = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(q.isNull());
    EXPECT_EQ(q.pixel(2, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(q.pixel(0, 0), 0xFF000000u);

    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    if (depth == 32)
        GTEST_SKIP() << "the platform clipboard stores every image as 32-bit";
    EXPECT_EQ(depth, 8);
    uint8_t v = 0;
    out8.GetPixel(&v, 2, 1);
    EXPECT_EQ(v, 0x7F);
    out8.GetPixel(&v, 4, 3);
    EXPECT_EQ(v, 0xFF);
}

TEST_F(QtClipboardTest, OneBitInkIsBlackAndReadsBackAsSetBits)
{
    koru::CImageTile1 image;
    ASSERT_TRUE(image.Resize(20, 2));
    image.SetPixel(3, 0, 1);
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
    out1.GetPixel(&v, 4, 0);
    EXPECT_EQ(v, 0);
}

TEST_F(QtClipboardTest, OtherFormatsBecomeEightBitGrey)
{
    QImage rgb16(2, 1, QImage::Format_RGB16);
    rgb16.setPixel(0, 0, qRgb(255, 255, 255));
    rgb16.setPixel(1, 0, qRgb(0, 0, 0));
    QGuiApplication::clipboard()->setImage(rgb16);
    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    if (depth == 32)
        GTEST_SKIP() << "the platform clipboard stores every image as 32-bit";
    EXPECT_EQ(depth, 8);
    uint8_t v = 0;
    out8.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 255);
    out8.GetPixel(&v, 1, 0);
    EXPECT_EQ(v, 0);
}

}  // namespace
