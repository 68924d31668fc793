/*
 * Checks the spans that raise a row's value or alpha from 8-bit coverage, plus the saturating add,
 * against per-pixel formulas written out as lambdas. The first three tests sweep opacities, hand
 * context, span and formula to ExpectCoverageRows, and then pin a few pixels with worked
 * constants. The fill test has no source row, so it compares FillSpan8 byte by byte with an
 * expected level. Texture and falloff are lent to the contexts by pointer, so both fixtures must
 * outlive the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/span/fill_span.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

const uint16_t kSpan8DabOpacities16[] = {0, 32768, 0xffff};
const uint8_t kSpan8DabOpacities8[] = {0, 128, 255};

}  // namespace

// Falloff before texture; the value only rises.
TEST(Span8Dab, MaxOnto16BitRows)
{
    const koru::CImage8 tex = MakeTexture();
    const TFalloffFixture fall;
    for (uint16_t v : {uint16_t(0x8000), uint16_t(0xffff)})
        for (uint16_t o : kSpan8DabOpacities16)
            for (bool modulated : {false, true}) {
                TBlendContext16 ctx;
                ctx.op = kOpMax;
                ctx.colour = v;
                ctx.opacity = o;
                ctx.texture = modulated ? &tex : nullptr;
                ctx.falloff = modulated ? &fall.falloff : nullptr;
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16Max,
                    [](const TBlendContext16& x, int i, uint16_t d, uint32_t c) {
                        // Zero coverage returns before falloff and texture are applied, so neither
                        // can affect an uncovered pixel.
                        if (c == 0)
                            return d;
                        c = ModulateByTexture(&x, i, ModulateByFalloff(&x, i, c));
                        // The factor 257 widens coverage so that 255 becomes 65535. The value then
                        // scales it, so with 0x8000 a fully covered pixel aims at 0x8000.
                        const uint64_t w = x.colour == 0xffff ? c * 257 : R16(uint64_t(x.colour) * c * 257);
                        // Opacity mixes the target with the old value before the comparison. At
                        // opacity 0 the mix is d itself, so n > d fails and the pixel stays.
                        const uint64_t n = R16(x.opacity * w + (0xffff - x.opacity) * uint64_t(d));
                        return n > d ? uint16_t(n) : d;
                    },
                    "Span8To16Max");
            }

    // A second pass of the same dab at full opacity changes nothing; higher values stay.
    TBlendContext16 ctx;
    ctx.op = kOpMax;
    ctx.colour = 0x9000;
    // Coverage 40 aims far below 0xf000, so the third pixel must keep its value in both passes.
    const uint8_t src[4] = {255, 128, 40, 200};
    uint16_t row[4] = {0, 0, 0xf000, 0};
    Span8To16Max(&ctx, row, src, 4);
    EXPECT_EQ(row[0], 0x9000);
    EXPECT_EQ(row[2], 0xf000);
    const std::vector<uint16_t> once(row, row + 4);
    Span8To16Max(&ctx, row, src, 4);
    EXPECT_EQ(std::vector<uint16_t>(row, row + 4), once);
}

// Texture before falloff; the alpha only rises and a raised pixel takes the colour.
TEST(Span8Dab, AlphaMaxOnto64BitRows)
{
    const koru::CImage8 tex = MakeTexture();
    const TFalloffFixture fall;
    for (uint64_t colour : {0xffff3c3c7878b4b4ull, 0x8000202ad0d0f0f0ull})
        for (uint16_t o : kSpan8DabOpacities16)
            for (bool modulated : {false, true}) {
                TBlendContext64 ctx;
                ctx.op = kOpMax;
                ctx.colour = colour;
                ctx.opacity = o;
                ctx.texture = modulated ? &tex : nullptr;
                ctx.falloff = modulated ? &fall.falloff : nullptr;
                ExpectCoverageRows<uint64_t>(
                    ctx, Span8To64AlphaMax,
                    [](const TBlendContext64& x, int i, uint64_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        c = ModulateByFalloff(&x, i, ModulateByTexture(&x, i, c));
                        // Dividing 16-bit opacity times 8-bit coverage by 255 leaves a on the
                        // 16-bit alpha scale. A raised pixel gets exactly this alpha; the colour's
                        // own alpha is not used there.
                        const uint64_t a = R8(x.opacity * c), da = A64(d);
                        if (da < a)
                            return (x.colour & kRgb64) | (a << 48);
                        // Reached only when a is 0 as well, since a larger a has already returned.
                        if (da == 0)
                            return (x.colour & kRgb64);
                        if (da == 0xffff)
                            return RefMix64(d, x.colour, R16(A64(x.colour) * a), false);
                        uint64_t out = d;
                        // The over-blend may change the alpha too, so the next line puts da back
                        // and only the colour moves.
                        BlendPixelOver64(&out, &x.colour, uint16_t(a));
                        return (out & kRgb64) | (da << 48);
                    },
                    "Span8To64AlphaMax");
            }

    TBlendContext64 ctx;
    ctx.op = kOpMax;
    ctx.colour = 0xffff00000000ffffull;
    const uint8_t full = 255, low = 64;
    // A full dab onto empty pixels gives alpha 65534 (the 16-bit scale of an 8-bit coverage).
    const uint64_t empty = 0x0000123412341234ull;
    EXPECT_EQ(SpanPixel8To64(&ctx, &empty, &full), 0xfffe00000000ffffull);
    // A weaker dab keeps the higher alpha and moves the colour toward the brush colour.
    const uint64_t strong = 0xffff0000ffff0000ull;
    // The low word must rise from 0 and the word above it must fall from 0xffff.
    const uint64_t mixed = SpanPixel8To64(&ctx, &strong, &low);
    EXPECT_EQ(A64(mixed), 0xffffu);
    EXPECT_GT(mixed & 0xffff, 0u);
    EXPECT_LT((mixed >> 16) & 0xffff, 0xffffu);
    // At the falloff bound the coverage is 0: only an empty pixel takes the colour, alpha stays 0.
    const uint64_t table[1] = {255};
    TFalloff f;
    f.centreX = 0;
    f.centreY = 0;
    f.bound = 4;
    f.table = table;
    ctx.falloff = &f;
    ctx.curX = 2;  // squared distance 4
    EXPECT_EQ(SpanPixel8To64(&ctx, &empty, &full), 0x000000000000ffffull);
    const uint64_t faint = 0x0001123412341234ull;
    // Alpha 1 is above the computed 0, so this pixel goes through the blend with weight 0 and must
    // come back unchanged.
    EXPECT_EQ(SpanPixel8To64(&ctx, &faint, &full), faint);
}

TEST(Span8Dab, MaxAndAddOnto8BitRows)
{
    for (uint8_t o : kSpan8DabOpacities8) {
        TBlendContext8 ctx = InitBlendParams8(kOpMax);
        ctx.opacity = o;
        ExpectCoverageRows<uint8_t>(
            ctx, Span8To8Max,
            [](const TBlendContext8& x, int, uint8_t d, uint32_t s) {
                // The source byte is the value to reach, not a weight. With s 200, opacity 128 and
                // d 100 the sum is 38300, n is 150 and the byte rises.
                const uint32_t n = R8(s * x.opacity + (255 - x.opacity) * d);
                return n > d ? uint8_t(n) : d;
            },
            "Span8To8Max");
        ExpectCoverageRows<uint8_t>(
            ctx, Span8To8Add,
            [](const TBlendContext8& x, int, uint8_t d, uint32_t s) {
                const uint32_t n = d + R8(s * x.opacity);
                return uint8_t(n > 255 ? 255 : n);
            },
            "Span8To8Add");
    }
    TBlendContext8 ctx = InitBlendParams8(kOpAddLocked);
    const uint8_t src[3] = {200, 0, 255};
    // The last pixel adds up to 256, which would wrap to 0 in a byte without the clamp.
    uint8_t row[3] = {100, 100, 1};
    ApplySpan8To8(&ctx, src, 0, row, 0, 3);
    EXPECT_EQ(row[0], 255);  // saturates
    EXPECT_EQ(row[1], 100);
    EXPECT_EQ(row[2], 255);
}

TEST(Span8Dab, FillMaxRaisesBytesOnly)
{
    struct Case {
        uint8_t v, o;
        uint8_t m;  // the level bytes rise to
    };
    // The level is colour times opacity over 255, with no mix of the old byte: 200 at opacity 128
    // gives 100, so 10 and 17 rise while 100 and 199 stay. Level 0 raises nothing.
    const Case cases[] = {{200, 255, 200}, {200, 128, uint8_t(R8(200 * 128))}, {200, 0, 0}, {0, 255, 0}};
    const uint8_t start[8] = {0, 199, 200, 230, 255, 10, 100, 17};
    for (const Case& c : cases)
        for (int x : {0, 1, 3})
            for (int n : {-1, 0, 1, 4}) {
                TBlendContext8 ctx = InitBlendParams8(kOpMax);
                ctx.colour = c.v;
                ctx.opacity = c.o;
                uint8_t row[8];
                std::copy(start, start + 8, row);
                FillSpan8(&ctx, row, x, n);
                for (int i = 0; i < 8; ++i) {
                    // Bytes outside the run act as guards, and counts of -1 and 0 must leave all
                    // eight alone. The longest run ends at index 6, inside the row.
                    const bool inRun = i >= x && i < x + n;
                    const uint8_t want = inRun && start[i] < c.m ? c.m : start[i];
                    EXPECT_EQ(row[i], want) << "v " << int(c.v) << " o " << int(c.o) << " x " << x << " n " << n;
                }
            }
    TBlendContext8 ctx = InitBlendParams8(kOpMax);
    FillSpan8Max(&ctx, nullptr, 0, 4);  // no row: nothing happens
}
