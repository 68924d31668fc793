/*
 * Checks the spans that take 64-bit source pixels and write 64-bit, 32-bit or 16-bit rows. The
 * getters are first compared with tables of expected functions, one per op number. The later tests
 * fetch a span through its getter and run it over source and background pixels, next to a lambda
 * that works out the result for one pixel from the background, the source and the opacity. Where a
 * lambda calls a blend kernel itself, the test covers the span's own choices: which pixels it
 * skips, which shortcuts it takes and which weight it passes on. Short cases with literal numbers
 * pin down results that do not lean on those kernels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/gamma.h"
#include "core/blend/kernel_table.h"
#include "core/image/pixel_helpers.h"
#include "core/span/span_fast.h"
#include "core/span/span64.h"
#include "core/span/span_shared.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

// Takes the pixel by value so that a lambda can narrow its argument in one expression; Pixel64To32
// wants an address.
uint32_t Hi(uint64_t p) { return koru::Pixel64To32(&p); }

// Source pixels over every alpha class, including the zero word, alpha 0 with colour, alphas just below
// the narrowing steps (255, 65279) and the full one.
const std::vector<uint64_t> kSpan64Sources = {
    0,
    Px64(0, 1, 2, 3),
    Px64(1, 65535, 65535, 65535),
    Px64(255, 1000, 2000, 3000),
    Px64(256, 40000, 20000, 10000),
    Px64(32768, 65535, 32896, 255),
    Px64(32896, 16448, 49344, 65535),
    Px64(65279, 1234, 5678, 9012),
    Px64(65534, 65535, 0, 65280),
    Px64(65535, 65535, 32768, 0),
    Px64(65535, 0, 0, 0),
    Px64(65535, 65535, 65535, 65535),
    Px64(50000, 51400, 25700, 12850),
};
// Backgrounds pair the alpha classes that the spans branch on: the zero word, alpha 0 with colour
// left in it, nearly empty, partial, 65534 as one short of opaque, and opaque. The colour under
// alpha 0 shows whether a span keeps or replaces it.
const std::vector<uint64_t> kDests64 = {0,
                                        Px64(0, 51400, 25700, 12850),
                                        Px64(1, 65535, 65535, 65535),
                                        Px64(24672, 51400, 25700, 12850),
                                        Px64(50000, 51400, 25700, 12850),
                                        Px64(65534, 0, 32896, 65535),
                                        Px64(65535, 51400, 25700, 12850),
                                        Px64(65535, 0, 0, 0)};
// The same classes for 8-bit alpha. 0xfe is one short of opaque, so it must go through the general
// blend and not the branch for alpha 255.
const std::vector<uint32_t> kDests32 = {0x00000000, 0x00c86432, 0x01ffffff, 0x60c86432, 0xc8102030,
                                        0xfe0080ff, 0xffc86432, 0xff000000, 0xffffffff};
// 65535 is full opacity and has shortcuts of its own; 65534 sits next to it to force the scaled
// path. 0 is a real case too, since a span may still write at that opacity.
const uint16_t kSpan64Opacities16[] = {0, 1, 257, 32768, 65534, 65535};
const uint8_t kSpan64Opacities8[] = {0, 1, 128, 254, 255};

// Each macro turns a row number into the address of one template instance plus a comma, so a row
// list can expand straight into an array initialiser.
#define LOCKED_64(I) &ModeSpanLocked64To64<I>,
#define PAIR_64(I) &ModeSpanKernelPair64To64<I>,
#define LOCKED_32(I) &ModeSpanLocked64To32<I>,
#define PAIR_32(I) &ModeSpanKernelPair64To32<I>,
// Slot 0 holds nullptr because the rows count from 1. An index is therefore the row number itself,
// and the tests subtract 4 or 27 from the op to get it.
const TSpanFunc64To64 kSpan64LockedShapes64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(LOCKED_64)};
const TSpanFunc64To64 kSpan64PairShapes64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(PAIR_64)};
const TSpanFunc64To32 kSpan64LockedShapes32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(LOCKED_32)};
// One row longer than the other three tables: onto 32-bit rows op 49 has a kernel pair of its own,
// at 49 - 27 = 22, while onto 64-bit rows it is a no-op.
const TSpanFunc64To32 kSpan64PairShapes32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(PAIR_32)};
#undef LOCKED_64
#undef PAIR_64
#undef LOCKED_32
#undef PAIR_32

}  // namespace

TEST(Span64Getters, EveryOp)
{
    // Ops with a function of their own, listed by number. Ops 5 to 25 and 28 to 48 are appended
    // below from the shape tables, and the copy span is passed along as the answer for ops without
    // a row.
    std::vector<TGetterCase<TSpanFunc64To64>> to64 = {{2, Span64To64Or},
                                                      {4, Span64To64NormalLocked},
                                                      {27, GetFastSpans().normal64},
                                                      {26, Span64To64NoOp},
                                                      {49, Span64To64NoOp},
                                                      {50, Span64To64Erase},
                                                      {51, Span64To64EraseOutside},
                                                      {52, Span64To64EraseProportional},
                                                      {53, Span64To64EraseOutsideProportional},
                                                      {54, Span64To64NormalLerpAlpha}};
    // Locked modes: op 5 gives row 1 and op 25 gives row 21.
    for (int op = 5; op <= 25; ++op)
        to64.push_back({op, kSpan64LockedShapes64[op - 4]});
    // Pair modes: op 28 gives row 1 and op 48 gives row 21. Op 49 stays out because it is listed
    // above as a no-op.
    for (int op = 28; op <= 48; ++op)
        to64.push_back({op, kSpan64PairShapes64[op - 27]});
    ExpectGetter(GetSpanFunc64To64, to64, TSpanFunc64To64(Span64To64Copy), ProbeOps(), "64To64");

    // Entries read from GetFastSpans() are compared with whatever that table holds, so the getter
    // must hand out the same pointers. Ops 2, 49 and 54 differ from the 64-bit list: 2 and 54 have
    // no row here, and 49 is a kernel pair.
    std::vector<TGetterCase<TSpanFunc64To32>> to32 = {{4, GetFastSpans().narrowLocked32},
                                                      {27, GetFastSpans().narrowNormal32},
                                                      {26, Span64To32NoOp},
                                                      {50, Span64To32Erase},
                                                      {51, Span64To32EraseOutside},
                                                      {52, GetFastSpans().narrowEraseProp32},
                                                      {53, Span64To32EraseOutsideProportional}};
    for (int op = 5; op <= 25; ++op)
        to32.push_back({op, kSpan64LockedShapes32[op - 4]});
    // Runs to 49, unlike the 64-bit loop, so the last op reaches row 22.
    for (int op = 28; op <= 49; ++op)
        to32.push_back({op, kSpan64PairShapes32[op - 27]});
    ExpectGetter(GetSpanFunc64To32, to32, GetFastSpans().narrow32, ProbeOps(), "64To32");

    // A single op blends ink into the row; the plain ink span stands for the rest.
    const TGetterCase<TSpanFunc64To16> to16[] = {{27, Span64To16InkBlend}};
    ExpectGetter(GetSpanFunc64To16, to16, TSpanFunc64To16(Span64To16Ink), ProbeOps(), "64To16");
}

TEST(Span64Contract, EmptyCountsTouchNothing)
{
    // The range passes both ends of the numbered ops, with -1 below and 55 to 69 above, so the
    // functions returned for unknown ops must respect an empty count as well.
    for (int op = -1; op <= 69; ++op) {
        const TBlendContext64 c64 = MakeContext<uint64_t>(op);
        ExpectNothingForEmptyCounts(c64, GetSpanFunc64To64(&c64), "64 op " + std::to_string(op));
        const TBlendContext32 c32 = MakeContext<uint32_t>(op);
        ExpectNothingForEmptyCounts(c32, GetSpanFunc64To32(&c32), "32 op " + std::to_string(op));
        const TBlendContext16 c16 = MakeContext<uint16_t>(op);
        ExpectNothingForEmptyCounts(c16, GetSpanFunc64To16(&c16), "16 op " + std::to_string(op));
    }
}

TEST(Span64Wrappers, ApplyAndSpanPixel)
{
    const TBlendContext64 ctx = MakeContext<uint64_t>(0);
    const uint64_t src[2] = {Px64(1, 2, 3, 4), Px64(5, 6, 7, 8)};
    uint64_t dst[3] = {9, 9, 9};
    // Offsets 1 and 1 with a count of 1 must move src[1] to dst[1]. The nines on both sides show a
    // write that starts too early or runs too long.
    ApplySpan64To64(&ctx, src, 1, dst, 1, 1);
    EXPECT_EQ(dst[0], 9u);
    EXPECT_EQ(dst[1], src[1]);
    EXPECT_EQ(dst[2], 9u);
    // A null row on either side must turn the call into a no-op even though the count is 3; dst[0]
    // still holds its 9 afterwards.
    ApplySpan64To64(&ctx, nullptr, 0, dst, 0, 3);
    ApplySpan64To64(&ctx, src, 0, nullptr, 0, 3);
    EXPECT_EQ(dst[0], 9u);

    // The background comes before the source in the arguments. Op 0 copies, so the background has
    // no influence on the result.
    EXPECT_EQ(SpanPixel64To64(&ctx, Px64(1, 1, 1, 1), src[0]), src[0]);
    const TBlendContext32 c32 = MakeContext<uint32_t>(0);
    EXPECT_EQ(SpanPixel64To32(&c32, 0x12345678, Px64(65535, 65535, 32896, 255)), 0xffff8000u);
    const TBlendContext32 n32 = MakeContext<uint32_t>(27, 254);
    // The background is empty, so the source colour is taken over and the alpha is scaled from its
    // 16-bit value: 254 x 65535 = 16645890, and shifted down by 16 that is 253, or 0xfd. It is one
    // less than the opacity because the shift rounds down.
    EXPECT_EQ(SpanPixel64To32(&n32, 0, Px64(65535, 65535, 32896, 255)), 0xfdff8000u);  // (254 x 65535) >> 16
}

// ---- Onto 64-bit rows ----

TEST(Span64To64, NormalAndLockedNormal)
{
    // 13 sources against 8 backgrounds give 104 pairs, so each source alpha class meets each
    // background class.
    const TPairs<uint64_t, uint64_t> p = AllPairs(kSpan64Sources, kDests64);
    for (uint16_t o : kSpan64Opacities16) {
        for (bool gamma : {false, true}) {
            TBlendContext64 ctx = MakeContext<uint64_t>(27, o);
            ctx.gamma = gamma;
            const std::string what = " o " + std::to_string(o) + (gamma ? " gamma" : "");
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s, int) {
                    const uint64_t sa = A64(s), da = A64(d);
                    // The order of these tests matters. An empty source wins over an empty
                    // background, so alpha 0 over alpha 0 keeps the background's colour and does
                    // not take the source's.
                    if (sa == 0)
                        return d;
                    // An empty background has no colour to mix with, so the source's colour goes
                    // in unchanged and the opacity scales its alpha alone. Opacity 0 therefore
                    // still replaces the colour, with alpha 0.
                    if (da == 0)
                        return o == 65535 ? s : WithA64(s, R16(sa * o));
                    if (sa == 65535 && o == 65535)
                        return s;
                    // An opaque background stays opaque, so a plain mix weighted by opacity times
                    // source alpha is enough. A partly transparent one needs the over formula,
                    // which also has to work out a new alpha.
                    if (gamma)
                        return da == 65535 ? RefMix64(d, s, R16(o * A64(s)), true) : RefOverGamma64(d, s, o);
                    (da == 65535 ? BlendPixelAlphaLocked64 : BlendPixelOver64)(&d, &s, o);
                    return d;
                },
                "normal" + what);
            // The context is reused with another op, so the getter has to be asked again for the
            // matching span.
            ctx.op = 4;
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s, int) {
                    // Locked alpha means an empty background pixel stays as it is, colour
                    // included. Normal, above, would fill it.
                    if (A64(s) == 0 || A64(d) == 0)
                        return d;
                    // A full source replaces the three colours and leaves the alpha bits: opaque
                    // black over alpha 24672 gives black at alpha 24672.
                    if (A64(s) == 65535 && o == 65535)
                        return (d & ~kRgb64) | (s & kRgb64);
                    if (gamma)
                        return RefMix64(d, s, R16(o * A64(s)), true);
                    BlendPixelAlphaLocked64(&d, &s, o);
                    return d;
                },
                "locked" + what);
        }
    }
}

TEST(Span64To64, ModeShapesUseTheirKernels)
{
    const TPairs<uint64_t, uint64_t> p = AllPairs(kSpan64Sources, kDests64);
    for (uint16_t o : {uint16_t(0), uint16_t(30000), uint16_t(65535)}) {
        for (int op = 5; op <= 49; ++op) {
            // Op 27 is the normal blend, which has its own test above and does not use a mode row.
            if (op == 27)
                continue;
            const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
            // Onto 64-bit rows ops 26 and 49 are no-ops, so the expected result is the background
            // at any opacity.
            const bool inverse = op == 26 || op == 49, locked = op <= 26;
            const TBlendContext64 ctx = MakeContext<uint64_t>(op, o);
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s, int) {
                    if (inverse)
                        return d;
                    if (locked) {
                        // Locked modes skip on the whole word being zero, not on alpha 0. A source
                        // such as Px64(0, 1, 2, 3) still reaches the kernel, while the pair modes
                        // below skip it.
                        if (s != 0)
                            k.opaque64(&d, &s, o);
                    } else if (A64(s) != 0) {
                        // The last argument is the source with its alpha already scaled by the
                        // opacity. Full opacity passes the source untouched, so no rounding can
                        // enter.
                        d = RefKernelPair64(k, d, s, o, o == 65535 ? s : WithA64(s, R16(A64(s) * o)));
                    }
                    return d;
                },
                "op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
}

TEST(Span64To64, CopyOrAndLerpAlpha)
{
    const TPairs<uint64_t, uint64_t> p = AllPairs(kSpan64Sources, kDests64);
    const TBlendContext64 copy = MakeContext<uint64_t>(0);
    ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
        copy, GetSpanFunc64To64(&copy), p.src, p.dst, [](uint64_t, uint64_t s, int) { return s; }, "copy");
    const TBlendContext64 bitOr = MakeContext<uint64_t>(2);
    // The OR covers the whole word, alpha bits included, and has no special case for an empty
    // source.
    ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
        bitOr, GetSpanFunc64To64(&bitOr), p.src, p.dst, [](uint64_t d, uint64_t s, int) { return d | s; }, "or");
    for (uint16_t o : kSpan64Opacities16) {
        const TBlendContext64 ctx = MakeContext<uint64_t>(54, o);
        ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
            ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
            [&](uint64_t d, uint64_t s, int) {
                BlendPixelOverLerpAlpha64(&d, &s, o);
                return d;
            },
            "lerp alpha o " + std::to_string(o));
    }
    // A transparent source at full opacity takes the alpha away and keeps the colour; opacity 0 keeps all.
    const uint64_t d0 = Px64(65535, 100, 200, 300), clear = Px64(0, 9, 9, 9);
    uint64_t d = d0;
    // The span is called directly and the copy context is borrowed for its default full opacity.
    Span64To64NormalLerpAlpha(&copy, &d, &clear, 1);
    EXPECT_EQ(d, Px64(0, 100, 200, 300));
    const TBlendContext64 none = MakeContext<uint64_t>(54, 0);
    d = d0;
    Span64To64NormalLerpAlpha(&none, &d, &clear, 1);
    EXPECT_EQ(d, d0);
}

// Every erase onto 64-bit rows lowers the 16-bit alpha; none of them copies the eraser's pixels in.
TEST(Span64To64, EraseOnSixteenBitAlpha)
{
    const TPairs<uint64_t, uint64_t> p = AllPairs(kSpan64Sources, kDests64);
    for (uint16_t o : kSpan64Opacities16) {
        for (int op : {50, 51, 52, 53}) {
            const bool outside = op == 51 || op == 53, proportional = op >= 52;
            const TBlendContext64 ctx = MakeContext<uint64_t>(op, o);
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s, int) {
                    const uint64_t sa = A64(s), da = A64(d);
                    // A pixel that erases nothing is left early: a source of alpha 0 for the
                    // ordinary erase, a full one for the outside erase, which works with 65535 -
                    // alpha.
                    if (outside ? sa == 65535 : sa == 0)
                        return d;
                    uint64_t b = outside ? 65535 - sa : sa;
                    if (o != 65535)
                        b = R16(o * b);
                    uint64_t a = 0;
                    // A full amount clears the alpha outright. Otherwise the proportional erase
                    // removes a share and the plain one subtracts with a floor of 0: for alpha
                    // 24672 and amount 32768 the first leaves 12336 and the second 0.
                    if (b != 65535)
                        a = proportional ? da - R16(b * da) : (da > b ? da - b : 0);
                    return WithA64(d, a);
                },
                "erase op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    // These cases run at full opacity on an opaque pixel, so the numbers can be checked by hand.
    // Op 53 with alpha 32768 erases 65535 - 32768 = 32767 and leaves 32768; op 52 takes the 32768
    // itself and leaves 32767. The colours must survive even when the alpha drops to 0.
    const uint64_t d0 = Px64(65535, 40000, 30000, 20000);
    struct Case {
        int op;
        uint64_t src;
        uint64_t expected;
    } cases[] = {
        {50, Px64(65535, 1, 2, 3), Px64(0, 40000, 30000, 20000)},
        {50, Px64(1000, 1, 2, 3), Px64(64535, 40000, 30000, 20000)},
        {51, Px64(0, 1, 2, 3), Px64(0, 40000, 30000, 20000)},
        {51, Px64(65535, 1, 2, 3), d0},
        {52, Px64(65535, 1, 2, 3), Px64(0, 40000, 30000, 20000)},
        {52, Px64(32768, 1, 2, 3), Px64(32767, 40000, 30000, 20000)},
        {53, Px64(65535, 1, 2, 3), d0},
        {53, Px64(32768, 1, 2, 3), Px64(32768, 40000, 30000, 20000)},
    };
    for (const Case& c : cases) {
        const TBlendContext64 ctx = MakeContext<uint64_t>(c.op);
        uint64_t d = d0;
        GetSpanFunc64To64(&ctx)(&ctx, &d, &c.src, 1);
        EXPECT_EQ(d, c.expected) << "op " << c.op << " src " << Hex(c.src);
    }
}

// ---- Onto 32-bit rows ----

TEST(Span64To32, NarrowingAndNormal)
{
    const TPairs<uint64_t, uint32_t> p = AllPairs(kSpan64Sources, kDests32);
    const TBlendContext32 narrow = MakeContext<uint32_t>(0);
    ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
        narrow, GetSpanFunc64To32(&narrow), p.src, p.dst, [](uint32_t, uint64_t s, int) { return Hi(s); }, "narrow");
    uint32_t d = 0;
    const uint64_t s = Px64(0, 65535, 32896, 255);
    Span64To32Narrow(&narrow, &d, &s, 1);
    EXPECT_EQ(d, 0x00ff8000u);  // 65535, 32896, 255, 0 -> 255, 128, 0, 0

    for (uint8_t o : kSpan64Opacities8) {
        for (bool gamma : {false, true}) {
            TBlendContext32 ctx = MakeContext<uint32_t>(27, o);
            ctx.gamma = gamma;
            const std::string what = " o " + std::to_string(o) + (gamma ? " gamma" : "");
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s64, int) {
                    const uint64_t sa = A64(s64);
                    const uint32_t s = Hi(s64), da = A32(d);
                    // The skip looks at the 16-bit alpha, before narrowing. A source alpha of 255
                    // narrows to 0 but is not skipped.
                    if (sa == 0)
                        return d;
                    if (da == 0)
                        return WithA32(s, o == 255 ? uint32_t(sa >> 8) : uint32_t((o * sa) >> 16));
                    // The shortcut needs the exact 65535. Alpha 65534 narrows to 255 as well but
                    // goes through the branches below.
                    if (sa == 65535 && o == 255)
                        return s;
                    if (da == 255)
                        return RefMix32(d, s, R8(A32(s) * o), gamma);
                    if (gamma)
                        BlendPixelOver32Gamma(&d, &s, o, GetGammaTables().decode8, GetGammaTables().encode8);
                    else
                        BlendPixelOver32(&d, &s, o);
                    return d;
                },
                "normal" + what);
            ctx.op = 4;
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s64, int) {
                    const uint32_t s = Hi(s64);
                    // There is no test for an empty background here, unlike the locked blend onto
                    // 64-bit rows.
                    if (A64(s64) == 0)
                        return d;
                    if (A64(s64) == 65535 && o == 255)
                        return (d & 0xff000000u) | (s & 0x00ffffffu);
                    return RefMix32(d, s, R8(A32(s) * o), gamma);
                },
                "locked" + what);
        }
    }
    // Op 4 recolours a pixel of alpha 0 (a 32-bit source would skip it).
    const TBlendContext32 locked = MakeContext<uint32_t>(4);
    d = 0x00102030;
    const uint64_t red = Px64(65535, 65535, 0, 0);
    GetSpanFunc64To32(&locked)(&locked, &d, &red, 1);
    EXPECT_EQ(d, 0x00ff0000u);
}

TEST(Span64To32, ModeShapesAndErase)
{
    const TPairs<uint64_t, uint32_t> p = AllPairs(kSpan64Sources, kDests32);
    for (uint8_t o : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        for (int op = 5; op <= 49; ++op) {
            if (op == 27)
                continue;
            const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
            const TBlendContext32 ctx = MakeContext<uint32_t>(op, o);
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s64, int) {
                    const uint32_t s = Hi(s64);
                    // Of the two no-ops onto 64-bit rows, 26 alone stays one here; 49 falls
                    // through to the kernel pair.
                    if (op == 26)
                        return d;
                    if (op < 26) {
                        // No skip for a zero source, so the kernel itself must leave the
                        // background alone in that case. The op 5 check at the end of this test
                        // relies on it.
                        k.opaque32(&d, &s, o);
                    } else if (A64(s64) != 0) {
                        // Full opacity takes the narrowed alpha; other values scale the 16-bit one
                        // and shift it down. Opacity 128 on a full source gives (128 x 65535) >>
                        // 16 = 127, not 128.
                        d = RefKernelPair32(k, d, s, o, WithA32(s, o == 255 ? A32(s) : uint32_t((o * A64(s64)) >> 16)));
                    }
                    return d;
                },
                "op " + std::to_string(op) + " o " + std::to_string(o));
        }
        for (int op : {50, 51, 52, 53}) {
            const bool outside = op == 51 || op == 53, proportional = op >= 52;
            const TBlendContext32 ctx = MakeContext<uint32_t>(op, o);
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s, int) {
                    // The eraser is narrowed before the skip test. Alpha 255 becomes 0 and erases
                    // nothing in ops 50 and 52, and 65534 becomes 255, so the outside erases skip
                    // it, whereas onto 64-bit rows it still erases an amount of 1.
                    const uint32_t a = uint32_t(A64(s) >> 8), da = A32(d);
                    if (outside ? a == 255 : a == 0)
                        return d;
                    uint32_t b = outside ? 255 - a : a;
                    if (o != 255)
                        b = R8(o * b);
                    uint32_t na = 0;
                    if (b != 255)
                        na = proportional ? da - R8(b * da) : (da > b ? da - b : 0);
                    return WithA32(d, na);
                },
                "erase op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    // Op 5 over a row of zeros changes nothing (the kernel's weight is 0).
    const TBlendContext32 add = MakeContext<uint32_t>(5);
    uint32_t row[3] = {0xff102030, 0x80405060, 0x00000000};
    const uint64_t zeros[3] = {};
    GetSpanFunc64To32(&add)(&add, row, zeros, 3);
    EXPECT_EQ(row[0], 0xff102030u);
    EXPECT_EQ(row[1], 0x80405060u);
    EXPECT_EQ(row[2], 0u);
}

// ---- Onto 16-bit rows ----

TEST(Span64To16, InkAmounts)
{
    std::vector<uint16_t> dst;
    // One background value per source, all different: the last is 12 x 5003 + 17 = 60053, which
    // still fits in 16 bits.
    for (size_t i = 0; i < kSpan64Sources.size(); ++i)
        dst.push_back(uint16_t(i * 5003 + 17));
    // Ink runs against brightness: black gives 65535 and white gives 0.
    auto ink = [](uint64_t s) { return uint64_t(65535 - koru::GetLuma64(&s)); };
    const TBlendContext16 plain = MakeContext<uint16_t>(0, 1234);  // opacity not used
    ExpectRuns<TBlendContext16, uint16_t, uint64_t>(
        plain, GetSpanFunc64To16(&plain), kSpan64Sources, dst,
        [&](uint16_t, uint64_t s, int) { return uint16_t(A64(s) == 65535 ? ink(s) : R16(A64(s) * ink(s))); }, "ink");
    for (uint16_t o : kSpan64Opacities16) {
        const TBlendContext16 ctx = MakeContext<uint16_t>(27, o);
        ExpectRuns<TBlendContext16, uint16_t, uint64_t>(
            ctx, GetSpanFunc64To16(&ctx), kSpan64Sources, dst,
            [&](uint16_t d, uint64_t s, int) {
                // Weight is opacity times source alpha, and a full alpha passes the opacity
                // through unscaled. The result mixes new ink with old by that weight, so weight 0
                // keeps the row's value.
                const uint64_t w = A64(s) == 65535 ? o : R16(o * A64(s));
                return uint16_t(R16(w * ink(s) + (65535 - w) * d));
            },
            "ink blend o " + std::to_string(o));
    }
    const TBlendContext16 ctx = MakeContext<uint16_t>(27);
    uint16_t v = 1000;
    const uint64_t black = Px64(65535, 0, 0, 0), white = Px64(65535, 65535, 65535, 65535);
    // At full weight the old amount drops out: 1000 becomes 65535 under black, and white then
    // brings it back to 0, so this blend can lower ink as well as add it.
    Span64To16InkBlend(&ctx, &v, &black, 1);
    EXPECT_EQ(v, 65535);
    Span64To16InkBlend(&ctx, &v, &white, 1);
    EXPECT_EQ(v, 0);
}

// ---- Gamma kernels ----

TEST(GammaKernels64, MixInDecodedSpace)
{
    const TGammaTables& g = GetGammaTables();
    const TPairs<uint64_t, uint64_t> p = AllPairs(kSpan64Sources, kDests64);
    for (uint16_t o : kSpan64Opacities16) {
        for (size_t i = 0; i < p.src.size(); ++i) {
            uint64_t d = p.dst[i];
            // The kernels are called directly here, so they also get the empty sources and
            // backgrounds that the spans sort out beforehand.
            BlendPixelAlphaLocked64Gamma(&d, &p.src[i], o, g.decode16, g.encode16);
            EXPECT_EQ(d, RefMix64(p.dst[i], p.src[i], R16(o * A64(p.src[i])), true));
            // The kernel wrote its result into d, so the background is loaded again before the
            // second one runs.
            d = p.dst[i];
            BlendPixelOver64Gamma(&d, &p.src[i], o, g.decode16, g.encode16);
            EXPECT_EQ(d, RefOverGamma64(p.dst[i], p.src[i], o));
        }
    }
    // Over an empty pixel with a zero-weight source nothing changes.
    uint64_t d = Px64(0, 1, 2, 3);
    const uint64_t s = Px64(0, 7, 8, 9);
    BlendPixelOver64Gamma(&d, &s, 65535, g.decode16, g.encode16);
    EXPECT_EQ(d, Px64(0, 1, 2, 3));
}
