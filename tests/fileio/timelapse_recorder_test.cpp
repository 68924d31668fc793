#include "fileio/timelapse_recorder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/util/progress.h"
#include "fileio/apng_reader.h"
#include "outside_readers.h"
#include "png_chunk_builder.h"

using koru::CImage32;

namespace {

int64_t g_timelapseNow = 0;
int64_t TimelapseTestClock() { return g_timelapseNow; }

// A canvas as the recorder sees it; every composite costs 7 ms of the test clock.
struct TFakeTimelapseSource : CTimelapseSource {
    CImage32 composite{40, 40};
    bool transform = false;
    bool pending = false;
    int calls = 0;
    int maxWidth = 0, maxHeight = 0;
    bool mirror = false, cache = false;

    const CImage32& GetFittedComposite(int w, int h, bool mirrorView, bool useCache) override
    {
        ++calls;
        maxWidth = w;
        maxHeight = h;
        mirror = mirrorView;
        cache = useCache;
        g_timelapseNow += 7;
        return composite;
    }
    bool IsTransformActive() const override { return transform; }
    bool HasPendingEdit() const override { return pending; }
};

struct TTimelapseFrame {
    CImage32 image;
    int numerator = 0, denominator = 0;
};

std::vector<TTimelapseFrame> TimelapseFrames(const QString& path)
{
    std::vector<TTimelapseFrame> frames;
    CApngReader reader;
    if (!reader.Open(path))
        return frames;
    for (;;) {
        TTimelapseFrame f;
        bool got = false;
        int index = 0;
        const bool more = reader.ReadChunk(f.image, got, index, f.numerator, f.denominator);
        if (got)
            frames.push_back(std::move(f));
        if (!more)
            break;
    }
    return frames;
}

// The fcTL records of the file: x, y, width, height.
std::vector<TRect> TimelapseFrameRects(const QString& path)
{
    std::vector<TRect> rects;
    for (const TPngTestChunk& c : ParsePngTestChunks(ReadPngTestFile(path))) {
        if (c.type == "fcTL")
            rects.push_back(TRect(int(PngTestU32(&c.data[12])), int(PngTestU32(&c.data[16])),
                                  int(PngTestU32(&c.data[4])), int(PngTestU32(&c.data[8]))));
    }
    return rects;
}

uint32_t TimelapsePixel(const CImage32& image, int x, int y)
{
    uint32_t c = 0;
    image.GetPixel(&c, x, y);
    return c;
}

// The rectangle's pixels row by row.
std::vector<uint32_t> TimelapseRectPixels(const CImage32& image, const TRect& r)
{
    std::vector<uint32_t> pixels;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            pixels.push_back(TimelapsePixel(image, x, y));
    return pixels;
}

class TimelapseRecorderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TFakeTimelapseSource source;
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    void SetUp() override
    {
        g_timelapseNow = 1000;
        SetClockSourceForTest(&TimelapseTestClock);
        source.composite.Fill(0xFFFF0000u);
    }
    void TearDown() override { SetClockSourceForTest(nullptr); }
};

}  // namespace

// At 10 frames per second a capture needs 100 ms since the last one, a changed picture and no edit under
// way; later frames carry only their changed rectangle; Stop adds the last frame for one second.
TEST_F(TimelapseRecorderTest, RateLimitChangesAndTheFinalFrame)
{
    CTimelapseRecorder recorder;
    ASSERT_TRUE(recorder.Start(Path("rec.png"), 40, 40, 10, false));
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_TRUE(recorder.Tick(source));
    EXPECT_EQ(source.maxWidth, 80);
    EXPECT_EQ(source.maxHeight, 80);
    EXPECT_TRUE(source.cache);

    source.composite.FillRect(TRect(5, 6, 3, 2), 0xFF00FF00u);
    g_timelapseNow += 50;
    EXPECT_FALSE(recorder.Tick(source));  // too soon: not even composed
    EXPECT_EQ(source.calls, 1);
    g_timelapseNow += 50;
    EXPECT_TRUE(recorder.Tick(source));
    EXPECT_EQ(TimelapsePixel(recorder.GetFrame(), 6, 7), 0xFF00FF00u);

    // Nothing changes: no frames, however long.
    for (int i = 0; i < 20; ++i) {
        g_timelapseNow += 150;
        EXPECT_FALSE(recorder.Tick(source));
    }
    // A transform or a pending edit holds the capture back.
    source.composite.FillRect(TRect(30, 1, 2, 9), 0xFF0000FFu);
    g_timelapseNow += 150;
    source.transform = true;
    EXPECT_FALSE(recorder.Tick(source));
    source.transform = false;
    source.pending = true;
    EXPECT_FALSE(recorder.Tick(source));
    source.pending = false;
    EXPECT_TRUE(recorder.Tick(source));
    EXPECT_EQ(recorder.GetRenderTime(), 7 * source.calls);

    EXPECT_TRUE(recorder.Stop());
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(recorder.Stop());  // the final frame is written once
    EXPECT_FALSE(recorder.Tick(source));

    EXPECT_EQ(TimelapseFrameRects(Path("rec.png")),
              (std::vector<TRect>{TRect(0, 0, 40, 40), TRect(5, 6, 3, 2), TRect(30, 1, 2, 9), TRect(0, 0, 40, 40)}));
    const std::vector<TTimelapseFrame> frames = TimelapseFrames(Path("rec.png"));
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(frames[i].numerator, i == 3 ? 10 : 1) << i;
        EXPECT_EQ(frames[i].denominator, 10) << i;
    }
    EXPECT_TRUE(frames[2].image.Equals(source.composite));
    EXPECT_TRUE(frames[3].image.Equals(source.composite));
    int w = 0, h = 0, count = 0, plays = -1;
    ASSERT_TRUE(GetApngInfo(Path("rec.png"), w, h, count, plays));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(plays, 0);
}

// The composite fitted into the frame keeping its aspect, centred on the dark grey; the sides and the
// rate cut to their ranges.
TEST_F(TimelapseRecorderTest, FittingAndRanges)
{
    CTimelapseRecorder recorder;
    ASSERT_TRUE(recorder.Start(Path("fit.png"), 720, 720, 15, true));
    source.composite.Resize(1000, 250);
    source.composite.Fill(0xFF0000FFu);
    EXPECT_TRUE(recorder.Capture(source, true, 1));
    EXPECT_EQ(source.maxWidth, 1440);
    EXPECT_TRUE(source.mirror);
    const CImage32& frame = recorder.GetFrame();
    ASSERT_EQ(frame.Width(), 720);
    for (int x : {0, 359, 719}) {
        EXPECT_EQ(TimelapsePixel(frame, x, 269), CTimelapseRecorder::kFrameBackground) << x;
        EXPECT_EQ(TimelapsePixel(frame, x, 270), 0xFF0000FFu) << x;
        EXPECT_EQ(TimelapsePixel(frame, x, 449), 0xFF0000FFu) << x;
        EXPECT_EQ(TimelapsePixel(frame, x, 450), CTimelapseRecorder::kFrameBackground) << x;
    }
    EXPECT_TRUE(recorder.Stop());

    // A picture that is not one colour: the whole composite scaled to the fitted size, not a band of it
    // stretched to the frame. A 4,000 x 1,000 document reaches the recorder as its 1,000 x 250 composite.
    struct Fitted {
        int w, h;          // composite
        TRect block;       // black on white
        TRect picture;     // where the composite lands in the frame
        int blackX, blackY, whiteX, whiteY;
    } fitted[] = {
        {1000, 250, TRect(0, 0, 100, 50), TRect(0, 270, 720, 180), 30, 280, 80, 280},
        {250, 1000, TRect(150, 900, 100, 100), TRect(270, 0, 180, 720), 440, 700, 400, 600},
        {1000, 500, TRect(900, 0, 100, 500), TRect(0, 180, 720, 360), 700, 500, 640, 200},
    };
    for (const Fitted& c : fitted) {
        ASSERT_TRUE(recorder.Start(Path("fit2.png"), 720, 720, 15, false));
        source.composite.Resize(c.w, c.h);
        source.composite.Fill(0xFFFFFFFFu);
        source.composite.FillRect(c.block, 0xFF000000u);
        EXPECT_TRUE(recorder.Capture(source, true, 1));
        const CImage32& f = recorder.GetFrame();
        EXPECT_EQ(TimelapsePixel(f, c.blackX, c.blackY), 0xFF000000u) << c.w << "x" << c.h;
        EXPECT_EQ(TimelapsePixel(f, c.whiteX, c.whiteY), 0xFFFFFFFFu) << c.w << "x" << c.h;
        const TRect& p = c.picture;
        const struct {
            int x, y;
            bool inside;
        } edges[] = {{p.x, p.y, true}, {p.x + p.w - 1, p.y + p.h - 1, true}, {p.x - 1, p.y, false},
                     {p.x, p.y - 1, false}, {p.x + p.w, p.y + p.h - 1, false}, {p.x, p.y + p.h, false}};
        for (const auto& e : edges) {
            if (e.x < 0 || e.y < 0 || e.x >= 720 || e.y >= 720)
                continue;
            EXPECT_EQ(TimelapsePixel(f, e.x, e.y) != CTimelapseRecorder::kFrameBackground, e.inside)
                << c.w << "x" << c.h << " at " << e.x << "," << e.y;
        }
        EXPECT_TRUE(recorder.Stop());
    }

    struct Case {
        int w, h, fps;
        int outW, outH, outFps;
    } cases[] = {{0, 5000, 0, 1, 2048, 1}, {-3, 1, -5, 1, 1, 1}, {2048, 2049, 30, 2048, 2048, 30}};
    for (const Case& c : cases) {
        ASSERT_TRUE(recorder.Start(Path("ranges.png"), c.w, c.h, c.fps, false));
        EXPECT_EQ(recorder.GetWidth(), c.outW);
        EXPECT_EQ(recorder.GetHeight(), c.outH);
        EXPECT_EQ(recorder.GetFramesPerSecond(), c.outFps);
        EXPECT_EQ(recorder.GetFrame().Width(), c.outW);
        EXPECT_EQ(recorder.GetFrame().Height(), c.outH);
        EXPECT_TRUE(recorder.Stop());
    }
}

// A change lost in the downscaling still makes a capture, whose frame equals the last one: no frame.
TEST_F(TimelapseRecorderTest, AFrameEqualToTheLastIsNotWritten)
{
    CTimelapseRecorder recorder;
    ASSERT_TRUE(recorder.Start(Path("same.png"), 20, 20, 5, false));
    source.composite.Resize(40, 40);
    source.composite.Fill(0xFF808080u);
    EXPECT_TRUE(recorder.Tick(source));
    source.composite.SetPixel(0, 0, 0xFF808081u);
    g_timelapseNow += 1000;
    EXPECT_FALSE(recorder.Tick(source));
    EXPECT_EQ(source.calls, 2);
    EXPECT_TRUE(recorder.Stop());
    EXPECT_EQ(TimelapseFrameRects(Path("same.png")), (std::vector<TRect>{TRect(0, 0, 20, 20), TRect(0, 0, 20, 20)}));
}

TEST_F(TimelapseRecorderTest, StartFailuresAndAnEarlyStop)
{
    CTimelapseRecorder recorder;
    EXPECT_FALSE(recorder.Start(Path("no/such/folder/r.png"), 16, 16, 10, false));
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(recorder.Tick(source));
    EXPECT_FALSE(recorder.Stop());

    // Stopped before any capture: one frame of the background, lasting a second. A composite too small
    // to be rendered is no capture.
    ASSERT_TRUE(recorder.Start(Path("early.png"), 16, 8, 4, false));
    source.composite.Resize(1, 1);
    EXPECT_FALSE(recorder.Tick(source));
    source.composite.Resize(40, 40);
    source.composite.Fill(0xFFFF0000u);
    EXPECT_TRUE(recorder.Stop());
    std::vector<TTimelapseFrame> frames = TimelapseFrames(Path("early.png"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].image.IsAll(CTimelapseRecorder::kFrameBackground));
    EXPECT_EQ(frames[0].numerator, 4);
    EXPECT_EQ(frames[0].denominator, 4);

    // A new Start finishes the recording under way; destruction finishes the last one.
    {
        CTimelapseRecorder scoped;
        ASSERT_TRUE(scoped.Start(Path("a.png"), 8, 8, 10, false));
        EXPECT_TRUE(scoped.Tick(source));
        ASSERT_TRUE(scoped.Start(Path("b.png"), 8, 8, 10, false));
        EXPECT_EQ(TimelapseFrames(Path("a.png")).size(), 2u);
        g_timelapseNow += 100;
        EXPECT_TRUE(scoped.Tick(source));
    }
    frames = TimelapseFrames(Path("b.png"));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].numerator, 10);
}

// A recording cut short (the program killed before Stop) is a complete animation after every frame: the
// acTL counts the frames written and IEND ends the file, which our reader and PIL read whole. Stopped, the
// file is the animation built from its frames by the format, as before.
TEST_F(TimelapseRecorderTest, ARecordingCutShortIsACompleteAnimation)
{
    const int w = 24, h = 16;
    source.composite.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.composite.SetPixel(x, y, 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 15) << 8 | 0x40u);
    const TRect changes[2] = {TRect(3, 4, 5, 2), TRect(10, 1, 4, 6)};
    const uint32_t colours[2] = {0xFF00FF00u, 0xFFFF00FFu};

    CTimelapseRecorder recorder;
    ASSERT_TRUE(recorder.Start(Path("rec.png"), w, h, 10, false));
    std::vector<CImage32> frames(4);
    ASSERT_TRUE(recorder.Tick(source));
    frames[0].Copy(recorder.GetFrame());
    for (int i = 0; i < 2; ++i) {
        source.composite.FillRect(changes[i], colours[i]);
        g_timelapseNow += 100;
        ASSERT_TRUE(recorder.Tick(source));
        frames[size_t(i) + 1].Copy(recorder.GetFrame());
    }
    frames[3].Copy(recorder.GetFrame());
    // The file as a crash would leave it.
    ASSERT_TRUE(QFile::copy(Path("rec.png"), Path("cut.png")));

    // The format's own layout of the frames: the whole first one, the changed rectangles, and at Stop the
    // last frame whole for one second.
    const auto built = [&](int count) {
        CPngTestBuilder b;
        b.Ihdr(uint32_t(w), uint32_t(h)).Actl(uint32_t(count));
        b.Fctl(0, uint32_t(w), uint32_t(h), 0, 0).Idat(PngTestRgbaStream(TimelapseRectPixels(frames[0], TRect(0, 0, w, h)), w));
        for (int i = 1; i < count; ++i) {
            const TRect r = i < 3 ? changes[i - 1] : TRect(0, 0, w, h);
            b.Fctl(uint32_t(2 * i - 1), uint32_t(r.w), uint32_t(r.h), uint32_t(r.x), uint32_t(r.y), i < 3 ? 1 : 10);
            b.Fdat(uint32_t(2 * i), PngTestRgbaStream(TimelapseRectPixels(frames[size_t(i)], r), r.w));
        }
        return b.Iend().bytes;
    };
    EXPECT_EQ(ReadPngTestFile(Path("cut.png")), built(3));
    int fw = 0, fh = 0, count = 0, plays = -1;
    ASSERT_TRUE(GetApngInfo(Path("cut.png"), fw, fh, count, plays));
    EXPECT_EQ(count, 3);
    const std::vector<TTimelapseFrame> read = TimelapseFrames(Path("cut.png"));
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(read[i].image.Equals(frames[i])) << i;

    // PIL where it is installed.
    if (!PilPython().isEmpty()) {
        const QString out = dir.path() + QStringLiteral("/pil");
        ASSERT_TRUE(QDir().mkpath(out));
        QByteArray log;
        ASSERT_EQ(PilApngFrames(Path("cut.png"), out, &log), 3) << log.toStdString();
        for (int i = 0; i < 3; ++i) {
            const QImage image(out + QStringLiteral("/%1.png").arg(i));
            ASSERT_EQ(image.size(), QSize(w, h)) << i;
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    wrong += uint32_t(image.pixel(x, y)) != TimelapsePixel(frames[size_t(i)], x, y);
            EXPECT_EQ(wrong, 0) << "frame " << i;
        }
    }

    EXPECT_TRUE(recorder.Stop());
    EXPECT_EQ(ReadPngTestFile(Path("rec.png")), built(4));
}
