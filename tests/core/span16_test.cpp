/*
 * Tests the spans that apply a 16-bit coverage row, together with the colour and opacity of a
 * blend context, to rows of 32, 64, 16 and 8-bit pixels. A test fills a context, asks the getter
 * for the span that belongs to its op, runs that span over a row and compares the result. The
 * expected values come from three places: the blend kernels called pixel by pixel, numbers worked
 * out by hand, and the one-pixel forms of the same spans. The getters' op tables and empty runs
 * are checked separately.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/blend/gamma.h"
#include "core/blend/kernel_table.h"
#include "core/span/span16.h"
#include "core/span/span_bits.h"
#include "core/span/span_fast.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

constexpr int kSpan16Guard = 3;  // guard pixels on each side of every destination run

// Coverage values: zero, below the 8-bit step, the step, half, near full, full.
const uint16_t kCoverage[] = {0x0000, 0x00FF, 0x0100, 0x8000, 0xFFFE, 0xFFFF, 0x1234, 0xC0DE, 0x7FFF};
// Also the length of the destination arrays: coverage i is always applied to destination i, so a
// new coverage value needs a new pixel in each of them.
constexpr int kN = int(sizeof(kCoverage) / sizeof(kCoverage[0]));

// Alphas run from 0 through 1 and 0xFE to 0xFF. Two pixels have alpha 0: index 0 meets coverage 0,
// and index 1, which still holds colour channels, meets 0x00FF. Index 1 is therefore the one place
// where these tables paint an empty pixel.
const uint32_t kDst32[kN] = {0x00000000, 0x00123456, 0x01FF8040, 0x60C86432, 0xFEFFFFFF,
                             0xFF0080FF, 0xFFC86432, 0x80102030, 0x3377AA11};
// The same alpha steps at 16 bits per channel, index for index, so a failure at one index can be
// compared between the two depths.
const uint64_t kDst64[kN] = {0x0000000000000000ull, 0x0000123456789ABCull, 0x0001FFFF80004000ull,
                             0x6000C80064003200ull, 0xFFFEFFFFFFFFFFFFull, 0xFFFF00008000FFFFull,
                             0xFFFFC80064003200ull, 0x8000100020003000ull, 0x3333777788881111ull};

// Runs span over a guarded copy of pixels; returns the run and checks the guards.
template <typename P, typename Ctx, typename Span>
std::vector<P> RunRow(Span span, const Ctx& ctx, const P* pixels, const uint16_t* src, int n)
{
    // The cast cuts the pattern to the pixel's width, giving 0x5A for bytes and 0x5A5A for 16-bit
    // pixels.
    const P guard = P(0x5A5A5A5A5A5A5A5Aull);
    std::vector<P> row(size_t(n + 2 * kSpan16Guard), guard);
    for (int i = 0; i < n; ++i)
        row[size_t(kSpan16Guard + i)] = pixels[i];
    // The span gets a pointer past the leading guards, so a write up to three pixels before the
    // run or after its end changes a guard. A write further out would not be noticed here.
    span(&ctx, row.data() + kSpan16Guard, src, n);
    for (int g = 0; g < kSpan16Guard; ++g) {
        EXPECT_EQ(row[size_t(g)], guard);
        // Counts inward from the end of the row, so the trailing guards are found whatever n is.
        EXPECT_EQ(row[row.size() - 1 - size_t(g)], guard);
    }
    return std::vector<P>(row.begin() + kSpan16Guard, row.end() - kSpan16Guard);
}

TEST(Span16, GettersMapOpsToSpans)
{
    // Ops 4, 27 and 52 are expected to give whatever GetFastSpans() holds at run time, while the
    // others name their span directly. In the mode ranges the locked ops take the opaque kernel
    // alone and the unlocked ones a translucent and opaque pair; the first and last ops of a range
    // are listed to catch an index that is off by one.
    const TGetterCase<TSpanFunc16To32> cases32[] = {
        {4, GetFastSpans().coverage16Locked32},
        {5, Coverage16SpanLocked32<BlendAddOpaque32>},
        {17, Coverage16SpanLocked32<BlendBurnOpaque32>},
        {26, Coverage16SpanLocked32<BlendInverseOpaque32>},
        {27, GetFastSpans().coverage16To32},
        {29, Coverage16SpanKernelPair32<BlendAddLumiTranslucent32, BlendAddLumiOpaque32>},
        {48, Coverage16SpanKernelPair32<BlendLuminosityTranslucent32, BlendLuminosityOpaque32>},
        {49, Coverage16SpanKernelPair32<BlendInverseTranslucent32, BlendInverseOpaque32>},
        {50, Span16To32Erase},
        {51, Span16To32EraseOutside},
        {52, GetFastSpans().coverage16EraseProp32},
        {53, Span16To32EraseProportionalInverted},
    };
    // The listed ops have no entry of their own and must fall back to set alpha, including values
    // outside the op range such as -1 and 100.
    ExpectGetter(GetSpanFunc16To32, cases32, TSpanFunc16To32(&Span16To32SetAlpha),
                 {-1, 0, 1, 2, 3, 54, 60, 68, 69, 100}, "16To32");

    const TGetterCase<TSpanFunc16To64> cases64[] = {
        {4, GetFastSpans().coverage16Locked64},
        {8, Coverage16SpanLocked64<BlendMulOpaque64>},
        {26, Coverage16SpanLocked64<BlendNone64>},
        {27, GetFastSpans().coverage16To64},
        {30, Coverage16SpanKernelPair64<BlendSubTranslucent64, BlendSubOpaque64>},
        {48, Coverage16SpanKernelPair64<BlendLuminosityTranslucent64, BlendLuminosityOpaque64>},
        {49, Coverage16SpanKernelPair64<BlendNone64, BlendNone64>},
        {50, Span16To64Erase},
        {51, Span16To64EraseOutside},
        {52, GetFastSpans().coverage16EraseProp64},
        {53, Span16To64EraseProportionalInverted},
    };
    ExpectGetter(GetSpanFunc16To64, cases64, TSpanFunc16To64(&Span16To64SetAlpha),
                 {-1, 0, 1, 2, 3, 54, 56, 68, 69, 100}, "16To64");

    // A single channel has no alpha to lock, so ops 4 and 27 share one span, and ops 7 and 50
    // share the subtraction. The proportional erases, 52 and 58, do nothing at this depth,
    // although they do work on 8-bit rows.
    const TGetterCase<TSpanFunc16To16> cases16[] = {
        {2, Span16To16Or},       {4, Span16To16Normal},  {27, Span16To16Normal},
        {7, Span16To16Subtract}, {50, Span16To16Subtract}, {52, Span16To16NoOp},
        {58, Span16To16NoOp},
    };
    ExpectGetter(GetSpanFunc16To16, cases16, TSpanFunc16To16(&Span16To16Copy),
                 {-1, 0, 1, 3, 28, 51, 56, 69, 100}, "16To16");

    const TGetterCase<TSpanFunc16To8> cases8[] = {
        {4, Span16To8Normal},   {27, Span16To8Normal},   {7, Span16To8Subtract},
        {50, Span16To8Subtract}, {52, Span16To8EraseProportional}, {58, Span16To8EraseProportional},
    };
    // Op 2 has its own span onto 16-bit rows, but here it is among the ops that just store the
    // high byte.
    ExpectGetter(GetSpanFunc16To8, cases8, TSpanFunc16To8(&Span16To8HighByte),
                 {-1, 0, 2, 28, 51, 57, 69, 100}, "16To8");
}

// Every mode op against its kernels called per pixel, over coverages 0..0xffff and destination alphas
// 0, translucent and full.
TEST(Span16, ModeSpansFollowTheirKernels)
{
    // The add mode is set by a free function and not through the context, so it has to be fixed
    // before the loops run any span or kernel.
    SetAddMode(0);
    for (uint32_t colour : {0xFFFF8000u, 0x8040C0FFu}) {
        for (int o : {0, 100, 255}) {
            // The colour with its alpha scaled by the opacity, fraction dropped. For 0x8040C0FF at
            // opacity 100 the alpha is 128 x 100 / 255 = 50, which gives 0x3240C0FF. The kernels
            // then see the opacity only through this alpha.
            const uint32_t local = (colour & 0xFFFFFF) | ((((colour >> 24) * uint32_t(o)) / 255) << 24);
            for (int op = 5; op <= 49; ++op) {
                // Normal lies between the locked and the unlocked mode ops and has spans of its
                // own, which the tests below cover.
                if (op == kOpNormal)
                    continue;
                TBlendContext32 ctx;
                ctx.op = op;
                ctx.colour = colour;
                ctx.opacity = uint8_t(o);
                const std::vector<uint32_t> row = RunRow<uint32_t>(GetSpanFunc16To32(&ctx), ctx, kDst32, kCoverage, kN);
                const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
                for (int i = 0; i < kN; ++i) {
                    uint32_t want = kDst32[i];
                    const uint32_t s = kCoverage[i];
                    // Zero coverage must leave the pixel exactly as it was, so no kernel is called
                    // for it. Coverage 0x00FF is not zero and does go on to the kernels, although
                    // its 8-bit weight is 0.
                    if (s != 0) {
                        const uint8_t w = uint8_t(s >> 8);
                        // An empty pixel has nothing to mix with, so it takes the colour with the
                        // alpha scaled by all 16 bits of the coverage, not by the high byte. Full
                        // coverage takes the colour as it is.
                        const uint32_t onEmpty = s == 0xFFFF ? local : WithA32(local, uint32_t(R16((local >> 24) * s)));
                        // A locked op calls the opaque kernel whatever the destination's alpha; an
                        // unlocked op needs the pair and the value for empty pixels as well.
                        want = IsLockedModeOp(op) ? RefKernel(k.opaque32, want, local, w)
                                                  : RefKernelPair32(k, want, local, w, onEmpty);
                    }
                    EXPECT_EQ(row[size_t(i)], want) << "op " << op << " o " << o << " i " << i;
                }
            }
        }
    }
    for (uint64_t colour : {0xFFFFFFFF80000000ull, 0x80004000C000FFFFull}) {
        for (int o : {0, 0x6000, 0xFFFF}) {
            // Here the alpha is scaled with R16, not with the plain division of the 32-bit case:
            // 0x8000 at opacity 0x6000 becomes 0x3000.
            const uint64_t local = (colour & 0xFFFFFFFFFFFFull) | (R16((colour >> 48) * uint64_t(o)) << 48);
            for (int op = 5; op <= 49; ++op) {
                if (op == kOpNormal)
                    continue;
                TBlendContext64 ctx;
                ctx.op = op;
                ctx.colour = colour;
                ctx.opacity = uint16_t(o);
                const std::vector<uint64_t> row = RunRow<uint64_t>(GetSpanFunc16To64(&ctx), ctx, kDst64, kCoverage, kN);
                const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
                for (int i = 0; i < kN; ++i) {
                    uint64_t want = kDst64[i];
                    const uint64_t s = kCoverage[i];
                    if (s != 0) {
                        // All 16 bits serve as the weight at this depth, so coverage 0x00FF weighs
                        // 255 here where the 32-bit loop gives it 0.
                        const uint16_t w = uint16_t(s);
                        const uint64_t onEmpty = s == 0xFFFF ? local : WithA64(local, R16((local >> 48) * s));
                        want = IsLockedModeOp(op) ? RefKernel(k.opaque64, want, local, w)
                                                  : RefKernelPair64(k, want, local, w, onEmpty);
                    }
                    EXPECT_EQ(row[size_t(i)], want) << "op " << op << " o " << o << " i " << i;
                }
            }
        }
    }
}

TEST(Span16, NormalSpansOnto32BitRows)
{
    // One pixel, one coverage value and the exact result, so that each branch of the normal spans
    // can be checked on its own.
    struct Case {
        int op;
        uint32_t colour;
        uint8_t opacity;
        uint32_t dst;
        uint16_t s;
        uint32_t expected;
    };
    // R8 divides by 255 and drops the fraction. For 0x80870F17 the red sum is 255 x 128 + 16 x 127
    // = 34672, and 34672 / 255 = 135.97 gives 0x87; green is 4064 / 255 = 15.94, so 0x0F, and blue
    // 6096 / 255 = 23.9, so 0x17. On empty pixels at opacity 100 the alpha is (65535 x 100) >> 16
    // = 99, or 0x63. The colour's own alpha of 0x12 has no effect in those rows; the opacity comes
    // from the context.
    const Case cases[] = {
        // Below the 8-bit step: weight 0, the pixel stays; a transparent one takes the colour with alpha 0.
        {kOpNormalLocked, 0xFFFF0000, 255, 0x80102030, 0x00FF, 0x80102030},
        {kOpNormal, 0xFFFF0000, 255, 0x00000000, 0x00FF, 0x00FF0000},
        {kOpNormal, 0xFFFF0000, 255, 0x80102030, 0x0000, 0x80102030},
        // Locked: full weight takes the colour's RGB, alpha kept; the colour's alpha is not used.
        {kOpNormalLocked, 0x10FF0000, 255, 0x80102030, 0xFFFF, 0x80FF0000},
        // d = R8(0x80 x 255) = 128: R8(255 x 128 + 0x10 x 127), ...
        {kOpNormalLocked, 0xFFFF0000, 255, 0x80102030, 0x8000, 0x80870F17},
        // d = R8(0xFF x 128) = 128
        {kOpNormalLocked, 0xFFFF0000, 128, 0x80102030, 0xFFFF, 0x80870F17},
        // Empty pixels: alpha s >> 8 at full opacity, else (s x o) >> 16.
        {kOpNormal, 0x12345678, 255, 0x00000000, 0x8000, 0x80345678},
        {kOpNormal, 0x12345678, 100, 0x00AAAAAA, 0xFFFF, 0x63345678},
        {kOpNormal, 0x12345678, 255, 0x40AAAAAA, 0xFFFF, 0xFF345678},
        // Opaque pixel: g = R8(0x80 x 255) = 128, channels R8(c x 128 + d x 127).
        {kOpNormal, 0xFFFF0000, 255, 0xFF102030, 0x8000, 0xFF870F17},
        // Translucent pixel: f = 0x80 x 255 = 32640, g = 128, da = 128: t = 32640 + 32640 - 16384 = 48896,
        // h = 127 x 128 = 16256; red (255 x 32640 + 16 x 16256) / 48896 = 175; alpha R8(48896) = 191.
        {kOpNormal, 0xFFFF0000, 255, 0x80102030, 0x8000, 0xBFAF0A0F},
        // Channels equal to the colour's stay.
        {kOpNormal, 0xFF102030, 255, 0x80102030, 0x8000, 0xBF102030},
    };
    for (const Case& c : cases) {
        TBlendContext32 ctx;
        ctx.op = c.op;
        ctx.colour = c.colour;
        ctx.opacity = c.opacity;
        uint32_t p = c.dst;
        GetSpanFunc16To32(&ctx)(&ctx, &p, &c.s, 1);
        EXPECT_EQ(p, c.expected) << "op " << c.op << std::hex << " dst " << c.dst << " s " << c.s;
    }

    // With gamma set the channels mix through the decode and encode tables.
    const TGammaTables& g = GetGammaTables();
    // The opacity is left at its default, and the weights expected below hold only while that
    // default is full.
    TBlendContext32 ctx;
    ctx.gamma = 1;
    ctx.colour = 0xFFFF0000;
    const uint16_t s = 0x8000;
    for (int op : {int(kOpNormalLocked), int(kOpNormal)}) {
        ctx.op = op;
        // An opaque pixel, so that both ops mix with the same weights: coverage 0x8000 gives 128
        // for the colour and 127 for the pixel.
        uint32_t p = 0xFF102030;
        GetSpanFunc16To32(&ctx)(&ctx, &p, &s, 1);
        // Both channels are decoded, mixed with weights that add up to 255, and the result is
        // encoded. Mixing first and decoding afterwards would give another value.
        const uint32_t red = g.encode8[R8(g.decode8[255] * 128u + g.decode8[0x10] * 127u)];
        const uint32_t green = g.encode8[R8(g.decode8[0] * 128u + g.decode8[0x20] * 127u)];
        EXPECT_EQ((p >> 16) & 0xFF, red) << "op " << op;
        EXPECT_EQ((p >> 8) & 0xFF, green) << "op " << op;
        EXPECT_EQ(p >> 24, 0xFFu);
    }
    ctx.op = kOpNormal;
    // With a translucent pixel the weights are the 32640 and 16256 worked out in the table above.
    // They add up to the divisor 48896, so the mix stays within the range of the decoded values.
    // The alpha is 0xBF as it is without gamma, since only the colour channels go through the
    // tables.
    uint32_t p = 0x80102030;
    GetSpanFunc16To32(&ctx)(&ctx, &p, &s, 1);
    EXPECT_EQ((p >> 16) & 0xFF, g.encode8[(g.decode8[255] * 32640u + g.decode8[0x10] * 16256u) / 48896u]);
    EXPECT_EQ(p >> 24, 0xBFu);
    // Channels equal to the colour's skip the tables (which would not give 0x10 back).
    ASSERT_NE(g.encode8[g.decode8[0x10]], 0x10);
    // The colour now has the same RGB as the pixel. A trip through the tables would change red, as
    // the assertion above establishes, so getting 0x10 back proves the shortcut is taken.
    ctx.colour = 0xFF102030;
    p = 0x80102030;
    GetSpanFunc16To32(&ctx)(&ctx, &p, &s, 1);
    EXPECT_EQ(p, 0xBF102030u);
}

TEST(Span16, EraseAndSetAlphaOnto32BitRows)
{
    struct Case {
        int op;
        uint8_t opacity;
        uint32_t dst;
        uint16_t s;
        uint32_t expected;
    };
    // Erase takes the high byte of the coverage, scaled by the opacity, off the alpha: 0xC8 - 0x64
    // = 0x64. The outside forms use 255 minus that byte, so zero coverage erases most and full
    // coverage nothing. The proportional forms take off a share of the alpha instead of a fixed
    // amount. An erase that brings the alpha to 0 clears the RGB too, whereas copying coverage 0
    // leaves the colour's RGB under alpha 0. Copy also ignores the opacity, as its last row shows.
    const Case cases[] = {
        {kOpErase, 255, 0xC8123456, 0x00FF, 0xC8123456},  // high byte 0: skipped
        {kOpErase, 255, 0xC8123456, 0x6400, 0x64123456},
        {kOpErase, 255, 0xC8123456, 0xFF00, 0x00000000},
        {kOpErase, 255, 0x32123456, 0x6400, 0x00000000},  // at least the alpha
        {kOpErase, 128, 0xC8123456, 0xFF00, 0x48123456},  // b = R8(128 x 255) = 128
        {kOpEraseOutside, 255, 0xC8123456, 0xFF00, 0xC8123456},
        {kOpEraseOutside, 255, 0xC8123456, 0x9B00, 0x64123456},  // b = 255 - 155 = 100
        {kOpEraseOutside, 255, 0xC8123456, 0x0000, 0x00000000},
        {kOpEraseOutside, 255, 0x32123456, 0x9B00, 0x00000000},
        {kOpEraseProportional, 255, 0xC8123456, 0x8000, 0x64123456},  // 200 - R8(200 x 128) = 100
        {kOpEraseProportional, 255, 0xC8123456, 0xFFFF, 0x00000000},
        {kOpEraseProportional, 255, 0xC8123456, 0x00FF, 0xC8123456},
        {kOpEraseProportionalOutside, 255, 0xC8123456, 0x7F00, 0x64123456},
        {kOpEraseProportionalOutside, 255, 0xC8123456, 0xFFFF, 0xC8123456},
        {kOpEraseProportionalOutside, 255, 0xC8123456, 0x0000, 0x00000000},
        {kOpEraseProportionalOutside, 128, 0xC8123456, 0x0000, 0x64123456},
        {kOpCopy, 255, 0xC8123456, 0x80FF, 0x80ABCDEF},
        {kOpCopy, 0, 0xC8123456, 0x0000, 0x00ABCDEF},
    };
    for (const Case& c : cases) {
        TBlendContext32 ctx;
        ctx.op = c.op;
        // The alpha 0x77 appears in no expected value, so a span that used the colour's alpha
        // would be caught. The RGB differs from the pixel's for the same reason.
        ctx.colour = 0x77ABCDEF;
        ctx.opacity = c.opacity;
        uint32_t p = c.dst;
        GetSpanFunc16To32(&ctx)(&ctx, &p, &c.s, 1);
        EXPECT_EQ(p, c.expected) << "op " << c.op << std::hex << " dst " << c.dst << " s " << c.s;
    }
}

TEST(Span16, SpansOnto64BitRows)
{
    // The colour is itself translucent, which makes a replaced pixel distinguishable from one that
    // kept an alpha of 0xFFFF.
    const uint64_t colour = 0xC000FFFF80000000ull;
    // Normal and locked normal through the kernels, with weight R16(s x o) (o itself at s = 0xffff).
    for (uint64_t d : {0x6000C80064003200ull, 0xFFFF100020003000ull, 0x0000100020003000ull}) {
        for (int o : {0x4000, 0xFFFF}) {
            for (uint16_t s : {uint16_t(0x8000), uint16_t(0xFFFF)}) {
                TBlendContext64 ctx;
                ctx.colour = colour;
                ctx.opacity = uint16_t(o);
                // At full coverage the weight is the opacity itself, without a multiplication.
                const uint16_t w = uint16_t(s == 0xFFFF ? o : R16(uint64_t(s) * uint64_t(o)));
                ctx.op = kOpNormalLocked;
                uint64_t p = d, want = d;
                GetSpanFunc16To64(&ctx)(&ctx, &p, &s, 1);
                BlendPixelAlphaLocked64(&want, &colour, uint16_t(R16(uint64_t(o) * s)));
                EXPECT_EQ(p, want);
                ctx.op = kOpNormal;
                p = d;
                want = d;
                GetSpanFunc16To64(&ctx)(&ctx, &p, &s, 1);
                // This has to be tested before the opaque case. At full coverage and opacity the
                // colour replaces even an opaque pixel, alpha included, so 0xFFFF100020003000 ends
                // with alpha 0xC000; the locked kernel would have kept 0xFFFF.
                if (s == 0xFFFF && o == 0xFFFF)
                    want = colour;
                else if ((d >> 48) == 0xFFFF)
                    BlendPixelAlphaLocked64(&want, &colour, w);
                else
                    BlendPixelOver64(&want, &colour, w);
                // The destination with alpha 0 but nonzero channels goes through the same kernel
                // as other translucent pixels. The all-zero pixel is a case of its own in the
                // table below.
                EXPECT_EQ(p, want) << std::hex << d << " " << o << " " << s;
            }
        }
    }

    struct Case {
        int op;
        uint16_t opacity;
        uint64_t dst;
        uint16_t s;
        uint64_t expected;
    };
    const uint64_t d = 0xC800123456789ABCull;
    // The channels of d without its alpha. In the table, rgb alone means that the alpha reached 0
    // and the channels stayed, while a plain 0 means that the whole pixel was cleared.
    const uint64_t rgb = 0x0000123456789ABCull;
    // Plain erase differs from the 32-bit form in two ways: it ignores the opacity, so 0xC800 -
    // 0x1000 = 0xB800 at opacity 1 as well, and it keeps the channels when the alpha reaches 0.
    // The outside and proportional forms do scale by the opacity and clear the pixel at 0. For the
    // outside erase at coverage 0xE000 the amount is 0x1FFF, more than the alpha of 0x1000, and
    // the result stops at 0 instead of wrapping.
    const Case cases[] = {
        // An all-zero pixel takes the colour, its alpha 0xc000 scaled by the coverage: R16(0x8000 x 0xc000).
        {kOpNormal, 0xFFFF, 0, 0x8000, 0x6000FFFF80000000ull},
        {kOpNormal, 0xFFFF, d, 0xFFFF, colour},
        {kOpNormal, 0xFFFF, d, 0x0000, d},
        {kOpErase, 0xFFFF, d, 0x1000, 0xB800000000000000ull | rgb},
        {kOpErase, 0x0001, d, 0x1000, 0xB800000000000000ull | rgb},  // no opacity
        {kOpErase, 0xFFFF, d, 0xFFFF, rgb},
        {kOpEraseProportional, 0xFFFF, d, 0x8000, 0x6400000000000000ull | rgb},  // 0xC800 - R16(0xC800 x 0x8000)
        {kOpEraseProportional, 0xFFFF, d, 0xFFFF, 0},
        {kOpEraseProportional, 0x8000, d, 0xFFFF, 0x6400000000000000ull | rgb},
        // Erase outside: never the colour; alpha down by (0xffff - s) x opacity.
        {kOpEraseOutside, 0xFFFF, d, 0xFFFF, d},
        {kOpEraseOutside, 0xFFFF, d, 0xEFFF, 0xB800000000000000ull | rgb},
        {kOpEraseOutside, 0xFFFF, d, 0x0000, 0},
        {kOpEraseOutside, 0x8000, d, 0x0000, 0x4800000000000000ull | rgb},  // b = R16(0x8000 x 0xffff)
        {kOpEraseOutside, 0xFFFF, 0x1000000000000001ull, 0xE000, 0},
        {kOpEraseProportionalOutside, 0xFFFF, d, 0x7FFF, 0x6400000000000000ull | rgb},
        {kOpEraseProportionalOutside, 0xFFFF, d, 0xFFFF, d},
        {kOpEraseProportionalOutside, 0xFFFF, d, 0x0000, 0},
        {kOpEraseProportionalOutside, 0x8000, d, 0x0000, 0x6400000000000000ull | rgb},
        {kOpCopy, 0xFFFF, d, 0x1234, 0x1234FFFF80000000ull},
        // Inverse has no 16-bit-channel kernel: op 26 keeps every pixel, op 49 paints only empty ones.
        {kOpInverseLocked, 0xFFFF, d, 0xFFFF, d},
        {kOpInverse, 0xFFFF, d, 0xFFFF, d},
        {kOpInverse, 0xFFFF, 0, 0x8000, 0x6000FFFF80000000ull},  // R16(0xC000 x 0x8000)
    };
    for (const Case& c : cases) {
        TBlendContext64 ctx;
        ctx.op = c.op;
        ctx.colour = colour;
        ctx.opacity = c.opacity;
        uint64_t p = c.dst;
        GetSpanFunc16To64(&ctx)(&ctx, &p, &c.s, 1);
        EXPECT_EQ(p, c.expected) << "op " << c.op << std::hex << " dst " << c.dst << " s " << c.s;
    }
}

TEST(Span16, SpansOntoSingleChannelRows)
{
    struct Case16 {
        int op;
        uint16_t opacity, value, dst, s, expected;
    };
    // Copy stores the coverage as it is, whatever the opacity. The subtracting ops stop at 0, so
    // 0x1000 - 0x2000 gives 0 and does not wrap round to 0xF000. The proportional erases leave
    // 0x3000 alone even at full coverage.
    const Case16 cases16[] = {
        {kOpCopy, 0x1000, 0, 0x1111, 0xBEEF, 0xBEEF},
        {kOpOr, 0xFFFF, 0, 0x1111, 0x0F0F, 0x1F1F},
        {kOpNormal, 0xFFFF, 0xABCD, 0x1111, 0xFFFF, 0xABCD},
        {kOpNormal, 0xFFFF, 0xABCD, 0x1111, 0x0000, 0x1111},
        // s = 0xffff, o = 0x8000: w = 0x8000, about halfway: R16(0x7fff x 0 + 0xffff x 0x8000) = 0x8000.
        {kOpNormalLocked, 0x8000, 0xFFFF, 0x0000, 0xFFFF, 0x8000},
        {kOpNormal, 0xFFFF, 0xFFFF, 0x0000, 0x4000, 0x4000},
        {kOpSubLocked, 0xFFFF, 0, 0x1000, 0x2000, 0x0000},
        {kOpErase, 0xFFFF, 0, 0x3000, 0x1000, 0x2000},
        {kOpErase, 0x8000, 0, 0x3000, 0x2000, 0x2000},  // b = R16(0x2000 x 0x8000) = 0x1000
        {kOpEraseProportional, 0xFFFF, 0, 0x3000, 0xFFFF, 0x3000},
        {kOpEraseValuesProportional, 0xFFFF, 0, 0x3000, 0xFFFF, 0x3000},
    };
    for (const Case16& c : cases16) {
        TBlendContext16 ctx;
        ctx.op = c.op;
        ctx.opacity = c.opacity;
        ctx.colour = c.value;
        uint16_t p = c.dst;
        GetSpanFunc16To16(&ctx)(&ctx, &p, &c.s, 1);
        EXPECT_EQ(p, c.expected) << "op " << c.op << std::hex << " dst " << c.dst << " s " << c.s;
    }

    struct Case8 {
        int op;
        uint8_t opacity, value, dst;
        uint16_t s;
        uint8_t expected;
    };
    // Normal and subtraction derive their 8-bit weight differently. Full coverage at opacity 128
    // gives normal 127, because the shift drops the fraction, but gives subtraction 128, because
    // it rounds. Coverage 0x8000 at opacity 255 shows the rounding too: 32768 x 255 / 65535 is
    // just above 127.5, so the weight is 128 and 150 becomes 22; a dropped fraction would leave
    // 23. The proportional erases use the high byte alone, which is why 0x00FF changes nothing.
    const Case8 cases8[] = {
        {kOpCopy, 0, 0, 17, 0xABCD, 0xAB},
        {kOpNormal, 255, 200, 17, 0xFFFF, 200},
        {kOpNormal, 255, 200, 17, 0x0000, 17},
        {kOpNormal, 255, 255, 0, 0x8000, 128},      // w = 0x80
        {kOpNormalLocked, 128, 255, 0, 0xFFFF, 127},  // w = (0xffff x 128) >> 16 = 127
        // Opacity applied once: w = s x o / 65535, rounded.
        {kOpErase, 128, 0, 200, 0xFFFF, 72},  // w = R(0xFFFF x 128 / 65535) = 128
        {kOpSubLocked, 255, 0, 200, 0xFFFF, 0},  // w = 255
        {kOpSubLocked, 255, 0, 255, 0xFFFF, 0},  // a full source takes the whole byte
        {kOpSubLocked, 255, 0, 150, 0x8000, 22},  // w = R(0x8000 x 255 / 65535) = 128
        {kOpSubLocked, 128, 0, 150, 0xFFFF, 22},  // w = 128
        {kOpErase, 128, 0, 10, 0xFFFF, 0},
        {kOpEraseProportional, 255, 0, 200, 0xFFFF, 0},
        {kOpEraseProportional, 255, 0, 200, 0x8000, 100},  // 200 - R8(200 x 128)
        {kOpEraseValuesProportional, 128, 0, 200, 0xFFFF, 100},  // w = R8(128 x 255) = 128
        {kOpEraseValuesProportional, 255, 0, 200, 0x00FF, 200},
    };
    for (const Case8& c : cases8) {
        TBlendContext8 ctx;
        ctx.op = c.op;
        ctx.opacity = c.opacity;
        ctx.colour = c.value;
        uint8_t p = c.dst;
        GetSpanFunc16To8(&ctx)(&ctx, &p, &c.s, 1);
        // The casts make a failure print numbers; gtest would otherwise show the bytes as
        // characters too.
        EXPECT_EQ(int(p), int(c.expected)) << "op " << c.op << " dst " << int(c.dst) << std::hex << " s " << c.s;
    }
}

// Whole runs of odd lengths match the span pixel by pixel, with guards intact.
TEST(Span16, RunsMatchOnePixelForms)
{
    // Odd counts leave a remainder after steps of 2, 4 or 8 pixels, so the end of a run is
    // exercised as well. No count may exceed kN, the length of the source and destination arrays.
    for (int count : {1, 3, 7, 9}) {
        for (int op : {0, 2, 4, 7, 27, 31, 50, 51, 52, 53, 58}) {
            TBlendContext32 c32;
            c32.op = op;
            c32.colour = 0xC0FF8000;
            // Partial opacity, here and in the other contexts, keeps the opacity arithmetic in
            // play for the ops that use it.
            c32.opacity = 200;
            const std::vector<uint32_t> r32 = RunRow<uint32_t>(GetSpanFunc16To32(&c32), c32, kDst32, kCoverage, count);
            TBlendContext64 c64;
            c64.op = op;
            c64.colour = 0xC000FFFF80000000ull;
            c64.opacity = 0xC000;
            const std::vector<uint64_t> r64 = RunRow<uint64_t>(GetSpanFunc16To64(&c64), c64, kDst64, kCoverage, count);
            TBlendContext16 c16;
            c16.op = op;
            c16.colour = 0x9000;
            c16.opacity = 0xC000;
            const uint16_t d16[kN] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x1234, 0xABCD, 0x00FF, 0xFF00};
            const std::vector<uint16_t> r16 = RunRow<uint16_t>(GetSpanFunc16To16(&c16), c16, d16, kCoverage, count);
            TBlendContext8 c8;
            c8.op = op;
            c8.colour = 0x90;
            c8.opacity = 200;
            const uint8_t d8[kN] = {0, 1, 127, 128, 255, 18, 171, 254, 2};
            const std::vector<uint8_t> r8 = RunRow<uint8_t>(GetSpanFunc16To8(&c8), c8, d8, kCoverage, count);
            for (int i = 0; i < count; ++i) {
                // The one-pixel form reads the original destination, not the row just written, so
                // both sides start from the same pixel.
                EXPECT_EQ(r32[size_t(i)], SpanPixel16To32(&c32, &kDst32[i], &kCoverage[i])) << op << " " << i;
                EXPECT_EQ(r64[size_t(i)], SpanPixel16To64(&c64, &kDst64[i], &kCoverage[i])) << op << " " << i;
                EXPECT_EQ(r16[size_t(i)], SpanPixel16To16(&c16, &d16[i], &kCoverage[i])) << op << " " << i;
                EXPECT_EQ(r8[size_t(i)], SpanPixel16To8(&c8, &d8[i], &kCoverage[i])) << op << " " << i;
            }
        }
    }

    // The one-pixel forms leave the caller's pixel alone.
    TBlendContext32 c32;
    // Colour and opacity stay at their defaults, and the opaque black expected below depends on
    // them.
    c32.op = kOpNormal;
    const uint32_t p = 0x40102030;
    const uint16_t s = 0xFFFF;
    EXPECT_EQ(SpanPixel16To32(&c32, &p, &s), 0xFF000000u);
    EXPECT_EQ(p, 0x40102030u);

    // The 1-bit form changes bit 0 only and returns the whole byte.
    TBlendContextBits cb;
    // Bit 0 is clear and other bits are set, so the result shows both the change to bit 0 and the
    // upper bits kept: 0xA4 becomes 0xA5.
    const uint8_t byte = 0xA4;
    cb.op = kOpCopy;
    EXPECT_EQ(SpanPixel16ToBits(&cb, &byte, &s), 0xA5);
    cb.op = kOpSubtractOutside;
    const uint8_t odd = 0xA5;
    // The largest coverage with its top bit clear. Subtract outside clears the bit for it and
    // keeps the bit at full coverage, the reverse of the fade below, which clears the bit at full
    // coverage.
    const uint16_t low = 0x7FFF;
    EXPECT_EQ(SpanPixel16ToBits(&cb, &odd, &low), 0xA4);
    EXPECT_EQ(SpanPixel16ToBits(&cb, &odd, &s), 0xA5);
    cb.op = kOpThresholdFade;
    EXPECT_EQ(SpanPixel16ToBits(&cb, &odd, &s), 0xA4);
    EXPECT_EQ(odd, 0xA5);
}

// Counts of 0 and below leave every destination alone, under every op.
TEST(Span16, EmptyCountsTouchNothing)
{
    // The range goes past the ops with spans of their own at both ends, so the fallback spans have
    // to respect an empty count too.
    for (int op = -1; op <= 70; ++op) {
        // Names the op in a failure message; the prefix added at each call gives the destination
        // depth.
        const std::string what = "op " + std::to_string(op);
        TBlendContext32 c32;
        c32.op = op;
        ExpectNothingForEmptyCounts(c32, GetSpanFunc16To32(&c32), "32 " + what);
        TBlendContext64 c64;
        c64.op = op;
        ExpectNothingForEmptyCounts(c64, GetSpanFunc16To64(&c64), "64 " + what);
        TBlendContext16 c16;
        c16.op = op;
        ExpectNothingForEmptyCounts(c16, GetSpanFunc16To16(&c16), "16 " + what);
        TBlendContext8 c8;
        c8.op = op;
        ExpectNothingForEmptyCounts(c8, GetSpanFunc16To8(&c8), "8 " + what);
    }
}

}  // namespace
