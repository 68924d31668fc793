#include "fileio/timelapse_recorder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "core/util/file_stream.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "core/util/ptr_list.h"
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
// file is the animation built from its frames by the format, each IEND before the last passed over as an
// empty private chunk.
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
            b.Chunk("skIP", {});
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

    EXPECT_TRUE(recorder.Stop());
    EXPECT_EQ(ReadPngTestFile(Path("rec.png")), built(4));

    if (PilPython().isEmpty())
        GTEST_SKIP() << "PIL is not installed: the cut recording was not read by it";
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

namespace {

constexpr int kStopSide = 64;  // of the recording's frame
int g_recordWrites = 0;
int g_recordStopAt = 0;  // the write (1-based) the recording is stopped before

bool CountRecordWrite(int step)
{
    if (step == kFaultWrite)
        ++g_recordWrites;
    return false;
}

bool KillBeforeRecordWrite(int step)
{
    if (step == kFaultWrite && ++g_recordWrites == g_recordStopAt)
        ::kill(::getpid(), SIGKILL);
    return false;
}

// The disk full from that write on.
bool FailFromRecordWrite(int step)
{
    return step == kFaultWrite && ++g_recordWrites >= g_recordStopAt;
}

// The recording the stops are made in: a first frame, a change of noise whose rectangle needs two data
// chunks, a small change, and Stop's final frame. The writes done after each frame and the frames taken are
// noted when asked for. True when every frame was written.
bool RecordForStops(const QString& path, std::vector<int>* writesAfter = nullptr, std::vector<CImage32>* frames = nullptr)
{
    g_timelapseNow = 1000;
    TFakeTimelapseSource source;
    source.composite.Resize(kStopSide, kStopSide);
    for (int y = 0; y < kStopSide; ++y)
        for (int x = 0; x < kStopSide; ++x)
            source.composite.SetPixel(x, y, 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8);
    CTimelapseRecorder recorder;
    if (!recorder.Start(path, kStopSide, kStopSide, 10, false))
        return false;
    const auto taken = [&] {
        if (writesAfter)
            writesAfter->push_back(g_recordWrites);
        if (frames)
            frames->emplace_back().Copy(recorder.GetFrame());
    };
    bool ok = recorder.Tick(source);
    taken();
    uint32_t s = 77;
    for (int y = 1; y < kStopSide - 1; ++y)
        for (int x = 1; x < kStopSide - 1; ++x) {
            s = s * 1664525u + 1013904223u;
            source.composite.SetPixel(x, y, 0xFF000000u | s >> 8);
        }
    g_timelapseNow += 100;
    ok = recorder.Tick(source) && ok;
    taken();
    source.composite.FillRect(TRect(20, 30, 4, 3), 0xFF00FF00u);
    g_timelapseNow += 100;
    ok = recorder.Tick(source) && ok;
    taken();
    ok = recorder.Stop() && ok;
    taken();
    return ok;
}

// The recording in a child killed (SIGKILL) before the given write; true when it was killed.
bool RecordKilledBefore(int write, const QString& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_recordWrites = 0;
        g_recordStopAt = write;
        SetFileFaultHook(&KillBeforeRecordWrite);
        const bool ok = RecordForStops(path);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct TStoppedRecording {
    QString path;
    int frames;  // the frames finished before the stop
};

}  // namespace

namespace {

std::string g_recordSteps;  // 'W' per write, 'S' per data sync, in order

bool LogRecordStep(int step)
{
    if (step == kFaultWrite) {
        ++g_recordWrites;
        g_recordSteps += 'W';
    } else if (step == kFaultSync) {
        g_recordSteps += 'S';
    }
    return false;
}

}  // namespace

// Every frame of a recording reaches the disk, with its IEND, before anything the readers count it by is
// written: one data sync after the frame's last write (its IEND) and, for a later frame, before the write that
// passes over the IEND before and the one that raises the count. So after a power loss the count never takes
// in a frame whose bytes are not on the disk.
TEST_F(TimelapseRecorderTest, EachFrameIsOnTheDiskBeforeItIsCounted)
{
    std::vector<int> writesAfter;
    g_recordWrites = 0;
    g_recordSteps.clear();
    SetFileFaultHook(&LogRecordStep);
    ASSERT_TRUE(RecordForStops(Path("synced.png"), &writesAfter));
    SetFileFaultHook(nullptr);
    ASSERT_EQ(writesAfter.size(), 4u);
    // The steps split by frame, the syncs after a frame's last write with it.
    size_t at = 0;
    int writes = 0;
    for (size_t i = 0; i < writesAfter.size(); ++i) {
        std::string steps;
        while (at < g_recordSteps.size() && (g_recordSteps[at] == 'S' || writes < writesAfter[i])) {
            writes += g_recordSteps[at] == 'W';
            steps += g_recordSteps[at++];
        }
        SCOPED_TRACE(testing::Message() << "frame " << i << ": " << steps);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 'S'), 1);
        // Frame 0: its chunks, then the sync (its count of 1 came before it). Later frames: the chunks and the
        // IEND, the sync, then the IEND before passed over and the count.
        const std::string tail = i == 0 ? "WS" : "WSWW";
        ASSERT_GE(steps.size(), tail.size() + 1);
        EXPECT_EQ(steps.substr(steps.size() - tail.size()), tail);
    }
    EXPECT_EQ(at, g_recordSteps.size());
}

// A recording stopped at any of its writes, by a kill or a full disk, and one cut at any byte of a frame
// written behind the last IEND (a kill that caught part of a buffer on its way): every one opens, in our
// reader and in PIL, as exactly the frames finished before, with their pixels and no word of damage. A first
// frame is finished once its image data is written (its count of 1 comes before it), a later one once the
// count that includes it is.
TEST_F(TimelapseRecorderTest, StoppedAtAnyWriteOpensAsTheFinishedFrames)
{
    const bool multiThread = IsMultiThreadEnabled();
    SetMultiThreadEnabled(false);  // the children run alone: the pool's threads do not exist after a fork
    std::vector<int> writesAfter;
    std::vector<CImage32> frames;
    g_recordWrites = 0;
    SetFileFaultHook(&CountRecordWrite);
    ASSERT_TRUE(RecordForStops(Path("whole.png"), &writesAfter, &frames));
    SetFileFaultHook(nullptr);
    ASSERT_EQ(frames.size(), 4u);
    const int total = writesAfter.back();
    const auto finishedBefore = [&](int write) {
        int n = 0;
        for (size_t i = 0; i < writesAfter.size(); ++i)
            n += (i == 0 ? writesAfter[0] - 1 : writesAfter[i]) < write;
        return n;
    };

    std::vector<TStoppedRecording> stopped;
    std::vector<std::vector<uint8_t>> full(size_t(total) + 2);  // by the write the disk filled at
    for (int write = 1; write <= total + 1; ++write) {
        const QString killed = Path("killed_%1.png").arg(write);
        EXPECT_EQ(RecordKilledBefore(write, killed), write <= total) << write;
        stopped.push_back({killed, finishedBefore(write)});

        const QString filled = Path("full_%1.png").arg(write);
        g_recordWrites = 0;
        g_recordStopAt = write;
        SetFileFaultHook(&FailFromRecordWrite);
        EXPECT_EQ(RecordForStops(filled), write > total) << write;
        SetFileFaultHook(nullptr);
        stopped.push_back({filled, finishedBefore(write)});
        full[size_t(write)] = ReadPngTestFile(filled);
    }
    SetMultiThreadEnabled(multiThread);
    // The length of the first n frames, from the delays of the finished recording's frame controls.
    std::vector<double> lengthOf{0.0};
    {
        const std::vector<uint8_t> whole = ReadPngTestFile(Path("whole.png"));
        for (size_t at = 8; at + 12 <= whole.size(); at += 12 + PngTestU32(&whole[at]))
            if (std::memcmp(&whole[at + 4], "fcTL", 4) == 0) {
                const int numerator = whole[at + 28] << 8 | whole[at + 29];
                const int denominator = whole[at + 30] << 8 | whole[at + 31];
                lengthOf.push_back(lengthOf.back() + double(numerator) / (denominator ? denominator : 100));
            }
        ASSERT_EQ(lengthOf.size(), frames.size() + 1);
    }

    const auto opensAsFinished = [&](const TStoppedRecording& s) {
        SCOPED_TRACE(s.path.toStdString());
        CPtrList<CImage32> read;
        TReason error, damage;
        const bool ok = LoadApngFrames(s.path, read, &error, &damage);
        EXPECT_EQ(ok, s.frames > 0);
        ASSERT_EQ(read.GetCount(), s.frames);
        EXPECT_TRUE(damage.IsEmpty()) << damage.english.toStdString();
        EXPECT_EQ(error.IsEmpty(), s.frames > 0) << error.english.toStdString();
        for (int i = 0; i < s.frames; ++i)
            EXPECT_TRUE(read.GetAt(i)->Equals(frames[size_t(i)])) << "frame " << i;
        // The conversion's length is that of the frames shown.
        if (s.frames > 0)
            EXPECT_NEAR(GetApngDuration(s.path), lengthOf[size_t(s.frames)], 1e-9);
    };
    for (const TStoppedRecording& s : stopped)
        opensAsFinished(s);

    // Each later frame's bytes behind the file of the frames before: from the disk filled at its first write
    // to the disk filled at its passing over of the IEND before. Cut at every byte around each chunk's head
    // and through the data at a stride; PIL gets a spread of the cuts.
    std::vector<TStoppedRecording> forPil = stopped;
    for (size_t i = 1; i < frames.size(); ++i) {
        const std::vector<uint8_t>& before = full[size_t(writesAfter[i - 1]) + 1];
        const std::vector<uint8_t>& appended = full[size_t(writesAfter[i]) - 1];
        ASSERT_GT(appended.size(), before.size()) << i;
        ASSERT_TRUE(std::equal(before.begin(), before.end(), appended.begin())) << i;
        std::vector<size_t> heads;
        for (size_t at = before.size(); at + 12 <= appended.size(); at += 12 + PngTestU32(&appended[at]))
            heads.push_back(at);
        EXPECT_EQ(heads.size(), i == 2 ? 3u : 4u) << i;  // fcTL, one or two data chunks, IEND
        for (size_t cut = before.size() + 1; cut < appended.size(); ++cut) {
            const bool nearHead = std::any_of(heads.begin(), heads.end(), [&](size_t h) { return cut + 2 >= h && cut <= h + 14; });
            if (!nearHead && cut % 53 != 0)
                continue;
            const bool kept = cut % 5 == 0;
            const QString path = kept ? Path("cut_%1.png").arg(cut) : Path("cut.png");
            ASSERT_TRUE(WritePngTestFile(path, std::vector<uint8_t>(appended.begin(), appended.begin() + long(cut))));
            opensAsFinished({path, int(i)});
            if (kept)
                forPil.push_back({path, int(i)});
        }
    }

    if (PilPython().isEmpty())
        GTEST_SKIP() << "PIL is not installed: the stopped recordings were not read by it";
    QStringList paths;
    for (const TStoppedRecording& s : forPil)
        paths << s.path;
    const QString out = Path("pil");
    ASSERT_TRUE(QDir().mkpath(out));
    QByteArray log;
    const std::vector<int> counts = PilApngFramesOfEach(paths, out, &log);
    ASSERT_EQ(counts.size(), forPil.size()) << log.toStdString();
    for (size_t f = 0; f < forPil.size(); ++f) {
        SCOPED_TRACE(forPil[f].path.toStdString());
        // A file of no frame is none that PIL opens.
        EXPECT_EQ(counts[f], forPil[f].frames > 0 ? forPil[f].frames : -1);
        for (int i = 0; i < forPil[f].frames && i < counts[f]; ++i) {
            const QImage image = QImage(out + QStringLiteral("/%1_%2.png").arg(f).arg(i)).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), QSize(kStopSide, kStopSide)) << i;
            int wrong = 0;
            for (int y = 0; y < kStopSide; ++y)
                for (int x = 0; x < kStopSide; ++x)
                    wrong += uint32_t(image.pixel(x, y)) != TimelapsePixel(frames[size_t(i)], x, y);
            EXPECT_EQ(wrong, 0) << "frame " << i;
        }
    }
}
