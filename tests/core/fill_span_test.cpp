/*
 * Checks the row fills for 1-, 8- and 16-bit pixels against plain per-pixel models. A test sets up
 * a blend context, fills a small row, then works out the wanted value of each pixel from the known
 * starting row. The whole-pixel fills take a start and a count, the antialiased ones a row width
 * and two real-valued ends. The 8- and 16-bit whole-pixel tests share one templated checker, and
 * the matching antialiased tests share one table of end weights, so a new case there must hold for
 * both depths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

// Both rows hold zero, full value and their direct neighbours, so rounding at either end of the
// range shows up as well as mid-range blending.
const uint8_t kRow8[12] = {0, 255, 128, 1, 254, 200, 77, 0, 255, 33, 99, 180};
const uint16_t kRow16[12] = {0, 0xffff, 0x8000, 1, 0xfffe, 40000, 777, 0, 0xffff, 12345, 60000, 2};

}  // namespace

TEST(FillSpanBits, OpsFromEveryBitOffset)
{
    struct Case {
        int op;
        int (*apply)(int old, int b);  // null: the row stays
    };
    // Ops 0 and 27 store the bit and 1 to 3 combine it with the old one. Other numbers, negative
    // ones included, must leave a 1-bit row alone, unlike the 8- and 16-bit fills, which store for
    // an op they do not know.
    const Case cases[] = {
        {0, [](int, int b) { return b; }},       {27, [](int, int b) { return b; }},
        {1, [](int o, int b) { return o & b; }}, {2, [](int o, int b) { return o | b; }},
        {3, [](int o, int b) { return o ^ b; }}, {7, nullptr},
        {100, nullptr},                          {-1, nullptr},
    };
    for (const Case& c : cases)
        for (uint8_t value : {uint8_t(0), uint8_t(1), uint8_t(0xfe), uint8_t(0xff)})
            for (int offset = 0; offset < 8; ++offset)
                for (int n : {-1, 0, 1, 5, 9, 17}) {
                    TBlendContextBits ctx;
                    ctx.Init(c.op);
                    ctx.colour = value;  // only bit 0 counts
                    // The fill starts at the second byte. The longest run, offset 7 with n 17,
                    // ends at bit 23, the last bit of row[3], so row[0] and row[4] are guards.
                    uint8_t row[5] = {0x5a, 0xc3, 0x0f, 0xa5, 0x96};
                    const std::vector<uint8_t> before(row, row + 5);
                    FillSpanBits(&ctx, row + 1, offset, n);
                    EXPECT_EQ(row[0], before[0]);
                    EXPECT_EQ(row[4], before[4]);
                    for (int p = 0; p < 24; ++p) {
                        // Pixels run from the lowest bit of each byte upwards: pixel 10 is bit 2
                        // of the second byte passed to the fill.
                        const int old = (before[size_t(1 + p / 8)] >> (p & 7)) & 1;
                        const int i = p - offset;
                        const bool inRun = i >= 0 && i < n;
                        const int want = inRun && c.apply ? c.apply(old, value & 1) : old;
                        EXPECT_EQ((row[1 + p / 8] >> (p & 7)) & 1, want)
                            << "op " << c.op << " value " << int(value) << " offset " << offset << " n " << n;
                    }
                }
    TBlendContextBits ctx;
    ctx.Init(0);
    // Nothing to compare here: the null row passes if the call returns.
    FillSpanBits(&ctx, nullptr, 0, 8);
}

namespace {

template <class V>
struct TFillCase {
    int op;
    V v;
    typename TBlendContext<V>::Opacity o;
};

// Every case over runs (x, n) of a 12-value row, against the per-value rules: ops 4 and 27 blend, 56
// raises, every other op stores; values outside the run stay.
template <class V, size_t N>
void ExpectWholePixelOps(void (*fill)(const TBlendContext<V>*, V*, int, int), const TFillCase<V> (&cases)[N],
                         const V (&start)[12])
{
    // The complement is computed as an int and is negative, so the cast back to V is what gives
    // 255 or 65535.
    constexpr uint64_t kMax = V(~V(0));
    auto div = [](uint64_t x) -> uint64_t { return sizeof(V) == 1 ? R8(uint32_t(x)) : R16(x); };
    for (const TFillCase<V>& c : cases)
        for (int x : {0, 1, 4})
            for (int n : {-1, 0, 1, 3, 7}) {
                TBlendContext<V> ctx = MakeContext<V>(c.op, c.o);
                ctx.colour = c.v;
                V row[12];
                std::copy(start, start + 12, row);
                fill(&ctx, row, x, n);
                for (int i = 0; i < 12; ++i) {
                    const uint64_t d = start[i];
                    uint64_t want = d;
                    if (i >= x && i < x + n) {
                        if (c.op == 4 || c.op == 27) {
                            // The cast must come before the multiplication: two uint16_t operands
                            // promote to int, which 0xffff x 0xffff overflows.
                            want = c.o == kMax ? c.v : div(uint64_t(c.v) * c.o + d * (kMax - c.o));
                        } else if (c.op == 56) {
                            // Opacity scales the value before the comparison, not the result after
                            // it. With v 200 and o 128 the 8-bit limit is 25600 / 255 = 100, so 77
                            // rises to 100 while 128 stays.
                            const uint64_t m = c.o == kMax ? c.v : div(uint64_t(c.v) * c.o);
                            want = d < m ? m : d;
                        } else {
                            // Opacity plays no part in a store: op 0 with o 128 still writes the
                            // whole value.
                            want = c.v;
                        }
                    }
                    EXPECT_EQ(row[i], want) << "op " << c.op << " x " << x << " n " << n << " i " << i;
                }
            }
}

}  // namespace

TEST(FillSpan8, WholePixelOps)
{
    const TFillCase<uint8_t> cases[] = {{0, 200, 128},  {7, 200, 128},  {4, 200, 128}, {27, 200, 255}, {27, 200, 0},
                                        {27, 60, 77},   {56, 200, 255}, {56, 200, 128}, {100, 9, 128}};
    ExpectWholePixelOps(FillSpan8, cases, kRow8);
    // Worked values: op 27, v 200, o 128.
    TBlendContext8 ctx = InitBlendParams8(kOpNormal);
    ctx.colour = 200;
    ctx.opacity = 128;
    uint8_t two[2] = {0, 255};
    FillSpan8(&ctx, two, 0, 2);
    // 200 x 128 = 25600, over 255, is 100; with 255 x 127 added for the second pixel it is 57985,
    // which gives 227.
    EXPECT_EQ(two[0], 100);
    EXPECT_EQ(two[1], 227);
    FillSpan8(&ctx, nullptr, 0, 2);
}

TEST(FillSpan16, WholePixelOps)
{
    const TFillCase<uint16_t> cases[] = {{0, 0x9000, 128},     {7, 0x9000, 128},     {4, 0x9000, 0x8000},
                                         {27, 0x9000, 0xffff}, {27, 0x1234, 0},      {27, 0xffff, 12345},
                                         {56, 0x9000, 0xffff}, {56, 0x9000, 0x8000}, {56, 0, 0xffff},
                                         {-1, 5, 0x8000}};
    ExpectWholePixelOps(FillSpan16, cases, kRow16);
    TBlendContext16 ctx;
    FillSpan16(&ctx, nullptr, 0, 2);
}

namespace {

// The weight each pixel of a row of 8 is drawn with, as an 8-bit fraction k (weight R8(k x o)),
// F for the full weight o of interior pixels, -1 for untouched.
constexpr int F = 256;
// F lies just above the 8-bit range, so an interior pixel cannot be mistaken for an end pixel with
// fraction 255.
struct TAACase {
    double x0, x1;
    int w[8];
};

// A start at .5 gives 128 and an end at .5 gives 127, so two spans meeting inside a pixel add up
// to 255. Ends may come in either order. An end on a whole number still visits that pixel, with
// fraction 0, which leaves its value as it was. A start left of the row counts from the row's
// edge: -0.5 to 0.5 covers half of pixel 0, hence 127. A NaN end draws nothing.
const TAACase kAACases[] = {
    {2.5, 5.25, {-1, -1, 128, F, F, 63, -1, -1}},
    {5.25, 2.5, {-1, -1, 128, F, F, 63, -1, -1}},
    {5.0, 5.75, {-1, -1, -1, -1, -1, 191, -1, -1}},
    {3.0, 4.0, {-1, -1, -1, 255, 0, -1, -1, -1}},
    {6.5, 20.0, {-1, -1, -1, -1, -1, -1, 128, F}},
    {-4.0, 1.5, {F, 127, -1, -1, -1, -1, -1, -1}},
    {-0.5, 0.5, {127, -1, -1, -1, -1, -1, -1, -1}},
    {-0.5, 2.0, {255, F, 0, -1, -1, -1, -1, -1}},
    {-3.0, -0.1, {-1, -1, -1, -1, -1, -1, -1, -1}},
    {8.0, 9.5, {-1, -1, -1, -1, -1, -1, -1, -1}},
    {-1e300, 1e300, {F, F, F, F, F, F, F, F}},
    {std::numeric_limits<double>::quiet_NaN(), 3.0, {-1, -1, -1, -1, -1, -1, -1, -1}},
};

}  // namespace

TEST(FillSpanAA8, EndWeights)
{
    for (const TAACase& c : kAACases)
        for (uint8_t o : {uint8_t(255), uint8_t(128), uint8_t(0)}) {
            TBlendContext8 ctx = InitBlendParams8(kOpMax);  // the op is not read
            ctx.colour = 210;
            ctx.opacity = o;
            // One guard pixel on each side of the 8 drawn ones; the largest start value, 9 x 23 =
            // 207, still fits in 8 bits.
            uint8_t row[10];
            for (int i = 0; i < 10; ++i)
                row[i] = uint8_t(i * 23);
            FillSpanAA8(&ctx, row + 1, 8, c.x0, c.x1);
            EXPECT_EQ(row[0], 0);
            EXPECT_EQ(row[9], 9 * 23);
            for (int i = 0; i < 8; ++i) {
                const uint32_t d = uint32_t((i + 1) * 23);
                uint32_t want = d;
                if (c.w[i] >= 0) {
                    const uint32_t w = c.w[i] == F ? o : R8(uint32_t(c.w[i]) * o);
                    // For -0.5 to 0.5 at o 255, pixel 0 starts at 23 and has weight 127: 128 x 23
                    // + 210 x 127 = 29614, over 255, is 116.
                    want = w == 255 ? 210 : R8((255 - w) * d + 210 * w);
                }
                EXPECT_EQ(row[i + 1], want) << c.x0 << ".." << c.x1 << " o " << int(o) << " pixel " << i;
            }
        }
    TBlendContext8 ctx = InitBlendParams8(0);
    uint8_t one = 7;
    FillSpanAA8(&ctx, &one, 0, -0.5, 0.5);  // a row of width 0 is never written
    EXPECT_EQ(one, 7);
    FillSpanAA8(&ctx, nullptr, 8, 1.0, 3.0);
}

TEST(FillSpanAA16, EndWeightsThroughTheLerp)
{
    for (const TAACase& c : kAACases)
        for (uint16_t o : {uint16_t(0xffff), uint16_t(0x8000)}) {
            TBlendContext16 ctx;
            ctx.colour = 0xc000;
            ctx.opacity = o;
            uint16_t row[10];
            for (int i = 0; i < 10; ++i)
                row[i] = uint16_t(i * 5000);
            FillSpanAA16(&ctx, row + 1, 8, c.x0, c.x1);
            EXPECT_EQ(row[0], 0);
            EXPECT_EQ(row[9], 45000);
            for (int i = 0; i < 8; ++i) {
                uint16_t want = uint16_t((i + 1) * 5000);
                if (c.w[i] >= 0) {
                    // The fraction stays 8-bit while the opacity is 16-bit, so dividing by 255
                    // leaves a 16-bit weight: 128 x 0xffff / 255 = 32896.
                    const uint16_t w = uint16_t(c.w[i] == F ? o : R8(uint32_t(c.w[i]) * o));
                    const uint16_t v = 0xc000;
                    // The mix comes from the library's own lerp, so this test pins down which
                    // pixels are drawn and with what weight, not the lerp's arithmetic.
                    LerpPixel16(&want, &v, w);
                }
                EXPECT_EQ(row[i + 1], want) << c.x0 << ".." << c.x1 << " o " << o << " pixel " << i;
            }
        }
    // Full opacity stores the value into the interior.
    TBlendContext16 ctx;
    ctx.colour = 0x1234;
    uint16_t row[6] = {9, 9, 9, 9, 9, 9};
    // Pixels 0 and 4 are partly covered and not checked; 1 to 3 are interior and 5 lies beyond the
    // end.
    FillSpanAA16(&ctx, row, 6, 0.5, 4.5);
    EXPECT_EQ(row[1], 0x1234);
    EXPECT_EQ(row[2], 0x1234);
    EXPECT_EQ(row[3], 0x1234);
    EXPECT_EQ(row[5], 9);
}

TEST(FillSpanAABits, RunsClippedToTheRow)
{
    struct Case {
        double x0, x1;
        int from, to;  // bits set, to exclusive
    };
    // Bits have no partial coverage: 2.7 to 3.2 sets bit 2 alone. Whole-number ends are inclusive,
    // so -3 to 2 sets bits 0 to 2 and 5 to 5 sets one bit.
    const Case cases[] = {
        {2.7, 3.2, 2, 3},   {3.2, 2.7, 2, 3},  {-3.0, 2.0, 0, 3},  {5.0, 5.0, 5, 6},  {0.0, 11.0, 0, 12},
        {10.5, 40.0, 10, 12}, {-5.0, -2.0, 0, 0}, {12.0, 14.0, 0, 0}, {-1e300, 1e300, 0, 12},
        {std::nan(""), 4.0, 0, 0},
    };
    for (const Case& c : cases)
        for (uint8_t value : {uint8_t(1), uint8_t(0xfe)}) {
            TBlendContextBits ctx;
            ctx.Init(kOpAnd);  // the op is not read
            ctx.colour = value;
            ctx.opacity = 0;   // nor the opacity
            // The background is the opposite of the bit being written, so each written bit shows.
            // It also exposes a fill that reads the op, since 1 AND 0 would stay 0.
            const uint8_t background = value & 1 ? 0x00 : 0xff;
            uint8_t row[4] = {background, background, background, background};
            FillSpanAABits(&ctx, row + 1, 12, c.x0, c.x1);
            EXPECT_EQ(row[0], background);
            EXPECT_EQ(row[3], background);
            // Runs to 16 although the row is 12 wide, so the four spare bits of its last byte are
            // checked too.
            for (int p = 0; p < 16; ++p) {
                const int old = (background >> (p & 7)) & 1;
                const int want = p >= c.from && p < c.to ? (value & 1) : old;
                EXPECT_EQ((row[1 + p / 8] >> (p & 7)) & 1, want) << c.x0 << ".." << c.x1 << " bit " << p;
            }
        }
}

TEST(FillSpanAA, EndInsideTheLastPixelKeepsItsWeight)
{
    // Same ends on an 8-bit and a 32-bit row of 10: the last pixel gets the same partial coverage.
    uint8_t row8[10] = {};
    TBlendContext8 c8 = InitBlendParams8(kOpNormal);
    FillSpanAA8(&c8, row8, 10, 8.0, 9.5);
    uint32_t row32[10] = {};
    TBlendContext32 c32 = InitBlendParams32(kOpNormal);
    c32.colour = 0xFFFFFFFFu;
    FillSpanAA32(&c32, row32, 10, 8.0, 9.5);
    EXPECT_GT(row8[9], 0);
    // Full value painted over 0 leaves the coverage itself, which makes the 8-bit pixel comparable
    // with the alpha of opaque white on a transparent pixel. This relies on the colour that
    // InitBlendParams8 sets, as c8.colour is not assigned here.
    EXPECT_EQ(row8[9], row32[9] >> 24);
}
