/*
 * Pins down small numeric helpers: unit conversions, angles, percent and byte scaling, and integer
 * tests for modulo, powers of two, tile alignment and row padding. Most checks are tables of input
 * and expected result, with rows chosen at the rounding, clamping and zero edges. The tests share
 * no state.
 */
#include "core/util/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
}  // namespace

TEST(Numeric, UnitConversions)
{
    EXPECT_DOUBLE_EQ(CmToPixels(2.54, 300), 300.0);
    EXPECT_DOUBLE_EQ(MmToPixels(25.4, 72), 72.0);
    EXPECT_DOUBLE_EQ(InchToPixels(1.5, 200), 300.0);
    EXPECT_DOUBLE_EQ(PixelsToCm(300, 300), 2.54);
    EXPECT_DOUBLE_EQ(PixelsToMm(72, 72), 25.4);
    EXPECT_DOUBLE_EQ(PixelsToInch(150, 300), 0.5);
    // A dpi of 0 must give 0. Plain division would give NaN for 0.0 and an infinity for the other
    // two.
    for (double v : {0.0, 10.0, -3.0}) {
        EXPECT_EQ(PixelsToCm(v, 0), 0.0);
        EXPECT_EQ(PixelsToMm(v, 0), 0.0);
        EXPECT_EQ(PixelsToInch(v, 0), 0.0);
    }

    struct IntCase {
        double value;
        int dpi;
        int cm;
        int inch;
    };
    // Converting a NaN or an out-of-range double to int is undefined in C++, so the last three
    // rows fix the answers the functions must choose themselves.
    const IntCase cases[] = {
        {1.0, 300, 118, 300},   // 118.11
        {-1.0, 300, -118, -300},  // toward zero
        {1.5, 99, 58, 148},     // 58.46 and 148.5 truncate
        {0.0, 300, 0, 0},
        {1e300, 300, kIntMax, kIntMax},  // held to the int range
        {-1e300, 300, kIntMin, kIntMin},
        {std::nan(""), 300, 0, 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(CmToPixelsInt(c.value, c.dpi), c.cm) << c.value;
        EXPECT_EQ(InchToPixelsInt(c.value, c.dpi), c.inch) << c.value;
    }

    // Rounded to nearest, unlike the pixel counts above: 72 / 0.0254 = 2834.6 gives 2835. Negative
    // values mirror the positive ones.
    const int dpm[][2] = {{72, 2835}, {96, 3780}, {300, 11811}, {350, 13780}, {0, 0}, {-72, -2835}};
    for (const auto& c : dpm)
        EXPECT_EQ(DpiToPixelsPerMeter(c[0]), c[1]) << c[0];
}

TEST(Numeric, Angles)
{
    EXPECT_DOUBLE_EQ(DegToRad(180), kPi);
    EXPECT_DOUBLE_EQ(DegToRad(-90), -kPi / 2);
    EXPECT_DOUBLE_EQ(RadToDeg(kPi / 2), 90.0);
    EXPECT_DOUBLE_EQ(RadToDeg(DegToRad(37.5)), 37.5);
    EXPECT_DOUBLE_EQ(StepAngle(1, 4), kPi / 2);
    EXPECT_DOUBLE_EQ(StepAngle(3, 6), kPi);
    EXPECT_EQ(StepAngle(0, 8), 0.0);

    struct Case {
        double y, x, expected;
    };
    // The signs of both arguments pick the quadrant: y / x alone could not tell (-1, -1) from (1,
    // 1). The origin is defined as 0.
    const Case cases[] = {{1, 0, kPi / 2}, {-2, 0, -kPi / 2}, {0, 0, 0}, {1, 1, kPi / 4}, {0, -1, kPi},
                          {-1, -1, -3 * kPi / 4}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Atan2Safe(c.y, c.x), c.expected) << c.y << " " << c.x;
}

TEST(Numeric, PercentAndByteScaling)
{
    // Rounded to nearest, then held to 0..255: 50 gives 127.5 and so 128, 0.2 gives 0.51 and so 1,
    // 0.19 gives 0.48 and so 0.
    const double toByte[][2] = {{50, 128}, {0, 0}, {100, 255}, {1, 3}, {0.2, 1}, {0.19, 0},
                                {-5, 0},   {120, 255}, {49.9, 127}, {1e300, 255}, {-1e300, 0}};
    for (const auto& c : toByte)
        EXPECT_EQ(PercentToByte(c[0]), int(c[1])) << c[0];
    // Not a strict inverse: 127 (49.8) and 128 (50.2) both give 50.
    const double toPercent[][2] = {{128, 50}, {0, 0}, {255, 100}, {1, 0}, {2, 1}, {254, 100},
                                   {127, 50}, {-30, 0}, {400, 100}};
    for (const auto& c : toPercent)
        EXPECT_EQ(ByteToPercent(c[0]), int(c[1])) << c[0];
}

TEST(Numeric, IntegerTests)
{
    struct ModCase {
        int32_t a;
        uint32_t m;
        uint32_t expected;
    };
    // The result lies in 0..m - 1 for negative values too. kIntMin with 3 rules out a plain cast
    // to unsigned: 2147483648 mod 3 is 2, but -2147483648 is 1 above a multiple of 3. A modulus of
    // 0 gives 0.
    const ModCase mods[] = {{-1, 128, 127}, {-128, 128, 0}, {130, 128, 2}, {0, 128, 0}, {-129, 128, 127},
                            {kIntMin, 128, 0}, {kIntMin, 3, 1}, {kIntMax, 7, 1}, {5, 0, 0}, {-7, 1, 0}};
    for (const ModCase& c : mods)
        EXPECT_EQ(PositiveModulo(c.a, c.m), c.expected) << c.a << " mod " << c.m;

    // 0 counts as a power of two here, so a caller that cannot take 0 must test for it.
    const std::pair<uint32_t, bool> pow2[] = {{0, true}, {1, true}, {2, true}, {3, false}, {64, true},
                                              {96, false}, {0x80000000u, true}, {0x80000001u, false},
                                              {0xFFFFFFFFu, false}};
    for (const auto& c : pow2)
        EXPECT_EQ(IsPowerOfTwo(c.first), c.second) << c.first;

    struct AlignCase {
        int32_t x, y;
        bool expected;
    };
    // Both coordinates must be multiples of 128; negative ones count as well.
    const AlignCase aligned[] = {{-256, 128, true}, {64, 0, false}, {0, 0, true},    {128, -129, false},
                                 {kIntMin, 0, true}, {0, 127, false}, {-128, -384, true}};
    for (const AlignCase& c : aligned)
        EXPECT_EQ(IsTileAligned(c.x, c.y), c.expected) << c.x << " " << c.y;

    struct RowCase {
        int32_t bits, bytes, padBits;
    };
    // Rows are padded to whole 32-bit words: 33 bits take 64, that is 8 bytes with 31 bits spare.
    // For kIntMax the padded size is 2^31 bits, which no longer fits in int32_t.
    const RowCase rows[] = {{24, 4, 8},  {12, 4, 20}, {64, 8, 0},  {1, 4, 31}, {32, 4, 0},
                            {33, 8, 31}, {0, 0, 0},   {-5, 0, 0}, {kIntMax, 268435456, 1}};
    for (const RowCase& c : rows) {
        int32_t bytes = -1, padBits = -1;
        GetPaddedRowBytes(c.bits, bytes, padBits);
        EXPECT_EQ(bytes, c.bytes) << c.bits;
        EXPECT_EQ(padBits, c.padBits) << c.bits;
    }
}
