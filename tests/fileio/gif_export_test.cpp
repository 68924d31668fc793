/*
 * Checks the path from an animated PNG to a GIF file: the conversion of delays, the byte order
 * handed to the encoder, and the finished file as seen by the test parser and by Qt. Sources are
 * made with the project's own APNG writer or, for unusual and broken input, chunk by chunk with a
 * builder. The failure cases also require that an existing target keeps its contents and that no
 * extra files remain beside it.
 */
#include "fileio/gif_export.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "fileio/apng_writer.h"
#include "gif_test_decoder.h"
#include "png_chunk_builder.h"

using koru::CImage32;

namespace {

class GifExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    // The hook outlives a single test. Clearing it here also covers a test that stops early at a
    // failed ASSERT with the hook still set, which would otherwise disturb later file operations.
    void TearDown() override { SetFileFaultHook(nullptr); }
};

CImage32 GifExportCanvas(int w, int h, uint32_t colour)
{
    CImage32 image(w, h);
    image.Fill(colour);
    return image;
}

// The first pixel of every frame Qt's reader composes.
std::vector<uint32_t> GifExportQtFirstPixels(const QString& path)
{
    // One pixel per frame is enough, as the tests that use this fill each frame with a single
    // colour.
    QImageReader reader(path, "gif");
    std::vector<uint32_t> out;
    QImage image;
    while (reader.read(&image))
        out.push_back(image.pixel(0, 0) & 0xFFFFFFu);
    return out;
}

}  // namespace

TEST(GifDelays, HeldFramesAndApngDelays)
{
    struct Held {
        int held, fps, delay;
    } held[] = {{3, 3, 99}, {1, 10, 10}, {2, 24, 8}, {1, 12, 8}, {1, 0, 100}, {0, 12, 0}, {100000, 1, 65535}};
    // Delays are hundredths of a second, cut to whole numbers for one frame and then multiplied: 3
    // frames at 3 per second give 3 * 33 = 99, not 100. A rate of 0 gives the same 100 as one
    // frame per second, and 100000 seconds stop at 65535, the most GIF's 16-bit field holds.
    for (const Held& c : held)
        EXPECT_EQ(GetGifDelayOfHeldFrames(c.held, c.fps), c.delay) << c.held << "/" << c.fps;
    struct Apng {
        int num, den, delay;
    } apng[] = {{1, 10, 10}, {3, 100, 3}, {1, 1, 100}, {3, 25, 12}, {5, 0, -1}, {0, 10, 0}, {65535, 1, 65535}};
    // Numerator over denominator in seconds, so 3/25 becomes 300 / 25 = 12. A zero denominator
    // gives -1, which is distinct from the valid delay 0; large values stop at 65535.
    for (const Apng& c : apng)
        EXPECT_EQ(GetGifDelayOfApngFrame(c.num, c.den), c.delay) << c.num << "/" << c.den;
}

TEST(GifDelays, RgbaBytesInChannelOrder)
{
    CImage32 image(2, 1);
    // Pixels are 0xAARRGGBB, so alpha moves from the front to the end. The colour bytes come out
    // unchanged although alpha is only 0x80: nothing is multiplied by it.
    image.SetPixel(0, 0, 0x80C04020u);
    image.SetPixel(1, 0, 0x01020304u);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(PackGifRgba(image, rgba));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0xC0, 0x40, 0x20, 0x80, 0x02, 0x03, 0x04, 0x01}));
}

TEST_F(GifExportTest, ApngFramesBecomeLoopingGifFrames)
{
    // Our own writer: three frames of 1/10, 2/10 and 3/10 s.
    CApngWriter writer;
    // At 10 frames per second, the hold counts 1, 2 and 3 below become delays of 10, 20 and 30
    // hundredths.
    ASSERT_TRUE(writer.Open(Path("a.png"), 10, 0));
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    CImage32 canvas = GifExportCanvas(5, 3, colours[0]);
    ASSERT_TRUE(writer.AddWholeFrame(canvas, 1));
    canvas.Fill(colours[1]);
    ASSERT_TRUE(writer.AddWholeFrame(canvas, 2));
    canvas.Fill(colours[2]);
    ASSERT_TRUE(writer.AddWholeFrame(canvas, 3));
    ASSERT_TRUE(writer.Close());

    // Filled beforehand to show that a successful conversion empties the message.
    QString error = "x";
    ASSERT_TRUE(ConvertApngToGif(Path("a.png"), Path("a.gif"), &error));
    EXPECT_TRUE(error.isEmpty());
    const TGifTestFile file = ParseGifTestFile(ReadGifTestBytes(Path("a.gif")));
    ASSERT_TRUE(file.Ok()) << file.error;
    EXPECT_TRUE(file.loop);
    EXPECT_EQ(file.width, 5);
    EXPECT_EQ(file.height, 3);
    ASSERT_EQ(file.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file.frames[size_t(i)].delay, 10 * (i + 1)) << i;
        // All frames have the canvas size, so each is left in place for the next one to draw over.
        EXPECT_EQ(file.frames[size_t(i)].gcePacked, 0x05) << i;
    }
    EXPECT_EQ(GifExportQtFirstPixels(Path("a.gif")), (std::vector<uint32_t>{0xFF0000u, 0x00FF00u, 0x0000FFu}));
}

TEST_F(GifExportTest, FramesWithoutDenominatorAreLeftOut)
{
    // A default image outside the animation (no delay: left out), a frame of 1/10 s and one of 5/0.
    const std::vector<uint32_t> red(16, 0xFFFF0000u), blue(16, 0xFF0000FFu), green(16, 0xFF00FF00u);
    CPngTestBuilder b;
    // The image data precedes the first frame control chunk, which is what keeps the red picture
    // out of the animation.
    b.Ihdr(4, 4).Actl(2).Idat(PngTestRgbaStream(red, 4));
    // Frame control and frame data chunks share one running sequence number, hence 0, 1, 2, 3.
    b.Fctl(0, 4, 4, 0, 0, 1, 10).Fdat(1, PngTestRgbaStream(blue, 4));
    b.Fctl(2, 4, 4, 0, 0, 5, 0).Fdat(3, PngTestRgbaStream(green, 4)).Iend();
    ASSERT_TRUE(b.WriteTo(Path("b.png")));
    ASSERT_TRUE(ConvertApngToGif(Path("b.png"), Path("b.gif")));
    const TGifTestFile file = ParseGifTestFile(ReadGifTestBytes(Path("b.gif")));
    ASSERT_TRUE(file.Ok()) << file.error;
    // Only blue remains, and dropping the other two does not make the conversion fail.
    ASSERT_EQ(file.frames.size(), 1u);
    EXPECT_EQ(file.frames[0].delay, 10);
    EXPECT_EQ(GifExportQtFirstPixels(Path("b.gif")), std::vector<uint32_t>{0x0000FFu});
}

TEST_F(GifExportTest, RefusedInputKeepsTheOldFile)
{
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const std::vector<uint32_t> red(4, 0xFFFF0000u);
    CPngTestBuilder grey, noFrames, cut;
    grey.Ihdr(2, 2, 0).Actl(1).Idat(PngTestRgbaStream(red, 2)).Iend();  // grey colour type: refused
    // One frame is announced but none follows.
    noFrames.Ihdr(2, 2).Actl(1).Iend();
    cut.Ihdr(2, 2).Actl(1).Fctl(0, 4, 4, 0, 0).Iend();  // a frame beyond the canvas
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        bool renameFails;
    } cases[] = {
        {"not a PNG", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"grey", grey.bytes, false},
        {"no frames", noFrames.bytes, false},
        {"frame outside", cut.bytes, false},
        {"rename refused", {}, true},
    };
    CApngWriter writer;
    ASSERT_TRUE(writer.Open(Path("good.png"), 10, 0));
    ASSERT_TRUE(writer.AddWholeFrame(GifExportCanvas(2, 2, 0xFF112233u), 1));
    ASSERT_TRUE(writer.Close());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a fresh old file, so damage done by one cannot hide in the next.
        ASSERT_TRUE(WritePngTestFile(Path("out.gif"), old));
        QString source = Path("good.png");
        if (!c.renameFails) {
            source = Path("in.png");
            ASSERT_TRUE(WritePngTestFile(source, c.bytes));
        } else {
            // The hook is asked at each step and returns true for the one that is to fail.
            SetFileFaultHook([](int step) { return step == kFaultRename; });
        }
        QString error;
        EXPECT_FALSE(ConvertApngToGif(source, Path("out.gif"), &error));
        // Removed before the checks, which use the file system themselves.
        SetFileFaultHook(nullptr);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadPngTestFile(Path("out.gif")), old);
        // The pattern also matches names that begin with out.gif, so a temporary file left next to
        // the target would be found.
        EXPECT_EQ(QDir(dir.path()).entryList({"out.gif*"}, QDir::Files), QStringList{"out.gif"});
    }
    // With no old file in place, a failed conversion must not create the target either.
    EXPECT_FALSE(ConvertApngToGif(Path("missing.png"), Path("none.gif")));
    EXPECT_FALSE(FileExists(Path("none.gif")));
}
