/*
 * Predicts the noise filters' output from the random generator and compares it pixel by pixel for
 * 8, 16 and 32 bits. DrawsFromZero restarts the generator and lists its draws, and the tests turn
 * them into offsets and clamp the sums. That works only while each filter call seeds with 0 and
 * takes its draws in row order, so a change to the number or order of draws breaks the expected
 * values. Masked runs are checked against an unmasked run of the same picture, mixed by coverage.
 * The 1-bit filter is judged by the share of bits it flips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "colour_fixture.h"
#include "core/blend/channel_math.h"
#include "core/util/random.h"
#include "filters/noise.h"

using colour_fixture::AllocatedTiles;
using colour_fixture::FillRandom;
using colour_fixture::MaskArea;
using colour_fixture::Pixels;
using colour_fixture::WholeArea;
using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// The generator's draws after a seed of 0.
std::vector<int> DrawsFromZero(size_t n)
{
    // The seed call takes no generator object, so it also changes the state that later draws in
    // the program start from.
    SeedRandom(0);
    std::vector<int> r(n);
    for (int& v : r)
        v = RandomInt();
    return r;
}

int Clamp(int v, int hi) { return std::min(std::max(v, 0), hi); }

}  // namespace

TEST(Noise, DrawsInRowOrderFromSeedZeroAndRepeats)
{
    // 8 bits over a 130 x 3 image (two tiles across): pixel i takes draw i, row by row.
    CImageTile8 image;
    FillRandom(image, 130, 3, 7, false);
    const auto before = Pixels(image);
    const double amount = 0.5;  // n = trunc(127.5) = 127, half 63
    ASSERT_TRUE(Noise8(WholeArea(130, 3), image, amount));
    const auto draws = DrawsFromZero(before.size());
    const auto after = Pixels(image);
    // The offsets run from -63 to 63. A value of 10 with draw % 127 = 20 would give -33 and is
    // clamped to 0.
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i], Clamp(draws[i] % 127 + before[i] - 63, 255)) << i;
    // The same amount gives the same noise whatever ran in between.
    CImageTile8 again;
    FillRandom(again, 130, 3, 7, false);
    // Puts the generator in another state first: a filter that did not reseed itself would fail
    // the comparison below.
    SeedRandom(12345);
    Noise8(WholeArea(130, 3), again, amount);
    EXPECT_EQ(Pixels(again), after);

    // 32 bits: a transparent pixel keeps its colour and leaves its draws to the next visible pixel; colour
    // noise takes red, green, blue in that order, monochrome one offset for all three; other kinds do nothing.
    struct Case {
        int kind;
        int draws;  // per visible pixel
    };
    for (const Case c : {Case{0, 3}, Case{1, 1}, Case{2, 0}}) {
        CImageTile32 img;
        img.Resize(3, 1);
        // If this transparent pixel used up draws, the next one would not match offset(0).
        img.SetPixel(0, 0, 0x00123456u);
        img.SetPixel(1, 0, 0xFF808080u);
        img.SetPixel(2, 0, 0x80102030u);
        ASSERT_TRUE(Noise32(WholeArea(3, 1), img, 1.0, c.kind));
        const auto px = Pixels(img);
        EXPECT_EQ(px[0], 0x00123456u) << c.kind;
        if (c.draws == 0) {
            EXPECT_EQ(px[1], 0xFF808080u);
            EXPECT_EQ(px[2], 0x80102030u);
            continue;
        }
        // Six draws cover the larger case, two visible pixels with three draws each.
        const auto r = DrawsFromZero(6);
        // Amount 1 gives n = 255 and half 127, so offsets lie in -127 .. 127.
        auto offset = [&](int i) { return r[size_t(i)] % 255 - 127; };
        const int o1[3] = {offset(0), offset(c.draws == 3 ? 1 : 0), offset(c.draws == 3 ? 2 : 0)};
        // The second visible pixel starts where the first stopped: at draw 3 for colour noise, at
        // draw 1 for monochrome.
        const int base = c.draws;
        const int o2[3] = {offset(base), offset(c.draws == 3 ? base + 1 : base), offset(c.draws == 3 ? base + 2 : base)};
        auto expect = [](uint32_t p, const int o[3]) {
            const int rr = Clamp(int((p >> 16) & 255) + o[0], 255), g = Clamp(int((p >> 8) & 255) + o[1], 255);
            const int b = Clamp(int(p & 255) + o[2], 255);
            return (p & 0xFF000000u) | uint32_t(rr) << 16 | uint32_t(g) << 8 | uint32_t(b);
        };
        EXPECT_EQ(px[1], expect(0xFF808080u, o1)) << c.kind;
        EXPECT_EQ(px[2], expect(0x80102030u, o2)) << c.kind;
    }
}

TEST(Noise, SmallestAmountChangesNothingAndCreatesNoTile)
{
    CImageTile8 image;
    image.Resize(300, 300);
    // A uniform tile has a value but no pixel storage, so the count of 0 below also shows that the
    // filter did not expand it.
    image.SetTileValue(1, 1, 90);
    // With n = 1 every draw % 1 is 0 and half is 0, so no value can move.
    ASSERT_TRUE(Noise8(WholeArea(300, 300), image, 1.0 / 255.0));
    EXPECT_EQ(AllocatedTiles(image), 0);
    CImageTile32 colour;
    FillRandom(colour, 40, 40, 3, true);
    const auto before = Pixels(colour);
    ASSERT_TRUE(Noise32(WholeArea(40, 40), colour, 0.0, 0));
    EXPECT_EQ(Pixels(colour), before);
}

TEST(Noise, SixteenBitOffsetsAreUnbiasedAtLargeAmounts)
{
    // Amount 1 gives n = 65535, beyond the generator's 32767: one draw scaled over 0 .. n - 1.
    const int side = 256;
    CImageTile16 image;
    image.Resize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.SetPixel(x, y, 32768);
    ASSERT_TRUE(Noise16(WholeArea(side, side), image, 1.0));
    const auto px = Pixels(image);
    const auto r = DrawsFromZero(4);
    // A draw of 16384 scales to 32767, which less the half of 32767 is an offset of 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(px[size_t(i)], Clamp(int((int64_t(r[size_t(i)]) * 65535) >> 15) + 32768 - 32767, 65535)) << i;
    // A plain draw % 65535 would stay at or below 32767, so no offset would be positive and raised
    // would be 0. Counting both directions catches that.
    int raised = 0, lowered = 0;
    for (uint16_t v : px) {
        raised += v > 32768;
        lowered += v < 32768;
    }
    const int n = side * side;
    EXPECT_GT(raised, n * 45 / 100);
    EXPECT_GT(lowered, n * 45 / 100);
}

TEST(Noise, SelectionMixesTheNoiseIn)
{
    // Mask rows: coverage 0, 128, 255, and a row past the mask image.
    const int w = 64, h = 4;
    CImageTile8 mask;
    // One row shorter than the image, so row 3 has no mask pixel and must count as coverage 0. Row
    // 0 is never set and is expected to read as 0.
    mask.Resize(w, 3);
    for (int x = 0; x < w; ++x) {
        mask.SetPixel(x, 1, 128);
        mask.SetPixel(x, 2, 255);
    }
    const TFilterArea area = MaskArea(w, h, mask);
    ASSERT_NE(area.mask, nullptr);
    const TFilterArea whole = WholeArea(w, h);

    CImageTile16 m16, full16;
    FillRandom(m16, w, h, 11, false);
    FillRandom(full16, w, h, 11, false);
    const auto old16 = Pixels(m16);
    // The masked run must use draws for unselected pixels too. If it skipped row 0, rows 1 and 2
    // would get other noise than the full run and the mix below would not match.
    Noise16(area, m16, 0.8);
    Noise16(whole, full16, 0.8);
    const auto got16 = Pixels(m16), noisy16 = Pixels(full16);

    CImageTile32 m32, full32;
    FillRandom(m32, w, h, 12, true);
    FillRandom(full32, w, h, 12, true);
    const auto old32 = Pixels(m32);
    Noise32(area, m32, 0.8, 0);
    Noise32(whole, full32, 0.8, 0);
    const auto got32 = Pixels(m32), noisy32 = Pixels(full32);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y * w + x);
            const uint32_t m = y == 1 ? 128 : y == 2 ? 255 : 0;
            EXPECT_EQ(got16[i], MixCoverage16(old16[i], noisy16[i], m)) << x << "," << y;
            uint32_t mixed = 0;
            // Alpha goes through the same mix as the colours; noise leaves it alone, so both sides
            // hold the same alpha.
            for (int shift = 0; shift < 32; shift += 8)
                mixed |= R8(((old32[i] >> shift) & 255) * (255 - m) + ((noisy32[i] >> shift) & 255) * m) << shift;
            EXPECT_EQ(got32[i], mixed) << x << "," << y;
        }
    // Compares with the old values directly, without going through MixCoverage16.
    EXPECT_EQ(std::vector<uint16_t>(got16.begin(), got16.begin() + w), std::vector<uint16_t>(old16.begin(), old16.begin() + w))
        << "coverage 0 keeps every 16-bit value";
}

TEST(Noise, OneBitInversionRate)
{
    struct Case {
        double amount;
        double rate;  // trunc(amount x 255) clamped to 1..128, over 256
    };
    // 0.25 x 255 = 63.75 truncates to 63; amount 0 is raised to 1 and amount 1 lowered from 255 to
    // 128.
    const Case cases[] = {{1.0, 0.5}, {0.0, 1.0 / 256.0}, {0.25, 63.0 / 256.0}};
    const int side = 512;
    for (const Case& c : cases) {
        CImageTile1 image;
        // The image starts blank, so each set bit is a flipped one.
        image.Resize(side, side);
        ASSERT_TRUE(Noise1(WholeArea(side, side), image, c.amount));
        int set = 0;
        for (uint8_t b : Pixels(image))
            set += b;
        // Over 262,144 pixels a rate of 0.5 has a standard deviation of about 0.001, so the
        // tolerance leaves about six of them.
        EXPECT_NEAR(double(set) / (side * side), c.rate, 0.006) << c.amount;
    }
    // Under a selection bits change only where the coverage is 128 or more.
    CImageTile8 mask;
    mask.Resize(side, side);
    // Coverage is 127 in the first quarter of the columns, 128 in the second and 0 in the right
    // half, so the threshold is tested from both sides.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side / 2; ++x)
            mask.SetPixel(x, y, x < side / 4 ? 127 : 128);
    CImageTile1 image;
    image.Resize(side, side);
    image.SetTileValue(3, 3, 1);
    Noise1(MaskArea(side, side, mask), image, 1.0);
    int changedLeft = 0, changedRight = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t b = 0;
            image.GetPixel(&b, x, y);
            // Tile (3, 3) begins at 384 in both directions and was filled with 1, so an unchanged
            // bit there is 1.
            const uint8_t was = (x >= 384 && y >= 384) ? 1 : 0;
            (x >= side / 4 && x < side / 2 ? changedRight : changedLeft) += b != was;
        }
    EXPECT_EQ(changedLeft, 0);
    EXPECT_NEAR(double(changedRight) / (side * side / 4), 0.5, 0.01);
    EXPECT_EQ(image.GetTile(3, 3), nullptr) << "an unselected uniform tile stays uniform";
}
