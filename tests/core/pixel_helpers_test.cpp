/*
 * Pins down the pixel helper functions and the two averaging accumulators with exact expected
 * values. The helper tests call free functions through pixel pointers and compare the results with
 * hand-worked constants or with a plain formula run over many colours. The accumulator tests
 * follow a fixed cycle: add samples, read the average into an output variable, then reset before
 * the next group. Outputs usually start at a value the answer cannot be, so a call that writes
 * nothing is noticed. Rounding is by truncation throughout, and the constants depend on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/image/pixel_helpers.h"

using namespace koru;

namespace {

// The parts are not masked, so a channel above 255 would spill into the one above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
uint64_t Argb64(uint64_t a, uint64_t r, uint64_t g, uint64_t b) { return a << 48 | r << 32 | g << 16 | b; }

}  // namespace

TEST(PixelHelpers, LumaOfKnownColours)
{
    struct Case {
        uint32_t c, luma;
    };
    // The weights 19595, 38469 and 7471 for red, green and blue add up to 65535, so white gives
    // exactly 255. Pure green is 38469 x 255 / 65535 = 149.7, which truncates to 149.
    const Case cases[] = {
        {0xFFFFFFFF, 255}, {0xFF000000, 0}, {0xFF00FF00, 149}, {0xFFFF0000, 76}, {0xFF0000FF, 29},
        {0x00808080, 128},  // alpha is ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLuma32(&c.c), c.luma) << std::hex << c.c;

    const uint64_t white = ~0ull, black = Argb64(0xFFFF, 0, 0, 0), green = Argb64(0xFFFF, 0, 0xFFFF, 0);
    EXPECT_EQ(GetLuma64(&white), 0xFFFFu);
    EXPECT_EQ(GetLuma64(&black), 0u);
    EXPECT_EQ(GetLuma64(&green), 38469u);
}

TEST(PixelHelpers, LumaIsTheTruncatedWeightedMean)
{
    // Every 8-bit colour, against a plain division of the weighted sum.
    for (uint32_t c = 0; c < (1u << 24); ++c) {
        // The largest sum is 65535 x 255 = 16,711,425, so 32 bits are enough. Red needs no mask
        // because c stays below 2^24.
        const uint32_t weighted = 7471 * (c & 0xFF) + 38469 * ((c >> 8) & 0xFF) + 19595 * (c >> 16);
        const uint32_t p = c | 0xFF000000u;
        // Stops at the first wrong colour; otherwise one fault could print up to 16 million
        // messages.
        if (GetLuma32(&p) != weighted / 65535) {
            ADD_FAILURE() << std::hex << c;
            return;
        }
    }
    // A spread of 16-bit colours, greys included.
    for (uint64_t r = 0; r <= 0xFFFF; r += 257 * 5)
        for (uint64_t g = 0; g <= 0xFFFF; g += 1021)
            for (uint64_t b : {0ull, 1ull, 0x8000ull, 0xFFFEull, 0xFFFFull}) {
                const uint64_t p = Argb64(0xFFFF, r, g, b);
                ASSERT_EQ(GetLuma64(&p), (7471 * b + 38469 * g + 19595 * r) / 65535) << r << " " << g << " " << b;
            }
    // For a grey the weighted sum is 65535 x v, so the division has no remainder and must return v
    // itself. Alpha is 0 here to show that it plays no part.
    for (uint64_t v = 0; v <= 0xFFFF; ++v) {
        const uint64_t p = Argb64(0, v, v, v);
        ASSERT_EQ(GetLuma64(&p), v);
    }
}

TEST(PixelHelpers, GreyAndLightness)
{
    struct Case {
        uint32_t c, grey, lightness;
    };
    // Grey is the truncated mean of the three channels, lightness the truncated mean of the
    // largest and smallest. Pure red tells them apart: 255 / 3 = 85, but (255 + 0) / 2 = 127.
    const Case cases[] = {
        {Argb(255, 255, 255, 255), 255, 255}, {Argb(0, 0, 0, 0), 0, 0},
        {Argb(255, 10, 20, 31), 20, 20},      {Argb(9, 255, 0, 0), 85, 127},
        {Argb(255, 0, 200, 101), 100, 100},   {Argb(255, 1, 2, 2), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetGrayAverage32(&c.c), c.grey) << std::hex << c.c;
        EXPECT_EQ(GetLightness32(&c.c), c.lightness) << std::hex << c.c;
    }
}

TEST(PixelHelpers, WideningAndNarrowing)
{
    EXPECT_EQ(Expand8To16(0), 0);
    EXPECT_EQ(Expand8To16(1), 257);
    EXPECT_EQ(Expand8To16(255), 65535);

    const uint32_t p = 0xFF102030;
    EXPECT_EQ(Pixel32To64(&p), 0xFFFF101020203030ull);
    const uint64_t q = 0x123456789ABCDEF0ull;
    // Each expected byte is the high byte of its 16-bit channel: 0x1234 gives 0x12, 0x5678 gives
    // 0x56.
    EXPECT_EQ(Pixel64To32(&q), 0x12569ADEu);

    // Every channel value in every position widens by 257 there and narrows back.
    for (uint32_t v = 0; v < 256; ++v)
        for (int shift = 0; shift < 32; shift += 8) {
            // The neighbouring channel holds 0xA5 so that bits leaking between channels show up;
            // the mask by 31 wraps the neighbour of the top channel round to the lowest one.
            const uint32_t c = v << shift | (0xA5u << ((shift + 8) & 31));
            const uint64_t w = Pixel32To64(&c);
            EXPECT_EQ((w >> (2 * shift)) & 0xFFFF, v * 257) << v << " " << shift;
            EXPECT_EQ(Pixel64To32(&w), c);
        }
    uint32_t seed = 1;
    for (int i = 0; i < 100000; ++i) {
        // Unsigned overflow wraps by definition, and the fixed start makes each run test the same
        // colours.
        seed = seed * 1664525u + 1013904223u;
        const uint64_t w = Pixel32To64(&seed);
        ASSERT_EQ(Pixel64To32(&w), seed);
    }
}

TEST(PixelHelpers, SmallPixelOperations)
{
    uint32_t c = 0x11223344;
    SwapRedBlue32(&c);
    EXPECT_EQ(c, 0x11443322u);
    SwapRedBlue32(&c);
    EXPECT_EQ(c, 0x11223344u);

    // The alphas differ on purpose and must not count. For x and y the sum is (10 - 13)^2 + (20 -
    // 16)^2 + 0 = 25, the same in both directions.
    const uint32_t a = Argb(0, 0, 0, 0), white = Argb(17, 255, 255, 255), x = Argb(255, 10, 20, 30),
                   y = Argb(0, 13, 16, 30);
    EXPECT_EQ(ColorDistanceSq32(&a, &white), 3 * 255 * 255);
    EXPECT_EQ(ColorDistanceSq32(&x, &y), 9 + 16);
    EXPECT_EQ(ColorDistanceSq32(&y, &x), 9 + 16);

    uint32_t t32[] = {0x00FFFFFF, 0x01000000, 0xFF123456};
    for (uint32_t& v : t32)
        ClearIfTransparent32(&v);
    EXPECT_EQ(t32[0], 0u);
    EXPECT_EQ(t32[1], 0x01000000u);
    EXPECT_EQ(t32[2], 0xFF123456u);
    // The second pixel has alpha 0x0001, whose high byte is zero, so a test of the top byte alone
    // would wrongly clear it.
    uint64_t t64[] = {0x0000FFFFFFFFFFFFull, 0x0001000000000000ull};
    for (uint64_t& v : t64)
        ClearIfTransparent64(&v);
    EXPECT_EQ(t64[0], 0u);
    EXPECT_EQ(t64[1], 0x0001000000000000ull);

    uint8_t b1 = 0, b8 = 0;
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    uint64_t v64 = 0;
    SetOpaque1(&b1);
    SetOpaque8(&b8);
    SetOpaque16(&v16);
    SetOpaque32(&v32);
    SetOpaque64(&v64);
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(b8, 255);
    EXPECT_EQ(v16, 0xFFFF);
    EXPECT_EQ(v32, 0xFF000000u);
    EXPECT_EQ(v64, 0xFFFF000000000000ull);
}

TEST(PixelHelpers, RandomOpaqueColorFollowsTheRuntimeSequence)
{
    // A fresh thread starts from seed 1: 41, 18467, 6334, 26500, 19169, 15724, ...
    uint32_t first = 0, second = 0;
    std::thread([&] {
        first = RandomOpaqueColor();
        second = RandomOpaqueColor();
    }).join();
    // Each colour takes three draws and keeps their low bytes as red, green and blue: 41 = 0x29,
    // 18467 = 0x4823 and 6334 = 0x18BE give 2923BE.
    EXPECT_EQ(first, 0xFF2923BEu);
    EXPECT_EQ(second, 0xFF84E16Cu);
}

TEST(ColorSum, AlphaWeightedAverage)
{
    TColorSum sum;
    uint32_t out = 1;
    sum.Average32(&out);
    EXPECT_EQ(out, 0u);  // no samples

    // Colour is divided by the sum of alphas, alpha by the number of samples. The clear pixel
    // therefore halves alpha to 127 but leaves red at 255, and its hidden colour has no weight.
    const uint32_t red = 0xFFFF0000, clear = 0x00123456;
    sum.Add32(&red);
    sum.Add32(&clear);
    sum.Average32(&out);
    EXPECT_EQ(out, Argb(127, 255, 0, 0));

    sum.Reset();
    sum.Add32(&clear);
    out = 1;
    sum.Average32(&out);
    EXPECT_EQ(out, 0u);  // only transparent samples

    sum.Reset();
    const uint32_t p = Argb(255, 200, 10, 0), q = Argb(85, 100, 250, 255);
    sum.Add32(&p);
    sum.Add32(&q);
    sum.Average32(&out);
    // R = (200 x 255 + 100 x 85) / 340, G = (10 x 255 + 250 x 85) / 340, B = 255 x 85 / 340
    EXPECT_EQ(out, Argb(170, 175, 70, 63));

    TColorSum sum64;
    const uint64_t w = Argb64(0xFFFF, 0xFFFF, 0, 0), h = Argb64(0x8000, 0, 0x8000, 0xFFFF), z = 0x0000FFFFFFFFFFFFull;
    sum64.Add64(&w);
    sum64.Add64(&h);
    sum64.Add64(&z);
    uint64_t out64 = 0;
    sum64.Average64(&out64);
    // The transparent sample z adds nothing to this sum but still counts in the division of alpha
    // by 3.
    const uint64_t sa = 0xFFFF + 0x8000;
    EXPECT_EQ(out64, Argb64(sa / 3, 0xFFFFull * 0xFFFF / sa, 0x8000ull * 0x8000 / sa, 0xFFFFull * 0x8000 / sa));
}

TEST(ColorSum, LargeAreasDoNotWrap)
{
    // 70,000 opaque white samples: 70,000 x 255 x 255 exceeds 32 bits.
    TColorSum sum;
    const uint32_t white = 0xFFFFFFFF, grey = 0xFF808080;
    for (int i = 0; i < 70000; ++i)
        sum.Add32(&white);
    uint32_t out = 0;
    sum.Average32(&out);
    EXPECT_EQ(out, white);
    // There is no reset, so the greys join the whites: (255 + 128) / 2 = 191.5, truncated to 191.
    for (int i = 0; i < 70000; ++i)
        sum.Add32(&grey);
    sum.Average32(&out);
    EXPECT_EQ(out, Argb(255, 191, 191, 191));

    TColorSum sum64;
    const uint64_t white64 = ~0ull;
    for (int i = 0; i < 70000; ++i)
        sum64.Add64(&white64);
    uint64_t out64 = 0;
    sum64.Average64(&out64);
    EXPECT_EQ(out64, white64);
}

TEST(ValueSum, AveragesAndMajority)
{
    TValueSum s;
    uint8_t v8 = 9;
    s.Average8(&v8);
    EXPECT_EQ(v8, 0);
    s.Add8(10);
    s.Add8(21);
    s.Average8(&v8);
    EXPECT_EQ(v8, 15);

    s.Reset();
    uint16_t v16 = 9;
    for (int i = 0; i < 70000; ++i)
        s.Add16(0xFFFF);
    s.Average16(&v16);
    EXPECT_EQ(v16, 0xFFFF);  // 70,000 x 65535 exceeds 32 bits

    struct Case {
        std::vector<uint8_t> bits;
        uint8_t majority;
    };
    // A tie counts as set, an empty sum as clear. Samples count as set when nonzero, not by bit 0:
    // 200 is even, yet {0, 200, 0, 1} reaches two out of four.
    const Case cases[] = {{{1, 0}, 1}, {{1, 0, 0}, 0}, {{}, 0}, {{0, 0}, 0}, {{7}, 1}, {{0, 200, 0, 1}, 1}};
    for (const Case& c : cases) {
        s.Reset();
        for (uint8_t b : c.bits)
            s.AddBit(b);
        uint8_t out = 9;
        s.MajorityBit(&out);
        EXPECT_EQ(out, c.majority) << c.bits.size();
    }
}
