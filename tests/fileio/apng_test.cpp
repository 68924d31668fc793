#include "fileio/apng_reader.h"
#include "fileio/apng_writer.h"
#include "fileio/gif_export.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "core/util/zlib_helpers.h"
#include "png_chunk_builder.h"
#include "tests/fileio/outside_readers.h"

using koru::CImage32;

namespace {

uint32_t ApngTestPixel(const CImage32& image, int x, int y)
{
    uint32_t c = 0;
    image.GetPixel(&c, x, y);
    return c;
}

// A w x h image of values that differ from pixel to pixel, some of them transparent.
CImage32 ApngTestPattern(int w, int h, uint32_t seed)
{
    CImage32 image(w, h);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            image.SetPixel(x, y, s ^ (s >> 13));
        }
    return image;
}

CImage32 ApngTestFilled(int w, int h, uint32_t colour)
{
    CImage32 image(w, h);
    image.Fill(colour);
    return image;
}

std::vector<std::string> ApngTestTypes(const std::vector<TPngTestChunk>& chunks)
{
    std::vector<std::string> types;
    for (const TPngTestChunk& c : chunks)
        types.push_back(c.type);
    return types;
}

// The inflated rows of the chunks' data joined in order (fdAT without its sequence number).
std::vector<uint8_t> ApngTestInflate(const std::vector<const TPngTestChunk*>& chunks, size_t expected)
{
    std::vector<uint8_t> stream;
    for (const TPngTestChunk* c : chunks)
        stream.insert(stream.end(), c->data.begin() + (c->type == "fdAT" ? 4 : 0), c->data.end());
    std::vector<uint8_t> rows(expected);
    int length = 0;
    EXPECT_TRUE(ZlibUncompress(stream.data(), int(stream.size()), rows.data(), length, int(expected)));
    EXPECT_EQ(size_t(length), expected);
    return rows;
}

// The rows a frame of the rectangle must carry: filter 0, then R, G, B, A.
std::vector<uint8_t> ApngTestRows(const CImage32& image, const TRect& r)
{
    std::vector<uint8_t> rows;
    for (int y = r.y; y < r.y + r.h; ++y) {
        rows.push_back(0);
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint32_t c = ApngTestPixel(image, x, y);
            rows.insert(rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
        }
    }
    return rows;
}

struct TApngTestFrame {
    CImage32 image;
    int index = -1, numerator = 0, denominator = 0;
};

// Every frame ReadChunk hands out, and whether the reader failed.
std::vector<TApngTestFrame> ApngTestReadAll(const QString& path, bool* failed = nullptr)
{
    std::vector<TApngTestFrame> frames;
    CApngReader reader;
    if (!reader.Open(path))
        return frames;
    for (int guard = 0; guard < 100000; ++guard) {
        TApngTestFrame f;
        bool got = false;
        const bool more = reader.ReadChunk(f.image, got, f.index, f.numerator, f.denominator);
        if (got)
            frames.push_back(std::move(f));
        if (!more)
            break;
    }
    if (failed)
        *failed = reader.HasFailed();
    return frames;
}

class ApngTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    void TearDown() override { SetFileFaultHook(nullptr); }
};

}  // namespace

TEST_F(ApngTest, OneFrameFileLayoutOpensAsPlainRgba)
{
    CImage32 image = ApngTestPattern(3, 2, 7);
    image.SetPixel(1, 0, 0x80FF0000u);  // half-transparent red
    image.SetPixel(2, 1, 0x00000000u);
    ASSERT_TRUE(SavePng(Path("one.png"), image));

    const std::vector<TPngTestChunk> chunks = ParsePngTestChunks(ReadPngTestFile(Path("one.png")));
    ASSERT_EQ(ApngTestTypes(chunks), (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "IEND"}));
    for (const TPngTestChunk& c : chunks)
        EXPECT_TRUE(c.crcOk) << c.type;
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(chunks[2].data, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 1, 0, 1, 0, 0}));
    const std::vector<uint8_t> rows = ApngTestInflate({&chunks[3]}, 2 * (3 * 4 + 1));
    EXPECT_EQ(rows, ApngTestRows(image, TRect(0, 0, 3, 2)));
    EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 5, rows.begin() + 9), (std::vector<uint8_t>{0xFF, 0, 0, 0x80}));

    // An ordinary 8-bit RGBA PNG to Qt's reader, and one frame to ours.
    const QImage qt(Path("one.png"));
    ASSERT_FALSE(qt.isNull());
    EXPECT_TRUE(qt.hasAlphaChannel());
    CPtrList<CImage32> frames;
    ASSERT_TRUE(LoadApngFrames(Path("one.png"), frames));
    ASSERT_EQ(frames.GetCount(), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(uint32_t(qt.pixel(x, y)), ApngTestPixel(image, x, y)) << x << "," << y;
            EXPECT_EQ(ApngTestPixel(*frames.GetAt(0), x, y), ApngTestPixel(image, x, y));
        }
    int w = 0, h = 0, count = 0, plays = -1;
    ASSERT_TRUE(GetApngInfo(Path("one.png"), w, h, count, plays));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(plays, 0);
    EXPECT_DOUBLE_EQ(GetApngDuration(Path("one.png")), 1.0);
}

// Streams of 1, 2 and 1 chunks: fcTL sequence numbers 0, 1, 4 and fdAT 2, 3, 5; each frame's rectangle
// replaces its part of the picture before.
TEST_F(ApngTest, FramesSplitIntoChunksWithSequenceNumbersAndReadBack)
{
    CImage32 canvas = ApngTestFilled(64, 64, 0xFF336699u);
    CApngWriter writer;
    ASSERT_TRUE(writer.Open(Path("three.png"), 12, 3));
    ASSERT_TRUE(writer.AddWholeFrame(canvas, 2));
    std::vector<CImage32> expected(3);
    expected[0].Copy(canvas);

    const TRect noisy(2, 3, 60, 40);  // 9,640 bytes of noise: a stream of two chunks
    canvas.CopyImage(noisy.x, noisy.y, ApngTestPattern(noisy.w, noisy.h, 99));
    ASSERT_TRUE(writer.AddFrame(canvas, noisy, 5));
    expected[1].Copy(canvas);
    const TRect small(10, 50, 4, 4);
    canvas.FillRect(small, 0x40FFFFFFu);
    ASSERT_TRUE(writer.AddFrame(canvas, small, 1));
    expected[2].Copy(canvas);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(writer.GetFrameCount(), 3);

    const std::vector<TPngTestChunk> chunks = ParsePngTestChunks(ReadPngTestFile(Path("three.png")));
    ASSERT_EQ(ApngTestTypes(chunks), (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "fdAT",
                                                                "fcTL", "fdAT", "IEND"}));
    for (const TPngTestChunk& c : chunks)
        EXPECT_TRUE(c.crcOk) << c.type;
    EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 3}));
    EXPECT_EQ(PngTestU32(chunks[2].data.data()), 0u);
    EXPECT_EQ(PngTestU32(chunks[4].data.data()), 1u);
    EXPECT_EQ(PngTestU32(chunks[5].data.data()), 2u);
    EXPECT_EQ(PngTestU32(chunks[6].data.data()), 3u);
    EXPECT_EQ(PngTestU32(chunks[7].data.data()), 4u);
    EXPECT_EQ(PngTestU32(chunks[8].data.data()), 5u);
    EXPECT_EQ(chunks[5].data.size(), 4u + 8192u);
    EXPECT_LE(chunks[6].data.size(), 4u + 8192u);
    // Frame 1's rectangle, delay 5/12, dispose and blend 0.
    EXPECT_EQ(chunks[4].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 60, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 3,
                                                     0, 5, 0, 12, 0, 0}));
    EXPECT_EQ(ApngTestInflate({&chunks[5], &chunks[6]}, 40 * (60 * 4 + 1)), ApngTestRows(canvas, noisy));

    const std::vector<TApngTestFrame> frames = ApngTestReadAll(Path("three.png"));
    ASSERT_EQ(frames.size(), 3u);
    const int delays[3] = {2, 5, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[size_t(i)].index, i);
        EXPECT_EQ(frames[size_t(i)].numerator, delays[i]);
        EXPECT_EQ(frames[size_t(i)].denominator, 12);
        EXPECT_TRUE(frames[size_t(i)].image.Equals(expected[size_t(i)])) << i;
    }
    EXPECT_NEAR(GetApngDuration(Path("three.png")), 8.0 / 12, 1e-12);
}

TEST_F(ApngTest, WriterStatesAndRefusedFrames)
{
    const CImage32 image = ApngTestFilled(8, 8, 0xFF000000u);
    CApngWriter unopened;
    EXPECT_FALSE(unopened.AddWholeFrame(image, 1));
    EXPECT_FALSE(unopened.Close());
    EXPECT_FALSE(unopened.Open(Path("no/such/folder/a.png"), 1, 0));
    EXPECT_FALSE(unopened.AddWholeFrame(image, 1));

    {
        CApngWriter empty;
        ASSERT_TRUE(empty.Open(Path("empty.png"), 1, 0));
        EXPECT_TRUE(empty.Close());
        EXPECT_TRUE(empty.Close());  // writes nothing more
        EXPECT_FALSE(empty.AddWholeFrame(image, 1));
    }
    EXPECT_EQ(GetFileSize(Path("empty.png")), 8);

    CApngWriter writer;
    ASSERT_TRUE(writer.Open(Path("w.png"), 1, 0));
    EXPECT_FALSE(writer.AddFrame(image, TRect(0, 0, 4, 4), 1));  // frame 0 must be whole
    ASSERT_TRUE(writer.AddWholeFrame(image, 1));
    const CImage32 larger = ApngTestFilled(16, 16, 0xFF000000u);
    for (const TRect& r : {TRect(), TRect(4, 4, 0, 3), TRect(6, 6, 4, 1), TRect(-1, 0, 2, 2), TRect(8, 8, 8, 8)})
        EXPECT_FALSE(writer.AddFrame(larger, r, 1)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_TRUE(writer.AddFrame(larger, TRect(7, 7, 1, 1), 1));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ApngTestReadAll(Path("w.png")).size(), 2u);
}

// A write that fails is reported; the file stays the complete animation of the frames before it.
TEST_F(ApngTest, WriteFailuresAreReportedAndACutFileStaysReadable)
{
    CImage32 image = ApngTestPattern(16, 16, 3);
    static bool s_fail;
    s_fail = false;
    SetFileFaultHook([](int step) { return s_fail && step == kFaultWrite; });
    {
        CApngWriter writer;
        ASSERT_TRUE(writer.Open(Path("cut.png"), 10, 0));
        ASSERT_TRUE(writer.AddWholeFrame(image, 1));
        image.FillRect(TRect(2, 2, 5, 5), 0xFF00FF00u);
        ASSERT_TRUE(writer.AddFrame(image, TRect(2, 2, 5, 5), 1));
        s_fail = true;
        EXPECT_FALSE(writer.AddFrame(image, TRect(0, 0, 1, 1), 1));
        EXPECT_TRUE(writer.HasFailed());
        EXPECT_FALSE(writer.AddFrame(image, TRect(0, 0, 1, 1), 1));
        EXPECT_FALSE(writer.Close());
        s_fail = false;
    }
    int w = 0, h = 0, frames = 0, plays = 0;
    ASSERT_TRUE(GetApngInfo(Path("cut.png"), w, h, frames, plays));
    EXPECT_EQ(frames, 2);
    const std::vector<TPngTestChunk> chunks = ParsePngTestChunks(ReadPngTestFile(Path("cut.png")));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back().type, "IEND");
    const std::vector<TApngTestFrame> read = ApngTestReadAll(Path("cut.png"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[1].image.Equals(image));

    // SavePng by the save rule: a failed write or rename leaves the old file byte for byte.
    ASSERT_TRUE(SavePng(Path("keep.png"), image));
    const std::vector<uint8_t> old = ReadPngTestFile(Path("keep.png"));
    const CImage32 other = ApngTestPattern(20, 20, 5);
    for (int step : {kFaultWrite, kFaultRename}) {
        static int s_step;
        s_step = step;
        SetFileFaultHook([](int s) { return s == s_step; });
        EXPECT_FALSE(SavePng(Path("keep.png"), other)) << step;
        SetFileFaultHook(nullptr);
        EXPECT_EQ(ReadPngTestFile(Path("keep.png")), old);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(SavePng(Path("no/such/folder/a.png"), other));
}

// Files of other writers: a default image outside the animation, blend over and source, dispose to the
// background and to the previous picture.
TEST_F(ApngTest, ForeignFramesBlendAndDispose)
{
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u;
    const std::vector<uint32_t> red16(16, red), blue16(16, blue), green4(4, green);
    {
        CPngTestBuilder b;
        b.Ihdr(4, 4).Actl(3).Idat(PngTestRgbaStream(red16, 4));
        b.Fctl(0, 4, 4, 0, 0).Fdat(1, PngTestRgbaStream(blue16, 4));
        b.Fctl(2, 2, 2, 1, 1).Fdat(3, PngTestRgbaStream(green4, 2));
        b.Fctl(4, 2, 2, 0, 0).Fdat(5, PngTestRgbaStream(green4, 2)).Iend();
        ASSERT_TRUE(b.WriteTo(Path("default.png")));
    }
    std::vector<TApngTestFrame> frames = ApngTestReadAll(Path("default.png"));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].index, 0);
    EXPECT_EQ(frames[1].index, 1);
    EXPECT_EQ(frames[2].index, 1);
    EXPECT_EQ(frames[3].index, 2);
    EXPECT_TRUE(frames[0].image.IsAll(red));
    EXPECT_TRUE(frames[1].image.IsAll(blue));
    EXPECT_EQ(ApngTestPixel(frames[2].image, 0, 0), blue);
    EXPECT_EQ(ApngTestPixel(frames[2].image, 2, 2), green);
    EXPECT_EQ(ApngTestPixel(frames[3].image, 0, 0), green);
    EXPECT_EQ(ApngTestPixel(frames[3].image, 2, 2), green);
    EXPECT_EQ(ApngTestPixel(frames[3].image, 3, 3), blue);

    // Blend over shows the canvas through transparent pixels; blend source replaces alpha and all.
    const std::vector<uint32_t> holes = {0x00000000u, 0xFF00FF00u, 0x00123456u, 0x80FFFFFFu};
    struct Case {
        int blend, dispose;
        uint32_t at00, at11, after00;  // the frame's pixels, then (0, 0) in the next frame
    } cases[] = {
        {1, 0, red, green, red},
        {0, 0, 0x00000000u, green, 0x00000000u},
        {1, 1, red, green, 0x00000000u},  // the rectangle cleared after the frame
        {0, 2, 0x00000000u, green, red},  // the canvas before the frame put back
    };
    for (const Case& c : cases) {
        CPngTestBuilder b;
        b.Ihdr(4, 4).Actl(3).Fctl(0, 4, 4, 0, 0).Idat(PngTestRgbaStream(red16, 4));
        b.Fctl(1, 2, 2, 0, 0, 1, 10, c.dispose, c.blend).Fdat(2, PngTestRgbaStream(holes, 2));
        b.Fctl(3, 1, 1, 3, 3).Fdat(4, PngTestRgbaStream({blue}, 1)).Iend();
        ASSERT_TRUE(b.WriteTo(Path("blend.png")));
        frames = ApngTestReadAll(Path("blend.png"));
        ASSERT_EQ(frames.size(), 3u);
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " dispose " << c.dispose);
        EXPECT_EQ(ApngTestPixel(frames[1].image, 0, 0), c.at00);
        EXPECT_EQ(ApngTestPixel(frames[1].image, 1, 0), green);
        EXPECT_EQ(ApngTestPixel(frames[1].image, 3, 0), red);
        EXPECT_EQ(ApngTestPixel(frames[2].image, 0, 0), c.after00);
        EXPECT_EQ(ApngTestPixel(frames[2].image, 3, 3), blue);
        const uint32_t half = ApngTestPixel(frames[1].image, 1, 1);
        if (c.blend == 0)
            EXPECT_EQ(half, 0x80FFFFFFu);
        else
            EXPECT_TRUE((half >> 24) == 0xFF && ((half >> 16) & 0xFF) == 0xFF && (half & 0xFF) > 0x70) << std::hex << half;
    }
}

// Every filter type on RGB and RGBA rows decodes as Qt's reader decodes the same file; palette rows are
// reconstructed too (on the indices), with tRNS alpha and opaque black past the PLTE entries.
TEST_F(ApngTest, FilteredRowsOfEveryFormat)
{
    const int w = 7, h = 6;
    for (int colourType : {2, 6}) {
        const int bpp = colourType == 6 ? 4 : 3;
        std::vector<uint8_t> raw;
        uint32_t s = 17;
        for (int i = 0; i < w * h * bpp; ++i) {
            s = s * 1103515245u + 12345u;
            raw.push_back(uint8_t(s >> 16));
        }
        CPngTestBuilder b;
        b.Ihdr(w, h, colourType).Actl(1).Idat(PngTestDeflate(PngTestFilterRows(raw, w * bpp, bpp, {0, 1, 2, 3, 4, 4})));
        b.Iend();
        ASSERT_TRUE(b.WriteTo(Path("filters.png")));
        const QImage qt(Path("filters.png"));
        ASSERT_FALSE(qt.isNull());
        CPtrList<CImage32> frames;
        ASSERT_TRUE(LoadApngFrames(Path("filters.png"), frames));
        ASSERT_EQ(frames.GetCount(), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(ApngTestPixel(*frames.GetAt(0), x, y), uint32_t(qt.pixel(x, y)))
                    << "type " << colourType << " at " << x << "," << y;
    }

    std::vector<uint8_t> indices;
    for (int i = 0; i < 6 * 5; ++i)
        indices.push_back(uint8_t((i * 7 + i / 6) % 5));
    CPngTestBuilder b;
    b.Ihdr(6, 5, 3).Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}).Chunk("tRNS", {0, 128});
    b.Actl(1).Idat(PngTestDeflate(PngTestFilterRows(indices, 6, 1, {1, 2, 3, 4, 0}))).Iend();
    ASSERT_TRUE(b.WriteTo(Path("palette.png")));
    const uint32_t palette[5] = {0x000A141Eu, 0x8028323Cu, 0xFF46505Au, 0xFF000000u, 0xFF000000u};
    CPtrList<CImage32> frames;
    ASSERT_TRUE(LoadApngFrames(Path("palette.png"), frames));
    ASSERT_EQ(frames.GetCount(), 1);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(ApngTestPixel(*frames.GetAt(0), i % 6, i / 6), palette[indices[size_t(i)]]) << i;
}

// Every colour type and bit depth PNG has, filtered rows and tRNS included, reads as Qt's reader reads the
// same file (samples of up to 8 bits) or, 16-bit samples by their high byte, as PIL does.
TEST_F(ApngTest, EveryPixelFormatReadsAsOthersRead)
{
    struct Case {
        const char* name;
        int colourType, depth;
        bool keyed;  // a tRNS colour key of pixel 0's colour (palette: alphas of the first entries)
        bool byPil;
    };
    const Case cases[] = {
        {"grey 1", 0, 1, false, false},     {"grey 2 keyed", 0, 2, true, false}, {"grey 4", 0, 4, false, false},
        {"grey 8 keyed", 0, 8, true, false}, {"palette 1", 3, 1, true, false},   {"palette 2", 3, 2, false, false},
        {"palette 4", 3, 4, true, false},    {"grey alpha 8", 4, 8, false, false}, {"RGB 8 keyed", 2, 8, true, false},
        {"RGB 16", 2, 16, false, true},      {"grey alpha 16", 4, 16, false, true}, {"RGBA 16", 6, 16, false, true},
    };
    const int w = 13, h = 5;
    std::vector<std::pair<QString, CImage32>> wide;  // the 16-bit files and our reading of them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = c.colourType == 2 ? 3 : c.colourType == 4 ? 2 : c.colourType == 6 ? 4 : 1;
        // Few distinct values for 8-bit colour, so that the key recurs.
        const uint32_t range = c.depth < 8 ? 1u << c.depth : c.colourType == 2 && c.keyed ? 3 : 1u << c.depth;
        std::vector<uint16_t> samples;
        uint32_t s = 29 + uint32_t(c.depth);
        for (int i = 0; i < w * h * channels; ++i) {
            s = s * 1103515245u + 12345u;
            samples.push_back(uint16_t((s >> 8) % range * (c.depth == 8 && range == 3 ? 120 : 1)));
        }
        const int bits = channels * c.depth;
        const std::vector<uint8_t> raw = PngTestPackRows(samples, w, h, channels, c.depth);
        CPngTestBuilder b;
        b.Ihdr(w, h, c.colourType, c.depth);
        if (c.colourType == 3) {
            std::vector<uint8_t> plte;
            for (int i = 0; i < 3 << c.depth; ++i)
                plte.push_back(uint8_t(i * 37 + 5));
            b.Chunk("PLTE", plte);
            if (c.keyed)
                b.Chunk("tRNS", {0, 90});
        } else if (c.keyed) {
            std::vector<uint8_t> key;
            for (int i = 0; i < channels; ++i)
                PngTestPut16(key, samples[size_t(i)]);
            b.Chunk("tRNS", key);
        }
        b.Actl(1).Idat(PngTestDeflate(PngTestFilterRows(raw, (w * bits + 7) / 8, std::max(1, bits / 8), {0, 1, 2, 3, 4})));
        b.Iend();
        const QString file = c.byPil ? Path("format16_%1.png").arg(wide.size()) : Path("format.png");
        ASSERT_TRUE(b.WriteTo(file));
        CPtrList<CImage32> frames;
        ASSERT_TRUE(LoadApngFrames(file, frames));
        ASSERT_EQ(frames.GetCount(), 1);
        const CImage32& ours = *frames.GetAt(0);
        if (c.byPil) {
            // The high bytes of the samples, grey repeated; opaque without alpha.
            for (int i = 0; i < w * h; ++i) {
                const auto high = [&](int channel) { return uint32_t(samples[size_t(i * channels + channel)] >> 8); };
                const uint32_t want = c.colourType == 2   ? 0xFF000000u | high(0) << 16 | high(1) << 8 | high(2)
                                      : c.colourType == 4 ? high(1) << 24 | high(0) * 0x010101u
                                                          : high(3) << 24 | high(0) << 16 | high(1) << 8 | high(2);
                EXPECT_EQ(ApngTestPixel(ours, i % w, i / w), want) << i;
            }
            wide.emplace_back(file, CImage32());
            wide.back().second.Copy(ours);
            continue;
        }
        const QImage qt = QImage(Path("format.png")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(qt.isNull());
        int transparent = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t mine = ApngTestPixel(ours, x, y), theirs = uint32_t(qt.pixel(x, y));
                transparent += (mine >> 24) == 0;
                if ((theirs >> 24) == 0)
                    EXPECT_EQ(mine >> 24, 0u) << x << "," << y;
                else
                    EXPECT_EQ(mine, theirs) << x << "," << y;
            }
        EXPECT_TRUE(!c.keyed || transparent > 0);
    }

    if (PilPython().isEmpty())
        GTEST_SKIP() << "PIL is not installed: the 16-bit cases were not compared with it";
    for (const auto& [file, ours] : wide) {
        SCOPED_TRACE(file.toStdString());
        QByteArray rgba, log;
        ASSERT_TRUE(PilRgba(file, rgba, &log)) << log.toStdString();
        ASSERT_EQ(rgba.size(), w * h * 4);
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(rgba.constData()) + 4 * i;
            const uint32_t pil = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            EXPECT_EQ(ApngTestPixel(ours, i % w, i / w), pil) << i;
        }
    }
}

// The tRNS colour of an RGB or grey animation is transparent: a frame blended over shows the frame below
// through it; 16-bit keys compare all 16 bits.
TEST_F(ApngTest, ColourKeyShowsTheFrameBelow)
{
    const auto rgbStream = [](const std::vector<uint32_t>& pixels, int w) {
        std::vector<uint16_t> samples;
        for (uint32_t c : pixels)
            samples.insert(samples.end(), {uint16_t(c >> 16 & 0xFF), uint16_t(c >> 8 & 0xFF), uint16_t(c & 0xFF)});
        const std::vector<uint8_t> raw = PngTestPackRows(samples, w, int(pixels.size()) / w, 3, 8);
        return PngTestDeflate(PngTestFilterRows(raw, 3 * w, 3, {0}));
    };
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, key = 0xFF00FF00u;
    CPngTestBuilder b;
    b.Ihdr(2, 2, 2).Chunk("tRNS", {0, 0, 0, 255, 0, 0}).Actl(3);
    b.Fctl(0, 2, 2, 0, 0).Idat(rgbStream({red, blue, key, red}, 2));
    b.Fctl(1, 2, 2, 0, 0, 1, 10, 0, 1).Fdat(2, rgbStream({key, key, blue, key}, 2));
    b.Fctl(3, 1, 1, 1, 1, 1, 10, 0, 0).Fdat(4, rgbStream({key}, 1)).Iend();
    ASSERT_TRUE(b.WriteTo(Path("key.png")));
    const std::vector<TApngTestFrame> frames = ApngTestReadAll(Path("key.png"));
    ASSERT_EQ(frames.size(), 3u);
    const uint32_t clear = key & 0x00FFFFFFu;
    const uint32_t expected[3][4] = {
        {red, blue, clear, red},
        {red, blue, blue, red},    // the key shows the frame below (itself keyed at (0, 1): now blue)
        {red, blue, blue, clear},  // blend source puts the transparent key in place
    };
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ApngTestPixel(frames[size_t(f)].image, i % 2, i / 2), expected[f][i]) << f << " " << i;

    // Grey 16: 0x8000 is the key, 0x80FF shares its high byte and stays.
    const std::vector<uint8_t> raw = PngTestPackRows({0x8000, 0x80FF, 0x1234}, 3, 1, 1, 16);
    CPngTestBuilder g;
    g.Ihdr(3, 1, 0, 16).Chunk("tRNS", {0x80, 0x00}).Actl(1).Idat(PngTestDeflate(PngTestFilterRows(raw, 6, 2, {4})));
    g.Iend();
    ASSERT_TRUE(g.WriteTo(Path("grey16.png")));
    const std::vector<TApngTestFrame> grey = ApngTestReadAll(Path("grey16.png"));
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_EQ(ApngTestPixel(grey[0].image, 0, 0), 0x00808080u);
    EXPECT_EQ(ApngTestPixel(grey[0].image, 1, 0), 0xFF808080u);
    EXPECT_EQ(ApngTestPixel(grey[0].image, 2, 0), 0xFF121212u);
}

// A broken sequence, a misplaced or repeated acTL and more frames than declared end the reading: the
// frames before are kept and the damage told; a frame the break may have cut is dropped. A file cut short
// (as a recording that was interrupted) may hold more frames than its acTL says, and its last frame, cut in
// its data, is dropped without a word; a recording's passed-over IEND ends the frames its count includes.
TEST_F(ApngTest, DamagedAnimationsKeepTheFramesBefore)
{
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    std::vector<std::vector<uint8_t>> streams;
    for (uint32_t c : colours)
        streams.push_back(PngTestRgbaStream(std::vector<uint32_t>(4, c), 2));
    // Frame 1's stream in two fdAT chunks.
    const std::vector<uint8_t> head(streams[1].begin(), streams[1].begin() + 5), tail(streams[1].begin() + 5, streams[1].end());
    struct Case {
        const char* name;
        std::function<void(CPngTestBuilder&)> build;
        int frames;
        const char* reason;  // nullptr: not damaged
    };
    const std::vector<Case> cases = {
        {"sound", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, head).Fdat(3, tail);
             b.Fctl(4, 2, 2, 0, 0).Fdat(5, streams[2]).Iend();
         }, 3, nullptr},
        {"fdAT number skipped", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(3, streams[1]).Iend();
         }, 1, kApngSequenceText},
        {"fdAT of a frame missing", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, head);
             b.Fctl(4, 2, 2, 0, 0).Fdat(5, streams[2]).Iend();
         }, 1, kApngSequenceText},
        {"fdAT number repeated", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, head).Fdat(2, tail).Iend();
         }, 1, kApngSequenceText},
        {"frames reordered", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(3, 2, 2, 0, 0).Fdat(4, streams[2]);
             b.Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]).Iend();
         }, 1, kApngSequenceText},
        {"acTL after IDAT", [&](CPngTestBuilder& b) {
             b.Idat(streams[0]).Actl(2).Fctl(0, 2, 2, 0, 0).Fdat(1, streams[1]).Iend();
         }, 1, kApngLateControlText},
        {"acTL twice", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]).Actl(3);
             b.Fctl(3, 2, 2, 0, 0).Fdat(4, streams[2]).Iend();
         }, 2, kApngRepeatedControlText},
        {"acTL twice before any frame", [&](CPngTestBuilder& b) {
             b.Actl(1).Actl(1).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Iend();
         }, 0, kApngRepeatedControlText},
        {"more frames than declared", [&](CPngTestBuilder& b) {
             b.Actl(2).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]);
             b.Fctl(3, 2, 2, 0, 0).Fdat(4, streams[2]).Iend();
         }, 2, kApngExtraFramesText},
        {"more frames than declared, cut short", [&](CPngTestBuilder& b) {
             b.Actl(1).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]);
             b.Fctl(3, 2, 2, 0, 0).Fdat(4, streams[2]);
         }, 3, nullptr},
        {"cut short after part of the last frame's data", [&](CPngTestBuilder& b) {
             b.Actl(1).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]);
             b.Fctl(3, 2, 2, 0, 0).Fdat(4, head);
         }, 2, nullptr},
        {"cut short inside the last frame's data chunk", [&](CPngTestBuilder& b) {
             b.Actl(2).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]);
             b.bytes.resize(b.bytes.size() - 4 - streams[1].size() / 2);
         }, 1, nullptr},
        {"cut short inside the first frame's data chunk", [&](CPngTestBuilder& b) {
             b.Actl(1).Fctl(0, 2, 2, 0, 0).Idat(streams[0]);
             b.bytes.resize(b.bytes.size() - 4 - streams[0].size() / 2);
         }, 0, nullptr},
        {"a frame behind a passed-over IEND, not counted yet", [&](CPngTestBuilder& b) {
             b.Actl(2).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Chunk("skIP", {}).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]);
             b.Chunk("skIP", {}).Fctl(3, 2, 2, 0, 0).Fdat(4, streams[2]).Iend();
         }, 2, nullptr},
        {"passed-over IENDs between counted frames", [&](CPngTestBuilder& b) {
             b.Actl(3).Fctl(0, 2, 2, 0, 0).Idat(streams[0]).Chunk("skIP", {}).Fctl(1, 2, 2, 0, 0).Fdat(2, streams[1]);
             b.Chunk("skIP", {}).Fctl(3, 2, 2, 0, 0).Fdat(4, streams[2]).Iend();
         }, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPngTestBuilder b;
        b.Ihdr(2, 2);
        c.build(b);
        ASSERT_TRUE(b.WriteTo(Path("damaged.png")));
        CPtrList<CImage32> frames;
        TReason error, damage;
        damage.english = QStringLiteral("stale");
        const bool ok = LoadApngFrames(Path("damaged.png"), frames, &error, &damage);
        ASSERT_EQ(frames.GetCount(), c.frames);
        for (int i = 0; i < c.frames; ++i)
            EXPECT_TRUE(frames.GetAt(i)->IsAll(colours[i])) << i;
        EXPECT_EQ(ok, c.frames > 0);
        if (!c.reason) {
            EXPECT_TRUE(damage.IsEmpty());
            EXPECT_EQ(error.english, c.frames > 0 ? QString() : QStringLiteral("The file holds no frame"));
        } else if (c.frames > 0) {
            EXPECT_EQ(ApngDamageNotice(damage), QString(kApngDamagedText) + "\n\n" + c.reason);
        } else {
            EXPECT_EQ(error.english, QString(c.reason));
        }
        // The conversion takes no damaged animation.
        QString conversionError;
        EXPECT_EQ(ConvertApngToGif(Path("damaged.png"), Path("damaged.gif"), &conversionError),
                  !c.reason && c.frames > 0);
    }
}

// Header and frame fields the reader refuses, and chunk lengths it takes as far as they go.
TEST_F(ApngTest, ReaderLimitsAndChunkLengths)
{
    const std::vector<uint8_t> stream = PngTestRgbaStream(std::vector<uint32_t>(4, 0xFF102030u), 2);
    struct Case {
        const char* name;
        CPngTestBuilder file;
        bool infoOk;
    };
    std::vector<Case> cases;
    auto header = [&](uint32_t w, uint32_t h, int type, int depth, int interlace) {
        CPngTestBuilder b;
        b.Ihdr(w, h, type, depth, interlace).Actl(1).Idat(stream).Iend();
        return b;
    };
    // Interlaced files and 16-bit RGBA beyond the 32-bit work count are animations the reader refuses.
    cases.push_back({"interlaced", header(2, 2, 6, 8, 1), true});
    cases.push_back({"16-bit RGBA of 2^28 - 40 pixels", header(32760, 8194, 6, 16, 0), true});
    cases.push_back({"grey of 3 bits", header(2, 2, 0, 3, 0), false});
    cases.push_back({"RGB of 4 bits", header(2, 2, 2, 4, 0), false});
    cases.push_back({"colour type 5", header(2, 2, 5, 8, 0), false});
    cases.push_back({"width 0", header(0, 2, 6, 8, 0), false});
    cases.push_back({"width 32761", header(32761, 2, 6, 8, 0), false});
    cases.push_back({"2^28 + pixels", header(32760, 8195, 6, 8, 0), false});
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2).Actl(2).Fctl(0, 2, 2, 0, 0).Idat(stream).Fctl(1, 2, 2, 1, 0).Fdat(2, stream).Iend();
        cases.push_back({"frame outside", b, true});
    }
    {
        CPngTestBuilder b;
        b.Ihdr(2, 2).Actl(2).Fctl(0, 0, 2, 0, 0).Idat(stream).Iend();
        cases.push_back({"frame of width 0", b, true});
    }
    {
        CPngTestBuilder b;
        b.Actl(1).Ihdr(2, 2).Idat(stream).Iend();
        cases.push_back({"acTL before IHDR", b, false});
    }
    {
        CPngTestBuilder b;
        b.Chunk("tEXt", {'a', 0, 'b'}).Idat(stream).Ihdr(2, 2).Actl(1).Iend();
        cases.push_back({"data before IHDR", b, false});
    }
    for (Case& c : cases) {
        ASSERT_TRUE(c.file.WriteTo(Path("refused.png")));
        CPtrList<CImage32> frames;
        frames.AppendNew();  // the caller's own items stay
        TReason error;
        EXPECT_FALSE(LoadApngFrames(Path("refused.png"), frames, &error)) << c.name;
        EXPECT_FALSE(error.IsEmpty()) << c.name;
        EXPECT_EQ(frames.GetCount(), 1) << c.name;
        EXPECT_EQ(IsApng(Path("refused.png")), c.infoOk) << c.name;
        EXPECT_TRUE(c.file.bytes != cases[0].file.bytes || error.english == kApngInterlacedText)
            << error.english.toStdString();
    }

    // Fixed records longer or shorter than their standard: read as far as they go, continued at their end;
    // an fdAT too short for its sequence number is skipped.
    std::vector<uint8_t> longHeader = {0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0, 9, 9, 9};
    std::vector<uint8_t> shortControl = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    CPngTestBuilder b;
    b.Chunk("IHDR", longHeader).Actl(1).Chunk("fcTL", shortControl).Idat(stream);
    b.Chunk("fdAT", {0, 0}).Iend();
    ASSERT_TRUE(b.WriteTo(Path("lengths.png")));
    std::vector<TApngTestFrame> frames = ApngTestReadAll(Path("lengths.png"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].image.IsAll(0xFF102030u));
    EXPECT_EQ(frames[0].numerator, 3);
    EXPECT_EQ(frames[0].denominator, 0);

    // A chunk whose length passes the end ends the reading; the frame collected before it is handed out.
    std::vector<uint8_t> bytes = b.bytes;
    bytes.resize(bytes.size() - 12 - 14);  // IEND and the short fdAT gone
    PngTestPut32(bytes, 1000);
    bytes.insert(bytes.end(), {'t', 'E', 'X', 't', 1, 2, 3});
    ASSERT_TRUE(WritePngTestFile(Path("long.png"), bytes));
    bool failed = true;
    frames = ApngTestReadAll(Path("long.png"), &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].image.IsAll(0xFF102030u));
}

TEST_F(ApngTest, DurationInfoAndBudget)
{
    const std::vector<uint8_t> stream = PngTestRgbaStream(std::vector<uint32_t>(4, 0xFF000000u), 2);
    CPngTestBuilder b;
    b.Ihdr(2, 2).Actl(0xFFFFFFFFu, 7).Fctl(0, 2, 2, 0, 0, 1, 10).Idat(stream);
    b.Fctl(1, 2, 2, 0, 0, 1, 10).Fdat(2, stream).Fctl(3, 2, 2, 0, 0, 3, 0).Fdat(4, stream).Iend();
    ASSERT_TRUE(b.WriteTo(Path("d.png")));
    EXPECT_NEAR(GetApngDuration(Path("d.png")), 0.23, 1e-12);
    int w = 0, h = 0, frames = 0, plays = 0;
    ASSERT_TRUE(GetApngInfo(Path("d.png"), w, h, frames, plays));
    EXPECT_EQ(frames, INT32_MAX);
    EXPECT_EQ(plays, 7);

    // The same chunks without acTL: not an APNG, whatever else it holds.
    CPngTestBuilder plain;
    plain.Ihdr(2, 2).Fctl(0, 2, 2, 0, 0, 1, 10).Idat(stream).Iend();
    ASSERT_TRUE(plain.WriteTo(Path("plain.png")));
    EXPECT_FALSE(IsApng(Path("plain.png")));
    EXPECT_EQ(GetApngDuration(Path("plain.png")), 0.0);
    EXPECT_FALSE(IsApng(Path("missing.png")));
    ASSERT_TRUE(WritePngTestFile(Path("text.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}));
    CPtrList<CImage32> list;
    EXPECT_FALSE(LoadApngFrames(Path("text.png"), list));
    EXPECT_FALSE(IsApng(Path("text.png")));

    // Three frames of 16 bytes each: a budget of two frames keeps nothing.
    TReason error;
    EXPECT_FALSE(LoadApngFramesWithin(Path("d.png"), list, 32, &error));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_TRUE(LoadApngFramesWithin(Path("d.png"), list, 48));
    EXPECT_EQ(list.GetCount(), 3);
}

// Every cut and many damaged bytes of a small animation: no crash, no hang, and what comes before the cut
// is read. Every frame a cut file gives is its frame as written (none of unwritten, black rows), and every
// frame whose data lies whole before the cut is given; so too for a first frame of two data chunks, in a
// file renamed into place and in one grown in place (cut around every chunk's head and at a stride).
TEST_F(ApngTest, CutAndDamagedFilesNeverCrash)
{
    struct Source {
        const char* name;
        int side;
        bool growsInPlace;
    };
    std::vector<uint8_t> bytes;  // of the last source: the small one, damaged below
    for (const Source& source : {Source{"large, grown", 64, true}, Source{"large", 64, false}, Source{"small", 9, false}}) {
        SCOPED_TRACE(source.name);
        CImage32 image = ApngTestPattern(source.side, 7 * source.side / 9, 11);
        std::vector<CImage32> written(2);
        CApngWriter writer;
        ASSERT_TRUE(writer.Open(Path("src.png"), 10, 0, source.growsInPlace));
        ASSERT_TRUE(writer.AddWholeFrame(image, 1));
        written[0].Copy(image);
        image.FillRect(TRect(1, 1, 3, 3), 0xFFFFFFFFu);
        ASSERT_TRUE(writer.AddFrame(image, TRect(1, 1, 3, 3), 1));
        written[1].Copy(image);
        ASSERT_TRUE(writer.Close());
        bytes = ReadPngTestFile(Path("src.png"));
        // Where each frame's data starts and ends, and where every chunk starts.
        std::vector<size_t> dataStart, dataEnd, heads;
        size_t at = 8;
        for (const TPngTestChunk& c : ParsePngTestChunks(bytes)) {
            const size_t end = at + 12 + c.data.size();
            const bool data = c.type == "IDAT" || c.type == "fdAT";
            if (data && (dataEnd.empty() || dataEnd.back() != at)) {
                dataStart.push_back(at);
                dataEnd.push_back(end);
            } else if (data) {
                dataEnd.back() = end;
            }
            heads.push_back(at);
            at = end;
        }
        ASSERT_EQ(dataEnd.size(), 2u);
        ASSERT_EQ(source.side > 9, heads.size() > (source.growsInPlace ? 8u : 7u));  // two chunks of the first frame

        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            const bool nearHead = std::any_of(heads.begin(), heads.end(), [&](size_t h) { return cut + 2 >= h && cut <= h + 14; });
            if (source.side > 9 && !nearHead && cut % 61 != 0)
                continue;
            ASSERT_TRUE(WritePngTestFile(Path("cut.png"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut))));
            CPtrList<CImage32> frames;
            TReason error;
            const bool ok = LoadApngFrames(Path("cut.png"), frames, &error);
            // A file cut before its first frame is refused, with a reason.
            EXPECT_EQ(ok, frames.GetCount() > 0) << cut;
            EXPECT_EQ(ok, error.IsEmpty()) << cut;
            ASSERT_LE(frames.GetCount(), 2) << cut;
            for (int i = 0; i < frames.GetCount(); ++i) {
                EXPECT_TRUE(frames.GetAt(i)->Equals(written[size_t(i)])) << cut << " frame " << i;
                EXPECT_GT(cut, dataStart[size_t(i)] + 12) << i;
            }
            for (size_t i = 0; i < 2; ++i)
                EXPECT_TRUE(cut < dataEnd[i] || frames.GetCount() > int(i)) << cut << " frame " << i;
            (void)GetApngDuration(Path("cut.png"));
        }
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0xFF)}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] ^= flip;
            ASSERT_TRUE(WritePngTestFile(Path("flip.png"), damaged));
            CPtrList<CImage32> frames;
            (void)LoadApngFrames(Path("flip.png"), frames);
            EXPECT_LE(frames.GetCount(), 3) << at;
            (void)GetApngDuration(Path("flip.png"));
        }
    }
}
