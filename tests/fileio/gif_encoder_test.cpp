/*
 * Encodes small pictures to GIF and reads the files back in two ways: a test parser exposes the
 * raw fields and palette indices, and Qt's reader composes the frames as a viewer would. Pictures
 * come from seeded random numbers or formulas, so a failure repeats with the same pixels. The
 * fixture's Encode keeps the order the encoder needs: Begin, a WriteFrame for each picture,
 * Finish, and only then the reading. The quantizer tests skip the file and compare the median
 * split, tree search, pixel mapping and palette means with exhaustive or hand-worked results.
 * Palette entry 0 is reserved for transparency, so real colours start at entry 1.
 */
#include "fileio/gif_encoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "core/util/file_system.h"
#include "gif_test_decoder.h"

namespace {

// A w x h frame of RGBA bytes from 0xRRGGBB colours (alpha set to a value of its own, never read).
struct TGifTestPicture {
    int w = 0, h = 0;
    // Row by row from the top left, w * h entries; nothing checks the count, so code that fills it
    // by hand must keep to it.
    std::vector<uint32_t> colours;

    // Puts red first, so 0x102030 becomes the bytes 10 20 30 in hex, followed by the same alpha
    // for each pixel.
    std::vector<uint8_t> Rgba(uint8_t alpha = 0xFF) const
    {
        std::vector<uint8_t> out;
        for (uint32_t c : colours)
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), alpha});
        return out;
    }
};

// Draws each pixel from the set at random. The set must not be empty, since its size is the
// divisor, and a small picture need not contain every colour of it. Equal arguments give equal
// pictures, because the standard fixes the numbers mt19937 produces for a seed.
TGifTestPicture GifTestPicture(int w, int h, const std::vector<uint32_t>& set, uint32_t seed)
{
    TGifTestPicture p{w, h, {}};
    std::mt19937 random(seed);
    for (int i = 0; i < w * h; ++i)
        p.colours.push_back(set[random() % set.size()]);
    return p;
}

// One WriteFrame call's worth of input. The defaults let a test write {picture} and name only the
// values it cares about, in the order of the fields.
struct TGifTestFrameInput {
    TGifTestPicture picture;
    int delay = 10;
    int depth = 8;
    bool dither = false;
    uint8_t alpha = 0xFF;
};

class GifEncoderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The same name on each call: a second Encode within a test overwrites the first file, which
    // is why Encode hands back the bytes and not the path.
    QString Path() const { return dir.path() + "/a.gif"; }

    // The frames written with the encoder; the file's bytes.
    std::vector<uint8_t> Encode(const std::vector<TGifTestFrameInput>& frames, int loop = 1, bool noDelta = false)
    {
        FILE* f = OpenFileW(Path(), "wb");
        // Only EXPECT can be used in here, as gtest's ASSERT macros need a function returning
        // void. A failure is recorded and the code runs on.
        EXPECT_TRUE(f);
        CGifEncoder encoder;
        // The list must hold at least one frame. Begin learns only this first size; later frames
        // may be larger or smaller.
        const TGifTestPicture& first = frames.front().picture;
        EXPECT_TRUE(encoder.Begin(f, first.w, first.h, loop, noDelta));
        for (const TGifTestFrameInput& in : frames) {
            const std::vector<uint8_t> rgba = in.picture.Rgba(in.alpha);
            EXPECT_TRUE(encoder.WriteFrame(rgba.data(), in.picture.w, in.picture.h, in.delay, in.depth, in.dither));
        }
        EXPECT_TRUE(encoder.Finish());
        const std::vector<uint8_t> bytes = ReadGifTestBytes(Path());
        // The length the encoder reports after Finish must match what is really on the disk.
        EXPECT_EQ(int64_t(bytes.size()), encoder.GetFileLength());
        return bytes;
    }

    // Every frame as Qt's GIF reader composes it, as 0xRRGGBB.
    static std::vector<std::vector<uint32_t>> QtFrames(const std::vector<uint8_t>& bytes)
    {
        // The buffer points at this array and the reader at the buffer, so all three have to live
        // until the loop below is done.
        QByteArray data(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        std::vector<std::vector<uint32_t>> frames;
        QImage image;
        // Reading ends at the first frame Qt cannot decode, so a damaged file shows up as too few
        // frames. Callers therefore assert the count before they index the result.
        while (reader.read(&image)) {
            std::vector<uint32_t> pixels;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
            frames.push_back(pixels);
        }
        return frames;
    }
};

// Looks up the stored indices of frame f alone, without composing. Index 0 gets no special
// treatment: a transparent pixel yields the colour bytes of table entry 0, not the pixel of the
// frame before. For delta frames the result thus differs from what a viewer shows.
std::vector<uint32_t> GifTestMapped(const TGifTestFile& file, size_t f)
{
    std::vector<uint32_t> out;
    for (uint8_t i : file.frames[f].indices)
        out.push_back(uint32_t(file.Colour(f, i, 0)) << 16 | uint32_t(file.Colour(f, i, 1)) << 8 |
                      uint32_t(file.Colour(f, i, 2)));
    return out;
}

}  // namespace

TEST_F(GifEncoderTest, FewColoursKeepTheirValuesAtEveryDepth)
{
    // Depth d gives 2^d - 1 colours beside the transparent entry.
    const std::vector<uint32_t> one = {0x102030u}, two = {0x102030u, 0xF0E0D0u},
                                five = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u, 0x000000u};
    struct Case {
        int depth;
        const std::vector<uint32_t>& set;
    } cases[] = {{1, one}, {2, two}, {3, five}, {5, five}, {8, five}};
    // Each set fits its depth: one colour at depth 1, two of three possible at depth 2, five of
    // seven at depth 3. Nothing has to be merged, so the colours must come back exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const TGifTestPicture picture = GifTestPicture(7, 5, c.set, uint32_t(c.depth));
        const std::vector<uint8_t> bytes = Encode({{picture, 12, c.depth}});
        const TGifTestFile file = ParseGifTestFile(bytes);
        ASSERT_TRUE(file.Ok()) << file.error;
        EXPECT_EQ(file.width, 7);
        EXPECT_EQ(file.height, 5);
        // A global table is announced (0x80), with the colour resolution bits full (0x70) and a
        // size field of 0, which means two entries. Those are the six zero bytes checked next; the
        // real colours sit in each frame's own table.
        EXPECT_EQ(file.packed, 0xF0);
        EXPECT_EQ(file.globalTable, std::vector<uint8_t>(6, 0));
        ASSERT_EQ(file.frames.size(), 1u);
        const TGifTestFrame& frame = file.frames[0];
        // 0x05 is disposal method 1, leave the frame in place, shifted left by two, plus the bit
        // saying that a transparent index follows.
        EXPECT_EQ(frame.gcePacked, 0x05);
        EXPECT_EQ(frame.transparent, 0);
        EXPECT_EQ(frame.delay, 12);
        // The top bit marks a local table and the low bits hold its size as a power of two less
        // one. Depth 3 gives 0x82, eight entries, and so 3 << 3 = 24 table bytes.
        EXPECT_EQ(frame.descriptorPacked, 0x80 + c.depth - 1);
        EXPECT_EQ(frame.table.size(), size_t(3) << c.depth);
        // Never below the standard's minimum of 2, also for a two-colour table.
        EXPECT_EQ(frame.minCodeSize, std::max(2, c.depth));
        ASSERT_EQ(frame.indices.size(), 35u);
        EXPECT_EQ(std::count(frame.indices.begin(), frame.indices.end(), 0), 0);  // index 0 is transparent
        EXPECT_EQ(GifTestMapped(file, 0), picture.colours);
        // A second, independent decoder, so that a mistake shared by the encoder and the test
        // parser cannot go unnoticed.
        const auto qt = QtFrames(bytes);
        ASSERT_EQ(qt.size(), 1u);
        EXPECT_EQ(qt[0], picture.colours);
    }
}

TEST_F(GifEncoderTest, DeltaFramesShowThePreviousFrameThroughIndexZero)
{
    const std::vector<uint32_t> set = {0xC00000u, 0x00C000u, 0x0000C0u, 0xC0C0C0u};
    const TGifTestPicture first = GifTestPicture(6, 4, set, 7);
    TGifTestPicture second = first;
    // Neither new colour is in the set, so pixels 3 and 17 are sure to differ from the first
    // picture, and they are the only two that do.
    second.colours[3] = 0x123456u;
    second.colours[17] = 0xFEDCBAu;
    // The third differs from the second only in alpha: nothing changed.
    const std::vector<uint8_t> bytes = Encode({{first}, {second}, {second, 10, 8, false, 0x40}});
    const TGifTestFile file = ParseGifTestFile(bytes);
    ASSERT_TRUE(file.Ok()) << file.error;
    ASSERT_EQ(file.frames.size(), 3u);
    const std::vector<uint8_t>& changed = file.frames[1].indices;
    for (size_t i = 0; i < changed.size(); ++i)
        EXPECT_EQ(changed[i] != 0, i == 3 || i == 17) << i;
    // Pixel 3 must carry its new colour in the delta frame itself; the composed picture, with
    // pixel 17, is compared through Qt below.
    EXPECT_EQ(uint32_t(file.Colour(1, changed[3], 0)) << 16 | uint32_t(file.Colour(1, changed[3], 1)) << 8 |
                  uint32_t(file.Colour(1, changed[3], 2)),
              0x123456u);
    // Nothing changed: every pixel transparent, the palette's one leaf black.
    const TGifTestFrame& same = file.frames[2];
    // All 6 * 4 = 24 pixels. The first six table bytes checked next are entry 0, the transparent
    // one, and entry 1, the single leaf.
    EXPECT_EQ(std::count(same.indices.begin(), same.indices.end(), 0), 24);
    EXPECT_EQ(std::vector<uint8_t>(same.table.begin(), same.table.begin() + 6), std::vector<uint8_t>(6, 0));
    const auto qt = QtFrames(bytes);
    ASSERT_EQ(qt.size(), 3u);
    EXPECT_EQ(qt[0], first.colours);
    EXPECT_EQ(qt[1], second.colours);
    EXPECT_EQ(qt[2], second.colours);

    // Without delta coding every frame is whole and restores to the background.
    const TGifTestFile whole = ParseGifTestFile(Encode({{first}, {second}}, 1, true));
    ASSERT_TRUE(whole.Ok()) << whole.error;
    ASSERT_EQ(whole.frames.size(), 2u);
    for (const TGifTestFrame& frame : whole.frames) {
        // 0x09 is disposal method 2, shifted left by two, plus the transparency bit. That bit
        // stays set although no pixel uses index 0 here.
        EXPECT_EQ(frame.gcePacked, 0x09);
        EXPECT_EQ(std::count(frame.indices.begin(), frame.indices.end(), 0), 0);
    }
    // The second frame gives the full picture from its own indices, with no help from the first.
    EXPECT_EQ(GifTestMapped(whole, 1), second.colours);
}

TEST_F(GifEncoderTest, LzwResetsWithinOneLargeFrame)
{
    // 200 colours scattered at random: each keeps a palette entry of its own, and the runs fill the code
    // table many times over.
    std::vector<uint32_t> set;
    // The colours are all different: 37 and 91 are odd, so the products do not repeat modulo 256
    // for i below 200, and blue simply counts down. For i = 7 the red is 259 % 256 = 3, the green
    // 637 % 256 = 125 and the blue 248. With 200 colours against 255 usable entries, none has to
    // share.
    for (uint32_t i = 0; i < 200; ++i)
        set.push_back((i * 37u % 256u) << 16 | (i * 91u % 256u) << 8 | (255u - i));
    const TGifTestPicture picture = GifTestPicture(256, 192, set, 3);
    const std::vector<uint8_t> bytes = Encode({{picture}});
    const TGifTestFile file = ParseGifTestFile(bytes);
    ASSERT_TRUE(file.Ok()) << file.error;
    ASSERT_EQ(file.frames.size(), 1u);
    // GIF codes end at 12 bits, which limits the table to 4096 codes. A frame of 256 * 192 = 49152
    // random pixels makes the encoder start its table over several times, and the picture must
    // survive each restart.
    EXPECT_GE(file.frames[0].clears, 3);
    EXPECT_EQ(GifTestMapped(file, 0), picture.colours);
    const auto qt = QtFrames(bytes);
    ASSERT_EQ(qt.size(), 1u);
    EXPECT_EQ(qt[0], picture.colours);
}

TEST_F(GifEncoderTest, SizeChangesGrowTheScreenAndClearLargerFrames)
{
    const std::vector<uint32_t> set = {0x203040u, 0xA0B0C0u, 0x00FF80u};
    const TGifTestPicture a = GifTestPicture(8, 8, set, 1), b = GifTestPicture(12, 6, set, 2),
                          c = GifTestPicture(4, 4, set, 3), d = GifTestPicture(10, 10, set, 4);
    // A frame's packed byte depends on the frame after it: 0x09 clears it when the next one is
    // narrower or lower and would leave part of it visible, 0x05 keeps it. The last frame has no
    // successor and is kept.
    struct Case {
        const char* label;
        std::vector<TGifTestFrameInput> frames;
        int width, height;
        std::vector<int> packed;
    } cases[] = {
        // 12 x 6 is lower than 8 x 8, 4 x 4 smaller than 12 x 6: both earlier frames are cleared.
        {"shrinking", {{a}, {b}, {c}, {c}}, 12, 8, {0x09, 0x09, 0x05, 0x05}},
        {"growing", {{a}, {d}, {d}}, 10, 10, {0x05, 0x05, 0x05}},
        {"same", {{a}, {a}}, 8, 8, {0x05, 0x05}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.label);
        const TGifTestFile file = ParseGifTestFile(Encode(t.frames));
        ASSERT_TRUE(file.Ok()) << file.error;
        EXPECT_EQ(file.width, t.width);
        EXPECT_EQ(file.height, t.height);
        ASSERT_EQ(file.frames.size(), t.packed.size());
        for (size_t i = 0; i < t.packed.size(); ++i) {
            EXPECT_EQ(file.frames[i].gcePacked, t.packed[i]) << i;
            EXPECT_EQ(file.frames[i].width, t.frames[i].picture.w) << i;
            // A frame of a new size is whole; one of the same size as before is a delta frame.
            const bool resized = i == 0 || t.frames[i].picture.w != t.frames[i - 1].picture.w ||
                                 t.frames[i].picture.h != t.frames[i - 1].picture.h;
            // A repeated picture is stored as index 0 throughout, and looking that up does not
            // give the picture's colours. Equality is therefore expected for whole frames and
            // inequality for delta frames.
            EXPECT_EQ(GifTestMapped(file, i) == t.frames[i].picture.colours, resized) << i;
        }
    }
}

TEST_F(GifEncoderTest, LoopExtensionOnlyWhenAsked)
{
    const TGifTestPicture p = GifTestPicture(3, 3, {0x010203u, 0x405060u}, 1);
    // Zero leaves the extension out. Other values only switch looping on: 7 must give the same
    // endless count as 1, not seven rounds.
    for (int loop : {0, 1, 7}) {
        const TGifTestFile file = ParseGifTestFile(Encode({{p, 25}, {p, 40}}, loop));
        ASSERT_TRUE(file.Ok()) << file.error;
        EXPECT_EQ(file.loop, loop != 0) << loop;
        if (loop) {
            EXPECT_EQ(file.loopCount, 0);  // endless
        }
        // The second picture equals the first, yet it stays a frame of its own with its own delay.
        ASSERT_EQ(file.frames.size(), 2u);
        EXPECT_EQ(file.frames[0].delay, 25);
        EXPECT_EQ(file.frames[1].delay, 40);
    }
}

TEST_F(GifEncoderTest, DitherSpreadsTheErrorOverNeighbours)
{
    // A grey ramp in four colours: dithered, the means of small blocks follow the ramp more closely.
    TGifTestPicture ramp{64, 16, {}};
    for (int y = 0; y < ramp.h; ++y)
        for (int x = 0; x < ramp.w; ++x) {
            // x * 4 + (y & 3) runs through all greys from 0 at the left to 63 * 4 + 3 = 255 at the
            // right, each one four times over the 16 rows.
            const uint32_t g = uint32_t(x * 4 + (y & 3));
            ramp.colours.push_back(g << 16 | g << 8 | g);
        }
    const TGifTestFile plain = ParseGifTestFile(Encode({{ramp, 10, 2, false}}));
    const TGifTestFile dithered = ParseGifTestFile(Encode({{ramp, 10, 2, true}}));
    ASSERT_TRUE(plain.Ok() && dithered.Ok());
    const std::vector<uint32_t> p = GifTestMapped(plain, 0), d = GifTestMapped(dithered, 0);
    const std::set<uint32_t> used(d.begin(), d.end());
    // Depth 2 has four table entries, one of them transparent, which leaves three greys. The
    // dithered frame must use them all, as its darkest and lightest set the limits below.
    ASSERT_EQ(used.size(), 3u);
    const double darkest = *used.begin() & 0xFF, lightest = *used.rbegin() & 0xFF;
    // Over the 8 x 8 blocks whose mean the palette can reach.
    const auto blockError = [&](const std::vector<uint32_t>& out) {
        double total = 0;
        // The ramp splits into 8 * 2 = 16 blocks. The block at bx = 8 has the mean 4 * 11.5 + 1.5
        // = 47.5.
        for (int bx = 0; bx < ramp.w; bx += 8)
            for (int by = 0; by < ramp.h; by += 8) {
                double want = 0, got = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        want += ramp.colours[size_t(y * ramp.w + x)] & 0xFF;
                        got += out[size_t(y * ramp.w + x)] & 0xFF;
                    }
                // Mixing entries cannot give a mean darker than the darkest or lighter than the
                // lightest, so such blocks would count against dithering unfairly. The margin of 4
                // also drops blocks right at those limits.
                if (want / 64 > darkest + 4 && want / 64 < lightest - 4)
                    total += std::abs(want - got) / 64;
            }
        return total;
    };
    // The plain error must be large in itself; otherwise a third of it would say little about
    // dithering.
    EXPECT_GT(blockError(p), 20);
    EXPECT_LT(blockError(d), blockError(p) / 3);
}

TEST_F(GifEncoderTest, RefusalsAndWriteFailures)
{
    // Sixteen bytes are one 2 x 2 picture.
    const std::vector<uint8_t> rgba(16, 0x80);
    CGifEncoder encoder;
    // After a failed Begin nothing is open, so WriteFrame and Finish must refuse as well.
    EXPECT_FALSE(encoder.Begin(nullptr, 2, 2, 1, false));
    EXPECT_FALSE(encoder.WriteFrame(rgba.data(), 2, 2, 1, 8, false));
    EXPECT_FALSE(encoder.Finish());

    FILE* f = OpenFileW(Path(), "wb");
    ASSERT_TRUE(f);
    // A refused Begin leaves the stream usable by the caller: the same f is passed in again until
    // one call succeeds. GIF stores sizes in 16 bits, so 65535 is the largest side and 65536 must
    // be turned down.
    EXPECT_FALSE(encoder.Begin(f, 0, 2, 1, false));
    EXPECT_FALSE(encoder.Begin(f, 2, 65536, 1, false));
    ASSERT_TRUE(encoder.Begin(f, 2, 2, 1, false));
    // Taken after Begin has succeeded, to show that none of the refused frames below moves the
    // file position.
    const long head = std::ftell(f);
    for (int depth : {0, 9, -1})
        EXPECT_FALSE(encoder.WriteFrame(rgba.data(), 2, 2, 1, depth, false)) << depth;
    EXPECT_FALSE(encoder.WriteFrame(nullptr, 2, 2, 1, 8, false));
    EXPECT_FALSE(encoder.WriteFrame(rgba.data(), 0, 2, 1, 8, false));
    EXPECT_EQ(std::ftell(f), head);  // nothing written
    // A refused frame does not end the session; a valid one is still accepted afterwards and the
    // finished file parses.
    EXPECT_TRUE(encoder.WriteFrame(rgba.data(), 2, 2, 1, 8, false));
    EXPECT_TRUE(encoder.Finish());
    EXPECT_FALSE(encoder.Finish());  // the stream is gone
    EXPECT_TRUE(ParseGifTestFile(ReadGifTestBytes(Path())).Ok());

    // A full disk: the writes fail, and Finish says so.
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    std::vector<uint8_t> big(64 * 64 * 4);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7919 >> 3);
    // The encoder object can be used again for a new stream once Finish has been called.
    ASSERT_TRUE(encoder.Begin(full, 64, 64, 1, false));
    // The frame is still reported as written, so a caller learns of the failure only from the
    // result of Finish. Even then the encoder must not stay open.
    EXPECT_TRUE(encoder.WriteFrame(big.data(), 64, 64, 1, 8, false));
    EXPECT_FALSE(encoder.Finish());
    EXPECT_FALSE(encoder.IsOpen());
}

// Checks that the split reorders only within the box and leaves both sides filled. Equal values
// may not be parted: 0, 30, 30, 30 can only be cut after the 0, although the middle of the list
// lies among the 30s.
TEST(GifQuantizer, MedianSplitSeparatesBelowFromTheRest)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + int(random() % 60);
        const int spread = 1 + int(random() % 8);  // few values: long runs of equal ones
        // Two spare pixels lie before the box and two behind it, so the box starts at 2 and an
        // index counted from 0 by mistake would show.
        std::vector<TGifPixel> pixels(size_t(n) + 4);
        for (TGifPixel& p : pixels)
            p = TGifPixel{{uint8_t(random() % spread * 30), uint8_t(random() % spread), uint8_t(random()), 0}};
        // Only channels 0 and 1 are split, the ones with few different values. Channel 0 reaches
        // at most 7 * 30 = 210 and so fits its byte.
        const int start = 2, end = n + 2, c = int(random() % 2);
        std::multiset<int> before;
        for (int i = start; i < end; ++i)
            before.insert(pixels[size_t(i)].c[c]);
        // A multiset is sorted, so first equal to last means a single value. No threshold could
        // then leave pixels on both sides.
        if (*before.begin() == *before.rbegin())
            continue;  // a box of one value is never split
        uint8_t split = 0;
        const int at = SplitGifBoxAtMedian(pixels.data(), start, end, c, split);
        SCOPED_TRACE(round);
        ASSERT_GT(at, start);
        ASSERT_LT(at, end);
        std::multiset<int> after;
        for (int i = start; i < end; ++i) {
            after.insert(pixels[size_t(i)].c[c]);
            // The returned split is a strict upper bound for the left part: values below it come
            // before at, values equal to it or above from at on.
            EXPECT_EQ(pixels[size_t(i)].c[c] < split, i < at) << i;
        }
        EXPECT_EQ(after, before);  // a permutation
    }
}

TEST(GifQuantizer, TreeSearchFindsTheNearestEntry)
{
    std::mt19937 random(11);
    for (int depth : {2, 5, 8}) {
        SCOPED_TRACE(depth);
        const int w = 64, h = 48;
        std::vector<uint8_t> rgba(size_t(w * h * 4));
        // Green keeps to 96 to 159 while the other channels use the full range, so the boxes to be
        // split are uneven.
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t(i % 4 == 1 ? random() % 64 + 96 : random());
        // The palette maker's work space: one entry for each pixel of the picture.
        std::vector<TGifPixel> work(size_t(w * h));
        TGifQuantizer q;
        ASSERT_TRUE(MakeGifPalette(q, work.data(), nullptr, rgba.data(), w, h, depth));
        // The noisy picture has colours enough to fill the palette, so depth 5 gives entries 1 to
        // 31.
        EXPECT_EQ(q.heapCount, (1 << depth) - 1);
        // Squared distance with weights 2, 4 and 3 for red, green and blue, the measure the tree
        // search has to minimise. A difference of 1 in each channel gives 9.
        const auto distance = [&](const uint8_t* c, int i) {
            const int dr = c[0] - q.palette.colors[i][0], dg = c[1] - q.palette.colors[i][1],
                      db = c[2] - q.palette.colors[i][2];
            return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        };
        for (int k = 0; k < 4000; ++k) {
            const uint8_t colour[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
            int best = distance(colour, 1);
            for (int i = 2; i <= q.heapCount; ++i)
                best = std::min(best, distance(colour, i));
            const int found = q.FindClosest(colour);
            ASSERT_GE(found, 1);
            ASSERT_LE(found, q.heapCount);
            // Distances are compared, not indices, because two entries can be equally near and the
            // search may return either.
            ASSERT_EQ(distance(colour, found), best) << int(colour[0]) << " " << int(colour[1]) << " " << int(colour[2]);
        }
    }
}

TEST(GifQuantizer, MappingGivesEachPixelItsNearestEntry)
{
    // Repeated colours (white and black among them) come from the mapping's memory of earlier searches:
    // every pixel must still get the index the search gives.
    std::mt19937 random(3);
    std::vector<uint32_t> colours = {0xFFFFFFu, 0x000000u, 0x0000FFu};
    for (int k = 0; k < 300; ++k)
        colours.push_back(uint32_t(random()) & 0xFFFFFFu);
    const int w = 96, h = 64;
    // The fourth bytes of rgba stay 0; the mapping writes its results to a separate frame.
    std::vector<uint8_t> source(size_t(w * h * 4)), rgba(size_t(w * h * 4));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(random() % 128 + 64);  // the palette comes from other colours
    for (int i = 0; i < w * h; ++i) {
        const uint32_t c = colours[random() % colours.size()];
        // The low byte goes first here, so 0x0000FF is pure red in this picture.
        rgba[size_t(i) * 4] = uint8_t(c);
        rgba[size_t(i) * 4 + 1] = uint8_t(c >> 8);
        rgba[size_t(i) * 4 + 2] = uint8_t(c >> 16);
    }
    for (int depth : {2, 8}) {
        SCOPED_TRACE(depth);
        std::vector<TGifPixel> work(size_t(w * h));
        TGifQuantizer q;
        ASSERT_TRUE(MakeGifPalette(q, work.data(), nullptr, source.data(), w, h, depth));
        std::vector<uint8_t> frame(rgba.size());
        ThresholdGifFrame(q, rgba.data(), frame.data(), w, h, false);
        // The fourth byte of each output pixel holds the chosen palette index. With 6144 pixels
        // and 303 colours each colour comes up about 20 times, so remembered answers are well
        // exercised.
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(frame[size_t(i) * 4 + 3], q.FindClosest(&rgba[size_t(i) * 4])) << i;
    }
}

TEST(GifQuantizer, MappingTiesTakeTheTreeSearchsEntry)
{
    // A palette of the 5 x 4 x 3 lattice colours (steps 2, 1 and 2) and every colour around it: colours
    // between entries lie at equal distances from two or more of them, and the mapping must pick the entry
    // the tree search picks.
    const int w = 5 * 4 * 3, h = 1;
    std::vector<uint8_t> lattice(size_t(w) * 4);
    for (int i = 0; i < w; ++i) {
        // One pixel per lattice colour. For i = 27 the red is 100 + 2 * 2 = 104, the green 50 + 1
        // = 51 and the blue 20 + 2 * 1 = 22.
        lattice[size_t(i) * 4] = uint8_t(100 + 2 * (i % 5));
        lattice[size_t(i) * 4 + 1] = uint8_t(50 + (i / 5) % 4);
        lattice[size_t(i) * 4 + 2] = uint8_t(20 + 2 * (i / 20));
    }
    std::vector<TGifPixel> work(static_cast<size_t>(w));
    TGifQuantizer q;
    ASSERT_TRUE(MakeGifPalette(q, work.data(), nullptr, lattice.data(), w, h, 8));
    // Sixty colours fit the 255 entries of depth 8, so each has an entry of its own and the
    // distances between entries are known.
    ASSERT_EQ(q.heapCount, w);
    const int mw = 13, mh = 6 * 7;
    std::vector<uint8_t> rgba(size_t(mw) * mh * 4);
    // Each combination of red 98 to 110, green 48 to 53 and blue 18 to 24 comes up once, 546 in
    // all. Red 101, for example, lies midway between 100 and 102, at a distance of 2 * 1 * 1 from
    // each.
    for (int i = 0; i < mw * mh; ++i) {
        rgba[size_t(i) * 4] = uint8_t(98 + i % mw);
        rgba[size_t(i) * 4 + 1] = uint8_t(48 + (i / mw) % 6);
        rgba[size_t(i) * 4 + 2] = uint8_t(18 + i / mw / 6);
    }
    std::vector<uint8_t> frame(rgba.size());
    ThresholdGifFrame(q, rgba.data(), frame.data(), mw, mh, false);
    int ties = 0;
    for (int i = 0; i < mw * mh; ++i) {
        const uint8_t* c = &rgba[size_t(i) * 4];
        // Here the index itself must agree, not just the distance: which of several equal entries
        // is taken matters.
        ASSERT_EQ(frame[size_t(i) * 4 + 3], q.FindClosest(c)) << i;
        int least = 1 << 30, count = 0;
        for (int k = 1; k <= q.heapCount; ++k) {
            const uint8_t* p = q.palette.colors[k];
            const int d = 2 * (c[0] - p[0]) * (c[0] - p[0]) + 4 * (c[1] - p[1]) * (c[1] - p[1]) +
                          3 * (c[2] - p[2]) * (c[2] - p[2]);
            // The count has to be updated before least, since it compares d with the smallest
            // distance so far. A new minimum starts again at 1, an equal distance adds one.
            count = d < least ? 1 : d == least ? count + 1 : count;
            least = std::min(least, d);
        }
        ties += count > 1;
    }
    // Guards the test itself: without many ties the comparison above would prove nothing about
    // them.
    EXPECT_GT(ties, mw * mh / 4);
}

TEST(GifQuantizer, PaletteMeansAreRounded)
{
    // One box (depth 1): the mean of 1, 2 and 2 rounds to 2, of 0, 0, 1 to 0; the alpha is never read.
    const uint8_t rgba[] = {1, 0, 255, 0, 2, 0, 254, 77, 2, 1, 254, 200};
    std::vector<TGifPixel> work(3);
    TGifQuantizer q;
    ASSERT_TRUE(MakeGifPalette(q, work.data(), nullptr, rgba, 3, 1, 1));
    ASSERT_EQ(q.heapCount, 1);
    EXPECT_EQ(q.palette.colors[1][0], 2);
    EXPECT_EQ(q.palette.colors[1][1], 0);
    EXPECT_EQ(q.palette.colors[1][2], 254);
    // Depths outside 1 to 8 are refused.
    EXPECT_FALSE(MakeGifPalette(q, work.data(), nullptr, rgba, 3, 1, 0));
    EXPECT_FALSE(MakeGifPalette(q, work.data(), nullptr, rgba, 3, 1, 9));
}
